// The home feed's chat items: what is drawn of the records that arrive, the receiving
// rules, likes and their hearts, the sender's profile, the scroll and every item's look.
#include <QJsonArray>
#include <QTest>

#include "feedReading.h"
#include "homeFixture.h"
#include "src/appState.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/homeChat.h"

using namespace homeTest;
using corvane::AppState;
using homeChat::Feed;

namespace {

// The username here differs from the name that tests hand to deliver, so a bubble reading
// "whoever" would show that the name came from the record.
QVariantMap text(const QString& content, const QString& id, const QVariant& avatar = 7) {
  return {{"code", 102}, {"username", "whoever"}, {"avatar", avatar}, {"content", content}, {"id", id}};
}
// The record with one field replaced.
QVariantMap with(QVariantMap record, const QString& key, const QVariant& value) {
  record.insert(key, value);
  return record;
}
// The toggle travels as the text "true" or "false", not as a bool; the parameter is a QVariant so
// that a test can also send a value of the wrong kind.
QVariantMap like(const QString& id, const QVariant& on = "true") { return {{"code", 103}, {"content", on}, {"id", id}}; }
QVariantMap joinNotice(const QString& name) {
  return {{"code", 101}, {"username", name}, {"avatar", 5}, {"content", name}, {"id", "J" + name}};
}

class HomeFeed : public HomeFixture {
 protected:
  // Enters the home scene as Ana, whose own id is B7, and brings it to a subscribed chat. The
  // queued callbacks run first because answerSubscription needs a recorded subscribe call.
  // Clearing the published records lets a test count its own from zero. The result is null when
  // the scene did not load, so callers assert on it.
  HomeScene* home() {
    signIn("Ana", 42, {}, 10);
    HomeScene* s = enterHome();
    if (s) {
      runLaters();
      answerSubscription();
      rec->published.clear();
    }
    return s;
  }
  // The heart of the n-th drawn bubble: "hidden", or "<frame>@<opacity>".
  QString heartOf(int n) { return feedReading::heartOf(*h, drawnBubbles().value(n)); }
  QString lastHeart() {
    const QList<QQuickItem*> bubbles = drawnBubbles();
    return feedReading::heartOf(*h, bubbles.isEmpty() ? nullptr : bubbles.last());
  }
};

}  // namespace

// Sends the cases one after another into the same feed. A case that should be drawn must add
// exactly one row and become the lowest bubble; a case that should be dropped must leave the row
// count as it was.
TEST_F(HomeFeed, RecordsFromOtherAppsAreCheckedAgainAndShownUnderTheNameTheServiceStamped) {
  ASSERT_NE(home(), nullptr);
  AppState::instance().setBlockList({"BLOCKED"});
  // The phrase has 18 characters, so 60 of them make 1080 bytes. The first 256 are 14 whole
  // phrases and "Good".
  const QString kilo = QString("Good game partner ").repeated(60);  // over 1 KB
  // The accented letter takes two bytes, the 256th and the 257th, so a cut at 256 bytes would
  // split it. It has to go as a whole, leaving the 255 letters before it.
  const QString longer = QString(255, QChar('a')) + QString::fromUtf8("\xc3\xa9 and more");
  struct Case {
    const char* what;
    QString sender;
    QVariantMap record;
    QString name;
    QString drawn;  // the bubble as drawn, or empty for nothing
  };
  const QList<Case> cases{
      {"a text, under the stamped name", "P1", text("hello there", "m1"), "Bob", "Bob: hello there"},
      {"another player's name in the record", "P2", text("I am Bob", "m2"), "Eve", "Eve: I am Bob"},
      {"no stamped name", "P3", text("who am I", "m3"), "", "Guest: who am I"},
      {"markup stays text", "P1", text("<b>bold</b> &amp;", "m4"), "<i>Bob</i>", "<i>Bob</i>: <b>bold</b> &amp;"},
      {"line breaks become blanks", "P1", text("one\ntwo\u2028three", "m5"), "Bob", "Bob: one two three"},
      {"over 1 KB is cut to 256 bytes", "P1", text(kilo, "m6"), "Bob", "Bob: " + kilo.left(256).trimmed()},
      {"the cut keeps characters whole", "P1", text(longer, "m7"), "Bob", "Bob: " + QString(255, QChar('a'))},
      {"a bad word", "P1", text("you moron", "m8"), "Bob", ""},
      {"an empty text", "P1", text("", "m9"), "Bob", ""},
      {"a text that is no text", "P1", with(text("x", "m10"), "content", 42), "Bob", ""},
      {"a code that is text", "P1", with(text("x", "m11"), "code", "102"), "Bob", ""},
      {"an unknown code", "P1", with(text("x", "m12"), "code", 555), "Bob", ""},
      {"no code", "P1", QVariantMap{{"content", "x"}}, "Bob", ""},
      {"a room card from the wire", "P1", QVariantMap{{"code", 104}, {"roomName", "Trap"}, {"username", "Bob"}}, "Bob", ""},
      {"a system line from the wire", "P1", QVariantMap{{"code", 105}, {"content", "You won a prize"}}, "Bob", ""},
      {"a top-players card from the wire", "P1", QVariantMap{{"code", 106}, {"content", QVariantList{}}}, "Bob", ""},
      {"a blocked sender", "BLOCKED", text("let me in", "m13"), "Mal", ""},
      {"another player's shadow text", "P1", with(text("ghost", "m14"), "code", 999), "Bob", ""},
      {"the player's own shadow text", "B7", with(text("only mine", "m15"), "code", 999), "Ana", "me Ana: only mine"},
      {"the player's own text", "B7", text("mine", "m16"), "Ana", "me Ana: mine"},
  };
  Feed* feed = rec->scene->feed();
  for (const Case& c : cases) {
    // Taken before the delivery, so that each case is measured by its own change and does not
    // depend on how many rows the earlier ones or the scene itself left.
    const int rows = feed->rowCount();
    deliver(c.sender, c.record, c.name);
    EXPECT_EQ(feed->rowCount(), rows + (c.drawn.isEmpty() ? 0 : 1)) << c.what;
    if (c.drawn.isEmpty()) continue;
    auto last = [this] {
      const QStringList drawn = drawnTexts();
      return drawn.isEmpty() ? QString() : drawn.last();
    };
    // The wait gives the new bubble time to be laid out; the comparison after it repeats the check
    // so that a failure prints the text that was really drawn.
    h->waitFor([&] { return last() == c.drawn; }, 2000);
    EXPECT_EQ(last(), c.drawn) << c.what;
  }
  // Avatars from the wire are frames of the sheet or frame 1.
  struct Avatar {
    QVariant sent;
    int shown;
  };
  // 180 is the highest frame accepted here. 181, 0, -3, a fraction, a word and a missing value all
  // fall back to 1, while the text "12" is read as the number 12.
  const Avatar avatars[] = {{7, 7}, {180, 180}, {181, 1}, {0, 1}, {-3, 1}, {"12", 12}, {"x", 1}, {2.5, 1}, {QVariant(), 1}};
  for (const Avatar& a : avatars) {
    // The sent value is part of the id, which keeps the ids of these texts apart.
    deliver("P4", with(text("pic", "a" + a.sent.toString()), "avatar", a.sent), "Cy");
    QQuickItem* last = drawnBubbles().last();
    EXPECT_EQ(h->find("bubbleAvatar", last)->property("source").toString(),
              QString("image://sprite/avatars/%1").arg(a.shown))
        << a.sent.toString().toStdString();
  }
}

// Uses one join notice each from another player, the player and a blocked sender, then likes and
// texts under two different block lists.
TEST_F(HomeFeed, JoinNoticesOfOthersAreLinesTheOwnIsNotDrawnAndBlockedSendersAreNotHeard) {
  ASSERT_NE(home(), nullptr);
  AppState::instance().setBlockList({"BLOCKED"});
  // Taken from the app's own texts, so the expected lines follow the wording in use.
  const QString joined = AppState::instance().text("JoinedChat");
  // The record names someone else than the stamp does; the line has to carry the stamped name.
  deliver("P1", joinNotice("Forged Name"), "Bob");
  deliver("B7", joinNotice("Ana"), "Ana");
  deliver("BLOCKED", joinNotice("Mal"), "Mal");
  QStringList shown = drawnLines();
  EXPECT_TRUE(shown.contains("Bob " + joined));
  EXPECT_FALSE(shown.contains("Ana " + joined));
  EXPECT_FALSE(shown.contains("Mal " + joined));
  // Joining all lines into one string finds the forged name even inside a longer line.
  EXPECT_FALSE(shown.join("|").contains("Forged"));
  // A blocked sender's likes count for nothing; the player's own records are never
  // dropped, not even with the own id on the list.
  deliver("P1", text("count me", "t1"), "Bob");
  deliver("BLOCKED", like("t1"), "Mal");
  // This is the look of another player's text without likes: frame 1, faint.
  EXPECT_EQ(heartOf(0), "1@0.2");
  AppState::instance().setBlockList({"B7"});
  deliver("B7", text("still mine", "t2"), "Ana");
  // The own id is on the block list by now, yet this like has to count and bring the heart to full
  // opacity.
  deliver("B7", like("t1"), "Ana");
  EXPECT_EQ(drawnTexts(), (QStringList{"Bob: count me", "me Ana: still mine"}));
  EXPECT_EQ(heartOf(0), "1@1");
  // Records after the scene went are dropped.
  HomeScene* gone = rec->scene;
  gone->logoutToLauncher();
  // Handed straight to homeChat, since deliver would go through the scene that has just been left.
  EXPECT_FALSE(homeChat::newMessage("P1", text("too late", "t3"), false, "Bob"));
}

// Plays each row of toggles twice, on another player's text and on the player's own, and checks
// both the count in the model and the heart on the screen. Without likes the first shows a faint
// heart and the second none. With likes both show the same frame: 1 for one like, 3 for two or
// three, 5 for six.
TEST_F(HomeFeed, ATextsLikesAreTheDistinctSendersWhoseLastToggleWasALike) {
  ASSERT_NE(home(), nullptr);
  struct Case {
    const char* toggles;  // sender letter and + or -, in arrival order
    int count;
    const char* heart;    // on another player's text
    const char* ownHeart;  // the same toggles on the player's own text
  };
  // In "A+ B+ B- A- B+" both senders like and take it back, then B likes again, which leaves 1. In
  // "C+ B- A+ B+ C+" the early B- has nothing to take back and the second C+ adds nothing, which
  // leaves 3.
  const Case cases[] = {
      {"", 0, "1@0.2", "hidden"},
      {"A+", 1, "1@1", "1@1"},
      {"A+ A+ A+", 1, "1@1", "1@1"},
      {"A- ", 0, "1@0.2", "hidden"},
      {"A- A- A+", 1, "1@1", "1@1"},
      {"A+ A-", 0, "1@0.2", "hidden"},
      {"A+ A- A-", 0, "1@0.2", "hidden"},
      {"A+ B+ C+", 3, "3@1", "3@1"},
      {"A+ B+ C+ B-", 2, "3@1", "3@1"},
      {"A+ B+ C+ B- B-", 2, "3@1", "3@1"},
      {"C+ B- A+ B+ C+", 3, "3@1", "3@1"},
      {"A+ B+ C+ D+ E+ F+", 6, "5@1", "5@1"},
      {"A+ B+ B- A- B+", 1, "1@1", "1@1"},
      {"X+", 0, "1@0.2", "hidden"},  // X wrote the text: nobody likes their own
  };
  // Counts over all cases and both authors, so each text gets a fresh id (L0, L1, L2 and on) and
  // no like reaches a text of an earlier case.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggles);
    for (bool own : {false, true}) {
      const QString id = QString("L%1").arg(n++);
      const QString author = own ? "B7" : "PX";
      deliver(author, text("like me", id), own ? "Ana" : "Xi");
      // Skipping empty parts makes "" a case with no toggles and keeps the trailing blank in "A- "
      // from becoming one.
      for (const QString& t : QString(c.toggles).split(' ', Qt::SkipEmptyParts)) {
        // X stands for whoever wrote the text, PX or B7; another letter becomes a sender of its
        // own, so A is "PA".
        const QString sender = t.at(0) == 'X' ? author : "P" + t.left(1);
        deliver(sender, like(id, t.endsWith('+') ? "true" : "false"), sender);
      }
      // Looked up by id, because the row depends on what is already on the feed. The check stops
      // the test before a negative row could be used as an index.
      const int row = rec->scene->feed()->textRow(id);
      ASSERT_GE(row, 0);
      EXPECT_EQ(rec->scene->feed()->item(row).likeCount, c.count) << own;
      // The text was delivered last, so its bubble is the lowest one.
      EXPECT_EQ(lastHeart(), own ? c.ownHeart : c.heart) << own;
    }
  }
  // Toggles that name no text on the feed, or are no toggles, change nothing.
  deliver("PA", text("plain", "Z1"), "Al");
  // In turn: an id no text has, a word that is neither "true" nor "false", a bool, a number, and a
  // toggle with an empty id.
  for (const QVariantMap& r : {like("nope"), like("Z1", "yes"), like("Z1", true), like("Z1", 1), like(QString(), "true")})
    deliver("PB", r, "Bo");
  EXPECT_EQ(lastHeart(), "1@0.2");
}

// Follows a like and its withdrawal from the tap to the published record and back. Nothing in this
// fixture echoes a record by itself, so the test can look at the heart between sending and
// receiving.
TEST_F(HomeFeed, TheHeartSendsTheToggleAndTheCountMovesOnlyWithTheEcho) {
  ASSERT_NE(home(), nullptr);
  // Set to something other than the default channel, so the check below shows that the toggle goes
  // to the channel in use.
  rec->currentChannel = "Limers";
  deliver("P1", text("nice hand", "h1"), "Bob");
  deliver("B7", text("thanks", "h2"), "Ana");
  QQuickItem* bubble = drawnBubbles()[0];
  h->tap(h->find("heart", bubble));
  QCoreApplication::processEvents();
  ASSERT_EQ(rec->published.size(), 1);
  EXPECT_EQ(rec->published[0], std::make_pair(QString("Limers"), QVariantMap{{"code", 103}, {"content", "true"}, {"id", "h1"}}));
  // The record has gone out but has not come back, so the heart must still look unliked.
  EXPECT_EQ(heartOf(0), "1@0.2");
  // Delivers the very record that was published, under the player's own id, as the service's echo.
  deliver("B7", rec->published[0].second, "Ana");
  EXPECT_EQ(heartOf(0), "1@1");
  // The pop: up to 0.9 and back to its rest at 0.7.
  QQuickItem* heart = h->find("heart", drawnBubbles()[0]);
  // 0.75 lies between the rest and the peak. Seeing the heart above it first matters, because the
  // wait for 0.7 alone would also pass if the pop never started.
  EXPECT_TRUE(h->waitFor([&] { return heart->scale() > 0.75; }, 500));
  EXPECT_TRUE(h->waitFor([&] { return qAbs(heart->scale() - 0.7) < 0.01; }, 1000));
  h->tap(heart);
  QCoreApplication::processEvents();
  ASSERT_EQ(rec->published.size(), 2);
  // The player's like now counts, so the same tap asks to take it back.
  EXPECT_EQ(rec->published[1].second.value("content"), "false");
  deliver("B7", rec->published[1].second, "Ana");
  EXPECT_EQ(heartOf(0), "1@0.2");
  // The own text: its heart is hidden and takes no tap; liking it by hand does nothing.
  EXPECT_EQ(heartOf(1), "hidden");
  // Calls the feed directly, as there is no visible heart to tap; the number of published records
  // must stay at 2.
  rec->scene->feed()->toggleLike("h2");
  EXPECT_EQ(rec->published.size(), 2);
}

// Tries three gestures in turn: a tap on the own bubble, a drag that starts on another player's
// bubble, and a tap on that bubble. The profile list must stay empty until the third.
TEST_F(HomeFeed, ATapOnAnotherPlayersTextOpensTheirProfileAndADragDoesNot) {
  ASSERT_NE(home(), nullptr);
  deliver("P1", text("tap me", "p1"), "Bob");
  deliver("B7", text("my own", "p2"), "Ana");
  QList<QQuickItem*> bubbles = drawnBubbles();
  ASSERT_EQ(bubbles.size(), 2);
  QQuickItem* own = h->find("ownBubble", bubbles[1]);
  h->tap(own);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rec->profiles.isEmpty());
  QQuickItem* other = h->find("otherBubble", bubbles[0]);
  const QPointF at = popupTest::centreOf(other);
  // Moves 40 down from the middle of the bubble, so the press starts on the bubble but is meant
  // for scrolling.
  popupTest::drag(*h, at, at + QPointF(0, 40));
  EXPECT_TRUE(rec->profiles.isEmpty());
  h->tap(other);
  QCoreApplication::processEvents();
  ASSERT_EQ(rec->profiles.size(), 1);
  EXPECT_EQ(rec->profiles[0].id, "P1");
  EXPECT_FALSE(rec->profiles[0].own);
  // Answers the recorded profile popup with an empty report, after which the chat field has to be
  // showing.
  rec->profiles[0].onAction({});
  EXPECT_TRUE(named("chatField")->isVisible());
}

TEST_F(HomeFeed, ANewItemScrollsTheFeedToItsEndUnlessAFingerIsOnIt) {
  ASSERT_NE(home(), nullptr);
  auto* feed = qobject_cast<QQuickItem*>(named("feed"));
  ASSERT_NE(feed, nullptr);
  // Many short lines, meant to make the content taller than the view so that being at the end
  // takes a scroll.
  for (int i = 0; i < 30; ++i) deliver("P1", text(QString("line %1").arg(i), QString("s%1").arg(i)), "Bob");
  auto atEnd = [&] {
    return feed->property("atYEnd").toBool();
  };
  EXPECT_TRUE(h->waitFor(atEnd, 2000));
  // A finger on the feed: the new item does not pull it down.
  const QPointF at = popupTest::centreOf(feed);
  // The press is held across the next delivery; press, moves and release are sent one by one
  // because a finished drag would have let go already.
  QTest::mousePress(h->window(), Qt::LeftButton, {}, at.toPoint());
  QTest::mouseMove(h->window(), (at + QPointF(0, 20)).toPoint());
  // Pulling down by 60 in two moves turns the press into a drag and shows older items, away from
  // the end.
  QTest::mouseMove(h->window(), (at + QPointF(0, 60)).toPoint());
  h->wait(50);
  // Read after the drag has taken effect, as the position the new item must not change.
  const qreal held = feed->property("contentY").toReal();
  deliver("P1", text("while held", "s30"), "Bob");
  // Long enough for an unwanted scroll to show before the position is compared.
  h->wait(400);
  // One pixel of slack is allowed towards the end; moving further back is not counted as a
  // failure.
  EXPECT_LE(feed->property("contentY").toReal(), held + 1);
  QTest::mouseRelease(h->window(), Qt::LeftButton, {}, (at + QPointF(0, 60)).toPoint());
  // Leaves time for the movement after the release to come to rest before the next item arrives.
  h->wait(600);
  // Let go: the next one does.
  deliver("P1", text("after", "s31"), "Bob");
  EXPECT_TRUE(h->waitFor(atEnd, 2000));
}

// Fills the feed with every kind of item at three screen sizes, checks texts, sides and hearts,
// and takes a picture of each size.
TEST_F(HomeFeed, EveryItemKindIsDrawnInItsOwnLook) {
  for (const QSize size : {QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048)}) {
    SCOPED_TRACE(size.width());
    // The harness has to go first: enterHome builds a window only when there is none, so a kept
    // one would stay at the previous size.
    h.reset();
    corvane::SceneManager::instance().reset();
    device(size);
    // Recorded requests outlive a pass of the loop, and the check below expects exactly one for
    // this pass.
    rec->boards.clear();
    rec->dice = {80};  // the weekly board
    ASSERT_NE(home(), nullptr);
    QJsonArray rows;
    for (int i = 0; i < 3; ++i)
      rows.append(QJsonObject{{"Position", i}, {"DisplayName", QString("Player %1").arg(i + 1)},
                              {"Profile", QJsonObject{{"AvatarUrl", QString::number(20 + i * 7)}}}});
    ASSERT_EQ(rec->boards.size(), 1);
    // The version counts from zero, so 11 has to be titled week 12.
    rec->boards[0].onReply(QJsonObject{{"Leaderboard", rows}, {"Version", 11}});
    // The room arrives as added, with 2 players present and 4 seats, which gives "Players: 2 / 4"
    // on its card.
    rooms({}, mapOf({room("Night Table", 2, 4, {{"creator", "Cyd"}, {"avatar", 33}})}), {});
    deliver("P1", joinNotice("Bob"), "Bob");
    deliver("P1", text("Anyone up for a game? Jack of trumps wins it.", "k1", 15), "Bob");
    deliver("P2", text("Sure, give me a minute", "k2", 64), "Eve");
    deliver("B7", text("I am in. Room is open.", "k3", 42), "Ana");
    // Three different senders like the player's own text, so its heart must use frame 3. The text
    // k1 gets one like and k2 none.
    for (const char* s : {"P1", "P3", "P4"}) deliver(s, like("k3"), s);
    deliver("P2", like("k1"), "Eve");
    // A refused publish has to leave a line on the feed, checked below with the other texts.
    rec->scene->publishRefused("Global", 3407, {});
    settle();
    const QStringList shown = texts();
    for (const char* t : {"Top Players  |  Week 12", "Host: Cyd", "Players: 2 / 4", "Bob Joined Chat",
                          "Please wait before sending another message."})
      EXPECT_TRUE(shown.contains(t)) << t;
    EXPECT_EQ(drawnTexts(), (QStringList{"Bob: Anyone up for a game? Jack of trumps wins it.", "Eve: Sure, give me a minute",
                                         "me Ana: I am in. Room is open."}));
    // Another player's avatar stands left of the bubble, the own right of it, on the far side.
    const QList<QQuickItem*> bubbles = drawnBubbles();
    ASSERT_EQ(bubbles.size(), 3);
    auto left = [](QQuickItem* i) { return i->mapToScene({0, 0}).x(); };
    auto right = [](QQuickItem* i) { return i->mapToScene({i->width(), 0}).x(); };
    // Measures the parent of the avatar image, not the image itself.
    auto avatarOf = [this](QQuickItem* b) { return h->find("bubbleAvatar", b)->parentItem(); };
    EXPECT_LT(right(avatarOf(bubbles[0])), left(h->find("otherBubble", bubbles[0])));
    EXPECT_GT(left(avatarOf(bubbles[2])), right(h->find("ownBubble", bubbles[2])));
    // The own avatar has to stand in a column further right than the others' avatars, yet end
    // before the side buttons begin.
    EXPECT_GT(left(avatarOf(bubbles[2])), right(avatarOf(bubbles[1])));
    EXPECT_LT(right(avatarOf(bubbles[2])), left(named("sideButtons")));
    EXPECT_EQ(heartOf(0), "1@1");
    EXPECT_EQ(heartOf(1), "1@0.2");
    EXPECT_EQ(heartOf(2), "3@1");
    shot(QString("home_feed_%1x%2").arg(size.width()).arg(size.height()));
  }
}
