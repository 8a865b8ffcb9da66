#include <QCoreApplication>

#include "config.h"
#include "roomsTestSupport.h"
#include "src/popup/alertMessage.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"
#include "startup.h"

using namespace roomsTest;

namespace {
class TableRefusal : public RoomsFixture {
 protected:
  void TearDown() override {
    corvane::TableScene::setExit({});
    corvane::SceneManager::instance().reset();
    RoomsFixture::TearDown();
  }
};
}  // namespace

// A join the relay refuses is told while the waiting room is still up: the box must stand
// above it, where the player can read it and press its button.
TEST_F(TableRefusal, TheBoxOfARefusedJoinIsDrawnAboveTheWaitingRoomAndItsButtonLeaves) {
  QVariantList exits;
  corvane::TableScene::setExit([&](const QVariant& r) { exits << r; });
  corvane::Startup::fillAppState(config::contentArea(640, 960));
  ASSERT_NE(h->load("qrc:/StageView.qml"), nullptr) << h->lastError().toStdString();
  // The app's room client is not in the lobby: the join is refused at once.
  ASSERT_TRUE(corvane::SceneManager::instance().enter(
      "src/scenes/game", QVariantMap{{"searchGame", true}, {"name", "r1"}, {"rejoin", false}, {"password", "owls"}}));
  QQuickItem* scene = corvane::SceneManager::instance().currentScene();
  ASSERT_NE(scene, nullptr);
  auto* table = qobject_cast<corvane::TableScene*>(scene->property("controller").value<QObject*>());
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->lobby()->shown());
  QQuickItem* box = alertMessage::group();
  ASSERT_NE(box, nullptr);
  popupTest::finishEntrance(box);
  EXPECT_EQ(h->texts(box).value(0), "Unable To Connect");
  h->screenshot("table-refusal");
  QQuickItem* okay = h->find("pill1", box);
  ASSERT_NE(okay, nullptr);
  h->tap(okay);
  EXPECT_EQ(exits.size(), 1);
}
