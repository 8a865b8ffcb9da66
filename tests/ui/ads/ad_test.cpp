/*
 * Checks the promise behind ad::showInter: its callback runs once, at once when no ad can be
 * shown, otherwise when the ad is clicked, closed or destroyed. Ads draws on a bare window,
 * AdsInTheApp on the app's root view, which supplies the ad layer itself. Both work on the
 * AdMediation and AppState singletons, so each test first resets what an earlier one left. Loads
 * finish on the event loop even with a delay of 0, so a test that needs an ad waits for isLoaded
 * before showing it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "config.h"
#include "platform/ads/adMediation.h"
#include "quickHarness.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/gameover.h"
#include "src/scripts/ad.h"
#include "src/scripts/match/GameClass.h"
#include "startup.h"

using corvane::AppState;
using corvane::testing::QuickHarness;

class Ads : public ::testing::Test {
 protected:
  void SetUp() override {
    AdMediation::instance().resetForTests();
    AdMediation::instance().setOverlayParent(h.view());
    AdMediation::instance().setLoadDelay(0);
    // A low, known mark: lastInter still at 1000 means that no interstitial was shown, a greater
    // value that showing one wrote a new value.
    AppState::instance().setLastInter(1000);
  }
  // Runs before the member h is destroyed, so the plug-in is reset while its overlay parent still
  // exists.
  void TearDown() override { AdMediation::instance().resetForTests(); }

  bool interLoaded() { return AdMediation::instance().isLoaded(AdMediation::Kind::Interstitial); }
  void loadAnInterstitial() {
    ad::loadInter();
    ASSERT_TRUE(h.waitFor([&] { return interLoaded(); }));
  }
  QuickHarness h;
};

TEST_F(Ads, WithNothingLoadedTheCallbackRunsAtOnceAndOnlyOnce) {
  int runs = 0;
  ad::showInter([&] { ++runs; });
  // No event loop turns between the call and this check, so the callback ran inside showInter.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(AppState::instance().lastInter(), 1000);  // nothing was shown
  // The call asked for an interstitial for later; a banner click afterwards runs nothing.
  EXPECT_TRUE(h.waitFor([&] { return interLoaded(); }));
  ad::showBanner();
  ASSERT_TRUE(h.waitFor([] { return AdMediation::instance().bannerVisible(); }));
  // Were the finished callback still stored, this click could run it again and runs would be 2.
  h.tap(h.find(QStringLiteral("houseBanner")));
  EXPECT_EQ(runs, 1);
}

TEST_F(Ads, ALoadedInterstitialRunsTheCallbackWhenClosed) {
  loadAnInterstitial();
  int runs = 0;
  ad::showInter([&] { ++runs; });
  EXPECT_TRUE(AdMediation::instance().interstitialVisible());
  // Showing is synchronous but the callback waits: the count stays at 0 until the close control is
  // tapped.
  EXPECT_EQ(runs, 0);
  EXPECT_GT(AppState::instance().lastInter(), 1000);
  h.screenshot(QStringLiteral("houseInterstitial"));
  h.tap(h.find(QStringLiteral("adClose")));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(AdMediation::instance().interstitialVisible());
}

TEST_F(Ads, AClickRunsTheCallbackAndTheLaterCloseRunsNothing) {
  loadAnInterstitial();
  int runs = 0;
  ad::showInter([&] { ++runs; });
  h.tap(h.find(QStringLiteral("adBody")));
  EXPECT_EQ(runs, 1);
  // tap ignores a null item, so the count must hold whether or not the click left the ad on
  // screen.
  h.tap(h.find(QStringLiteral("adClose")));
  EXPECT_EQ(runs, 1);
}

TEST_F(Ads, ANewShowReplacesThePendingCallback) {
  loadAnInterstitial();
  int first = 0, second = 0;
  ad::showInter([&] { ++first; });
  // The close runs the first callback and drops it: first is still 1 after the second ad has
  // closed.
  AdMediation::instance().closeInterstitial();
  loadAnInterstitial();
  ad::showInter([&] { ++second; });
  AdMediation::instance().closeInterstitial();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // An interstitial is shown once: the next call finds none and goes on at once.
  int third = 0;
  ad::showInter([&] { ++third; });
  EXPECT_EQ(third, 1);
}

TEST_F(Ads, TheBannerShowsAtTheBottomWhenLoadedUntilHidden) {
  ad::showBanner();
  EXPECT_FALSE(AdMediation::instance().bannerVisible());  // still loading
  ASSERT_TRUE(h.waitFor([] { return AdMediation::instance().bannerVisible(); }));
  QQuickItem* banner = h.find(QStringLiteral("houseBanner"));
  ASSERT_NE(banner, nullptr);
  EXPECT_DOUBLE_EQ(banner->y() + banner->height(), h.view()->height());
  h.screenshot(QStringLiteral("houseBanner"));
  ad::hide();
  // The banner item is deleted later, not inside hide, so its absence has to be waited for.
  EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("houseBanner")) == nullptr; }));
  ad::showBanner();  // loaded already: shown at once
  EXPECT_TRUE(AdMediation::instance().bannerVisible());
}

// What the popups keep clear of: the banner's height while it shows, 0 before, after hide,
// and when it goes with its layer; each change is announced.
TEST_F(Ads, TheBannerHeightIsKnownWhileTheBannerShows) {
  AdMediation& plugin = AdMediation::instance();
  int changes = 0;
  QObject::connect(&plugin, &AdMediation::bannerHeightChanged, h.view(), [&] { ++changes; });
  EXPECT_EQ(plugin.bannerHeight(), 0);
  ad::showBanner();
  EXPECT_EQ(plugin.bannerHeight(), 0) << "still loading";
  ASSERT_TRUE(h.waitFor([&] { return plugin.bannerVisible(); }));
  EXPECT_EQ(plugin.bannerHeight(), 100);
  EXPECT_EQ(changes, 1);
  ad::hide();
  EXPECT_EQ(plugin.bannerHeight(), 0) << "at once, before the view is deleted";
  EXPECT_EQ(changes, 2);
  ad::showBanner();
  EXPECT_EQ(plugin.bannerHeight(), 100);
  {
    // A second window whose life ends at the closing brace. Its destructor deletes the banner
    // along with the other children of its view, without a call to hide, and the plug-in must
    // notice.
    QuickHarness other;
    plugin.setOverlayParent(other.view());
    // The banner is still up in the first window; hiding and showing it again draws it in the new
    // parent.
    ad::hide();
    ad::showBanner();
    EXPECT_EQ(plugin.bannerHeight(), 100);
  }  // the layer goes, and the banner with it
  EXPECT_EQ(plugin.bannerHeight(), 0);
  EXPECT_FALSE(plugin.bannerVisible());
}

// The same ads in the app's own root view: the view hands the plug-in its ad layer, and
// what the plug-in draws there is on top of the scenes and popups.
namespace {
class AdsInTheApp : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    // The save folder moves to the temporary one before any app code runs, and TearDown moves it
    // back before data_ deletes that folder.
    saveTable::setFolder(data_.path());
    corvane::Startup::fillAppState(config::contentArea(640, 960));
    AdMediation::instance().resetForTests();
    // Cleared so that a layer found later can only have come from StageView.qml.
    AdMediation::instance().setOverlayParent(nullptr);
    AdMediation::instance().setLoadDelay(0);
    AppState::instance().setLastInter(1000);
    stage_ = h.load(QStringLiteral("qrc:/StageView.qml"));
    ASSERT_NE(stage_, nullptr) << qPrintable(h.lastError());
  }
  void TearDown() override {
    gameover::remove();
    AdMediation::instance().resetForTests();
    AdMediation::instance().setOverlayParent(nullptr);
    saveTable::setFolder(QString());
  }
  void loadAnInterstitial() {
    ad::loadInter();
    ASSERT_TRUE(h.waitFor([] { return AdMediation::instance().isLoaded(AdMediation::Kind::Interstitial); }));
  }
  // The item's rectangle in the window.
  static QRectF onScreen(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

  QTemporaryDir data_;
  QuickHarness h;
  QQuickItem* stage_ = nullptr;
};
}  // namespace

TEST_F(AdsInTheApp, TheBannerAndTheInterstitialAreDrawnOverTheContentOnEveryScreen) {
  for (const QSize device : {QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048)}) {
    const QString tag = QStringLiteral("%1x%2").arg(device.width()).arg(device.height());
    SCOPED_TRACE(tag.toStdString());
    // The window of the previous pass is gone and its layer with it, so the plug-in starts anew
    // for each device.
    AdMediation::instance().resetForTests();
    corvane::Startup::fillAppState(config::contentArea(device.width(), device.height()));
    // Half the pixel size, for example 540 by 960 for 1080 by 1920, while the app state is filled
    // from the full size. The content may be scaled to the window, so positions are compared as
    // window rectangles, not by x and y.
    QuickHarness screen(device.width() / 2, device.height() / 2);
    ASSERT_NE(screen.load(QStringLiteral("qrc:/StageView.qml")), nullptr) << qPrintable(screen.lastError());
    QQuickItem* layer = screen.find(QStringLiteral("adLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(AdMediation::instance().overlayParent(), layer) << "the root view gives the plug-in its layer";
    const QRectF content = onScreen(screen.find(QStringLiteral("content")));

    ad::showBanner();
    ASSERT_TRUE(screen.waitFor([&] { return screen.find(QStringLiteral("houseBanner"), layer) != nullptr; }));
    QQuickItem* banner = screen.find(QStringLiteral("houseBanner"), layer);
    EXPECT_TRUE(banner->isVisible());
    const QRectF drawn = onScreen(banner);
    EXPECT_NEAR(drawn.bottom(), content.bottom(), 0.01);
    EXPECT_NEAR(drawn.width(), content.width(), 0.01);
    EXPECT_GT(drawn.height(), 0);
    EXPECT_TRUE(screen.texts(banner).contains(QStringLiteral("Bring a partner to the table")));
    screen.screenshot(QStringLiteral("appBanner-") + tag);

    ad::loadInter();
    ASSERT_TRUE(screen.waitFor([] { return AdMediation::instance().isLoaded(AdMediation::Kind::Interstitial); }));
    int runs = 0;
    ad::showInter([&] { ++runs; });
    QQuickItem* inter = screen.find(QStringLiteral("houseInterstitial"), layer);
    ASSERT_NE(inter, nullptr);
    EXPECT_EQ(onScreen(inter), content);
    QQuickItem* close = screen.find(QStringLiteral("adClose"), inter);
    EXPECT_TRUE(content.contains(onScreen(close))) << "its close control is on the screen";
    screen.screenshot(QStringLiteral("appInterstitial-") + tag);
    screen.tap(close);
    EXPECT_EQ(runs, 1);
    ad::hide();
    EXPECT_TRUE(screen.waitFor([&] { return screen.find(QStringLiteral("houseBanner")) == nullptr; }));
  }
}

TEST_F(AdsInTheApp, TheGameOverPanelClosesWithOneTapThroughItsInterstitial) {
  QQuickItem* scenes = h.find(QStringLiteral("sceneLayer"));
  ASSERT_NE(scenes, nullptr);
  // Declared before the game, which is given pointers to all three, so they are destroyed after
  // it.
  corvane::VirtualScheduler clock;
  corvane::ITableView view;
  corvane::ITableSender sender;
  corvane::GameClass game(corvane::MatchConfig{}, &clock, &view, &sender, 3);
  game.initGame();
  int closes = 0;
  gameover::show(scenes, false, {3, 14}, game, [&] { ++closes; });  // it asks for an interstitial
  ASSERT_NE(gameover::group(), nullptr);
  ASSERT_TRUE(h.waitFor([] { return AdMediation::instance().isLoaded(AdMediation::Kind::Interstitial); }));
  // Jumps each entrance animation to its end, so that the taps below hit controls in their final
  // places.
  for (QObject* anim : gameover::group()->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");

  QQuickItem* close = h.find(QStringLiteral("closeBtn"), gameover::group());
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(h.waitFor([&] { return close->isEnabled(); }, 5000)) << "the close button fades in";
  h.tap(close);
  QQuickItem* inter = h.find(QStringLiteral("houseInterstitial"));
  ASSERT_NE(inter, nullptr) << "one tap on close shows the interstitial";
  EXPECT_TRUE(inter->isVisible());
  EXPECT_EQ(onScreen(inter), onScreen(h.find(QStringLiteral("content"))));
  EXPECT_TRUE(h.texts(inter).contains(QStringLiteral("Hang the Jack!")));
  EXPECT_GT(AppState::instance().lastInter(), 1000);
  EXPECT_EQ(closes, 0);
  h.screenshot(QStringLiteral("appInterstitialOverGameOver"));

  // The ad lies over the panel: the tap reaches its close, and the panel goes with it.
  h.tap(h.find(QStringLiteral("adClose"), inter));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(gameover::group(), nullptr);
  EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("houseInterstitial")) == nullptr; }));
  // A little more time for a late second call, which the next check would catch.
  h.wait(50);
  EXPECT_EQ(closes, 1);
}

// Every way an interstitial can go: the callback runs once, and only once.
TEST_F(AdsInTheApp, ShowInterRunsItsCallbackExactlyOnceOnEveryPath) {
  // One way for a show to end. after is empty when nothing more has to happen; shown is both
  // whether the ad item exists and whether lastInter moved on from 1000.
  struct Case {
    const char* path;
    bool loaded;
    bool layer;  // the ad layer is there to draw on
    std::function<void(AdsInTheApp&)> after;  // what happens once it is called
    bool shown;
  };
  // The name is looked up when the step runs, not when the table is built, as the ad does not
  // exist yet then.
  auto tapNamed = [](const char* name) {
    return [name](AdsInTheApp& t) { t.h.tap(t.h.find(QString::fromLatin1(name))); };
  };
  const std::vector<Case> cases = {
      {"none loaded", false, true, {}, false},
      {"closed by the player", true, true, tapNamed("adClose"), true},
      {"clicked, then closed", true, true,
       [](AdsInTheApp& t) {
         t.h.tap(t.h.find(QStringLiteral("adBody")));
         t.h.tap(t.h.find(QStringLiteral("adClose")));
       },
       true},
      {"nowhere to draw", true, false, {}, false},
      {"its layer goes while it shows", true, true,
       [](AdsInTheApp& t) { delete t.h.find(QStringLiteral("adLayer")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An earlier case may have cleared or deleted the layer. A new StageView hands over a fresh
    // one after the reset, so every case starts alike.
    AdMediation::instance().resetForTests();
    delete stage_;
    stage_ = h.load(QStringLiteral("qrc:/StageView.qml"));
    ASSERT_NE(stage_, nullptr);
    // Loading comes before the layer is taken away, so in the "nowhere to draw" case the missing
    // layer alone stops the ad.
    if (c.loaded) loadAnInterstitial();
    if (!c.layer) AdMediation::instance().setOverlayParent(nullptr);
    AppState::instance().setLastInter(1000);
    int runs = 0;
    ad::showInter([&] { ++runs; });
    EXPECT_EQ(h.find(QStringLiteral("houseInterstitial")) != nullptr, c.shown);
    EXPECT_EQ(AppState::instance().lastInter() > 1000, c.shown);
    if (c.after) c.after(*this);
    h.wait(20);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(AdMediation::instance().interstitialVisible());
  }
}

TEST_F(AdsInTheApp, ASecondShowWhileOneIsOnScreenLeavesTheFirstCallbackWaiting) {
  loadAnInterstitial();
  int first = 0, second = 0;
  ad::showInter([&] { ++first; });
  ASSERT_TRUE(AdMediation::instance().interstitialVisible());
  // Without this load the second show would go straight on for want of an ad, and the test would
  // not reach the case of two ads.
  loadAnInterstitial();  // a load finishes behind the ad on screen
  ad::showInter([&] { ++second; });
  EXPECT_EQ(second, 1) << "no second ad over the first: it goes on at once";
  EXPECT_EQ(first, 0);
  h.tap(h.find(QStringLiteral("adClose")));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}
