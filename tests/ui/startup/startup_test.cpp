/*
 * Drives start-up inside a test window: app state is filled for a device, the stage is loaded,
 * start-up begins, and after the logo's time the wallpaper and the launcher scene appear. The
 * tests look at the resulting items, at saved tables and at captured log messages. Startup, scene
 * manager and app state are process-wide singletons, so tests and loop passes that need a fresh
 * scene manager reset it first. The state must be filled before the stage is loaded, and the stage
 * loaded before start-up begins.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>

#include "config.h"
#include "quickHarness.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/scenes/launcher.h"
#include "src/scenes/sceneManager.h"
#include "startup.h"

using corvane::AppState;
using corvane::SceneManager;
using corvane::Startup;
using corvane::testing::QuickHarness;

namespace {
// Qt's message handler is a plain function with no room for a test object, so the lines live in a
// static list, emptied in SetUp.
QStringList& captured() {
  static QStringList lines;
  return lines;
}
// Messages are kept and not passed on to the previous handler, so they do not show in the test's
// output while the fixture is active.
void capture(QtMsgType, const QMessageLogContext&, const QString& msg) { captured() << msg; }

class StartupScreen : public ::testing::Test {
 protected:
  // Saved tables go to a temporary folder, so that stored values of one test or of the user cannot
  // reach another. The handler goes in last, after the list is emptied.
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    saveTable::setFolder(data_.path());
    SceneManager::instance().reset();
    captured().clear();
    previous_ = qInstallMessageHandler(capture);
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    saveTable::setFolder(QString());
  }
  // Fills the app state for a device and puts the stage into the harness window.
  QQuickItem* startStage(QuickHarness& h, QSize device) {
    // This must come before the load: the stage takes its content size from the app state.
    Startup::fillAppState(config::contentArea(device.width(), device.height()));
    QQuickItem* stage = h.load(QStringLiteral("qrc:/StageView.qml"));
    EXPECT_NE(stage, nullptr) << h.lastError().toStdString();
    return stage;
  }
  // Shortens the logo's time to 20 ms to keep tests quick. The result is false when start-up does
  // not finish within the harness's waiting time, so callers assert it.
  bool runStartup(QuickHarness& h, int logoMs = 20) {
    Startup::instance().begin(logoMs);
    return h.waitFor([] { return Startup::instance().finished(); });
  }
  bool saidSomething(const QString& part) const {
    for (const QString& l : captured())
      if (l.contains(part)) return true;
    return false;
  }
  QTemporaryDir data_;
  QtMessageHandler previous_ = nullptr;
};
}  // namespace

TEST_F(StartupScreen, ShowsTheLogoThenTheWallpaperAndTheLauncher) {
  // Leftovers of an earlier game are stored first; without them the later checks that start-up
  // removes them would pass for nothing.
  saveTable::saveTable(QStringLiteral("room-1"), QStringLiteral("gameRejoinName.json"));
  saveTable::saveTable(1767225600, QStringLiteral("gameRejoinTime.json"));
  QuickHarness h;
  ASSERT_TRUE(startStage(h, {1080, 1920}));
  Startup::instance().begin();  // the real 1500 ms
  QQuickItem* logo = h.find(QStringLiteral("logo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->isVisible());
  EXPECT_EQ(logo->width(), 384);
  EXPECT_EQ(logo->height(), 306);
  EXPECT_DOUBLE_EQ(logo->scale(), 1.2);
  // Items scale about their centre by default, so the middle can be worked out from the unscaled
  // width: the 384 units are drawn 460.8 wide, around the same point.
  EXPECT_DOUBLE_EQ(logo->x() + logo->width() / 2, AppState::instance().hW());
  // Background and launcher must not exist while the logo is up; they are created when its time
  // has run out.
  EXPECT_EQ(h.find(QStringLiteral("_BG")), nullptr);
  EXPECT_EQ(h.find(QStringLiteral("launcher")), nullptr);
  // The rejoin names go at once, before the timer.
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("gameRejoinName.json")).isValid());
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("gameRejoinTime.json")).isValid());
  h.screenshot(QStringLiteral("startup-logo"));

  // The limit leaves room for the full 1500 ms of the logo plus the loading of the launcher.
  ASSERT_TRUE(h.waitFor([] { return Startup::instance().finished(); }, 5000));
  // The pointer found earlier is used again here, which relies on the logo being hidden and not
  // destroyed.
  EXPECT_FALSE(logo->isVisible());
  QQuickItem* bg = h.find(QStringLiteral("_BG"));
  ASSERT_NE(bg, nullptr);
  EXPECT_DOUBLE_EQ(bg->width(), AppState::instance().sW());
  EXPECT_DOUBLE_EQ(bg->height(), AppState::instance().sH());
  // Nothing was stored under the wallpaper's name in this test, so the first tile is the fallback.
  EXPECT_EQ(SceneManager::instance().wallpaper(), 1);
  QQuickItem* launcher = h.find(QStringLiteral("launcher"));
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(launcher->parentItem(), h.find(QStringLiteral("sceneLayer")));
  EXPECT_EQ(SceneManager::instance().currentName(), QStringLiteral("src/scenes/launcher"));
  EXPECT_EQ(launcher->property("sceneName").toString(), QStringLiteral("src/scenes/launcher"));
  // BGGroup lies beneath the scene layer.
  QQuickItem* content = h.find(QStringLiteral("content"));
  const auto layers = content->childItems();
  // Siblings of equal z are painted in child order, so a lower index means further back.
  EXPECT_LT(layers.indexOf(h.find(QStringLiteral("BGGroup"))), layers.indexOf(h.find(QStringLiteral("sceneLayer"))));
  h.screenshot(QStringLiteral("startup-launcher"));
}

TEST_F(StartupScreen, LaysTheStoredWallpaperTileOrTileOne) {
  // A stored number in range is used as it is. No value, a bool, a text (even one that reads as a
  // number) and the out-of-range 12 fall back to 1.
  const std::pair<QVariant, int> cases[] = {
      {QVariant(4), 4}, {QVariant(), 1}, {QVariant(true), 1}, {QVariant(QStringLiteral("9")), 1}, {QVariant(12), 1}};
  for (const auto& [stored, tile] : cases) {
    // The manager outlives the window of the previous pass, so its scene and wallpaper are dropped
    // before a new stage is loaded.
    SceneManager::instance().reset();
    saveTable::saveTable(stored, QStringLiteral("wallpaper.json"));
    QuickHarness h;
    ASSERT_TRUE(startStage(h, {640, 960}));
    ASSERT_TRUE(runStartup(h));
    EXPECT_EQ(SceneManager::instance().wallpaper(), tile) << stored.toString().toStdString();
    const QString resource = QStringLiteral(":/gfx/bgTile-%1.png").arg(tile);
    QQuickItem* bg = h.find(QStringLiteral("_BG"));
    ASSERT_NE(bg, nullptr);
    // The expectation follows what is built in: with the picture in the resources its tiles are
    // checked, without it the message is.
    if (QFile::exists(resource)) {
      EXPECT_EQ(bg->property("tile").toUrl(), QUrl(QStringLiteral("qrc") + resource));
      // 640 x 960 takes two columns and two rows of 512-unit tiles.
      int tiles = 0;
      for (QQuickItem* t : bg->childItems()) {
        if (t->objectName() != QLatin1String("_BGTile")) continue;
        ++tiles;
        EXPECT_EQ(t->width(), 512);
        EXPECT_EQ(t->height(), 512);
        // Two tiles reach 1024 units, enough for both 640 and 960, and their left edges lie at 0
        // and 512.
        EXPECT_EQ(int(t->x()) % 512, 0);
      }
      EXPECT_EQ(tiles, 4);
    } else {
      // Until the art is there: a plain background and a clear message, no crash.
      EXPECT_TRUE(bg->property("tile").toUrl().isEmpty());
      EXPECT_TRUE(saidSomething(QStringLiteral("gfx/bgTile-%1.png").arg(tile)));
    }
  }
}

TEST_F(StartupScreen, AMissingLogoIsAClearMessage) {
  QuickHarness h;
  ASSERT_TRUE(startStage(h, {640, 960}));
  ASSERT_TRUE(runStartup(h));
  // The message is expected exactly when the picture is absent from the resources; the launcher
  // has to come up in both cases.
  if (QFile::exists(QStringLiteral(":/gfx/quillmereLogo.png")))
    EXPECT_FALSE(saidSomething(QStringLiteral("quillmereLogo")));
  else
    EXPECT_TRUE(saidSomething(QStringLiteral("gfx/quillmereLogo.png")));
  EXPECT_NE(h.find(QStringLiteral("launcher")), nullptr);
}

TEST_F(StartupScreen, ContentAreaIsLetterboxedIntoTheWindow) {
  // 1080x1920 gives an area of 640 x 1137.78; fitting its height takes a scale of 960 / 1137.78 =
  // 0.84375, so it is drawn 540 wide and 100 units stay free across. The tablet's 768x1024 is
  // bound by its width: 640 / 768 = 0.833, about 853 high, leaving some 107.
  const std::pair<QSize, QSize> cases[] = {
      {{1080, 1920}, {640, 960}},   // taller area than the window: bars left and right
      {{1536, 2048}, {640, 960}},   // tablet: bars above and below
      {{640, 960}, {640, 960}},
  };
  for (const auto& [device, window] : cases) {
    SceneManager::instance().reset();
    QuickHarness h(window.width(), window.height());
    ASSERT_TRUE(startStage(h, device));
    QQuickItem* content = h.find(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    const AppState& s = AppState::instance();
    // The expected values come from the app's own letterbox function, so this checks that the
    // stage applies its result, not the arithmetic inside it.
    const config::Letterbox want = config::letterbox({s.sW(), s.sH()}, QSizeF(window));
    // The content keeps its size in design units; fitting to the window is done by scale and
    // position alone.
    EXPECT_DOUBLE_EQ(content->width(), s.sW());
    EXPECT_DOUBLE_EQ(content->height(), s.sH());
    EXPECT_NEAR(content->scale(), want.scale, 1e-9) << device.width();
    EXPECT_NEAR(content->x(), want.x, 1e-6) << device.width();
    EXPECT_NEAR(content->y(), want.y, 1e-6) << device.width();
  }
}

TEST_F(StartupScreen, EnteringASceneRemovesTheOldOneWithItsPopups) {
  QuickHarness h;
  ASSERT_TRUE(startStage(h, {640, 960}));
  ASSERT_TRUE(runStartup(h));
  SceneManager& scenes = SceneManager::instance();
  // A QPointer turns null when its object is destroyed, which is how the test sees what was
  // deleted without touching freed memory.
  QPointer<QQuickItem> first = scenes.currentScene();
  ASSERT_TRUE(first);
  // A popup inserted into the scene's view, and one left at the top level.
  QPointer<QQuickItem> inScene = new QQuickItem(first);
  // Its parent is the top layer and not the scene, so it has to survive the change, while the item
  // parented to the scene goes with it.
  QPointer<QQuickItem> onTop = new QQuickItem(scenes.topLayer());

  // Entering the scene that is already current still builds a new one, and the parameters reach
  // its controller: "reconnect" is read back below as the room to rejoin.
  ASSERT_TRUE(scenes.enter(QStringLiteral("src/scenes/launcher"), QVariantMap{{"reconnect", QStringLiteral("room-7")}}));
  QPointer<QQuickItem> second = scenes.currentScene();
  EXPECT_NE(second.data(), first.data());
  // The old scene may be gone already or still await deletion; either is fine as long as it is not
  // both visible and attached.
  EXPECT_FALSE(first && first->isVisible() && first->parentItem());
  // Deletion may be deferred to the event loop, so the test has to let it run before checking the
  // children.
  ASSERT_TRUE(h.waitFor([&] { return first.isNull(); }));
  EXPECT_TRUE(inScene.isNull());
  EXPECT_FALSE(onTop.isNull());
  EXPECT_EQ(h.find(QStringLiteral("sceneLayer"))->childItems().size(), 1);
  auto* controller = second->property("controller").value<corvane::LauncherScene*>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->rejoinRoom(), QStringLiteral("room-7"));

  // Names that are no scene, and scenes without a view, leave the current scene.
  for (const char* bad : {"src/scenes/nowhere", "launcher", "src/scenes/../Main"}) {
    // Emptied for each name, so that the message found afterwards was caused by this very attempt.
    captured().clear();
    EXPECT_FALSE(scenes.enter(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(scenes.currentScene(), second.data());
    EXPECT_FALSE(captured().isEmpty()) << bad;
  }
}

TEST_F(StartupScreen, ScreensReadAndWriteTheAppStateFromQml) {
  QuickHarness h;
  // No stage is loaded here: the probe reads the state directly. A device of 1284x2778 gives a
  // content width of 642, half its own.
  Startup::fillAppState(config::contentArea(1284, 2778));
  QQuickItem* probe = h.load(QUrl::fromLocalFile(QStringLiteral(STARTUP_TEST_DIR "/AppStateProbe.qml")).toString());
  ASSERT_NE(probe, nullptr) << h.lastError().toStdString();
  EXPECT_DOUBLE_EQ(probe->property("width_").toDouble(), 642);
  EXPECT_EQ(probe->property("yOffset").toInt(), 80);
  EXPECT_FALSE(probe->property("isShort").toBool());
  EXPECT_EQ(probe->property("version").toString(), QStringLiteral("1.2.1"));
  EXPECT_EQ(probe->property("multiplayer").toString(), QStringLiteral("1.2"));
  EXPECT_EQ(probe->property("highScore").toInt(), 0);
  EXPECT_EQ(probe->property("sunset").toString(), QStringLiteral("Sunset"));
  EXPECT_EQ(probe->property("allAges").toString(), QStringLiteral("iconAllAges"));
  EXPECT_EQ(probe->property("daily").toString(), QStringLiteral("Daily Leaderboard"));
  EXPECT_EQ(probe->property("email").toString(), AppState::instance().text(QStringLiteral("Email")));
  // The check above compares the text with the app state's own answer, which would also hold if
  // both were empty; this one rules that out.
  EXPECT_FALSE(probe->property("email").toString().isEmpty());
  EXPECT_EQ(probe->property("lang").toString(), QStringLiteral("en"));
  EXPECT_EQ(probe->property("region").toString(), QStringLiteral("US"));

  // Untyped parameters of a QML function are QVariants to the meta-object system, so the arguments
  // have to be passed as such for the call to be found.
  QMetaObject::invokeMethod(probe, "login", Q_ARG(QVariant, QStringLiteral("ann")), Q_ARG(QVariant, 1400));
  EXPECT_EQ(AppState::instance().username(), QStringLiteral("ann"));
  EXPECT_EQ(AppState::instance().highScore(), 1400);
  // The change is made in C++ and read through the probe, so the property has to follow the state
  // after the load.
  AppState::instance().clearAccount();
  EXPECT_TRUE(probe->property("username").toString().isEmpty());
}
