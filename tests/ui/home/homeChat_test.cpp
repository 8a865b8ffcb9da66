#include <gtest/gtest.h>

#include "src/scripts/homeChat.h"

using homeChat::Feed;

TEST(HomeChatFeed, KeepsTheNewestItems) {
  Feed feed;
  feed.init({}, {});
  for (int i = 0; i < Feed::kMaxItems + 5; ++i)
    EXPECT_TRUE(feed.newMessage({}, {{"code", 105}, {"content", QString::number(i)}}));
  EXPECT_EQ(feed.rowCount(), Feed::kMaxItems);
  EXPECT_EQ(feed.item(0).text, "5");
}
