/*
 * Runs whole simulated games and checks them from outside, through the summary and the text trace.
 * It covers repeatability by seed, completion under each combination of two rule settings, and the
 * form of the trace lines.
 */
#include "simulator.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Simulator, SameSeedSameTraceByteForByte)
{
    sim::Options o;
    o.seed = 2024;
    o.games = 5;
    o.trace = true;
    std::string a, b, err;
    sim::Summary sa, sb;
    ASSERT_TRUE(sim::run(o, sa, &a, err)) << err;
    ASSERT_TRUE(sim::run(o, sb, &b, err)) << err;
    EXPECT_EQ(a, b);
    EXPECT_EQ(sa.json(), sb.json());
    o.seed = 2025;
    std::string c;
    sim::Summary sc;
    ASSERT_TRUE(sim::run(o, sc, &c, err)) << err;
    // A neighbouring seed must change the trace; otherwise the equality above could pass with the
    // seed ignored.
    EXPECT_NE(a, c);
}

TEST(Simulator, ManyGamesUnderEveryRuleKeepTheInvariants)
{
    for (bool k2w : {false, true})
        for (int gp : {1, 2}) {
            sim::Options o;
            o.seed = 77;
            o.games = 300;
            o.kickToWin = k2w;
            o.gamePoints = gp;
            sim::Summary s;
            std::string err;
            // Passing a null trace runs the games for the summary alone.
            ASSERT_TRUE(sim::run(o, s, nullptr, err)) << err;
            EXPECT_EQ(s.games, 300);
            // Each game has exactly one winner, so the wins add up to the games.
            EXPECT_EQ(s.wins[0] + s.wins[1], 300);
            EXPECT_GT(s.rounds, 300);
            EXPECT_GT(s.begs, 0);
            EXPECT_GT(s.squashes, 0);
        }
}

TEST(Simulator, TraceLinesHaveTheFixedShapes)
{
    sim::Options o;
    o.seed = 9;
    o.games = 1;
    o.trace = true;
    std::string t, err;
    sim::Summary s;
    ASSERT_TRUE(sim::run(o, s, &t, err)) << err;
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    ASSERT_EQ(t.rfind(R"({"ev":"game","game":1,"kickToWin":false,"gamePoints":1,"dealer":)", 0), 0u);
    EXPECT_NE(t.find(R"({"ev":"deck","ids":[)"), std::string::npos);
    EXPECT_NE(t.find(R"({"ev":"award","kind":"game","team":)"), std::string::npos);
    const auto end = t.rfind(R"({"ev":"end","winner":)");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(t.find('\n', end), t.size() - 1) << "the end line is the last";
}
