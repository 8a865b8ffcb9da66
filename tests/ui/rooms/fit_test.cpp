#include <QCoreApplication>

#include "roomsTestSupport.h"
#include "src/popup/createGame.h"
#include "src/popup/gameModes.h"
#include "src/scenes/sceneManager.h"

using corvane::testing::QuickHarness;
using namespace roomsTest;

namespace {
class PanelFit : public RoomsFixture {};

// The panel's drawn rectangle in window coordinates.
QRectF drawn(QQuickItem* panel) {
  return QRectF(panel->mapToScene(QPointF(0, 0)), panel->mapToScene(QPointF(panel->width(), panel->height())));
}
}  // namespace

// While the banner is up both panels keep above it, on phones and on 4:3 tablets alike, and a
// tap between them and the banner closes them.
TEST_F(PanelFit, CreateGameAndTheGameCenterFitAboveTheBannerOnEveryScreenShape) {
  struct Screen {
    int width, height;
  };
  for (const Screen sc : {Screen{640, 960}, Screen{640, 853}, Screen{640, 1137}}) {
    SCOPED_TRACE(QString("%1x%2").arg(sc.width).arg(sc.height).toStdString());
    QuickHarness screen(sc.width, sc.height);
    corvane::SceneManager::instance().setTopLayer(screen.view());
    QQuickItem* banner = popupTest::showBanner(screen);
    ASSERT_NE(banner, nullptr);
    const qreal bannerTop = drawn(banner).top();
    EXPECT_EQ(bannerTop, sc.height - 100);

    int created = 0;
    createGame::show(screen.view(), {}, [&](std::optional<createGame::RoomSettings>) { ++created; });
    popupTest::finishEntrance(createGame::group());
    const QRectF cg = drawn(screen.find("createPanel", createGame::group()));
    EXPECT_GE(cg.top(), 0);
    EXPECT_LE(cg.bottom(), bannerTop);
    EXPECT_TRUE(screen.find("submit", createGame::group())->isVisible());
    screen.tapAt(QPointF(sc.width / 2, (cg.bottom() + bannerTop) / 2));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(createGame::group(), nullptr);

    gameModes::setLinks({[] { return false; }, [] { return gameModes::RoomMap{}; }});
    int closed = 0;
    gameModes::show(nullptr, [&](const gameModes::Result&) { ++closed; });
    popupTest::finishEntrance(gameModes::group());
    QQuickItem* panel = screen.find("panel", gameModes::group());
    const QRectF gc = drawn(panel);
    EXPECT_GE(gc.top(), 0);
    EXPECT_LE(gc.bottom(), bannerTop);
    const QRectF buttons = drawn(screen.find("createGame", gameModes::group()));
    EXPECT_LE(buttons.bottom(), gc.bottom());
    // A tap inside the panel keeps it; one between it and the banner closes it.
    screen.tapAt(QPointF(sc.width / 2, gc.bottom() - 4));
    EXPECT_EQ(closed, 0);
    screen.tapAt(QPointF(sc.width / 2, (gc.bottom() + bannerTop) / 2));
    EXPECT_EQ(closed, 1);
    popupTest::hideBanner();
  }
  corvane::SceneManager::instance().setTopLayer(h->view());
}
