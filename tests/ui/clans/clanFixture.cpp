/*
 * Puts the app into a known signed-in state before each clan test, takes it apart afterwards, and
 * builds the JSON a scripted backend can answer with. SetUp fills the app-state singleton, then
 * makes the window, the backend and the presence link; TearDown removes the popups first, while
 * the window they open in still exists. Touches and alert reads go on to clanTouch with the
 * fixture's harness.
 */
#include "clanFixture.h"

#include "clanTouch.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanBlocked.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanFrame.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanIcon.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/clan/clanNewNote.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/frame.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"

namespace clanTest {

void ClanFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  // Switched before the state setters run, so values stored from here on land in the temporary
  // directory.
  saveTable::setFolder(dir.path());
  auto& app = corvane::AppState::instance();
  app.setBackendId(kMeBackend);
  app.setTitlePlayerId(kMe);
  app.setSessionTicket(kTicket);
  app.setUsername("Ana");
  app.setHighScore(5000);
  app.setClan({});
  h = std::make_unique<corvane::testing::QuickHarness>();
  makeHost();
  backend = std::make_unique<launcherTest::FakeBackend>();
  ASSERT_TRUE(backend->ok());
  sounds = std::make_unique<popupTest::SoundLog>();
  clan::Links links;
  // Replies inside the call itself and reads presenceCode and presence at that moment, so a test
  // can change them between queries. A non-zero code comes with an empty map.
  links.queryPresence = [this](const QStringList& ids, clan::PresenceReply reply) {
    presenceAsked << ids;
    reply(presenceCode, presenceCode == 0 ? presence : clan::PresenceMap{});
  };
  clan::setLinks(links);
}

void ClanFixture::TearDown() {
  // The link captures this fixture, so it is dropped first and no later query can reach a
  // destroyed object.
  clan::setLinks({});
  for (auto remove : {clanHome::remove, clanSearch::remove, clanCreate::remove, clanEdit::remove, clanFrame::remove,
                      clanIcon::remove, clanTagPicker::remove, clanLeader::remove, clanBlocked::remove, clanInbox::remove,
                      clanNewNote::remove, messageScroll::remove, frame::remove, player::remove, pickerScroll::remove,
                      textEntry::remove, alertMessage::remove})
    remove();
  popupTest::flushDeletes();
  sounds.reset();
  // The scene manager holds a plain pointer to host, which goes with the harness, so it is cleared
  // before the reset.
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  backend.reset();
  corvane::AppState::instance().setClan({});
  saveTable::setFolder({});
}

void ClanFixture::resize(int width, int height) {
  corvane::SceneManager::instance().setTopLayer(nullptr);
  // The new harness is built before the assignment destroys the old one, so for a moment both
  // exist.
  h = std::make_unique<corvane::testing::QuickHarness>(width, height);
  makeHost();
}

void ClanFixture::makeHost() {
  host = h->load(QUrl::fromLocalFile(QStringLiteral(CLANS_HOST_QML)).toString());
  // A failed assert returns from makeHost only: SetUp or resize carries on with host null.
  ASSERT_NE(host, nullptr) << qPrintable(h->lastError());
  host->setSize(h->view()->size());
  corvane::SceneManager::instance().setTopLayer(host);
}

// n is compared with the backend's running count, which nothing here resets: after one earlier
// request, wait for the next with n = 2. Requests of other operations must have finished too.
// Gives false after ten seconds.
bool ClanFixture::waitRequests(const QString& op, int n) {
  const bool got =
      h->waitFor([&] { return backend->count(op) >= n && !backend::BackendClient::instance().pendingRequests(); }, 10000);
  QCoreApplication::processEvents();
  return got;
}

QStringList ClanFixture::alertTexts() { return clanTouch::alertTexts(*h); }
void ClanFixture::pressAlert(int which) { clanTouch::pressAlert(*h, which); }
void ClanFixture::tap(const QString& name, QQuickItem* from) { clanTouch::tap(*h, name, from); }
void ClanFixture::drag(const QString& name, QQuickItem* from, QPointF by) { clanTouch::drag(*h, name, from, by); }
void ClanFixture::shot(const QString& name, QQuickItem* from) {
  // The result is dropped, so a picture that never finishes loading delays the shot but does not
  // stop it.
  clanTouch::imagesReady(*h, from);
  h->screenshot(name);
}

QJsonObject details(const QString& status, int score, const QJsonArray& tags, int frame, int iconFrame, int sprite,
                    const QString& description) {
  return {{"status", status}, {"score", score}, {"tag", tags}, {"frame", frame},
          {"iconFrame", iconFrame}, {"sprite", sprite}, {"description", description}};
}

QJsonObject pageResult(const QString& name, const QString& id, const QJsonObject& d, const QList<Member>& members,
                       bool isMember, const QJsonArray& notes) {
  QJsonArray list;
  for (const Member& m : members)
    list << QJsonObject{{"entityId", m.titleId}, {"backendId", m.backendId}, {"roleId", m.leader ? "admins" : "members"}};
  return {{"group", QJsonObject{{"GroupName", name}, {"Group", QJsonObject{{"Id", id}}}}},
          {"details", d},
          {"notes", notes},
          {"isMember", isMember},
          {"members", list}};
}

// The list is captured by value, so the handler may outlive the caller's copy. With named {"T1",
// "T2"}, asking for T2 and T9 gives one profile, Name1 with avatar "2"; T9 is left out without an
// error.
launcherTest::FakeBackend::FunctionHandler profilesOf(const QStringList& named) {
  return [named](const QJsonObject& p) -> std::optional<QJsonObject> {
    QJsonArray profiles;
    for (const QJsonValue& id : p.value("TitlePlayerIds").toArray()) {
      const int n = int(named.indexOf(id.toString()));
      if (n < 0) continue;
      profiles << QJsonObject{{"Id", id}, {"DisplayName", QStringLiteral("Name%1").arg(n)}, {"AvatarUrl", QString::number(n + 1)}};
    }
    return QJsonObject{{"Profiles", profiles}};
  };
}

}  // namespace clanTest
