/*
 * Checks the card rules without a running match: the deck and its random source, seat geometry,
 * scoring, legal plays, trick results, the computer player's choices, partner signs and
 * end-of-game statistics. Expected values are mostly literals in tables of cases, so a changed
 * rule shows up as a failing row instead of being recomputed by the same logic. Small helpers
 * build the card ids that make up tricks and hands. Two tests instead push thousands of seeded
 * random positions through ai::isLegal, so their results mean something only while the LegalPlay
 * cases hold.
 */
#include "src/scripts/match/ai.h"
#include "src/scripts/match/deck.h"
#include "src/scripts/match/score.h"
#include "src/scripts/match/seat.h"
#include "src/scripts/match/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace corvane;

namespace {
// Ranks run from 1 for the ace to 13 for the king, so H(10) is the ten of hearts and S(J) the jack
// of spades. Strength is a separate number, pwr, in which the ace is highest.
constexpr CardId D(int r) { return deck::makeCard(Diamonds, r); }
constexpr CardId H(int r) { return deck::makeCard(Hearts, r); }
constexpr CardId C(int r) { return deck::makeCard(Clubs, r); }
constexpr CardId S(int r) { return deck::makeCard(Spades, r); }
constexpr int A = 1, J = 11, Q = 12, K = 13;
Trick trick(std::initializer_list<std::pair<CardId, int>> cards)
{
    // Order matters: the first pair is the lead, which fixes the suit to follow, and the second
    // half of a pair is the seat that played the card.
    Trick t;
    for (auto [c, s] : cards) t.push_back({c, s});
    return t;
}
} // namespace

TEST(Deck, CardRecordsFollowTheIdLayout)
{
    struct Case { CardId id; const char *num; const char *suit; int pwr; int val; };
    // Ids run through diamonds, hearts, clubs and spades in blocks of 13, ace first: 23 is 13 +
    // 10, the ten of hearts, and 50 is 39 + 11, the jack of spades. Power puts the ace at 13, one
    // above the king, while value peaks at the ten with 10.
    const Case cases[] = {{1, "ace", "diamonds", 13, 4}, {23, "10", "hearts", 9, 10},
                          {28, "2", "clubs", 1, 0},      {50, "jack", "spades", 10, 1},
                          {52, "king", "spades", 12, 3}, {14, "ace", "hearts", 13, 4},
                          {38, "queen", "clubs", 11, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(deck::card(c.id).num, c.num);
        EXPECT_STREQ(deck::card(c.id).suit, c.suit);
        EXPECT_EQ(deck::card(c.id).pwr, c.pwr);
        EXPECT_EQ(deck::card(c.id).val, c.val);
    }
    // A suit is worth 4 + 10 + 1 + 2 + 3 = 20 for ace, ten, jack, queen and king, so four suits
    // give 80 and the remaining cards must add nothing.
    int total = 0;
    for (CardId id = 1; id <= 52; ++id) total += deck::valOf(id);
    EXPECT_EQ(total, 80);
    // Thirteen distinct powers per suit mean that two cards of one suit cannot tie when a trick is
    // decided.
    for (int s = 0; s < 4; ++s) {
        std::set<int> pwrs;
        for (int k = 1; k <= 13; ++k) pwrs.insert(deck::pwrOf(s * 13 + k));
        EXPECT_EQ(pwrs.size(), 13u);
    }
}

TEST(Deck, NewDeckIsAFreshPermutation)
{
    Rng rng(42);
    auto a = deck::newDeck(rng);
    auto b = deck::newDeck(rng);
    ASSERT_EQ(a.size(), 52u);
    // A set drops duplicates, so 52 entries with lowest 1 and highest 52 prove that no card is
    // missing or repeated.
    std::set<CardId> ids(a.begin(), a.end());
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 52);
    EXPECT_NE(a, b);
    // Removing cards from one deck must leave the other as it was, which would fail if newDeck
    // handed out shared storage.
    const auto bCopy = b;
    a.erase(a.begin(), a.begin() + 25);
    EXPECT_EQ(b, bCopy);

    // Equal seeds must give equal decks; the seeded tests and replays of a match rest on this.
    Rng r1(7), r2(7);
    EXPECT_EQ(deck::newDeck(r1), deck::newDeck(r2));
}

TEST(Rng, RangeIsInclusiveAndEven)
{
    Rng rng(3);
    // Fair draws give about 10000 hits per value. The standard deviation is about 87, so a band of
    // 500 either way is wide, and the fixed seed makes the outcome repeatable.
    int counts[4] = {};
    for (int i = 0; i < 40000; ++i) {
        const int v = rng.range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        ++counts[v - 1];
    }
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
    // Every position of a shuffled deck takes every card about equally often.
    int first[53] = {};
    // Just the front card is counted. 52000 shuffles over 52 cards give about 1000 hits for a
    // card, and the array has 53 slots so that ids index it directly, with slot 0 unused.
    for (int i = 0; i < 52000; ++i) ++first[deck::newDeck(rng).front()];
    for (int c = 1; c <= 52; ++c) {
        EXPECT_GT(first[c], 800) << c;
        EXPECT_LT(first[c], 1200) << c;
    }
}

TEST(Seat, TurnOrderPositionsAndTeams)
{
    EXPECT_EQ(nextP(4), 1);
    EXPECT_EQ(nextP(1), 2);
    EXPECT_EQ(partnerOf(1), 3);
    EXPECT_EQ(partnerOf(4), 2);
    // A device at seat 3: seat 1 on top, seat 2 left, seat 4 right.
    EXPECT_EQ(offsetPos(3, 3), 1);
    // Positions count in turn order from the device's own seat, which is 1: from seat 3, seat 4 is
    // 2, seat 1 is 3 and seat 2 is 4.
    EXPECT_EQ(offsetPos(1, 3), 3);
    EXPECT_EQ(offsetPos(2, 3), 4);
    EXPECT_EQ(offsetPos(4, 3), 2);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(offsetPos(s, 1), s);
    // The result is 1 for the device's own side and 2 for the other; seats 1 and 3 play together,
    // as do 2 and 4.
    EXPECT_EQ(deviceTeam(1, 3), 1);
    EXPECT_EQ(deviceTeam(1, 2), 2);
    EXPECT_EQ(deviceTeam(2, 4), 1);
}

TEST(Score, KickAwardsAndTheirLimits)
{
    struct Case { int before; CardId kicked; bool kickToWin; int after; int points; bool wins; };
    // A kicked six gives 2, a jack 3 and an ace 1. Without kickToWin an award that would pass 13
    // is dropped whole: 11 + 2 = 13 counts, but 12 + 2 leaves 12 and reports 0 points. With
    // kickToWin the score stops at 14 and the team wins, yet the full award is still reported, as
    // in 13 plus a jack giving 14 and 3 points.
    const Case cases[] = {
        {11, H(6), false, 13, 2, false}, {12, H(6), false, 12, 0, false},
        {10, S(J), false, 13, 3, false}, {11, S(J), false, 11, 0, false},
        {12, D(A), false, 13, 1, false}, {13, D(A), false, 13, 0, false},
        {12, H(6), true, 14, 2, true},   {13, C(J), true, 14, 3, true},
        {13, C(A), true, 14, 1, true},   {0, C(K), true, 0, 0, false},
        {5, D(Q), false, 5, 0, false},   {5, D(10), false, 5, 0, false},
        {5, S(2), false, 5, 0, false},   {5, S(5), true, 5, 0, false},
        {5, S(7), false, 5, 0, false},   {5, S(9), false, 5, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " kicks " << deck::card(c.kicked).num
                                        << " kickToWin " << c.kickToWin);
        for (int team = 1; team <= 2; ++team) {
            // The other team starts at a known 7 so that a write to the wrong slot is caught; 2 -
            // team is the opponent's index, 1 for team 1 and 0 for team 2.
            ScorePair s{7, 7};
            s[team - 1] = c.before;
            const auto r = score::checkTrump(s, c.kicked, team, c.kickToWin);
            EXPECT_EQ(s[team - 1], c.after);
            EXPECT_EQ(s[2 - team], 7);
            EXPECT_EQ(r.points, c.points);
            EXPECT_EQ(r.winner, c.wins ? team : 0);
        }
    }
}

TEST(Score, CappedAddAndWinTest)
{
    // The return value is the winning team or 0, and scores are capped at 14: 13 + 3 gives 14, not
    // 16.
    ScorePair s{13, 12};
    EXPECT_EQ(score::update(s, 1, 3), 1);
    EXPECT_EQ(s[0], 14);
    // Team 1 already stands at 14 here, yet the answer is 0, because the result speaks for the
    // team being updated, and 12 + 1 = 13 does not win.
    EXPECT_EQ(score::update(s, 2, 1), 0);
    EXPECT_EQ(s[1], 13);
    EXPECT_EQ(score::update(s, 2, 3), 2);
    EXPECT_EQ(s[1], 14);
}

TEST(LegalPlay, Cases)
{
    // Hearts led, trump spades; two players trumped with the nine and then the four of spades.
    const Trick t = trick({{H(5), 2}, {S(9), 3}, {S(4), 4}});
    const Hand h = {H(2), H(K), S(3), S(5), S(K), C(7), D(9)};
    // The five of spades is allowed although the nine is higher, so the bar in this trick is the
    // four; the three falls below it and is refused. Hands compare as sequences, so the result
    // must also keep the order of the hand.
    EXPECT_EQ(ai::playable(h, t, Spades), (Hand{H(2), H(K), S(5), S(K)}));
    EXPECT_FALSE(ai::isLegal(h, S(3), t, Spades));
    // Clubs are neither led nor trump, and the hand still holds hearts, so it may not discard.
    EXPECT_FALSE(ai::isLegal(h, C(7), t, Spades));
    EXPECT_FALSE(ai::isLegal(h, H(3), t, Spades)) << "a card the hand does not hold";

    // Trump led: a seat holding trump must play trump; holding none, anything goes.
    const Trick tl = trick({{S(8), 1}});
    // The single spade is forced even though it cannot beat the eight: the under-trumping limit
    // does not apply when trump itself is led.
    EXPECT_EQ(ai::playable({H(2), S(3), C(4)}, tl, Spades), (Hand{S(3)}));
    EXPECT_EQ(ai::playable({H(2), C(4)}, tl, Spades), (Hand{H(2), C(4)}));
    // Void in the led suit: everything, trumps of any rank included.
    EXPECT_EQ(ai::playable({S(2), C(4), D(K)}, t, Spades), (Hand{S(2), C(4), D(K)}));
    // Leading: everything.
    EXPECT_EQ(ai::playable({S(2), H(4)}, {}, Spades), (Hand{S(2), H(4)}));
    // Holding the led suit and no trump in the trick: led suit and any trump.
    EXPECT_EQ(ai::playable({H(4), S(2), C(9)}, trick({{H(9), 2}}), Spades), (Hand{H(4), S(2)}));
}

TEST(TrickRule, WinnerPointsAndJack)
{
    // The lowest trump beats the ace of the led suit. The points are the values of the whole
    // trick, 4 for the ace and 3 for the king, and jackSeat stays 0 as no jack was played.
    auto r = ai::calcTableWinner(trick({{H(A), 1}, {S(2), 2}, {H(K), 3}, {C(3), 4}}), Spades);
    EXPECT_EQ(r.winner, 2);
    EXPECT_EQ(r.points, 7);
    EXPECT_EQ(r.jackSeat, 0);

    // The queen of trump takes the jack, so winner and jackSeat differ; that difference is how a
    // lost jack can be recognised.
    r = ai::calcTableWinner(trick({{S(4), 3}, {H(A), 4}, {S(J), 1}, {S(Q), 2}}), Spades);
    EXPECT_EQ(r.winner, 2);
    EXPECT_EQ(r.jackSeat, 1);
    EXPECT_EQ(r.points, 4 + 1 + 2);

    // With no trump played, the highest card of the led suit wins: the ten of diamonds from seat 4
    // beats the three, and the ace of clubs does not count.
    r = ai::calcTableWinner(trick({{D(3), 2}, {C(A), 3}, {D(10), 4}, {H(K), 1}}), Spades);
    EXPECT_EQ(r.winner, 4) << "off-suit cards never win";
    r = ai::calcTableWinner(trick({{D(3), 2}}), Spades);
    EXPECT_EQ(r.winner, 2);
}

TEST(ComputerBeg, BegAndDealerAnswer)
{
    struct Case { Hand hand; bool beg; bool givePoint; };
    // The second column is the beg, the third whether a dealer with that hand gives the point.
    // Only trumps matter, so the twos of hearts and diamonds in some rows do not count as the two.
    const Case cases[] = {
        {{S(J), H(3), D(4)}, false, false},          // only the jack of trump: stay
        {{S(4), H(3), D(4)}, true, false},           // one trump
        {{H(3), D(4), C(K)}, true, false},           // none
        {{S(A), S(5), H(2)}, true, false},           // two with the ace
        {{S(2), S(9), H(2)}, true, false},           // two with the two
        {{S(K), S(5), H(2)}, false, false},          // two without ace or two
        {{S(K), S(5), S(7)}, false, false},          // three trumps, no ace or two
        {{S(K), S(5), S(2)}, false, true},           // three with the two: give the point
        {{S(A), S(5), S(7), S(9)}, false, true},
        {{S(A), S(5), H(2), D(2)}, true, false},     // two with the ace: allow
    };
    // Both questions are put to the same hand, though in a match they go to different players.
    for (const auto &c : cases) {
        EXPECT_EQ(ai::runBeg(c.hand, Spades), c.beg);
        EXPECT_EQ(ai::allowBeg(c.hand, Spades), c.givePoint);
    }
}

TEST(ComputerCard, Scenarios)
{
    struct Case { const char *what; Trick trick; Suit trump; Hand hand; int team; CardId expect; };
    // Tricks are seen from seat 1, whose partner is seat 3. The last player's choice turns on the
    // points on the table: ace, queen and king give 4 + 2 + 3 = 9 and are worth a trump, while
    // ace, two and king give 7 and draw the low diamond, unless the hand holds the trump jack. In
    // the final row the two of hearts is trump, so the three of clubs is the lowest card left.
    const Case cases[] = {
        {"partner wins last: highest-value discard", trick({{H(5), 2}, {H(A), 3}, {H(2), 4}}), Clubs,
         {H(4), H(10), S(3)}, 1, H(10)},
        {"second: ace wins 3 points", trick({{D(K), 2}}), Spades, {D(A), D(2), S(3), S(5)}, 1, D(A)},
        {"second: no points, low card", trick({{D(3), 2}}), Spades, {D(A), D(2), S(3), S(5)}, 1, D(2)},
        {"last: trumps in for 9 points", trick({{D(A), 2}, {D(Q), 3}, {D(K), 4}}), Spades,
         {D(3), S(5), S(7)}, 1, S(5)},
        {"last: 7 points, low card", trick({{D(A), 2}, {D(2), 3}, {D(K), 4}}), Spades,
         {D(3), S(5), S(7)}, 1, D(3)},
        {"last: holds the jack", trick({{D(A), 2}, {D(2), 3}, {D(K), 4}}), Spades,
         {D(3), S(5), S(J)}, 1, S(J)},
        {"last: lone jack wins", trick({{D(A), 2}, {D(2), 3}, {D(K), 4}}), Spades, {D(3), S(J)}, 1, S(J)},
        {"all-trump lead: lowest value, jack excluded", {}, Spades, {S(J), S(K), S(4)}, 1, S(4)},
        {"partner's ace in the trick: jack goes", trick({{S(A), 3}, {S(3), 4}}), Spades,
         {S(J), S(5), H(2)}, 1, S(J)},
        {"lead: first lowest non-trump", {}, Hearts, {D(K), C(3), H(2), S(4)}, 1, C(3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ai::calcPlayCard(c.trick, c.trump, c.hand, c.team), c.expect);
    }
}

TEST(ComputerCard, NeverUnderTrumpsNorPlaysIllegally)
{
    // Holding hearts after an opponent trumped with the nine: trumps below the nine are out.
    const Trick t = trick({{H(5), 3}, {S(9), 4}});
    // The three and four of spades lie below the nine, which leaves the two of hearts and the ten
    // of spades as legal answers. The test accepts either, so it does not fix the strategy.
    const Hand h = {H(2), S(3), S(10), S(4)};
    const CardId c = ai::calcPlayCard(t, Spades, h, 1);
    EXPECT_TRUE(c == H(2) || c == S(10)) << c;

    // Every choice over many random situations is legal.
    Rng rng(11);
    for (int i = 0; i < 3000; ++i) {
        auto d = deck::newDeck(rng);
        // This is the number of cards already on the table, not of finished tricks.
        const int tricks = rng.range(0, 3);
        Trick tr;
        // Cards go to seats 2, 3 and 4 in turn, so the next to play is seat 1, which matches the
        // team 1 passed below. They are random and need not have been legal plays themselves.
        for (int k = 0; k < tricks; ++k) tr.push_back({d[k], k + 2});
        // The hand starts at index 4, past the three cards a trick can use, so no card is in both
        // places.
        const Hand hand(d.begin() + 4, d.begin() + 4 + rng.range(1, 12));
        const Suit trump = Suit(rng.range(0, 3));
        const CardId pick = ai::calcPlayCard(tr, trump, hand, 1);
        // 0 is not a card id; it means that no card was chosen, and isLegal would refuse it.
        if (pick == 0) {
            // Only a hand of non-trump jacks facing a trump lead finds nothing.
            for (CardId x : hand) EXPECT_TRUE(deck::isJack(x) && deck::suitOf(x) != trump);
            continue;
        }
        ASSERT_TRUE(ai::isLegal(hand, pick, tr, trump));
    }
    EXPECT_EQ(ai::calcPlayCard(trick({{S(3), 2}}), Spades, {H(J), D(J)}, 1), 0);
}

TEST(TrumpHint, CheckHand)
{
    // The second argument is the kicked card, and its suit is trump. The three of hearts is
    // therefore no trump, and the jack of spades stands alone.
    auto r = ai::checkHand({S(J), H(3)}, S(6));
    EXPECT_TRUE(r.loneJack);
    EXPECT_TRUE(r.jack);
    EXPECT_FALSE(r.ace);
    r = ai::checkHand({S(J), S(A)}, S(6));
    EXPECT_FALSE(r.loneJack);
    EXPECT_TRUE(r.jack && r.ace);
    // A jack of another suit does not count as the trump jack.
    r = ai::checkHand({H(J), S(A)}, S(6));
    EXPECT_FALSE(r.jack);
    EXPECT_TRUE(r.ace);
}

TEST(PartnerSign, Leading)
{
    auto l = ai::getPartnerSign({}, {H(J), H(5), D(K), S(10)}, C(2));
    // The heart entry skips the jack, although it comes first in the hand, and offers the five.
    EXPECT_EQ(l.entry[signHearts], H(5));
    EXPECT_EQ(l.entry[signDiamonds], D(K));
    // An entry of 0 means there is nothing to offer for that sign.
    EXPECT_EQ(l.entry[signClubs], 0);
    EXPECT_EQ(l.entry[signSpades], S(10));
    EXPECT_EQ(l.entry[signLow], H(5));
    EXPECT_EQ(l.entry[signAny], H(5));
    for (int e : {1, 2, 3, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) EXPECT_EQ(l.entry[e], 0) << e;
    // This entry holds a marker constant instead of a card, so code that walks the list must not
    // treat it as one.
    EXPECT_EQ(l.entry[signMore], PartnerSignList::kSignMore);

    // The ten as the only heart: the low sign falls through to clubs, even as trump.
    l = ai::getPartnerSign({}, {H(10), C(4), C(7), C(A)}, C(9));
    EXPECT_EQ(l.entry[signLow], C(4));
    EXPECT_EQ(l.entry[signTrumpAce], C(A));
    // The four has power 3, and trumpSignEntry turns that power into the entry number; the next
    // check pins the number itself.
    EXPECT_EQ(l.entry[ai::trumpSignEntry(deck::pwrOf(C(4)))], C(4));
    EXPECT_EQ(l.entry[21], C(4)) << "the four of trump is entry 21";

    // Nothing for entries 1 to 4: the any sign stays empty.
    l = ai::getPartnerSign({}, {H(10), D(10), S(10)}, H(3));
    // Tens are not offered as a low card, so a hand of nothing else leaves both signs empty, while
    // the trump ten still gets its own entry.
    EXPECT_EQ(l.entry[signLow], 0);
    EXPECT_EQ(l.entry[signAny], 0);
    EXPECT_EQ(l.entry[signTrumpTen], H(10));
}

TEST(PartnerSign, Following)
{
    // Diamond lead, spades trump, holding diamonds.
    auto l = ai::getPartnerSign(trick({{D(Q), 2}}), {D(3), D(K), D(10), D(A), S(5)}, S(8));
    // While following, a different set of signs is filled: the ten carries the most points, the
    // ace beats the queen, and the three goes under it.
    EXPECT_EQ(l.entry[signLow], 0);
    EXPECT_EQ(l.entry[signPoints], D(10));
    EXPECT_EQ(l.entry[signWin], D(A));
    EXPECT_EQ(l.entry[signUnder], D(3));
    EXPECT_EQ(l.entry[signSpades], S(5));
    EXPECT_EQ(l.entry[signAny], D(A));
    // Once the trick is trumped no diamond wins.
    l = ai::getPartnerSign(trick({{D(Q), 2}, {S(2), 3}}), {D(3), D(K), D(A), S(5)}, S(8));
    // Even the ace of diamonds loses to the two of trump, so there is no winning sign, but going
    // under is still possible.
    EXPECT_EQ(l.entry[signWin], 0);
    EXPECT_EQ(l.entry[signUnder], D(3));

    // Trumped with the nine: only higher trumps are offered.
    l = ai::getPartnerSign(trick({{H(5), 2}, {S(9), 3}}), {S(8), S(10), S(J), S(Q), S(K), S(A), H(3)}, S(2));
    EXPECT_EQ(l.entry[16], 0) << "the eight is below the nine";
    EXPECT_EQ(l.entry[signTrumpTen], S(10));
    EXPECT_EQ(l.entry[signTrumpJack], S(J));
    EXPECT_EQ(l.entry[signTrumpQueen], S(Q));
    EXPECT_EQ(l.entry[signTrumpKing], S(K));
    EXPECT_EQ(l.entry[signTrumpAce], S(A));
    EXPECT_EQ(l.entry[signSpades], S(A)) << "the last higher trump in hand order";

    // Last to play: the last winning card of the led suit, a ten included.
    l = ai::getPartnerSign(trick({{D(2), 2}, {D(3), 3}, {D(4), 4}}), {D(K), D(10), C(5)}, S(2));
    // King and ten both beat the four; the ten is offered because it comes later in the hand, and
    // it also brings 10 points into the trick.
    EXPECT_EQ(l.entry[signWin], D(10));
}

TEST(PartnerSign, EveryOfferIsLegal)
{
    Rng rng(5);
    for (int i = 0; i < 3000; ++i) {
        auto d = deck::newDeck(rng);
        Trick tr;
        const int n = rng.range(0, 3);
        for (int k = 0; k < n; ++k) tr.push_back({d[k], k + 2});
        const Hand hand(d.begin() + 4, d.begin() + 4 + rng.range(2, 12));
        // Index 20 lies beyond the longest possible hand, which ends at index 15, so the kicked
        // card is in neither hand nor trick.
        const CardId kicked = d[20];
        const auto l = ai::getPartnerSign(tr, hand, kicked);
        for (int e = 1; e <= 23; ++e) {
            // The marker entry and the empty entries hold no card, so legality cannot be asked of
            // them.
            if (e == signMore || l.entry[e] == 0) continue;
            ASSERT_TRUE(ai::isLegal(hand, l.entry[e], tr, deck::suitOf(kicked))) << "entry " << e;
        }
    }
}

TEST(Statistics, PointsAndTheTwentyStatistics)
{
    StatsRecord s;
    s.kickAce = 2;
    s.high = 1;
    s.game = 1;
    s.cardsPlayed = 23;
    EXPECT_EQ(stats::pointsEarned(s, true), 823);
    // The flag says whether the game was won, and it decides which of entries 1 and 2 holds the 1.
    const auto list = stats::gameStatistics(s, true);
    // Position is part of the contract: the checks below read values by index, and 16 to 19 repeat
    // the points earned.
    const char *names[20] = {"Games Played", "Games Won", "Games Lost", "Aces Kicked", "Jacks Kicked",
                             "Six Kicked", "Game Points", "High Cards", "Low Card", "Jack Hanged",
                             "Jack Card", "Jack Lost", "Beg", "Cards Played", "Cards Dealt", "Rounds",
                             "High Score", "Weekly Leaderboard", "Daily Leaderboard", "Best Score"};
    for (int i = 0; i < 20; ++i) EXPECT_STREQ(list[i].name, names[i]);
    EXPECT_EQ(list[1].value, 1);
    EXPECT_EQ(list[2].value, 0);
    EXPECT_EQ(list[3].value, 2);
    for (int i = 16; i < 20; ++i) EXPECT_EQ(list[i].value, 823);

    // Resetting the record keeps the first game's counts out of the second total.
    s = {};
    s.lostJack = 1;
    s.hangJack = 1;
    s.cardsPlayed = 6;
    EXPECT_EQ(stats::pointsEarned(s, false), 206);
    const auto lost = stats::gameStatistics(s, false);
    EXPECT_EQ(lost[1].value, 0);
    EXPECT_EQ(lost[2].value, 1);
    EXPECT_EQ(lost[11].value, 1);
}
