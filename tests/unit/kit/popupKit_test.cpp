/*
 * Checks the helpers the popups share: telling a tap outside a panel from a drag, cutting long
 * texts by their UTF-8 length, and finding sprite frames in a sheet. Frame numbers count from 1.
 * The lookup in the frame table gives a null rectangle for a number it does not have, while
 * clampFrame and SpriteImageProvider fall back to frame 1, so a bad number still shows a picture.
 */
#include <gtest/gtest.h>

#include "src/popup/kit/popupKit.h"
#include "src/popup/kit/spriteImages.h"

using namespace popupKit;

TEST(PopupKit, TapOutsideNeedsAStillTouchEndingBeyondTheRectangle) {
  const QRectF area = centredRect(QPointF(320, 480), 420, 270);  // x 110..530, y 345..615
  struct Case { QPointF start, end; bool outside; const char* why; };
  // Each axis is measured by itself: a move of 4.9 on both is about 6.9 in a straight line and
  // still counts as a tap.
  const Case cases[] = {
      {{50, 50}, {50, 50}, true, "still, far outside"},
      {{50, 50}, {54.9, 54.9}, true, "moved under 5 on both axes"},
      {{50, 50}, {55, 50}, false, "moved 5 along x"},
      {{50, 50}, {50, 45}, false, "moved 5 along y"},
      {{320, 480}, {320, 480}, false, "inside"},
      {{110, 345}, {110, 345}, false, "on the corner counts as inside"},
      {{109.5, 480}, {109.5, 480}, true, "just left"},
      {{530.5, 480}, {530.5, 480}, true, "just right"},
      {{320, 344}, {320, 344}, true, "just above"},
      {{320, 616}, {320, 616}, true, "just below"},
      {{320, 480}, {322, 612}, false, "drag ending inside"},
  };
  for (const Case& c : cases) EXPECT_EQ(isTapOutside(c.start, c.end, area), c.outside) << c.why;
}

TEST(PopupKit, ATouchMovingMoreThanFiveBelongsToTheList) {
  EXPECT_FALSE(isHandedToList({10, 10}, {10, 10}));
  // Exactly 5 on both axes is not yet handed over, though it is already too far for a tap outside.
  EXPECT_FALSE(isHandedToList({10, 10}, {15, 5}));
  EXPECT_TRUE(isHandedToList({10, 10}, {15.5, 10}));
  EXPECT_TRUE(isHandedToList({10, 10}, {10, 4}));
}

TEST(PopupKit, LongTextsAreCutAtTheByteLimit) {
  const QString exact(384, QChar('a'));
  EXPECT_EQ(shorten(exact, 384), exact);
  const QString longer = exact + "b";
  EXPECT_EQ(shorten(longer, 384), exact + "...");
  // The limit covers the text before the dots: 384 bytes kept and 3 for the dots.
  EXPECT_EQ(byteLength(shorten(longer, 384)), 387);
  // A character that the cut would split goes whole: the text stays valid.
  const QString wide = QString(383, QChar('a')) + QString::fromUtf8("\xC3\xA9") + "zz";  // é is 2 bytes
  // The é would take bytes 384 and 385, so the cut falls back to 383.
  EXPECT_EQ(shorten(wide, 384), QString(383, QChar('a')) + "...");
  EXPECT_EQ(cutToBytes(QString::fromUtf8("ab\xE2\x82\xAC"), 4), "ab");  // € is 3 bytes
  EXPECT_EQ(cutToBytes(QString::fromUtf8("ab\xE2\x82\xAC"), 5), QString::fromUtf8("ab\xE2\x82\xAC"));
  EXPECT_EQ(cutToBytes("hello", 0), "");
  // One character of 4 bytes, though QString holds it as two UTF-16 units.
  EXPECT_EQ(byteLength(QString::fromUtf8("\xF0\x9F\x98\x80")), 4);
}

TEST(PopupKit, SheetFramesComeFromTheFrameTable) {
  EXPECT_EQ(sheetFrame("sprites/kitTestSheet", 1), QRectF(0, 0, 256, 240));
  EXPECT_EQ(sheetFrame("sprites/kitTestSheet", 2), QRectF(256, 0, 256, 240));
  EXPECT_EQ(sheetFrame("sprites/kitTestSheet", 3), QRectF(0, 240, 256, 240));
  EXPECT_TRUE(sheetFrame("sprites/kitTestSheet", 4).isNull());
  // Half the frame's 256 x 240 pixels, in layout units.
  EXPECT_EQ(sheetFrameSize("sprites/kitTestSheet"), QSizeF(128, 120));
  // A bare list of [x, y, w, h]; without a content size the frames count two pixels a unit.
  EXPECT_EQ(sheetFrame("sprites/kitTestArray", 2), QRectF(100, 0, 100, 60));
  EXPECT_EQ(sheetFrameSize("sprites/kitTestArray"), QSizeF(50, 30));
  EXPECT_TRUE(sheetFrame("sprites/kitTestBroken", 1).isNull());
  EXPECT_TRUE(sheetFrameSize("sprites/kitTestBroken").isEmpty());
}

TEST(PopupKit, SheetFramesOfMissingTablesAreNothing) {
  EXPECT_TRUE(sheetFrame("sprites/noSuchSheet", 1).isNull());
  EXPECT_TRUE(sheetFrame("sprites/avatars", 0).isNull());
  EXPECT_TRUE(sheetFrame("sprites/avatars", 100000).isNull());
}

TEST(PopupKit, SpriteFramesAreCutFromTheirSheet) {
  const QImage sheet(QStringLiteral(":/sprites/avatars.png"));
  ASSERT_FALSE(sheet.isNull());
  // Cuts the expected picture straight from the sheet. The conversion matters because QImage's
  // comparison also looks at the format.
  const auto frame = [&](int n) {
    return sheet.copy(sheetFrame("sprites/avatars", n).toRect()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  SpriteImageProvider provider;
  QSize size;
  const QImage seventeen = provider.requestImage("avatars/17", &size, QSize());
  EXPECT_EQ(size, QSize(256, 256));
  EXPECT_EQ(seventeen, frame(17));
  // Without this, a provider that fell back to frame 1 for each request could pass if the two
  // pictures were alike.
  EXPECT_NE(seventeen, frame(1));
  // Values from other players' records: anything not a frame of the sheet shows frame 1.
  for (const char* id : {"avatars/0", "avatars/181", "avatars/-3", "avatars/2.5", "avatars/x", "avatars/"})
    EXPECT_EQ(provider.requestImage(id, &size, QSize()), frame(1)) << id;
  EXPECT_EQ(provider.requestImage("avatars/180", &size, QSize()), frame(180));
  // A height of 0 leaves it to the provider, which keeps the square frame's shape.
  EXPECT_EQ(provider.requestImage("avatars/9", &size, QSize(64, 0)).size(), QSize(64, 64));
  EXPECT_TRUE(provider.requestImage("noSuchSheet/1", &size, QSize()).isNull());
}

TEST(PopupKit, FrameNumbersFromOutsideAreClamped) {
  // Whole numbers pass, as numbers or as text. Out of range means frame 1 and not the nearest end,
  // so 181 gives 1 and not 180.
  const struct { QVariant in; int out; } cases[] = {
      {QVariant(5), 5},        {QVariant("5"), 5},      {QVariant(180), 180},  {QVariant(181), 1},
      {QVariant(0), 1},        {QVariant(-1), 1},       {QVariant(2.5), 1},    {QVariant("x"), 1},
      {QVariant(), 1},         {QVariant(true), 1},     {QVariant(1e12), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(clampFrame("avatars", c.in), c.out) << c.in.toString().toStdString();
  // The limit belongs to the sheet: shield has a frame 10 but no frame 11.
  EXPECT_EQ(clampFrame("shield", 10), 10);
  EXPECT_EQ(clampFrame("shield", 11), 1);
}
