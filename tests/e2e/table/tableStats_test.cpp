// A signed-in player plays a seeded offline game to its end; the game-over panel posts the
// twenty statistics through the app's backend client, and the next login reads them back.
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>

#include "config.h"
#include "quickHarness.h"
#include "servicesProcess.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"
#include "startup.h"

using backend::BackendClient;
using backend::LoginInfo;
using corvane::SceneManager;
using corvane::TableScene;

namespace e2e {
namespace {

TEST_F(BackendClientTest, ASignedInOfflineGamePostsItsStatistics) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  saveTable::setFolder(data.path());
  saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), "rateApp.json");

  // The app's own client, signed in as a fresh player.
  BackendClient& app = BackendClient::instance();
  app.setBackendUrl(services->backendUrl());
  app.setFunctionsUrl(services->functionsUrl());
  const QJsonObject reg = registerPlayer(app, "Table1");
  const QString backendId = reg.value("BackendId").toString();
  ASSERT_FALSE(backendId.isEmpty());
  saveTable::saveTable(backendId, "bkId.json");
  saveTable::saveTable("Table1", "username.json");

  SceneManager::instance().reset();
  TableScene::setTimeScale(40);
  TableScene::setSeed(424242);
  QVariantList exits;
  TableScene::setExit([&](const QVariant& r) { exits << r; });

  corvane::testing::QuickHarness h;
  corvane::Startup::fillAppState(config::contentArea(640, 960));
  ASSERT_NE(h.load("qrc:/StageView.qml"), nullptr) << h.lastError().toStdString();
  ASSERT_TRUE(SceneManager::instance().enter("src/scenes/game", QVariantMap{{"offline", true}}));
  auto* table = qobject_cast<TableScene*>(SceneManager::instance().currentScene()->property("controller").value<QObject*>());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->game()->seat(1).name, "Table1");
  EXPECT_EQ(table->game()->config().userId, backendId);

  // Play: always stay, allow every beg, the first legal card, the first sign that applies.
  ASSERT_TRUE(runUntil(
      [&] {
        if (table->over()) return true;
        if (table->dialog() == 1) table->answerBeg(false);
        else if (table->dialog() == 2) table->answerDealer(false);
        else if (table->pickerOpen()) {
          const QVariantList l = table->signList();
          for (int id = 1; id <= 23; ++id)
            if (id != 12 && l[id].toInt() > 0) {
              table->pickSign(id);
              break;
            }
        } else if (table->handActive()) {
          table->tapCard(*table->playable().begin());
        }
        return false;
      },
      240000));
  alertMessage::remove();
  const corvane::ScorePair s = table->game()->deviceScore();
  const bool win = s[0] > 13;
  const gameover::Statistics expected = gameover::gameStatistics(table->game()->stats(), win);
  ASSERT_EQ(expected.size(), 20);

  // The post is on its way; wait until the client has nothing pending.
  ASSERT_TRUE(runUntil([&] { return app.pendingRequests() == 0; }));

  Catch login;
  app.loginWithEmail("table1@example.com", "secret123", LoginInfo::all(), login.data(), login.failure());
  ASSERT_TRUE(login.wait().succeeded);
  const QJsonArray stats = login.o->data.value("InfoResultPayload").toObject().value("PlayerStatistics").toArray();
  QMap<QString, qint64> back;
  for (const QJsonValue& v : stats) back[v.toObject().value("StatisticName").toString()] = v.toObject().value("Value").toInteger();
  EXPECT_EQ(back.value("Games Played", -1), 1);
  EXPECT_EQ(back.value("Games Won", -1), win ? 1 : 0);
  for (const auto& [name, value] : expected) {
    if (value == 0 && !back.contains(name)) continue;  // a statistic never above 0 may be absent
    EXPECT_EQ(back.value(name, -999999), value) << name.toStdString();
  }

  gameover::remove();
  SceneManager::instance().reset();
  TableScene::setTimeScale(1);
  TableScene::setSeed(std::nullopt);
  TableScene::setExit({});
  saveTable::setFolder(QString());
}

}  // namespace
}  // namespace e2e
