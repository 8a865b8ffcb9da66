/*
 * Tests the note reader: what it shows for full, partial and unusable notes, and how each way of
 * closing reports back. An empty answer means closed, true means the note is to be deleted, and an
 * unusable note closes with no answer at all. Both the delete question and the error are alert
 * boxes placed inside the reader's own group, so the tests move between messageScroll::group() and
 * alertMessage::group(). The order of callback and closing differs by path and is checked through
 * openDuringCallback.
 */
#include <gtest/gtest.h>

#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/alertMessage.h"
#include "src/popup/messageScroll.h"

using corvane::testing::QuickHarness;
using namespace popupTest;
using messageScroll::NoteItem;

namespace {
// Passing the group function lets the recorder see whether the reader is still open when the
// callback arrives.
struct Closes : Reports<std::optional<bool>> {
  Closes() : Reports(messageScroll::group) {}
};

// A complete note except for the icon, which is left unset. Tests change or clear single fields to
// get their special cases.
NoteItem news() {
  NoteItem n;
  n.title = "Winter Cup";
  n.body = "The winter cup starts on Monday. Bring your partner and your best signs.";
  n.created = "2024-01-15T12:00:00Z";
  n.sender = "The Team";
  return n;
}

QString textOf(QuickHarness& h, QQuickItem* g, const char* name) {
  return h.find(name, g)->property("text").toString();
}
}  // namespace

TEST(MessageScroll, ShowsTheNoteWithItsLocalDateAndSender) {
  QuickHarness h;
  Closes closes;
  messageScroll::show(h.view(), QString("Game News"), news(), false, closes.callback());
  QQuickItem* g = messageScroll::group();
  ASSERT_NE(g, nullptr);
  finishEntrance(g);
  EXPECT_EQ(textOf(h, g, "title"), "Game News");
  EXPECT_EQ(textOf(h, g, "noteTitle"), "Winter Cup");
  EXPECT_EQ(textOf(h, g, "date"), "01/15/2024");  // noon UTC: the same date in every zone
  EXPECT_EQ(textOf(h, g, "sender"), "- The Team");
  // No icon was set, so the first one is used.
  EXPECT_TRUE(h.find("noteIcon", g)->property("source").toString().endsWith("icons/noteIcon1.png"));
  EXPECT_FALSE(h.find("deleteBtn", g)->isVisible());
  EXPECT_EQ(alertMessage::group(), nullptr);
  h.screenshot("messageScroll");
  // The title sits inside the 480 x 640 test rectangle; below the panel is outside.
  h.tap(h.find("title", g));
  EXPECT_TRUE(closes.got.isEmpty());
  // At y 810 this is just below the test rectangle, which ends at 480 + 320 = 800.
  h.tapAt(QPointF(320, 480 + 330));
  EXPECT_TRUE(closes.got.isEmpty());  // on the list, which takes the touch
  h.tapAt(QPointF(320, 940));
  ASSERT_EQ(closes.got.size(), 1);
  EXPECT_EQ(closes.got[0], std::nullopt);
  EXPECT_TRUE(closes.openDuringCallback);
  EXPECT_EQ(messageScroll::group(), nullptr);
  flushDeletes();
}

TEST(MessageScroll, MissingPartsShowTheirDefaults) {
  struct Case { QVariant created; std::optional<int> icon; QString date; QString icon_file; };
  const Case cases[] = {
      {QVariant(0), std::nullopt, "Invalid timestamp format", "noteIcon1.png"},
      {QVariant(), 4, "Invalid timestamp format", "noteIcon4.png"},
      {QVariant("sent 2023-07-04T09:30:00.000Z"), 9, "07/04/2023", "noteIcon1.png"},
  };
  // An icon of 4 is used as given, but 9 falls back to the first picture. The date is found even
  // with other text in front of it, while a number or an empty value gives the error text.
  for (const Case& c : cases) {
    QuickHarness h;
    NoteItem n = news();
    n.created = c.created;
    n.icon = c.icon;
    n.sender.reset();
    messageScroll::show(h.view(), std::nullopt, n, false, [](std::optional<bool>) {});
    QQuickItem* g = messageScroll::group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(textOf(h, g, "title"), "No Title");
    EXPECT_EQ(textOf(h, g, "date"), c.date);
    // The dash in front belongs to the layout, so it stays when the sender is missing.
    EXPECT_EQ(textOf(h, g, "sender"), "- Unknown");
    EXPECT_TRUE(h.find("noteIcon", g)->property("source").toString().endsWith(c.icon_file));
    messageScroll::remove();
    flushDeletes();
  }
}

TEST(MessageScroll, AnIncompleteNoteShowsAnErrorAndClosesSilently) {
  for (bool byPill : {true, false}) {
    // Together the loops make four runs: no note at all and a note without a body, each dismissed
    // by the pill and by the close button.
    for (const std::optional<NoteItem>& note : {std::optional<NoteItem>(), [] {
           NoteItem n = news();
           n.body.reset();
           return std::optional<NoteItem>(n);
         }()}) {
      QuickHarness h;
      Closes closes;
      messageScroll::show(h.view(), QString("Clan Note"), note, true, closes.callback());
      QQuickItem* g = messageScroll::group();
      ASSERT_NE(g, nullptr);
      EXPECT_FALSE(h.find("panel", g)->isVisible());
      QQuickItem* box = alertMessage::group();
      ASSERT_NE(box, nullptr);
      // As a child of the reader's group, the box stays visible while the panel is hidden.
      EXPECT_EQ(box->parentItem(), g);
      finishEntrance(box);
      EXPECT_TRUE(h.texts(box).contains("No content to display"));
      h.tap(h.find(byPill ? "pill1" : "closeBtn", box));
      EXPECT_EQ(messageScroll::group(), nullptr);
      // The reader is gone but the caller hears nothing, so a caller cannot count on being called
      // back for every show().
      EXPECT_TRUE(closes.got.isEmpty());
      flushDeletes();
    }
  }
}

TEST(MessageScroll, DeleteAsksFirstAndCancelKeepsTheReader) {
  QuickHarness h;
  SoundLog sounds;
  Closes closes;
  messageScroll::show(h.view(), QString("Clan Note"), news(), true, closes.callback());
  QQuickItem* g = messageScroll::group();
  finishEntrance(g);
  QQuickItem* trash = h.find("deleteBtn", g);
  ASSERT_TRUE(trash->isVisible());
  EXPECT_LT(centreOf(trash).x(), 320 - 150);  // top-left corner
  h.tap(trash);
  QQuickItem* box = alertMessage::group();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentItem(), g);
  finishEntrance(box);
  EXPECT_TRUE(h.texts(box).contains("Are you sure you want to delete this note?"));
  h.screenshot("messageScroll-delete");
  // While the question is open, touches outside do not reach the reader.
  h.tapAt(QPointF(320, 940));
  EXPECT_TRUE(closes.got.isEmpty());
  h.tap(h.find("pill2", box));  // "Cancel"
  EXPECT_TRUE(closes.got.isEmpty());
  // Cancelling keeps the very same reader, which is why the trash pointer can be tapped again
  // below. The box is a new one each time and has to be fetched again.
  ASSERT_EQ(messageScroll::group(), g);

  h.tap(trash);
  box = alertMessage::group();
  finishEntrance(box);
  h.tap(h.find("pill1", box));  // "Delete"
  ASSERT_EQ(closes.got.size(), 1);
  EXPECT_EQ(closes.got[0], std::optional<bool>(true));
  // Deleting closes the reader before calling back, the reverse of the close button.
  EXPECT_FALSE(closes.openDuringCallback);
  EXPECT_EQ(messageScroll::group(), nullptr);
  // One sound for each button tapped: trash, "Cancel", trash, "Delete". The tap outside made none.
  EXPECT_EQ(sounds.names, (QStringList{"button", "button", "button", "button"}));
  flushDeletes();
}

TEST(MessageScroll, CloseButtonCallsBackThenClosesAndLongBodiesScroll) {
  QuickHarness h;
  Closes closes;
  NoteItem n = news();
  n.body = QString("A long line of news that goes on. ").repeated(60);
  messageScroll::show(h.view(), QString("Game News"), n, false, closes.callback());
  QQuickItem* g = messageScroll::group();
  finishEntrance(g);
  QQuickItem* list = h.find("list", g);
  // Sixty repeats give about 2000 characters. The list scrolls once its content plus 40 is higher
  // than the list itself.
  EXPECT_GT(list->property("contentHeight").toReal() + 40, list->height());
  h.tap(h.find("closeBtn", g));
  ASSERT_EQ(closes.got.size(), 1);
  EXPECT_EQ(closes.got[0], std::nullopt);
  EXPECT_TRUE(closes.openDuringCallback);
  EXPECT_EQ(messageScroll::group(), nullptr);
  flushDeletes();
}

TEST(MessageScroll, FromARecord) {
  const NoteItem n = NoteItem::fromMap({{"title", "T"}, {"body", "B"}, {"icon", 3}, {"created", "2024-01-15T12:00:00Z"}});
  EXPECT_EQ(n.title, std::optional<QString>("T"));
  EXPECT_EQ(n.icon, std::optional<int>(3));
  // A key missing from the record leaves its field empty; the default texts are filled in when the
  // note is shown.
  EXPECT_FALSE(n.sender.has_value());
  EXPECT_FALSE(NoteItem::fromMap({{"title", "T"}}).body.has_value());
}
