/*
 * Checks the arithmetic that turns a physical screen size into the logical area the app draws in,
 * and the helpers around it. A size goes through contentArea, which picks a factor and an area no
 * smaller than 640 x 960, and screenMetrics then turns that area into an offset and a short flag
 * by its height to width ratio. The remaining tests cover the letterbox, the image suffix, the
 * parsing of a device size and the size of a desktop window. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "config.h"
#include "src/appState.h"

using config::contentArea;

struct AreaCase {
  double pw, ph, width, height, factor;
};

// The smaller of pw / 640 and ph / 960 limits the factor. For 1080 x 1920 these are 1.6875 and 2,
// so the factor is 1.5, and the area is then brought down to 640 wide. From factor 2 on the size
// is simply divided: 1284 / 2 = 642, which may exceed the base.
TEST(ContentArea, FollowsTheFactorAlgorithm) {
  const AreaCase cases[] = {
      {1080, 1920, 640, 1920.0 * 640 / 1080, 1.5},  // 640 x 1137.78
      {1536, 2048, 768, 1024, 2},
      {1284, 2778, 642, 1389, 2},
      {640, 960, 640, 960, 1},
      {600, 800, 720, 960, 1},      // smaller than the base: scaled up
      {960, 1440, 640, 960, 1.5},
      {1280, 1920, 640, 960, 2},
      {1279, 1920, 640, 1920.0 * 640 / 1279, 1.5},  // just misses factor 2
      {2560, 3840, 640, 960, 4},
      {3840, 5760, 640, 960, 6},
      {5120, 7680, 640, 960, 8},
      {10000, 20000, 1250, 2500, 8},  // no factor past 8
      {750, 1334, 640, 1334.0 * 640 / 750, 1},
      {320, 480, 640, 960, 1},
      {1000, 900, 1000.0 * 960 / 900, 960, 1},  // too short for the base: height wins
  };
  for (const AreaCase& c : cases) {
    const config::ContentArea a = contentArea(c.pw, c.ph);
    EXPECT_NEAR(a.width, c.width, 1e-9) << c.pw << "x" << c.ph;
    EXPECT_NEAR(a.height, c.height, 1e-9) << c.pw << "x" << c.ph;
    EXPECT_EQ(a.factor, c.factor) << c.pw << "x" << c.ph;
  }
  EXPECT_NEAR(contentArea(1080, 1920).height, 1137.78, 0.005);
}

// In this grid only pw = 1299 with ph from 1920 up reaches factor 2; those sizes are skipped
// because their area may be larger than the base in both directions.
TEST(ContentArea, BelowFactorTwoIsExactlyTheBaseInOneDirection) {
  for (int pw = 300; pw <= 1300; pw += 37) {
    for (int ph = 400; ph <= 2800; ph += 53) {
      const config::ContentArea a = contentArea(pw, ph);
      if (a.factor >= 2) continue;
      const bool exactW = std::abs(a.width - 640) < 1e-9;
      const bool exactH = std::abs(a.height - 960) < 1e-9;
      EXPECT_TRUE(exactW || exactH) << pw << "x" << ph;
      EXPECT_GE(a.width, 640 - 1e-9) << pw << "x" << ph;
      EXPECT_GE(a.height, 960 - 1e-9) << pw << "x" << ph;
      // Both sides must be scaled by the same number, or the picture would be stretched.
      EXPECT_NEAR(a.height / a.width, double(ph) / pw, 1e-12) << pw << "x" << ph;
    }
  }
}

TEST(ContentArea, UnusableScreenSizeGivesTheBase) {
  // NAN needs its own case because it compares false with everything, so a plain test for "zero or
  // less" does not catch it.
  for (auto [w, h] : {std::pair{0.0, 960.0}, {640.0, 0.0}, {-5.0, 100.0}, {NAN, 960.0}}) {
    const config::ContentArea a = contentArea(w, h);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 960);
  }
}

struct BandCase {
  double w, h;
  int yOffset;
  bool isShort;
};

// The bands include their lower bound: below 1.5 the offset is 40, from 1.5 up to 2 it is 0 and
// the screen counts as short, and from 2 on it is 80.
TEST(ScreenMetrics, AspectBandsSetOffsetAndShortFlag) {
  const BandCase cases[] = {
      {640, 960, 0, true},           // exactly 1.5
      {640, 959.99, 40, false},      // just below 1.5
      {768, 1024, 40, false},        // tablet
      {640, 1137.78, 0, true},
      {640, 1279.99, 0, true},       // just below 2
      {640, 1280, 80, false},        // exactly 2
      {642, 1389, 80, false},        // tall phone
  };
  for (const BandCase& c : cases) {
    const corvane::ScreenMetrics m = corvane::screenMetrics(c.w, c.h);
    EXPECT_EQ(m.yOffset, c.yOffset) << c.w << "x" << c.h;
    EXPECT_EQ(m.isShort, c.isShort) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(m.hW, c.w / 2);
    EXPECT_DOUBLE_EQ(m.hH, c.h / 2);
  }
  EXPECT_DOUBLE_EQ(corvane::screenMetrics(640, 960).aspectRatio, 1.5);
}

TEST(ScreenMetrics, ScreensOfRatioTwoLandInTheTallBand) {
  // A 1:2 screen must not fall just below 2 through rounding of the content area.
  for (auto [pw, ph] : {std::pair{1080, 2160}, {720, 1440}, {1440, 2880}, {1242, 2484}, {1125, 2250},
                        {1170, 2340}, {900, 1800}, {1284, 2568}}) {
    const config::ContentArea a = contentArea(pw, ph);
    const corvane::ScreenMetrics m = corvane::screenMetrics(a);
    // Compared exactly on purpose: a ratio a hair below 2 would land in the middle band, with
    // offset 0 and the short flag set.
    EXPECT_EQ(m.aspectRatio, 2.0) << pw << "x" << ph;
    EXPECT_EQ(m.yOffset, 80) << pw << "x" << ph;
    EXPECT_FALSE(m.isShort) << pw << "x" << ph;
  }
  // 1274 x 1911 and 624 x 936 give a content area whose quotient rounds to just below 1.5.
  for (auto [pw, ph] : {std::pair{640, 960}, {1080, 1620}, {1280, 1920}, {2048, 3072}, {1274, 1911}, {624, 936}}) {
    const corvane::ScreenMetrics m = corvane::screenMetrics(contentArea(pw, ph));
    EXPECT_EQ(m.aspectRatio, 1.5) << pw << "x" << ph;
    EXPECT_TRUE(m.isShort) << pw << "x" << ph;
  }
}

TEST(Config, LetterboxKeepsTheWholeAreaCentred) {
  // The smaller of the two scales wins, here 1080 / 640 = 1.6875 against 1920 / 960 = 2. The area
  // becomes 1620 high, and the 300 left over is split into 150 above and below.
  const config::Letterbox tall = config::letterbox({640, 960}, {1080, 1920});
  EXPECT_DOUBLE_EQ(tall.scale, 1080.0 / 640);
  EXPECT_DOUBLE_EQ(tall.x, 0);
  EXPECT_DOUBLE_EQ(tall.y, (1920 - 960 * 1080.0 / 640) / 2);
  const config::Letterbox wide = config::letterbox({640, 960}, {1000, 960});
  EXPECT_DOUBLE_EQ(wide.scale, 1);
  EXPECT_DOUBLE_EQ(wide.x, 180);
  EXPECT_DOUBLE_EQ(wide.y, 0);
}

TEST(Config, ImageVariantThresholds) {
  // Each threshold belongs to the larger image: 1.1 already takes @2x, 2.09 still does, and 2.1
  // takes @4x.
  const std::pair<double, const char*> cases[] = {
      {0.5, ""}, {1.0, ""}, {1.09, ""}, {1.1, "@2x"}, {2.0, "@2x"}, {2.09, "@2x"}, {2.1, "@4x"}, {3, "@4x"}};
  for (auto [scale, suffix] : cases) EXPECT_EQ(config::imageSuffix(scale), QLatin1String(suffix)) << scale;
}

TEST(Config, DeviceSizeOption) {
  EXPECT_EQ(config::parseDeviceSize("1080x1920"), QSize(1080, 1920));
  EXPECT_EQ(config::parseDeviceSize(" 1536X2048 "), QSize(1536, 2048));
  EXPECT_EQ(config::parseDeviceSize("1284*2778"), QSize(1284, 2778));
  // Both sides must be positive whole numbers within an upper limit, with exactly one separator;
  // otherwise the result holds no value.
  for (const char* bad : {"", "1080", "1080x", "x1920", "0x1920", "1080x-1", "axb", "1080x1920x3",
                          "999999x1"})
    EXPECT_FALSE(config::parseDeviceSize(QString::fromLatin1(bad)).has_value()) << bad;
  EXPECT_EQ(config::portrait(QSize(1920, 1080)), QSize(1080, 1920));
  EXPECT_EQ(config::portrait(QSize(1080, 1920)), QSize(1080, 1920));
}

TEST(Config, DesktopWindowFitsTheScreenInTheDeviceShape) {
  const QSize desk(1920, 1080);
  for (QSize device : {QSize(1080, 1920), QSize(1536, 2048), QSize(1284, 2778)}) {
    const QSize w = config::desktopWindowSize(device, desk);
    // The window may take at most 90 percent of the desktop, here 972 of 1080 in height.
    EXPECT_LE(w.height(), 1080 * 0.9) << device.width();
    EXPECT_LE(w.width(), 1920 * 0.9);
    EXPECT_GT(w.height(), w.width());
    // Window sizes are whole pixels, so the ratio can only be met approximately.
    EXPECT_NEAR(double(w.height()) / w.width(), double(device.height()) / device.width(), 0.01);
  }
  // A device that fits is shown at its own size.
  EXPECT_EQ(config::desktopWindowSize(QSize(640, 960), QSize(2560, 1440)), QSize(640, 960));
}
