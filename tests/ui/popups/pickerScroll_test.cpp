/*
 * Checks the option picker: the size of its list, the ways to choose or leave, and how it tells a
 * tap from a drag. A choice arrives as the option's text and a dismissal as an empty value. In the
 * cases checked here the callback runs while the picker is still open, and the picker closes
 * afterwards. The last test covers what follows from that order: a callback may open another
 * picker, which must survive the closing of the first.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/pickerScroll.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
struct Picks : Reports<std::optional<QString>> {
  Picks() : Reports(pickerScroll::group) {}
};

// Returns the picker at rest, so its options can be measured and tapped at once. The callback
// reports into picks, which therefore has to outlive the picker.
QQuickItem* openPicker(QuickHarness& h, const QStringList& options, Picks& picks,
                       std::optional<QString> title = QString("Status")) {
  pickerScroll::show(h.view(), title, options, picks.callback());
  QQuickItem* g = pickerScroll::group();
  finishEntrance(g);
  return g;
}
}  // namespace

TEST(PickerScroll, ListHeightGrowsToFiveOptionsThenScrolls) {
  struct Case { int options; int height; bool scrolls; };
  // The height is 90 plus 90 for each option, up to 540. Five options reach exactly 540; six would
  // need 630, so the list stays at 540 and scrolls.
  for (const Case c : {Case{0, 90, false}, Case{1, 180, false}, Case{5, 540, false}, Case{6, 540, true}, Case{7, 540, true}}) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(pickerScroll::listHeight(c.options), c.height);
    QuickHarness h;
    Picks picks;
    QStringList options;
    for (int i = 0; i < c.options; ++i) options << QString("Option %1").arg(i + 1);
    QQuickItem* g = openPicker(h, options, picks);
    ASSERT_NE(g, nullptr);
    QQuickItem* list = h.find("list", g);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->height(), c.height);
    EXPECT_EQ(h.find("body", g)->height(), c.height);
    const qreal needed = list->property("contentHeight").toReal() + 40;
    EXPECT_EQ(needed > list->height(), c.scrolls);
    // With no options the title is the sole text left, and the close button is the visible way
    // out.
    if (c.options == 0) {
      EXPECT_EQ(h.texts(g), QStringList{"Status"});
      EXPECT_TRUE(h.find("closeBtn", g)->isVisible());
    }
    if (c.options == 7) h.screenshot("pickerScroll");
    pickerScroll::remove();
    flushDeletes();
  }
}

TEST(PickerScroll, OptionCallsBackWhileOpenThenCloses) {
  QuickHarness h;
  SoundLog sounds;
  Picks picks;
  QQuickItem* g = openPicker(h, {"Casual", "Serious", "All Ages"}, picks, std::nullopt);
  EXPECT_TRUE(h.texts(g).contains("No Title"));
  // Option names count from 0, so option1 is the second entry, "Serious".
  h.tap(h.find("option1", g));
  ASSERT_EQ(picks.got.size(), 1);
  EXPECT_EQ(picks.got[0], std::optional<QString>("Serious"));
  EXPECT_TRUE(picks.openDuringCallback);
  EXPECT_EQ(pickerScroll::group(), nullptr);
  EXPECT_EQ(sounds.names, QStringList{"button"});
  flushDeletes();
}

TEST(PickerScroll, CloseButtonAndTapOutsideGiveNoValue) {
  // Both blocks share one view but have their own recorders, so sounds and answers from the first
  // cannot leak into the second.
  QuickHarness h;
  {
    SoundLog sounds;
    Picks picks;
    QQuickItem* g = openPicker(h, {"A", "B"}, picks);
    h.tap(h.find("closeBtn", g));
    ASSERT_EQ(picks.got.size(), 1);
    EXPECT_EQ(picks.got[0], std::nullopt);
    EXPECT_EQ(pickerScroll::group(), nullptr);
    EXPECT_EQ(sounds.names, QStringList{"button"});
  }
  flushDeletes();
  {
    SoundLog sounds;
    Picks picks;
    QQuickItem* g = openPicker(h, {"A", "B"}, picks);  // list 270 high: rect 420 x 270 at (320, 480)
    // The title sits on the test rectangle's top edge: inside. So is a point beside the
    // panel within the 420-wide rectangle.
    h.tap(h.find("title", g));
    // The rectangle reaches from x 110 to 530, so 120 is still inside.
    h.tapAt(QPointF(320 - 200, 480));
    EXPECT_TRUE(picks.got.isEmpty());
    ASSERT_NE(pickerScroll::group(), nullptr);
    // A drag on the backdrop is no tap.
    drag(h, QPointF(30, 30), QPointF(30, 60));
    EXPECT_TRUE(picks.got.isEmpty());
    // The rectangle's top edge is at 480 - 135 = 345, and this tap lands 10 units above it. It
    // closes the picker without the button sound.
    h.tapAt(QPointF(320, 480 - 135 - 10));
    ASSERT_EQ(picks.got.size(), 1);
    EXPECT_EQ(picks.got[0], std::nullopt);
    EXPECT_EQ(pickerScroll::group(), nullptr);
    EXPECT_TRUE(sounds.names.isEmpty());
  }
  flushDeletes();
}

TEST(PickerScroll, DragOnAnOptionScrollsAndChoosesNothing) {
  QuickHarness h;
  Picks picks;
  QStringList options;
  // Nine options are well past the five that fit, so there is something to scroll.
  for (int i = 0; i < 9; ++i) options << QString("Choice %1").arg(i);
  QQuickItem* g = openPicker(h, options, picks);
  QQuickItem* list = h.find("list", g);
  const qreal before = list->property("contentY").toReal();
  const QPointF from = centreOf(h.find("option3", g));
  drag(h, from, from - QPointF(0, 120));
  EXPECT_TRUE(picks.got.isEmpty());
  // Dragging up moves the list towards its end, so contentY grows.
  EXPECT_GT(list->property("contentY").toReal(), before);
  // A small wobble of 4 units still selects.
  QTest::qWait(0);
  // The list may still be gliding after the drag. Measuring an option before it rests would give a
  // point it has already left.
  h.waitFor([&] { return !list->property("moving").toBool(); });
  QQuickItem* opt = h.find("option5", g);
  const QPointF at = centreOf(opt);
  drag(h, at, at + QPointF(4, 0));
  ASSERT_EQ(picks.got.size(), 1);
  EXPECT_EQ(picks.got[0], std::optional<QString>("Choice 5"));
  flushDeletes();
}

TEST(PickerScroll, ACallbackThatOpensAnotherPickerKeepsIt) {
  QuickHarness h;
  int second = 0;
  pickerScroll::show(h.view(), QString("First"), {"Next"}, [&](std::optional<QString> o) {
    // The second picker opens while the first is still up. The closing step that follows the
    // callback has to leave the new group alone.
    if (o) pickerScroll::show(h.view(), QString("Second"), {"X"}, [&](std::optional<QString>) { ++second; });
  });
  finishEntrance(pickerScroll::group());
  h.tap(h.find("option0", pickerScroll::group()));
  QQuickItem* g = pickerScroll::group();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h.texts(g).contains("Second"));
  EXPECT_EQ(second, 0);
  pickerScroll::remove();
  // Removing a picker from code does not count as an answer, so its callback stays unused.
  EXPECT_EQ(second, 0);
  flushDeletes();
}
