#include <gtest/gtest.h>

#include "src/popup/kit/clearOfBanner.h"

using namespace popupKit;

namespace {
// A panel `width` x `height` on the centre line of a 640-wide area, its centre at `centreY`.
QRectF panelAt(qreal centreY, qreal width, qreal height) {
  return QRectF(320 - width / 2, centreY - height / 2, width, height);
}
}  // namespace

// Where a panel is drawn (its own place mapped through the fit), for the shapes the popups
// have, on the shortest phone area and on a 4:3 tablet's.
TEST(ClearOfBanner, PanelsKeepAboveTheBannerCentredWhereTheyFitAndSmallerWhereNot) {
  struct Case {
    const char* what;
    QRectF panel;
    qreal area, banner;
    QRectF drawn;
  };
  const Case cases[] = {
      {"no banner: its own place", panelAt(480, 440, 700), 960, 0, panelAt(480, 440, 700)},
      {"no banner, even a panel taller than the screen", panelAt(480, 560, 1000), 960, 0, panelAt(480, 560, 1000)},
      {"a centred panel is centred above the banner", panelAt(480, 440, 700), 960, 100, panelAt(430, 440, 700)},
      {"a small box too", panelAt(480, 480, 290), 960, 100, panelAt(430, 480, 290)},
      {"a form at a third stays at a third of the space", panelAt(320, 540, 264), 960, 100, panelAt(320.0 * 860 / 960, 540, 264)},
      {"exactly the room: full size, the margins kept", panelAt(480, 560, 840), 960, 100, panelAt(430, 560, 840)},
      {"taller than the room: drawn smaller, centred", panelAt(480, 560, 900), 960, 100, panelAt(430, 560 * 840.0 / 900, 840)},
      {"tablet: the tallest panel fits at full size", panelAt(512, 560, 900), 1024, 100, panelAt(462, 560, 900)},
      {"high on the screen: kept below the top", panelAt(300, 500, 800), 960, 100, panelAt(410, 500, 800)},
      {"low on the screen: lifted clear of the banner", panelAt(900, 500, 200), 960, 100, panelAt(750, 500, 200)},
      {"a taller banner leaves less room", panelAt(480, 400, 700), 960, 250, panelAt(355, 400 * 690.0 / 700, 690)},
      {"no room at all: left alone", panelAt(480, 440, 700), 100, 100, panelAt(480, 440, 700)},
      {"an area not laid out yet: left alone", panelAt(0, 440, 700), 0, 100, panelAt(0, 440, 700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PanelFit fit = fitAboveBanner(c.panel, c.area, c.banner);
    const QRectF drawn = fit.map(c.panel, c.panel);
    EXPECT_NEAR(drawn.left(), c.drawn.left(), 1e-6);
    EXPECT_NEAR(drawn.top(), c.drawn.top(), 1e-6);
    EXPECT_NEAR(drawn.width(), c.drawn.width(), 1e-6);
    EXPECT_NEAR(drawn.height(), c.drawn.height(), 1e-6);
    if (c.banner > 0 && c.area > c.banner + 2 * kBannerMargin) {
      EXPECT_GE(drawn.top(), kBannerMargin - 1e-6);
      EXPECT_LE(drawn.bottom(), c.area - c.banner - kBannerMargin + 1e-6);
    }
  }
}

// A rectangle inside the panel (a list, a tap-outside area) goes with the panel's fit.
TEST(ClearOfBanner, ARectangleInsideThePanelMovesAndShrinksWithIt) {
  const QRectF panel = panelAt(480, 560, 900);
  const PanelFit fit = fitAboveBanner(panel, 960, 100);
  const qreal s = 840.0 / 900;
  EXPECT_NEAR(fit.scale, s, 1e-9);
  EXPECT_NEAR(fit.shift, -50, 1e-9);
  // The list's rectangle, 420 wide and 300 high, 100 below the panel's centre.
  const QRectF list(320 - 210, 480 + 100, 420, 300);
  const QRectF drawn = fit.map(panel, list);
  EXPECT_NEAR(drawn.left(), 320 - 210 * s, 1e-9);
  EXPECT_NEAR(drawn.top(), 430 + 100 * s, 1e-9);
  EXPECT_NEAR(drawn.width(), 420 * s, 1e-9);
  EXPECT_NEAR(drawn.height(), 300 * s, 1e-9);
  EXPECT_EQ(PanelFit{}.map(panel, list), list);
}

TEST(ClearOfBanner, TheRoomIsWhatTheBannerAndTheMarginsLeave) {
  EXPECT_EQ(roomAboveBanner(960, 100), 840);
  EXPECT_EQ(roomAboveBanner(960, 0), 940);
  EXPECT_EQ(roomAboveBanner(1024, 100), 904);
  EXPECT_EQ(roomAboveBanner(100, 100), 0);
}
