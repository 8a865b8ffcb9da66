/*
 * Builds and takes apart the world a social popup test runs in, and gives the tests their waiting,
 * sign-in and screenshot steps. The popups reach the room client through global links, so set-up
 * puts a recording presence function there and the test supplies the replies. Scene manager, links
 * and saved tables outlive a single test, which is why tear-down undoes them in a fixed order:
 * popups first, then the objects they use.
 */
#include "socialFixture.h"

#include <QCoreApplication>
#include <QDateTime>

#include "accountStart.h"
#include "platform/backend/backendClient.h"
#include "profileDriving.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"
#include "src/popup/social/socialLinks.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"

namespace socialTest {

// The time is in whole seconds and UTC: at 12:00:00, ago(3600) gives 11:00:00 with a Z at the end.
// A negative argument gives a future time.
QString ago(qint64 secondsAgo) {
  return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
}

void SocialFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  launcherTest::useFreshAccount(dir.path(), QStringLiteral("corvane-social-ui-test"));
  h = std::make_unique<corvane::testing::QuickHarness>();
  corvane::SceneManager::instance().setTopLayer(h->view());
  backend = std::make_unique<launcherTest::FakeBackend>();
  ASSERT_TRUE(backend->ok());
  sounds = std::make_unique<popupTest::SoundLog>();
  // Never connected: its own queryPresence would answer 1001 at once; the test answers.
  room = std::make_unique<corvane::platform::realtime::RoomPeer>("ws://127.0.0.1:9", "app", "1");
  social::Links links;
  links.room = room.get();
  // Records the ids and whether a result handler was in place at the moment of asking; nothing is
  // answered here, so a popup stays waiting until the test calls the handler.
  links.queryPresence = [this](social::RoomPeer& r, const QStringList& ids) {
    presenceAsked << ids;
    slotFilledWhenAsked << bool(r.onPresenceResult);
  };
  social::setLinks(links);
}

// Popups go first and their deferred deletes are flushed while room, window and backend still
// exist. The links hold a bare pointer to the room, so they are cleared before it is freed, and
// the top layer is unset before its window goes.
void SocialFixture::TearDown() {
  for (auto remove : {&friendList::remove, &hiscore::remove, &inbox::remove, &player::remove, &messageScroll::remove,
                      &textEntry::remove, &pickerScroll::remove, &alertMessage::remove})
    remove();
  popupTest::flushDeletes();
  social::setLinks({});
  room.reset();
  sounds.reset();
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  backend.reset();
  launcherTest::leaveFreshAccount();
}

// The account is written both to the saved tables and to the app state, so that code reading
// either one finds the same player.
void SocialFixture::signIn() {
  saveTable::saveTable(QString("Ana"), "username.json");
  saveTable::saveTable(QString("ME"), "bkId.json");
  auto& app = corvane::AppState::instance();
  app.setBackendId("ME");
  app.setUsername("Ana");
  app.setSessionTicket("ticket-ME");
}

// The count is compared as a total: to wait for one more request, pass the earlier count plus one.
// False means ten seconds passed first.
bool SocialFixture::waitRequests(const QString& op, int n) {
  const bool got =
      h->waitFor([&] { return backend->count(op) >= n && !backend::BackendClient::instance().pendingRequests(); }, 10000);
  QCoreApplication::processEvents();
  return got;
}

QStringList SocialFixture::alertTexts() { return profileTest::alertTexts(*h); }
void SocialFixture::dismissAlert() { profileTest::dismissAlert(*h, 1); }
namespace {
// Every item drawn under `item`: a list's rows are its items' children, not its QObject children.
void collect(QQuickItem* item, QList<QQuickItem*>& out) {
  for (QQuickItem* child : item->childItems()) {
    out << child;
    collect(child, out);
  }
}
}  // namespace

void SocialFixture::shot(const QString& name, QQuickItem* g, corvane::testing::QuickHarness* on) {
  corvane::testing::QuickHarness& window = on ? *on : *h;
  auto loading = [g] {
    QList<QQuickItem*> items;
    collect(g, items);
    // Status 2 is Image.Loading; a picture that failed has another status and does not hold up the
    // shot. The source check passes over items whose status means something else.
    for (QQuickItem* item : items)
      if (item->property("status").toInt() == 2 && item->property("source").isValid()) return true;
    return false;
  };
  EXPECT_TRUE(window.waitFor([&] { return !loading(); }, 5000)) << qPrintable(name);
  window.wait(30);
  window.screenshot(name);
}

}  // namespace socialTest
