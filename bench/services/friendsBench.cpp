// Time from friendList::show() to the first frame that shows the rows, for a player with 200
// friends: GetFriendsList through the app's backend client to a corvane-services of its own
// on loopback, the presence of all 200 asked of its relay through the app's room client (25
// of the friends are connected: 20 in the lobby, 5 in rooms), the rows drawn and the frame
// rendered offscreen. Prints p50 and p99 over many opens, after a few that warm the caches.
//
//   corvane-friends-bench [--opens N] [--friends N]
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/socialLinks.h"
#include "src/scripts/client.h"

namespace e2e {
namespace {

// Adds nothing to its base; it gives the benchmark a suite name of its own to filter and report
// by.
class FriendsBench : public BackendClientTest {};

// Reads the word that follows name. An absent name, or one with nothing after it, gives the
// fallback; a number below 1 or text that is no number gives 1, so the loops below run at least
// once.
int argument(const char* name, int fallback) {
  const QStringList a = QCoreApplication::arguments();
  const int i = int(a.indexOf(QLatin1String(name)));
  return i >= 0 && i + 1 < a.size() ? std::max(1, a[i + 1].toInt()) : fallback;
}

TEST_F(FriendsBench, OpenTheFriendsListOf200Friends) {
  QTemporaryDir data;
  saveTable::setFolder(data.path());
  const int friends = argument("--friends", 200);
  // The identity and ticket are set before connecting. The client comes back while still on its
  // way to the lobby, so callers wait with runUntil() until it arrives.
  auto relayClient = [&](const QJsonObject& reg) {
    auto rc = std::make_unique<corvane::RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    rc->setUserId(reg.value("BackendId").toString());
    rc->setSessionTicket(reg.value("SessionTicket").toString());
    rc->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    return rc;
  };
  const QJsonObject viewer = registerPlayer(*client, "Viewer");
  client->setSessionTicket(viewer.value("SessionTicket").toString());
  std::vector<std::unique_ptr<corvane::RoomClient>> online;
  // Friends register through a second client, so the first keeps the viewer's ticket and
  // addToFriends() acts for the viewer.
  auto other = newClient();
  for (int i = 0; i < friends; ++i) {
    const QJsonObject reg = registerPlayer(*other, QStringLiteral("Friend%1").arg(i));
    Catch added;
    client->addToFriends(reg.value("BackendId").toString(), added.data(), added.failure());
    ASSERT_TRUE(added.wait().succeeded);
    if (i < 25) online.push_back(relayClient(reg));
  }
  ASSERT_TRUE(runUntil([&] { return std::all_of(online.begin(), online.end(), [](const auto& rc) { return rc->isInLobby(); }); }, 30000));
  // With the default 25 online, numbers 20 to 24 open a room each and the first 20 stay in the
  // lobby, so both kinds of presence occur.
  for (std::size_t i = 20; i < online.size(); ++i) online[i]->createRoom({}, {4, {}, 0, 0});
  ASSERT_TRUE(runUntil([&] { return std::all_of(online.begin() + 20, online.end(), [](const auto& rc) { return rc->isInRoom(); }); }, 30000));
  auto mine = relayClient(viewer);
  ASSERT_TRUE(runUntil([&] { return mine->isInLobby(); }, 30000));

  corvane::AppState::instance().setBackendId(viewer.value("BackendId").toString());
  // Links takes plain pointers; client and mine remain the owners, which is why the links are
  // cleared further down before mine goes away.
  social::Links links;
  links.backend = client.get();
  links.room = mine.get();
  social::setLinks(links);
  corvane::testing::QuickHarness h;
  // waitingFrame is raised only once the rows are drawn, so a swap that happens earlier in the
  // same open cannot pass for the first frame with rows.
  bool waitingFrame = false, framed = false;
  QObject::connect(h.window(), &QQuickWindow::frameSwapped, [&] {
    if (waitingFrame) framed = true;
  });

  // The warm-up opens run through every step and check like the others, but their times are not
  // recorded.
  const int warmUp = 10, opens = argument("--opens", 200);
  std::vector<double> samples, drawn;
  int statuses = 0;
  for (int i = 0; i < warmUp + opens; ++i) {
    waitingFrame = framed = false;
    QElapsedTimer t;
    t.start();
    friendList::show(h.view(), {});
    // Looked up afresh in each round, because the previous round's list was removed at its end.
    auto* c = friendList::group()->findChild<friendList::FriendListController*>();
    ASSERT_TRUE(runUntil([&] { return c->drawn(); }, 10000));
    ASSERT_EQ(c->friends().size(), friends);
    // The timer is not restarted here, so the sample taken after the frame includes this time as
    // well.
    if (i >= warmUp) drawn.push_back(double(t.nsecsElapsed()) / 1e6);
    waitingFrame = true;
    ASSERT_TRUE(runUntil([&] { return framed; }, 10000));
    if (i >= warmUp) samples.push_back(double(t.nsecsElapsed()) / 1e6);
    // Overwritten on every open; the check after the loop sees the count from the last one.
    statuses = int(std::count_if(c->friends().begin(), c->friends().end(), [](const auto& f) { return !f.status.isEmpty(); }));
    friendList::remove();
    // Objects released with deleteLater() are destroyed only when such events are delivered. Doing
    // it here keeps that work out of the next timed open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // 25 by default, or the number of friends when fewer than 25 were made.
  EXPECT_EQ(statuses, int(std::min<std::size_t>(online.size(), std::size_t(friends)))) << "the connected friends' presence";
  social::setLinks({});
  for (auto& rc : online) rc->disconnect();
  mine->disconnect();
  saveTable::setFolder({});

  std::sort(samples.begin(), samples.end());
  std::sort(drawn.begin(), drawn.end());
  // The index is cut to a whole number and clamped: 200 opens give v[100] for p50 and v[198] for
  // p99. size() - 1 cannot wrap, since at least one open is recorded.
  auto at = [](const std::vector<double>& v, double p) { return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))]; };
  std::printf("friends list of %d friends, with presence (request + presence + first frame): opens %zu p50 %.2f ms p99 %.2f ms "
              "max %.2f ms  (rows drawn: p50 %.2f ms p99 %.2f ms)\n",
              friends, samples.size(), at(samples, 0.5), at(samples, 0.99), samples.back(), at(drawn, 0.5), at(drawn, 0.99));
  std::fflush(stdout);
  RecordProperty("p50_ms", std::to_string(at(samples, 0.5)));
  RecordProperty("p99_ms", std::to_string(at(samples, 0.99)));
}

}  // namespace
}  // namespace e2e
