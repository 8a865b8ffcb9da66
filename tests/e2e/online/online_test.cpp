// Four devices in one process, each a table scene with its own room client signed in to its
// own account, play online tables through the relay of a running corvane-services.
#include <QTemporaryDir>

#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scripts/client.h"

using corvane::MatchState;
using corvane::RoomClient;
using corvane::TableScene;

namespace e2e {
namespace {

struct Device {
  std::unique_ptr<RoomClient> client;
  std::unique_ptr<TableScene> scene;
  QString id;
  QVariantList exits;
};

class OnlineTable : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    TableScene::setTimeScale(40);
    TableScene::setSeed(777);
    TableScene::setExit({});
  }
  void TearDown() override {
    gameover::remove();
    for (auto& d : devices) {
      d->scene.reset();
      d->client->resetListners();
      d->client->onActorInactive = {};
      d->client->disconnect();
    }
    devices.clear();
  }

  Device& device(const QString& name) {
    auto d = std::make_unique<Device>();
    auto c = newClient();
    const QJsonObject reg = registerPlayer(*c, name);
    d->id = reg.value("BackendId").toString();
    d->client = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    d->client->setUserId(d->id);
    d->client->setSessionTicket(reg.value("SessionTicket").toString());
    d->client->setLocalActorName(name);
    d->client->setLocalActorProperty("avatar", int(devices.size()) + 3);
    d->client->setLocalActorProperty("id", d->id);
    d->client->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    EXPECT_TRUE(runUntil([&] { return d->client->isInLobby(); }, 15000));
    d->scene = std::make_unique<TableScene>();
    d->scene->setClient(d->client.get());
    Device* raw = d.get();
    devices.push_back(std::move(d));
    return *raw;
  }

  static QVariantMap createRecord(int humans) {
    return {{"offline", false},
            {"game", "Corvane"},
            {"createGame", true},
            {"maxPlayers", humans},
            {"customGameProperties",
             QVariantMap{{"rules", QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 1}}},
                         {"playerCount", humans},
                         {"minScore", 0},
                         {"autoTimerOn", 4}}}};
  }
  static QVariantMap joinRecord(const QString& name) {
    return {{"searchGame", true}, {"name", name}, {"rejoin", false}};
  }

  // Every human answers its decisions at once: stay, no beg, the first legal card, any sign.
  static void playStep(TableScene& t) {
    if (t.over() || !t.game()) return;
    if (t.dialog() == 1) t.answerBeg(false);
    else if (t.dialog() == 2) t.answerDealer(false);
    else if (t.pickerOpen()) {
      const QVariantList l = t.signList();
      for (int id = 1; id <= 23; ++id)
        if (id != 12 && l.value(id).toInt() > 0) {
          t.pickSign(id);
          return;
        }
    } else if (t.handActive() && !t.playable().empty()) {
      t.tapCard(*t.playable().begin());
    }
  }

  // Creates the room on the first device and joins the others to it by name.
  void fill(int humans) {
    TableScene& host = *devices[0]->scene;
    ASSERT_TRUE(host.start(createRecord(humans)));
    ASSERT_TRUE(runUntil([&] { return !host.roomName().isEmpty() && host.seatList().size() == std::size_t(4 - humans + 1); }, 15000));
    const QString room = host.roomName();
    for (std::size_t i = 1; i < devices.size(); ++i) {
      ASSERT_TRUE(devices[i]->scene->start(joinRecord(room)));
      ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 4 - humans + 1 + i; }, 15000));
    }
    ASSERT_TRUE(runUntil([&] {
      for (auto& d : devices)
        if (d->scene->lobby()->row(4).name == "Player") return false;
      return true;
    }, 15000));
  }

  QTemporaryDir data;
  std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(OnlineTable, FourHumansPlayAWholeGameAndEveryDeviceShowsTheSameResult) {
  for (const char* n : {"OnHost", "OnTwo", "OnThree", "OnFour"}) device(n);
  fill(4);
  TableScene& host = *devices[0]->scene;

  // Every waiting room shows the host's list; only the host has the Start Game button.
  EXPECT_TRUE(host.startVisible());
  for (std::size_t i = 1; i < devices.size(); ++i) {
    EXPECT_FALSE(devices[i]->scene->startVisible());
    EXPECT_EQ(devices[i]->scene->lobby()->statusText(), "Waiting on Host to Start");
    EXPECT_EQ(devices[i]->scene->lobby()->row(1).name, "OnHost (Host)");
  }
  EXPECT_FALSE(host.lobby()->statusVisible());
  EXPECT_EQ(host.lobby()->row(4).name, "OnFour");
  EXPECT_EQ(devices[1]->scene->lobby()->row(2).team, 2);

  host.startGameTapped();
  EXPECT_FALSE(host.startVisible());
  ASSERT_TRUE(runUntil([&] {
    for (auto& d : devices)
      if (d->scene->lobby()->statusText() != "Game Starting In: 3" && !d->scene->controlsShown()) return false;
    return true;
  }, 15000));
  EXPECT_FALSE(devices[0]->client->joinedRoom().isOpen);
  EXPECT_EQ(devices[0]->client->joinedRoom().suspendedPlayerTime, 30000);

  ASSERT_TRUE(runUntil([&] {
    bool all = true;
    for (auto& d : devices) {
      playStep(*d->scene);
      all = all && d->scene->over();
    }
    return all;
  }, 240000));

  const corvane::ScorePair hostScore = host.game()->score();
  const int winner = hostScore[0] >= 14 ? 1 : 2;
  EXPECT_TRUE(hostScore[0] >= 14 || hostScore[1] >= 14);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    TableScene& t = *devices[i]->scene;
    EXPECT_EQ(t.game()->score(), hostScore) << "device " << i + 1;
    EXPECT_EQ(t.game()->localNum(), int(i) + 1);
    // The device's own frame: seats 2 and 4 see the pair swapped.
    const corvane::ScorePair own = t.game()->deviceScore();
    const int ownTeam = (i % 2 == 0) ? 1 : 2;
    EXPECT_EQ(own[0] >= 14, ownTeam == winner) << "device " << i + 1;
    EXPECT_EQ(t.game()->state(), MatchState::MatchOver);
  }
}

}  // namespace
}  // namespace e2e
