// Time from player::show() of another player's profile to the first frame that shows the
// record: one GetPlayerInfoAndRelations through the app's backend client to a
// corvane-services of its own on loopback, the reply drawn, the frame rendered offscreen.
// Prints p50 and p99 over many opens, after a few opens that warm the caches.
//
//   corvane-profile-bench [--opens N]
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "quickHarness.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/profile/player.h"

namespace e2e {
namespace {

class ProfileBench : public BackendClientTest {};

int opensAsked() {
  const QStringList a = QCoreApplication::arguments();
  const int i = int(a.indexOf(QStringLiteral("--opens")));
  return i >= 0 && i + 1 < a.size() ? std::max(1, a[i + 1].toInt()) : 300;
}

TEST_F(ProfileBench, OpenAnotherPlayersProfile) {
  QTemporaryDir data;
  saveTable::setFolder(data.path());
  const QString viewer = registerPlayer(*client, "Viewer").value("BackendId").toString();
  // The shown player has a status, frames, an avatar and a game's statistics.
  auto shownClient = newClient();
  const QString shown = registerPlayer(*shownClient, "Shown").value("BackendId").toString();
  Catch update;
  shownClient->callServerFunction("UpdatePlayerProfile",
                                  {{"AvatarUrl", "42"}, {"status", "Here for a long game."}, {"avatarFrame", "5"}, {"playerFrame", "2"}},
                                  update.result(), update.failure());
  ASSERT_TRUE(update.wait().hasResult);
  QList<std::pair<QString, qint64>> stats;
  for (const char* n : {"Games Played", "Games Won", "Aces Kicked", "High Score", "Weekly Leaderboard", "Daily Leaderboard",
                        "Best Score", "Cards Played", "Rounds"})
    stats.append({QString::fromLatin1(n), 17});
  Catch posted;
  shownClient->postStatistics(stats, posted.data(), posted.failure());
  ASSERT_TRUE(posted.wait().succeeded);

  corvane::AppState::instance().setBackendId(viewer);
  player::Links links;
  links.backend = client.get();
  player::setLinks(links);
  corvane::testing::QuickHarness h;
  bool waitingFrame = false, framed = false;
  QObject::connect(h.window(), &QQuickWindow::frameSwapped, [&] {
    if (waitingFrame) framed = true;
  });

  const int warmUp = 10, opens = opensAsked();
  std::vector<double> samples, replies;
  for (int i = 0; i < warmUp + opens; ++i) {
    waitingFrame = framed = false;
    QElapsedTimer t;
    t.start();
    player::show(h.view(), shown, false, {});
    auto* c = player::group()->findChild<player::PlayerController*>();
    ASSERT_TRUE(runUntil([&] { return c->loaded() || !c->busy(); }, 10000));
    ASSERT_TRUE(c->loaded());
    if (i >= warmUp) replies.push_back(double(t.nsecsElapsed()) / 1e6);
    waitingFrame = true;
    ASSERT_TRUE(runUntil([&] { return framed; }, 10000));
    if (i >= warmUp) samples.push_back(double(t.nsecsElapsed()) / 1e6);
    player::remove();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  player::setLinks({});
  saveTable::setFolder({});

  std::sort(samples.begin(), samples.end());
  std::sort(replies.begin(), replies.end());
  auto at = [](const std::vector<double>& v, double p) { return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))]; };
  auto pct = [&](double p) { return at(samples, p); };
  std::printf("profile open (request + first frame): opens %zu p50 %.2f ms p99 %.2f ms max %.2f ms"
              "  (reply drawn: p50 %.2f ms p99 %.2f ms)\n",
              samples.size(), pct(0.5), pct(0.99), samples.back(), at(replies, 0.5), at(replies, 0.99));
  std::fflush(stdout);
  RecordProperty("p50_ms", std::to_string(pct(0.5)));
  RecordProperty("p99_ms", std::to_string(pct(0.99)));
}

}  // namespace
}  // namespace e2e
