// Time from a card tap on one device to the confirmed card on the other three, through the
// relay of a running corvane-services on loopback; prints p50 and p99 over a whole game.
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scripts/client.h"

using corvane::RoomClient;
using corvane::TableScene;

namespace e2e {
namespace {

class OnlineBench : public BackendClientTest {};

TEST_F(OnlineBench, TapToConfirmedCard) {
  QTemporaryDir data;
  saveTable::setFolder(data.path());
  // Animations and pauses nearly vanish: what is left is the path through the relay.
  TableScene::setTimeScale(1000);
  TableScene::setSeed(99);
  TableScene::setExit([](const QVariant&) {});

  std::vector<std::unique_ptr<RoomClient>> clients;
  std::vector<std::unique_ptr<TableScene>> scenes;
  for (int i = 0; i < 4; ++i) {
    auto c = newClient();
    const QJsonObject reg = registerPlayer(*c, QStringLiteral("Bench%1").arg(i + 1));
    auto rc = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    rc->setUserId(reg.value("BackendId").toString());
    rc->setSessionTicket(reg.value("SessionTicket").toString());
    rc->setLocalActorName(QStringLiteral("Bench%1").arg(i + 1));
    rc->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    ASSERT_TRUE(runUntil([&] { return rc->isInLobby(); }, 15000));
    auto sc = std::make_unique<TableScene>();
    sc->setClient(rc.get());
    clients.push_back(std::move(rc));
    scenes.push_back(std::move(sc));
  }
  ASSERT_TRUE(scenes[0]->start(QVariantMap{
      {"createGame", true}, {"maxPlayers", 4},
      {"customGameProperties", QVariantMap{{"playerCount", 4}, {"minScore", 0}, {"autoTimerOn", 4}}}}));
  ASSERT_TRUE(runUntil([&] { return !scenes[0]->roomName().isEmpty(); }, 15000));
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(scenes[std::size_t(i)]->start(QVariantMap{{"searchGame", true}, {"name", scenes[0]->roomName()}}));
    ASSERT_TRUE(runUntil([&] { return scenes[0]->seatList().size() == std::size_t(i) + 1; }, 15000));
  }
  ASSERT_TRUE(runUntil([&] { return scenes[0]->startVisible(); }, 15000));
  scenes[0]->startGameTapped();

  QElapsedTimer clock;
  clock.start();
  // card -> (tap time, the seat that tapped); per confirmed arrival one sample.
  std::map<int, std::pair<qint64, int>> tapped;
  std::map<int, int> tapNr;  // card -> the number of its latest tap
  int taps = 0;
  std::set<std::string> seen;
  std::vector<double> samples;
  for (auto& s : scenes) {
    TableScene* sc = s.get();
    QObject::connect(sc, &TableScene::changed, sc, [&, sc] {
      if (!sc->game()) return;
      for (const QVariant& v : sc->trick()) {
        const int card = v.toInt();
        auto it = tapped.find(card);
        if (card <= 0 || it == tapped.end() || it->second.second == sc->game()->localNum()) continue;
        const std::string key = std::to_string(tapNr[card]) + "@" + std::to_string(sc->game()->localNum());
        if (!seen.insert(key).second) continue;
        samples.push_back(double(clock.nsecsElapsed() - it->second.first) / 1e6);
      }
    });
  }
  ASSERT_TRUE(runUntil([&] {
    bool all = true;
    for (auto& s : scenes) {
      TableScene& t = *s;
      if (!t.over() && t.game()) {
        if (t.dialog() == 1) t.answerBeg(false);
        else if (t.dialog() == 2) t.answerDealer(false);
        else if (t.pickerOpen()) t.pickSign(11);
        else if (t.handActive() && !t.playable().empty()) {
          const int card = *t.playable().begin();
          tapped[card] = {clock.nsecsElapsed(), t.game()->localNum()};
          tapNr[card] = ++taps;
          t.tapCard(card);
        }
      }
      all = all && t.over();
    }
    return all;
  }, 600000));
  gameover::remove();
  ASSERT_FALSE(samples.empty());
  std::sort(samples.begin(), samples.end());
  auto pct = [&](double p) { return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size())))]; };
  std::printf("online tap-to-confirm: busy rooms 1 samples %zu p50 %.2f ms p99 %.2f ms max %.2f ms\n", samples.size(),
              pct(0.5), pct(0.99), samples.back());
  RecordProperty("p50_ms", std::to_string(pct(0.5)));
  RecordProperty("p99_ms", std::to_string(pct(0.99)));
  for (auto& c : clients) {
    c->resetListners();
    c->onActorInactive = {};
  }
  scenes.clear();
  for (auto& c : clients) c->disconnect();
}

}  // namespace
}  // namespace e2e
