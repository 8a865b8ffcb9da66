/*
 * Tests the chat feed's model without a scene or a window, by handing it records and reading its
 * rows back. Records go either to a feed object or through the homeChat functions, which pass them
 * to the feed that is current. A feed accepts records only between init and close, and init also
 * makes it the current one, so the order of these calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include "src/scripts/homeChat.h"

using homeChat::Feed;

// Two cards and kMaxItems - 1 lines are one more than the feed holds, so exactly the oldest item,
// the card "old", falls out. The card "kept" moves from row 1 to row 0 and must still be found by
// its room name.
TEST(HomeChatFeed, KeepsTheNewestItemsAndStillFindsTheCardsThatRemain) {
  Feed feed;
  feed.init({}, {});
  EXPECT_TRUE(feed.newMessage({}, {{"code", 104}, {"roomName", "old"}}));
  EXPECT_TRUE(feed.newMessage({}, {{"code", 104}, {"roomName", "kept"}}));
  for (int i = 0; i < Feed::kMaxItems - 1; ++i)
    EXPECT_TRUE(feed.newMessage({}, {{"code", 105}, {"content", QString::number(i)}}));
  EXPECT_EQ(feed.rowCount(), Feed::kMaxItems);
  EXPECT_EQ(feed.roomCardRow("old"), -1);
  EXPECT_EQ(feed.roomCardRow("kept"), 0);
  EXPECT_FALSE(feed.setRoomCard("old", "Game no longer available", false));
  EXPECT_TRUE(feed.setRoomCard("kept", "Game has started.", false));
  EXPECT_EQ(feed.item(0).playerCountText, "Game has started.");
}

TEST(HomeChatFeed, DropsWhatItDoesNotDrawAndEverythingOnceTheSceneIsGone) {
  Feed feed;
  EXPECT_FALSE(feed.newMessage({}, {{"code", 105}, {"content", "before init"}}));
  feed.init({}, {});
  EXPECT_EQ(homeChat::current(), &feed);
  struct Case {
    const char* name;
    QVariantMap record;
  };
  const Case dropped[] = {
      {"room card without a room", {{"code", 104}, {"username", "Bo"}}},
      {"room card with a room of the wrong kind", {{"code", 104}, {"roomName", QVariantList{"R"}}}},
      {"no code", {{"content", "x"}}},
      {"a code of no kind", {{"code", 777}, {"content", "x"}}},
      {"a code as text", {{"code", "105"}, {"content", "x"}}},
  };
  for (const Case& c : dropped) EXPECT_FALSE(homeChat::newMessage({}, c.record)) << c.name;
  EXPECT_EQ(feed.rowCount(), 0);
  // Defaults of a room card's record: a guest host, avatar 1, one of one.
  EXPECT_TRUE(homeChat::newMessage({}, {{"code", 104}, {"roomName", "R"}}));
  EXPECT_EQ(feed.item(0).text, "Host: Guest");
  EXPECT_EQ(feed.item(0).avatar, 1);
  EXPECT_EQ(feed.item(0).playerCountText, "Players: 1 / 1");
  feed.close();
  EXPECT_EQ(homeChat::current(), nullptr);
  EXPECT_FALSE(homeChat::newMessage({}, {{"code", 105}, {"content", "after the scene"}}));
  // Closing refuses new records but keeps the row that was there.
  EXPECT_EQ(feed.rowCount(), 1);
  // A new visit's feed takes over from a feed still around.
  Feed next;
  next.init({}, {});
  // Starting the older feed again makes it current and ends the newer one; the latest init wins,
  // not the latest object.
  feed.init({}, {});
  EXPECT_FALSE(next.isLive());
  EXPECT_EQ(homeChat::current(), &feed);
}

TEST(HomeChatFeed, TheTopPlayersTitleCountsWeeksAndDaysFromOne) {
  struct Case {
    bool daily;
    QVariant version;
    const char* title;
  };
  // The title shows the version plus one, with a comma between thousands: 1234 gives 1,235. The
  // text "7" is read as a number, while a missing, negative or fractional version counts as 0.
  const Case cases[] = {
      {true, 0, "Top Players  |  Day 1"},
      {false, 11, "Top Players  |  Week 12"},
      {true, 1234, "Top Players  |  Day 1,235"},
      {false, "7", "Top Players  |  Week 8"},
      {true, QVariant(), "Top Players  |  Day 1"},
      {false, -4, "Top Players  |  Week 1"},
      {true, 2.5, "Top Players  |  Day 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Feed::topPlayersTitle(c.daily, c.version), c.title) << c.title;
}

TEST(HomeChatFeed, ARoomCardsJoinButtonJoinsOnlyWhileItShows) {
  Feed feed;
  QStringList joined;
  int boards = 0;
  feed.init([&](const QString& room) { joined << room; }, [&] { ++boards; });
  feed.newMessage({}, {{"code", 104}, {"roomName", "R1"}, {"playerCount", 1}, {"maxPlayers", 4}});
  feed.newMessage({}, {{"code", 106}, {"content", QVariantList{}}, {"version", 0}, {"isDaily", false}});
  feed.joinPressed(0);
  feed.joinPressed(1);  // not a room card
  // The false hides the join button, so the second press on row 0 must not join again.
  feed.setRoomCard("R1", "Players: 4 / 4", false);
  feed.joinPressed(0);
  feed.boardPressed(1);
  // Row 0 is a room card, so only the press on row 1 counts as opening the board.
  feed.boardPressed(0);
  EXPECT_EQ(joined, QStringList{"R1"});
  EXPECT_EQ(boards, 1);
  // An empty board: a card with its title and no rows.
  EXPECT_TRUE(feed.item(1).rows.isEmpty());
  EXPECT_EQ(feed.item(1).text, "Top Players  |  Week 1");
}
