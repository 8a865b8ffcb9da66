/*
 * Holds five popups to one shared entrance: scale and opacity run together for 500 ms with an
 * OutBack curve, which overshoots its end value before settling. One lambda inspects a popup right
 * after it is shown, then finishes the animation and checks the resting state. The popups are
 * opened and removed one after another in the same view.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/alertMessage.h"
#include "src/popup/frame.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

TEST(PopupEntrance, EveryPanelPopsInFromATenthOverHalfASecondOvershooting) {
  QuickHarness h;
  // An ASSERT in here leaves just the lambda, so a popup that fails does not keep the later ones
  // from being checked.
  auto check = [&](const char* which, QQuickItem* g) {
    SCOPED_TRACE(which);
    ASSERT_NE(g, nullptr);
    QQuickItem* panel = h.find("panel", g);
    ASSERT_NE(panel, nullptr);
    // The scale starts at 0.1; the bound leaves a little room above that.
    EXPECT_LT(panel->scale(), 0.2);  // just built
    QObject* entrance = g->findChild<QObject*>("entrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->property("running").toBool());
    QStringList animated;
    for (QObject* a : entrance->children()) {
      // Reading a property an object lacks gives an invalid value, so children without a duration
      // are passed over.
      if (!a->property("duration").isValid()) continue;
      const QString property = a->property("property").toString();
      animated << property;
      EXPECT_EQ(a->property("duration").toInt(), 500);
      EXPECT_DOUBLE_EQ(a->property("from").toDouble(), property == "scale" ? 0.1 : 0.0);
      EXPECT_DOUBLE_EQ(a->property("to").toDouble(), 1.0);
      EXPECT_EQ(a->property("easing").value<QEasingCurve>().type(), QEasingCurve::OutBack);
    }
    // Sorting makes the order of the children irrelevant, while the comparison still rejects a
    // missing, extra or repeated animation.
    animated.sort();
    EXPECT_EQ(animated, (QStringList{"opacity", "scale"}));
    finishEntrance(g);
    EXPECT_DOUBLE_EQ(panel->scale(), 1.0);
    EXPECT_DOUBLE_EQ(panel->opacity(), 1.0);
  };
  alertMessage::show(h.view());
  check("alertMessage", alertMessage::group());
  alertMessage::remove();
  textEntry::show(h.view(), QString("Name"), 1, 10, [](std::optional<QString>) {});
  check("textEntry", textEntry::group());
  textEntry::remove();
  pickerScroll::show(h.view(), QString("Pick"), {"A"}, [](std::optional<QString>) {});
  check("pickerScroll", pickerScroll::group());
  pickerScroll::remove();
  messageScroll::NoteItem note;
  note.title = "T";
  note.body = "B";
  messageScroll::show(h.view(), QString("Clan Note"), note, false, [](std::optional<bool>) {});
  check("messageScroll", messageScroll::group());
  messageScroll::remove();
  frame::show(h.view(), std::nullopt, 3, [](std::optional<int>) {});
  check("frame", frame::group());
  frame::remove();
  flushDeletes();
}
