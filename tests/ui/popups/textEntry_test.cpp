/*
 * Exercises the text prompt through real key events and taps, and checks what reaches its
 * callback. Most tests build a harness, then a result recorder, then the prompt, whose constructor
 * opens the popup and settles its animation and focus. A submitted text either closes the prompt
 * and is recorded, or raises an error box inside the prompt and leaves the recorder empty. The
 * prompt is reached through its module's single group(), so one has to be closed before the next
 * is opened.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/alertMessage.h"
#include "src/popup/textEntry.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
// Collects the callback's results in order. A string is an accepted text, nullopt a cancelled
// prompt, and an empty list means that nothing was reported yet. The lambda holds `this`, so the
// object has to outlive the prompt and must not be moved after callback() was called.
struct Done {
  QList<std::optional<QString>> got;
  textEntry::OnDone callback() {
    return [this](std::optional<QString> t) { got << t; };
  }
};

struct Prompt {
  QuickHarness& h;
  QQuickItem* g = nullptr;
  Prompt(QuickHarness& harness, Done& done, std::optional<int> minLen, std::optional<int> maxLen,
         QString description = "Type Delete to permanently delete your account", QString title = "Confirm Deletion")
      : h(harness) {
    textEntry::show(h.view(), description, minLen, maxLen, done.callback(), title);
    g = textEntry::group();
    finishEntrance(g);
    // Key events go to the window and from there to the item with active focus, which needs an
    // active window; the pending events are run so that the focus has settled before typing.
    h.window()->requestActivate();
    QCoreApplication::processEvents();
  }
  QQuickItem* field() const { return h.find("field", g); }
  QQuickItem* accept() const { return h.find("acceptBtn", g); }
  QString text() const { return field()->property("text").toString(); }
  void type(const QString& s) {
    for (const QChar ch : s) {
      // Qt's key codes for Latin letters and digits equal their upper-case character codes, so 'd'
      // is sent as Qt::Key_D with the text "d". Other characters, such as a space or '_', go out
      // as Key_unknown, and the field takes them from the event's text.
      const Qt::Key key = ch.isLetterOrNumber() ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, h.window(), key, QString(ch), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
  }
  void pressReturn() {
    QTest::keyClick(h.window(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
};
}  // namespace

TEST(TextEntry, AcceptStaysDisabledUntilTheFirstInputAndTheTextIsHandedOverAsTyped) {
  QuickHarness h;
  SoundLog sounds;
  Done done;
  Prompt p(h, done, 6, 20);
  ASSERT_NE(p.g, nullptr);
  EXPECT_TRUE(h.texts(p.g).contains("Confirm Deletion"));
  EXPECT_TRUE(h.texts(p.g).contains("Type something..."));
  EXPECT_TRUE(p.field()->hasActiveFocus());
  EXPECT_FALSE(p.accept()->isEnabled());
  EXPECT_DOUBLE_EQ(p.accept()->opacity(), 0.35);
  p.type("Dele");
  EXPECT_FALSE(p.accept()->isEnabled());
  p.type("te");
  EXPECT_TRUE(p.accept()->isEnabled());
  EXPECT_DOUBLE_EQ(p.accept()->opacity(), 1.0);
  h.screenshot("textEntry");
  h.tap(p.accept());
  ASSERT_EQ(done.got.size(), 1);
  EXPECT_EQ(done.got[0], std::optional<QString>("Delete"));
  EXPECT_EQ(textEntry::group(), nullptr);
  // The whole run, typing included, yields one sound, the one of the accept tap.
  EXPECT_EQ(sounds.names, QStringList{"button"});
  flushDeletes();
}

TEST(TextEntry, EvenWithMinimumZeroTheButtonWaitsForInputButReturnSubmits) {
  QuickHarness h;
  SoundLog sounds;
  Done done;
  Prompt p(h, done, 0, 10);
  EXPECT_FALSE(p.accept()->isEnabled());
  // Return on the empty field: the empty text is refused, and the box names the bounds.
  p.pressReturn();
  EXPECT_TRUE(done.got.isEmpty());
  QQuickItem* box = alertMessage::group();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentItem(), p.g);
  finishEntrance(box);
  const QStringList texts = h.texts(box);
  EXPECT_TRUE(texts.contains("Error"));
  EXPECT_TRUE(texts.contains(textEntry::refusalText(0, 10)));
  EXPECT_TRUE(texts.contains("Please enter text that is between 0 and 10 characters. No special characters allowed only letters and numbers."));
  EXPECT_FALSE(p.field()->isVisible());
  // Return presses no button, so the refusal's own sound stands alone here.
  EXPECT_EQ(sounds.names, QStringList{"error"});
  h.screenshot("textEntry-refused");
  h.tap(h.find("pill1", box));
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_TRUE(p.field()->isVisible());
  EXPECT_TRUE(p.field()->hasActiveFocus());
  EXPECT_TRUE(done.got.isEmpty());
  ASSERT_EQ(textEntry::group(), p.g);
  // Closing from code is not a cancel: the callback stays silent, whereas the user's ways of
  // closing report nullopt.
  textEntry::remove();
  EXPECT_TRUE(done.got.isEmpty());
  flushDeletes();
}

TEST(TextEntry, TheFieldNeverHoldsMoreThanMaxLenBytes) {
  QuickHarness h;
  Done done;
  Prompt p(h, done, 1, 10);
  // Eleven characters against a limit of 10: the 'k' is dropped while typing, so the Return below
  // submits a text that fits and raises no error box.
  p.type("abcdefghijk");
  EXPECT_EQ(p.text(), "abcdefghij");
  p.pressReturn();
  ASSERT_EQ(done.got.size(), 1);
  EXPECT_EQ(done.got[0], std::optional<QString>("abcdefghij"));
  flushDeletes();
}

TEST(TextEntry, WhatIsAcceptedAndWhatIsRefused) {
  struct Case { QString text; int min, max; bool ok; };
  // The bounds count spaces and punctuation too. "Delete" has exactly the 6 characters its minimum
  // asks for, "short" has 5 and fails, and "abcdefghijk" has 11 against 10. The empty text is
  // refused even where the minimum is 0.
  const Case cases[] = {
      {"Delete", 6, 20, true},
      {"  two spaces  ", 1, 20, true},
      {"it's fine, (really)!", 1, 32, true},
      {"a@b", 1, 20, false},
      {"a-b", 1, 20, false},
      {"a_b", 1, 20, false},
      {QString::fromUtf8("smile \xF0\x9F\x98\x80"), 1, 20, false},
      {"", 0, 10, false},
      {"short", 6, 20, false},
      {"abcdefghijk", 1, 10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(textEntry::accepts(c.text, c.min, c.max), c.ok) << c.text.toStdString();
}

TEST(TextEntry, SpacesAreKeptAndClosingTheErrorBoxGivesFocusBack) {
  QuickHarness h;
  Done done;
  Prompt p(h, done, 1, 20, "Search", "Search Clans");
  p.type("a-b");
  p.pressReturn();
  QQuickItem* box = alertMessage::group();
  ASSERT_NE(box, nullptr);
  finishEntrance(box);
  h.tap(h.find("closeBtn", box));
  EXPECT_TRUE(p.field()->hasActiveFocus());
  EXPECT_EQ(p.text(), "a-b");
  // Replace the text with one that has spaces around it.
  QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A has selected "a-b", so the first typed character replaces it; without the selection the
  // refused '-' would still be in the text.
  p.type("  Red Foxes ");
  h.tap(p.accept());
  ASSERT_EQ(done.got.size(), 1);
  EXPECT_EQ(done.got[0], std::optional<QString>("  Red Foxes "));
  flushDeletes();
}

TEST(TextEntry, CancellingGivesNoValueButTapsOnThePanelDoNot) {
  QuickHarness h;
  {
    SoundLog sounds;
    Done done;
    Prompt p(h, done, 3, 12, "Enter a name", "Player Search");
    h.tap(h.find("title", p.g));
    h.tap(h.find("description", p.g));
    EXPECT_TRUE(done.got.isEmpty());
    ASSERT_NE(textEntry::group(), nullptr);
    // The test rectangle is centred at 0.33 of the height: a tap well below the panel cancels.
    h.tapAt(QPointF(320, 900));
    ASSERT_EQ(done.got.size(), 1);
    EXPECT_EQ(done.got[0], std::nullopt);
    EXPECT_EQ(textEntry::group(), nullptr);
    // A tap outside cancels silently, while the close button in the second half plays "button".
    // Both hand over nullopt.
    EXPECT_TRUE(sounds.names.isEmpty());
  }
  flushDeletes();
  {
    SoundLog sounds;
    Done done;
    Prompt p(h, done, std::nullopt, std::nullopt, QString(400, QChar('x')), "Set Password");
    // A description of 400 characters is cut to 384 and gets three dots, 387 in total.
    EXPECT_EQ(h.find("description", p.g)->property("text").toString(), QString(384, QChar('x')) + "...");
    h.tap(h.find("closeBtn", p.g));
    ASSERT_EQ(done.got.size(), 1);
    EXPECT_EQ(done.got[0], std::nullopt);
    EXPECT_EQ(sounds.names, QStringList{"button"});
  }
  flushDeletes();
}

TEST(TextEntry, MissingArgumentsShowTheDefaults) {
  QuickHarness h;
  textEntry::show(h.view(), std::nullopt, std::nullopt, std::nullopt, [](std::optional<QString>) {});
  QQuickItem* g = textEntry::group();
  ASSERT_NE(g, nullptr);
  const QStringList texts = h.texts(g);
  EXPECT_TRUE(texts.contains("Enter Text"));
  EXPECT_TRUE(texts.contains("Description Message Missing"));
  EXPECT_EQ(g->property("ctl").value<QObject*>()->property("minLen").toInt(), 1);
  EXPECT_EQ(g->property("ctl").value<QObject*>()->property("maxLen").toInt(), 768);
  textEntry::remove();
  flushDeletes();
}

TEST(TextEntry, RemovingThePromptTakesItsErrorBoxAlong) {
  QuickHarness h;
  Done done;
  Prompt p(h, done, 1, 20);
  p.type("no_way");
  p.pressReturn();
  // QPointer turns null when the item is deleted, which lets the test tell a box that is merely
  // detached from the module from one that is really gone after flushDeletes().
  QPointer<QQuickItem> box = alertMessage::group();
  ASSERT_TRUE(box);
  textEntry::remove();
  EXPECT_EQ(alertMessage::group(), nullptr);
  flushDeletes();
  EXPECT_TRUE(box.isNull());
  EXPECT_TRUE(done.got.isEmpty());
}
