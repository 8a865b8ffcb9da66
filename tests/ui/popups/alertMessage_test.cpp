/*
 * Opens the alert box inside a live Quick view, finds its parts by object name and taps them to
 * see what it answers. There is one box at a time, reached through alertMessage::group(), which
 * turns null as soon as the box closes. The entrance has to be finished before positions are
 * measured or buttons tapped, because the panel starts out scaled down. A closed box may linger
 * until flushDeletes runs, so the tests end with that call while the harness is still alive.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QPointer>
#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/alertMessage.h"
#include "src/scenes/sceneManager.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
// Keeps what the box reported. The lambda holds a pointer to this object, so an Outcome has to
// outlive the box it is given to. An empty label means both "not called yet" and "closed without a
// choice"; the call count tells the two apart.
struct Outcome {
  int calls = 0;
  std::optional<QString> label;
  alertMessage::OnButton callback() {
    return [this](std::optional<QString> l) { ++calls; label = l; };
  }
};
}  // namespace

TEST(AlertMessage, DefaultsShowCloseOnlyAndCloseCallsNothing) {
  QuickHarness h;
  SoundLog sounds;
  alertMessage::show(h.view());
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  finishEntrance(g);
  const QStringList texts = h.texts(g);
  EXPECT_TRUE(texts.contains("Alert"));
  EXPECT_TRUE(texts.contains("Alert Message Missing"));
  // The pills exist even without labels and are just hidden, so a lookup by name succeeds and
  // visibility is what has to be tested.
  EXPECT_FALSE(h.find("pill1", g)->isVisible());
  EXPECT_FALSE(h.find("pill2", g)->isVisible());
  ASSERT_TRUE(h.find("closeBtn", g)->isVisible());
  h.screenshot("alertMessage-defaults");
  h.tap(h.find("closeBtn", g));
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_EQ(sounds.names, QStringList{"button"});
  flushDeletes();
}

TEST(AlertMessage, TwoPillsGreenLeftRedRightNoClose) {
  QuickHarness h;
  Outcome out;
  alertMessage::show(h.view(), "Delete Note", "Are you sure?", "Delete", "Cancel", out.callback());
  QQuickItem* g = alertMessage::group();
  finishEntrance(g);
  QQuickItem* green = h.find("pill1", g);
  QQuickItem* red = h.find("pill2", g);
  ASSERT_TRUE(green && red);
  EXPECT_TRUE(green->isVisible() && red->isVisible());
  EXPECT_FALSE(h.find("closeBtn", g)->isVisible());
  // The view is 640 wide, so the pills sit 112 units either side of the centre line, at x 208 and
  // 432.
  EXPECT_NEAR(centreOf(green).x(), 320 - 112, 0.5);
  EXPECT_NEAR(centreOf(red).x(), 320 + 112, 0.5);
  h.screenshot("alertMessage");
  // Taps elsewhere do nothing.
  h.tapAt(QPointF(20, 20));
  h.tap(h.find("message", g));
  EXPECT_EQ(out.calls, 0);
  ASSERT_NE(alertMessage::group(), nullptr);
  h.tap(red);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.label, std::optional<QString>("Cancel"));
  EXPECT_EQ(alertMessage::group(), nullptr);
  flushDeletes();
}

TEST(AlertMessage, OnePillStandsOnTheCentreLineBesideTheCloseButton) {
  // Runs once with just the first label and once with just the second, to show that either pill
  // moves to the centre when it is alone.
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    QuickHarness h;
    Outcome out;
    if (which == 1)
      alertMessage::show(h.view(), "Beg?", "The dealer decides.", QString("Beg"), std::nullopt, out.callback());
    else
      alertMessage::show(h.view(), "Leave?", "You will lose this game.", std::nullopt, QString("Leave"), out.callback());
    QQuickItem* g = alertMessage::group();
    finishEntrance(g);
    QQuickItem* pill = h.find(which == 1 ? "pill1" : "pill2", g);
    EXPECT_TRUE(pill->isVisible());
    EXPECT_FALSE(h.find(which == 1 ? "pill2" : "pill1", g)->isVisible());
    EXPECT_NEAR(centreOf(pill).x(), 320, 0.5);
    // Green is button1 and red button2, whatever the labels say.
    const QColor fill = pill->property("fill").value<QColor>();
    // Compares the two colour channels instead of exact values, so a change of shade does not
    // break the test.
    EXPECT_EQ(which == 1 ? fill.greenF() > fill.redF() : fill.redF() > fill.greenF(), true);
    ASSERT_TRUE(h.find("closeBtn", g)->isVisible());
    h.tap(h.find("closeBtn", g));
    // The label was empty from the start, so this count is what proves that the close button did
    // call back.
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.label, std::nullopt);
    flushDeletes();
  }
}

TEST(AlertMessage, TheBodyGrowsWithTheMessageUpToItsCap) {
  QuickHarness h;
  struct Case { QString message; bool pills; };
  // Forty lines of five characters make 200, enough to pass the height cap but below the 384 bytes
  // at which a message is cut.
  for (const Case& c : {Case{"Short.", false}, Case{"Short.", true}, Case{QString("line\n").repeated(40), false},
                        Case{QString("line\n").repeated(40), true}}) {
    // Each pass replaces the box of the pass before, which is why one remove() after the loop is
    // enough.
    alertMessage::show(h.view(), "T", c.message, c.pills ? std::optional<QString>("Okay") : std::nullopt,
                       std::nullopt, [](std::optional<QString>) {});
    QQuickItem* g = alertMessage::group();
    finishEntrance(g);
    const qreal textHeight = h.find("message", g)->height();
    const qreal body = h.find("body", g)->height();
    // The cap covers the text part and not the pill row. A long message stops at 600, and a pill
    // adds 90 on top of that, giving 690. A text 50 high would give 170, or 260 with a pill.
    EXPECT_DOUBLE_EQ(body, std::min(120 + textHeight, 600.0) + (c.pills ? 90 : 0));
    if (c.message.size() > 100) {
      EXPECT_DOUBLE_EQ(body, c.pills ? 690 : 600);
    }
    EXPECT_DOUBLE_EQ(h.find("panel", g)->width(), 480);
    EXPECT_DOUBLE_EQ(h.find("panel", g)->height(), body + 84);
  }
  alertMessage::remove();
  flushDeletes();
}

TEST(AlertMessage, MessagesAreCutAfter384Bytes) {
  QuickHarness h;
  // These characters take one byte each in UTF-8, so 384 of them are exactly 384 bytes, the
  // longest message shown whole.
  const QString exact(384, QChar('m'));
  alertMessage::show(h.view(), std::nullopt, exact);
  EXPECT_EQ(h.find("message", alertMessage::group())->property("text").toString(), exact);
  // One byte over the limit: the first 384 stay and three dots are added, so the shown text is 387
  // characters long.
  alertMessage::show(h.view(), QString(500, QChar('t')), exact + "n");
  QQuickItem* g = alertMessage::group();
  EXPECT_EQ(h.find("message", g)->property("text").toString(), exact + "...");
  // The title is never cut.
  EXPECT_EQ(h.find("title", g)->property("text").toString(), QString(500, QChar('t')));
  alertMessage::remove();
  flushDeletes();
}

TEST(AlertMessage, ASecondShowReplacesTheFirstWithoutItsCallback) {
  QuickHarness h;
  Outcome first, second;
  alertMessage::show(h.view(), "Beg", "Beg or stay?", QString("Beg"), QString("Stay"), first.callback());
  // A QPointer turns null when its item is destroyed. It shows that the second show() swaps the
  // group at once and that the old box is really gone after the flush.
  QPointer<QQuickItem> old = alertMessage::group();
  alertMessage::show(h.view(), "Warning", "Time is up.", QString("Okay"), std::nullopt, second.callback());
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, old.data());
  flushDeletes();
  EXPECT_TRUE(old.isNull());
  finishEntrance(g);
  h.tap(h.find("pill1", g));
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.label, std::optional<QString>("Okay"));
  flushDeletes();
}

TEST(AlertMessage, TheCallbackMayOpenTheNextBoxAtOnce) {
  QuickHarness h;
  int second = 0;
  // The new box is opened from inside the first one's callback. Closing the first must not take
  // the second with it, so group() has to be the "Second" box after the tap.
  alertMessage::show(h.view(), "One", "First", QString("Next"), std::nullopt, [&](std::optional<QString>) {
    alertMessage::show(h.view(), "Two", "Second", QString("Okay"), std::nullopt, [&](std::optional<QString>) { ++second; });
  });
  finishEntrance(alertMessage::group());
  h.tap(h.find("pill1", alertMessage::group()));
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h.texts(g).contains("Second"));
  alertMessage::remove();
  EXPECT_EQ(second, 0);
  flushDeletes();
}

TEST(AlertMessage, AViewThatIsDestroyedTakesTheBoxWithIt) {
  QuickHarness h;
  Outcome out;
  auto* scene = new QQuickItem(h.view());
  scene->setSize(h.view()->size());
  alertMessage::show(scene, "Gone", "With the scene", QString("Okay"), std::nullopt, out.callback());
  QPointer<QQuickItem> g = alertMessage::group();
  ASSERT_TRUE(g);
  // Deleting the scene destroys its child items immediately, so the box is gone without
  // flushDeletes. The popup has to notice this by itself, or group() would return a dangling
  // pointer.
  delete scene;
  EXPECT_TRUE(g.isNull());
  EXPECT_EQ(alertMessage::group(), nullptr);
  alertMessage::remove();  // nothing to do
  EXPECT_EQ(out.calls, 0);
  alertMessage::show(h.view(), "Again");
  EXPECT_NE(alertMessage::group(), nullptr);
  alertMessage::remove();
  EXPECT_EQ(alertMessage::group(), nullptr);
  flushDeletes();
}


TEST(AlertMessage, WithoutAViewTheBoxStaysAtTheTopLevel) {
  QuickHarness h;
  auto* top = new QQuickItem(h.view());
  top->setSize(h.view()->size());
  // The scene manager is shared by the whole process and top belongs to this view, so the layer is
  // set back to null before the view goes away.
  corvane::SceneManager::instance().setTopLayer(top);
  alertMessage::show(nullptr, "Above", "every scene");
  ASSERT_NE(alertMessage::group(), nullptr);
  EXPECT_EQ(alertMessage::group()->parentItem(), top);
  alertMessage::remove();
  corvane::SceneManager::instance().setTopLayer(nullptr);
  alertMessage::show(nullptr, "Nowhere");  // no top level: a console message
  EXPECT_EQ(alertMessage::group(), nullptr);
  flushDeletes();
}
