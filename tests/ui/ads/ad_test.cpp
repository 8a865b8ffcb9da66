#include <gtest/gtest.h>

#include "platform/ads/adMediation.h"
#include "quickHarness.h"
#include "src/appState.h"
#include "src/scripts/ad.h"

using corvane::AppState;
using corvane::testing::QuickHarness;

class Ads : public ::testing::Test {
 protected:
  void SetUp() override {
    AdMediation::instance().resetForTests();
    AdMediation::instance().setOverlayParent(h.view());
    AdMediation::instance().setLoadDelay(0);
    AppState::instance().setLastInter(1000);
  }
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
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(AppState::instance().lastInter(), 1000);  // nothing was shown
  // The call asked for an interstitial for later; a banner click afterwards runs nothing.
  EXPECT_TRUE(h.waitFor([&] { return interLoaded(); }));
  ad::showBanner();
  ASSERT_TRUE(h.waitFor([] { return AdMediation::instance().bannerVisible(); }));
  h.tap(h.find(QStringLiteral("houseBanner")));
  EXPECT_EQ(runs, 1);
}

TEST_F(Ads, ALoadedInterstitialRunsTheCallbackWhenClosed) {
  loadAnInterstitial();
  int runs = 0;
  ad::showInter([&] { ++runs; });
  EXPECT_TRUE(AdMediation::instance().interstitialVisible());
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
  h.tap(h.find(QStringLiteral("adClose")));
  EXPECT_EQ(runs, 1);
}

TEST_F(Ads, ANewShowReplacesThePendingCallback) {
  loadAnInterstitial();
  int first = 0, second = 0;
  ad::showInter([&] { ++first; });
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
  EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("houseBanner")) == nullptr; }));
  ad::showBanner();  // loaded already: shown at once
  EXPECT_TRUE(AdMediation::instance().bannerVisible());
}
