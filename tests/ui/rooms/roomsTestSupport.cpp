/*
 * Prepares the window and process-wide state for a rooms test, undoes both afterwards, and lets
 * tests read and press the live popups. SetUp redirects stored values, top layer and high score;
 * TearDown removes the popups first and the window late, so nothing is left pointing at a
 * destroyed view. The helpers reach a popup through its group() and act on it through the harness.
 */
#include "roomsTestSupport.h"

#include <QCoreApplication>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/createGame.h"
#include "src/popup/customRules.h"
#include "src/popup/gameModes.h"
#include "src/popup/instructions.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"

namespace roomsTest {

QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

corvane::platform::realtime::RoomListEntry roomEntry(const QString& name, const QVariantMap& props, int count, int max,
                                                     bool open, bool visible) {
  corvane::platform::realtime::RoomListEntry e;
  e.name = name;
  e.isOpen = open;
  e.isVisible = visible;
  e.playerCount = count;
  e.maxPlayers = max;
  e.customProperties = props;
  return e;
}

void RoomsFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  saveTable::setFolder(dir.path());
  h = std::make_unique<corvane::testing::QuickHarness>();
  corvane::SceneManager::instance().setTopLayer(h->view());
  sounds = std::make_unique<popupTest::SoundLog>();
  setHighScore(0);
}

void RoomsFixture::TearDown() {
  alertMessage::remove();
  textEntry::remove();
  customRules::remove();
  instructions::remove();
  createGame::remove();
  gameModes::remove();
  gameModes::setLinks({});
  // Deletions still pending are carried out here, while the window the popups stood in exists.
  popupTest::flushDeletes();
  sounds.reset();
  // The scene manager holds a pointer to the harness's view, so it is cleared before the harness
  // goes.
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  setHighScore(0);
  saveTable::setFolder(QString());
}

void RoomsFixture::setHighScore(qint64 score) { corvane::AppState::instance().setHighScore(score); }

QStringList RoomsFixture::textsOf(const QString& name, QQuickItem* from) {
  QQuickItem* item = h->find(name, from);
  // A missing item and an item without texts both give an empty list.
  return item ? h->texts(item) : QStringList{};
}

QStringList RoomsFixture::alertTexts() {
  QQuickItem* g = alertMessage::group();
  if (!g) return {};
  popupTest::finishEntrance(g);
  return h->texts(g);
}

void RoomsFixture::typeIntoPrompt(const QString& text) { popupTest::typeIntoPrompt(*h, text); }

void RoomsFixture::closePrompt() {
  QQuickItem* g = textEntry::group();
  ASSERT_NE(g, nullptr);
  // A button still moving in could be missed by the tap, so the entrance is finished first.
  popupTest::finishEntrance(g);
  h->tap(h->find("closeBtn", g));
}

void RoomsFixture::tapOutside() { h->tapAt(QPointF(h->view()->width() / 2, 8)); }

}  // namespace roomsTest
