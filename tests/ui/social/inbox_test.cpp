// The news inbox against the scripted backend: the cards as drawn (titles, previews cut at
// 90 bytes, dates, unread and read looks), the reader, deleting, the failed load, and the
// read and deleted marks: stored under names of their own, kept across a logout.
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include "socialFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/messageScroll.h"
#include "src/popup/settings.h"
#include "src/popup/social/inbox.h"

using namespace socialTest;

namespace {

// An undefined value leaves its key out, while QJsonValue() is null and stays in the item as null.
QJsonObject news(const QString& id, const QJsonValue& title, const QJsonValue& body, const QJsonValue& time) {
  QJsonObject o{{"NewsId", id}};
  if (!title.isUndefined()) o.insert("Title", title);
  if (!body.isUndefined()) o.insert("Body", body);
  if (!time.isUndefined()) o.insert("Timestamp", time);
  return o;
}
// Midday UTC: the same date in every zone a test machine runs in.
QString day(int d) { return QStringLiteral("2024-03-%1T12:00:00.000Z").arg(d, 2, 10, QLatin1Char('0')); }

// The fill of a card is what the tests go by to tell an unread item from a read one.
const QColor kUnread = QColor::fromRgbF(0.2, 1, 0.2, 0.35);
const QColor kRead = QColor::fromRgbF(0.3, 0.3, 0.3, 0.15);

class Inbox : public SocialFixture {
 protected:
  // Without a reply the request fails. The count is taken before show(), so a second opening in
  // one test waits for its own request.
  QQuickItem* open(const std::optional<QJsonObject>& reply) {
    if (reply) backend->succeed("GetTitleNews", *reply);
    else backend->fail("GetTitleNews", 1500);
    const int before = backend->count("GetTitleNews");
    inbox::show(h->view(), [this] { ++closes; });
    QQuickItem* g = inbox::group();
    EXPECT_NE(g, nullptr);
    EXPECT_TRUE(waitRequests("GetTitleNews", before + 1));
    popupTest::finishEntrance(g);
    return g;
  }
  // The cards are read with the same helper as the rows of the other popups, told to look for
  // items named "card".
  QList<DrawnRow> cards(QQuickItem* g) { return drawnRows(*h, g, "card"); }
  QStringList titles(QQuickItem* g) {
    QStringList out;
    for (const DrawnRow& c : cards(g)) out << c.title;
    return out;
  }
  // Opens card `index` in the reader; the reader's group.
  QQuickItem* read(QQuickItem* g, int index) {
    // Opening a card has a lasting effect: the item is marked as read at once, even if the reader
    // is then closed without doing anything.
    tapRow(*h, g, index, "card");
    QQuickItem* reader = messageScroll::group();
    EXPECT_NE(reader, nullptr);
    popupTest::finishEntrance(reader);
    return reader;
  }
  void confirmDelete(QQuickItem* reader) {
    h->tap(h->find("deleteBtn", reader));
    // Deleting asks first. dismissAlert() presses the button of that question, which here confirms
    // the deletion and does not cancel it.
    dismissAlert();  // "Delete"
    // The reader has to be gone before the caller looks at the cards or opens the next one.
    popupTest::flushDeletes();
  }
  int closes = 0;
};

TEST_F(Inbox, CardsShowTitlePreviewDateAndWhetherTheyWereRead) {
  signIn();
  // The limit lies between these two: 90 bytes are shown whole, and 91 are cut to 90 with three
  // dots added.
  const QString ninety(90, QChar('a'));
  const QString ninetyOne(91, QChar('b'));
  // 89 bytes and a two-byte letter: cut before the letter, never inside it.
  const QString splitLetter = QString(89, QChar('c')) + QStringLiteral("\u00e9");
  struct Case {
    QJsonObject item;
    const char* title;
    QString preview;
    const char* created;
  };
  // A null title and a numeric one both read "No Title", so a number is not turned into text.
  // Markup in a body is shown as written. A time that cannot be read and a missing one give the
  // same text in place of the date.
  const Case cases[] = {
      {news("n1", "Welcome", "Short body.", day(5)), "Welcome", "Short body.", "Created On: 03/05/2024"},
      {news("n2", "Exactly", ninety, day(6)), "Exactly", ninety, "Created On: 03/06/2024"},
      {news("n3", "Longer", ninetyOne, day(7)), "Longer", QString(90, QChar('b')) + "...", "Created On: 03/07/2024"},
      {news("n4", "Letter", splitLetter, day(8)), "Letter", QString(89, QChar('c')) + "...", "Created On: 03/08/2024"},
      {news("n5", QJsonValue(), QJsonValue(), "last Tuesday"), "No Title", "No message body",
       "Created On: Invalid timestamp format"},
      {news("n6", QJsonValue(3), "<b>bold</b>", QJsonValue()), "No Title", "<b>bold</b>", "Created On: Invalid timestamp format"},
  };
  QJsonArray items;
  for (const Case& c : cases) items.append(c.item);
  // Stored before the inbox opens, so that card 1 comes up as read though nobody opened it in this
  // test.
  saveTable::saveTable(true, inbox::readMarkerName("n2"));
  QQuickItem* g = open(QJsonObject{{"News", items}});
  EXPECT_EQ(lastBody("GetTitleNews").value("Count").toInt(), 10);
  const QList<DrawnRow> drawn = cards(g);
  ASSERT_EQ(drawn.size(), int(std::size(cases)));
  for (int i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].title, cases[i].title);
    EXPECT_EQ(drawn[i].preview, cases[i].preview);
    EXPECT_EQ(drawn[i].created, cases[i].created);
    EXPECT_TRUE(sameColour(drawn[i].fill, i == 1 ? kRead : kUnread));
  }
  shot("inbox", g);
}

TEST_F(Inbox, ReadingMarksTheItemAndTheReaderShowsItWhole) {
  signIn();
  // Longer than the 90 bytes of a preview, so the reader can show it whole only if it has the full
  // body and not the card's text.
  const QString body = QString(200, QChar('z'));
  QQuickItem* g = open(QJsonObject{{"News", QJsonArray{news("n1", "Season two", body, day(5)), news("n2", "Older", "Hi.", day(1))}}});
  sounds->names.clear();
  QQuickItem* reader = read(g, 0);
  EXPECT_EQ(sounds->names.first(), "button");
  EXPECT_EQ(reader->parentItem(), g) << "the reader lies on the inbox";
  // Checked while the reader is still open: the mark is written on opening, not on closing.
  EXPECT_EQ(saveTable::loadTable(inbox::readMarkerName("n1")), QVariant(true));
  const QStringList texts = h->texts(reader);
  for (const QString& t : {QStringLiteral("Game News"), QStringLiteral("Season two"), QStringLiteral("03/05/2024"), body,
                           QStringLiteral("- The Team")})
    EXPECT_TRUE(texts.contains(t)) << qPrintable(t);
  shot("inboxReader", reader);
  // Closed without deleting: the item stays, read.
  h->tap(h->find("closeBtn", reader));
  popupTest::flushDeletes();
  EXPECT_EQ(titles(g), (QStringList{"Season two", "Older"}));
  // The card changes its look in the inbox that is already open, without a new request, and the
  // other card stays unread.
  EXPECT_TRUE(sameColour(cards(g)[0].fill, kRead));
  EXPECT_TRUE(sameColour(cards(g)[1].fill, kUnread));
}

TEST_F(Inbox, DeletedItemsStayHiddenAndTheLastOneLeavesNoInboxMail) {
  signIn();
  QJsonArray items;
  for (int i = 1; i <= 10; ++i) items.append(news(QStringLiteral("n%1").arg(i), QStringLiteral("Item %1").arg(i), "Body.", day(i)));
  // These three marks are in place before the inbox opens, so Items 2, 5 and 9 must be missing
  // from the first drawing on.
  for (const char* gone : {"n2", "n5", "n9"}) saveTable::saveTable(QStringLiteral("Deleted"), inbox::deletedMarkerName(gone));
  // Only the exact text hides an item.
  saveTable::saveTable(true, inbox::deletedMarkerName("n3"));
  saveTable::saveTable(QStringLiteral("deleted"), inbox::deletedMarkerName("n4"));
  QQuickItem* g = open(QJsonObject{{"News", items}});
  EXPECT_EQ(titles(g), (QStringList{"Item 1", "Item 3", "Item 4", "Item 6", "Item 7", "Item 8", "Item 10"}));

  // Card 1 is Item 3 by now, since Item 2 is hidden. Its mark held true, and deleting overwrites
  // that with the exact text.
  confirmDelete(read(g, 1));
  EXPECT_EQ(saveTable::loadTable(inbox::deletedMarkerName("n3")).toString(), "Deleted");
  EXPECT_EQ(titles(g), (QStringList{"Item 1", "Item 4", "Item 6", "Item 7", "Item 8", "Item 10"}));
  EXPECT_EQ(backend->count("GetTitleNews"), 1) << "the list is not fetched again";
  // Deleting every card leaves the line.
  while (!cards(g).isEmpty()) confirmDelete(read(g, 0));
  // Reached because each deletion takes one card away and the next one moves to index 0. The seven
  // visible items are gone by then, one through the step above and six through the loop.
  EXPECT_EQ(emptyLine(*h, g), "No Inbox Mail");
  // An inbox emptied by deleting stays open and does not call back.
  EXPECT_EQ(closes, 0);
}

TEST_F(Inbox, AFailedLoadClosesTheInboxOnceDismissedAndAnEmptyListShowsTheLine) {
  signIn();
  struct Case {
    const char* what;
    std::optional<QJsonObject> reply;
    // True where the alert is expected. A reply with no news, or with news that is not a list,
    // counts as a failure here, whereas the friends list shows such replies as empty.
    bool fails;
  };
  for (const Case& c : {Case{"a failed request", std::nullopt, true}, Case{"a reply without news", QJsonObject{}, true},
                        Case{"news not a list", QJsonObject{{"News", QJsonObject{}}}, true},
                        Case{"an empty list", QJsonObject{{"News", QJsonArray{}}}, false}}) {
    SCOPED_TRACE(c.what);
    closes = 0;
    sounds->names.clear();
    QQuickItem* g = open(c.reply);
    if (!c.fails) {
      EXPECT_EQ(alertMessage::group(), nullptr);
      EXPECT_EQ(emptyLine(*h, g), "No Inbox Mail");
      shot("inboxEmpty", g);
      // The empty inbox stays open, so it is removed by hand. The failing cases close themselves
      // once the alert is dismissed.
      inbox::remove();
      popupTest::flushDeletes();
      continue;
    }
    EXPECT_EQ(alertTexts(), (QStringList{"Error", "There was an error retrieving your inbox messages. Please try again later.", "Okay"}));
    // After a failure the inbox must not say that there is no mail, since it does not know.
    EXPECT_EQ(emptyLine(*h, g), "");
    EXPECT_FALSE(sounds->names.contains("error"));
    dismissAlert();
    popupTest::flushDeletes();
    EXPECT_EQ(inbox::group(), nullptr);
    // Closing through the alert calls back exactly once, as the close button would.
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(Inbox, TheCloseButtonCallsBackAndATapOutsideDoesNot) {
  signIn();
  const QJsonObject reply{{"News", QJsonArray{news("n1", "One", "Body.", day(1))}}};
  QQuickItem* g = open(reply);
  h->tap(h->find("closeBtn", g));
  popupTest::flushDeletes();
  EXPECT_EQ(inbox::group(), nullptr);
  EXPECT_EQ(closes, 1);
  open(reply);
  h->tapAt(QPointF(10, 10));
  popupTest::flushDeletes();
  EXPECT_EQ(inbox::group(), nullptr);
  // Still 1 from the close button: the tap outside closed the inbox without a call.
  EXPECT_EQ(closes, 1);
}

TEST_F(Inbox, MarksAreStoredUnderNamesOfTheirOwnAndOutliveALogout) {
  // No text of the service becomes a stored value's name: ids that look like paths or like
  // the app's own values get marks of their own.
  const QStringList ids{"bkId", "../bkId", "deck.json", "a/b\\c", QString(500, QChar('q')), "2024-03-05T07:08:09Z"};
  QSet<QString> names;
  for (const QString& id : ids) {
    for (const QString& name : {inbox::readMarkerName(id), inbox::deletedMarkerName(id)}) {
      SCOPED_TRACE(qPrintable(name));
      // The name has a fixed form with 64 hexadecimal digits, so neither slashes nor dots from an
      // id nor an id of 500 letters can shape it.
      EXPECT_TRUE(QRegularExpression("^news-(read|deleted)-[0-9a-f]{64}\\.json$").match(name).hasMatch());
      names.insert(name);
    }
  }
  // Six ids give twelve names. The set would be smaller if two ids, or the two marks of one id,
  // shared a name.
  EXPECT_EQ(names.size(), 2 * ids.size()) << "distinct ids, distinct marks";

  signIn();
  // A value of the app under the name that the news id "deck" would give if ".json" were simply
  // added to it.
  saveTable::saveTable(QString("7"), "deck.json");
  const QJsonObject reply{{"News", QJsonArray{news("bkId", "Named like an id", "Body.", day(2)), news("deck", "Named like a deck", "Body.", day(3)),
                                             news("n3", "Plain", "Body.", day(4))}}};
  QQuickItem* g = open(reply);
  // Card 1 is deleted first, which leaves the index of card 0 as it was for the next step.
  confirmDelete(read(g, 1));  // "deck"
  h->tap(h->find("closeBtn", read(g, 0)));  // "bkId", read
  popupTest::flushDeletes();
  // Both values are unchanged after one item was read and the other deleted, so the marks did not
  // overwrite them.
  EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "ME");
  EXPECT_EQ(saveTable::loadTable("deck.json").toString(), "7");
  inbox::remove();
  popupTest::flushDeletes();

  // Logout, and another account on the same device: read and deleted stay so.
  settings::clearSignedIn();
  // Shows that the logout did clear stored values; otherwise the marks surviving it would mean
  // nothing.
  EXPECT_FALSE(saveTable::loadTable("bkId.json").isValid());
  // The second account is set up by hand in both places, the stored id and the app state.
  saveTable::saveTable(QString("OTHER"), "bkId.json");
  corvane::AppState::instance().setBackendId("OTHER");
  g = open(reply);
  // The deleted item stays hidden and the read one stays read for the other account too: the marks
  // belong to the device and not to the player.
  EXPECT_EQ(titles(g), (QStringList{"Named like an id", "Plain"}));
  EXPECT_TRUE(sameColour(cards(g)[0].fill, kRead));
  EXPECT_TRUE(sameColour(cards(g)[1].fill, kUnread));
}

}  // namespace
