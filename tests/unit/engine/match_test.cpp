// The match controller offline, on virtual time.
#include "testkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace corvane;
using namespace corvane::test;

namespace {

// The game gets raw pointers to the scheduler and the view, so both are declared before it and
// outlive it. The fixed seed and the virtual clock make each run repeat exactly.
struct Offline {
    VirtualScheduler sched;
    RecordingView view{&sched};
    std::unique_ptr<GameClass> game;

    explicit Offline(MatchConfig cfg = offlineConfig(), std::uint64_t seed = 1)
    {
        game = std::make_unique<GameClass>(cfg, &sched, &view, nullptr, seed);
    }
    // The flags go by seat from seat 1, true for a computer. By default seat 1 is the local
    // player, whose dialogs and turns the test has to answer.
    bool start(std::vector<CardId> deck, int dealer, std::vector<bool> comp = {false, true, true, true})
    {
        return game->startGame({deck, dealer}, seatList(comp));
    }
    // Runs until the predicate holds or nothing is pending.
    bool runUntil(const std::function<bool()> &pred, std::size_t max = 100000)
    {
        // The predicate is asked before each step, so the run stops at the first moment it holds,
        // with later timers still pending. The limit counts steps, not time, and ends a match that
        // would never settle.
        for (std::size_t i = 0; i < max; ++i) {
            if (pred()) return true;
            if (!sched.runOne()) return pred();
        }
        return pred();
    }
};

// A deck for dealer 4: seats 1, 2, 3, 4 get six cards each, then the kick.
std::vector<CardId> dealer4Deck(std::vector<CardId> seat1, CardId kick, std::vector<CardId> after = {})
{
    // Every named card is set aside first, so the filling below can't deal one of them a second
    // time.
    std::set<CardId> used(seat1.begin(), seat1.end());
    used.insert(kick);
    used.insert(after.begin(), after.end());
    std::vector<CardId> front = seat1;
    // The other seats take cards nobody names, in id order.
    std::vector<CardId> rest;
    for (CardId c = 1; c <= 52; ++c)
        if (!used.count(c)) rest.push_back(c);
    // Eighteen cards are six each for seats 2, 3 and 4. The deck is then laid out as 0-5 for seat
    // 1, 6-23 for the others, 24 for the kick and 25 onwards for `after`. With seven cards named
    // in front, `after` can hold at most 27, or fewer than eighteen would be left here.
    front.insert(front.end(), rest.begin(), rest.begin() + 18);
    front.push_back(kick);
    front.insert(front.end(), after.begin(), after.end());
    return riggedDeck(front);
}

} // namespace

TEST(OfflineMatch, ComputersPlayAWholeGameToFourteen)
{
    MatchConfig cfg = offlineConfig();
    Offline m(cfg, 99);
    Rng r(5);
    // Seat 1 is played by the computer too, so no dialog or turn waits for the test.
    ASSERT_TRUE(m.start(deck::newDeck(r), 2, {true, true, true, true}));
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::MatchOver; }));
    const auto s = m.game->score();
    // The winner ends on exactly 14, even if the last points would have carried it further.
    EXPECT_TRUE(s[0] == 14 || s[1] == 14);
    EXPECT_EQ(m.view.results, 1);
    EXPECT_EQ(m.sched.pending(), 0u) << "no timer outlives the match";
    EXPECT_GE(m.game->stats().rounds, 1);
}

TEST(OfflineMatch, StartRefusesASeatListWithoutTheLocalPlayer)
{
    MatchConfig cfg = offlineConfig();
    // No seat carries this id, so the start must fail before it changes the state or sets a timer.
    cfg.userId = QStringLiteral("someone-else");
    Offline m(cfg);
    auto seats = seatList({false, true, true, true}, 0);
    Rng r(1);
    EXPECT_FALSE(m.game->startGame({deck::newDeck(r), 1}, seats));
    EXPECT_EQ(m.game->state(), MatchState::Waiting);
    EXPECT_EQ(m.sched.pending(), 0u);
}

TEST(OfflineMatch, DealOrderAndTimingOfTheFirstRound)
{
    Offline m;
    const auto deck = dealer4Deck({H(2), H(3), H(4), H(5), H(7), H(8)}, S(9));
    ASSERT_TRUE(m.start(deck, 4));
    // Nobody answers the dialog, so the match stands still here and the checks below see the end
    // of the deal.
    ASSERT_TRUE(m.runUntil([&] { return m.view.count("dialog beg") == 1; }));
    // Seat after the dealer first, six in one block, the dealer last, then the kick.
    std::vector<std::string> deals;
    for (const auto &e : m.view.events)
        if (e.what.rfind("deal ", 0) == 0) deals.push_back(e.what);
    // Seat 1 sees its six because it sits after the dealer and has to decide on the beg. With
    // dealer 2, in a later test, the same six come face down.
    EXPECT_EQ(deals, (std::vector<std::string>{"deal 1 6 up", "deal 2 6 down", "deal 3 6 down", "deal 4 6 down"}));
    EXPECT_EQ(m.game->seat(1).hand, (Hand{H(2), H(3), H(4), H(5), H(7), H(8)}));
    // Virtual milliseconds from the start: the kick follows the deck by one second, and the beg
    // dialog follows the kick by two.
    EXPECT_EQ(m.view.firstAt("deck"), 1000);
    EXPECT_EQ(m.view.firstAt("kick"), 2000);
    EXPECT_EQ(m.view.firstAt("dialog beg"), 4000);
    EXPECT_EQ(m.game->state(), MatchState::BegPending);
    EXPECT_EQ(m.game->currPlayer(), 1);
    // Cards dealt are counted only for rounds in which the local seat deals, and here seat 4 does.
    EXPECT_EQ(m.game->stats().cardsDelt, 0);
}

TEST(OfflineMatch, AllowedBegDealsUntilTheSuitChanges)
{
    // Kicks hearts, hearts, spades: two extra deals, spades trump, the begger leads.
    Offline m;
    std::vector<CardId> after;
    // An extra deal takes twelve cards, three for each seat, so a kick has to follow every twelve.
    // The cards named here are kept out of the filling because they turn up as kicks.
    auto pad = filler({H(9), H(10), S(4)}, 12);
    after.insert(after.end(), pad.begin(), pad.begin() + 12);
    after.push_back(H(10)); // second kick, hearts again
    auto pad2 = std::vector<CardId>{D(10), D(J), D(A), D(6), H(Q), H(K), H(A), H(6), H(J), S(2), S(3), S(5)};
    after.insert(after.end(), pad2.begin(), pad2.end());
    after.push_back(S(4)); // third kick, spades
    const auto deck = dealer4Deck({S(7), S(8), C(6), C(J), C(A), S(9)}, H(9), after);
    ASSERT_TRUE(m.start(deck, 4));
    m.view.onDialog = [&](Dialog d, int) {
        if (d == Dialog::Beg) m.game->localBeg(true);
    };
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::TurnPending; }));
    // The list keeps every kick in order, and the trump suit is that of the last one.
    EXPECT_EQ(m.game->trump(), (std::vector<CardId>{H(9), H(10), S(4)}));
    EXPECT_EQ(m.game->trumpSuit(), Spades);
    // Six from the first deal and three from each of the two extra deals.
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(m.game->seat(s).hand.size(), 12u) << s;
    EXPECT_EQ(m.game->currPlayer(), 1) << "the begging seat leads";
    EXPECT_EQ(m.view.count("beg 1"), 1);
    EXPECT_EQ(m.view.count("allow 4"), 1);
    // One beg is counted, though it led to two extra deals.
    EXPECT_EQ(m.game->stats().beg, 1);
    EXPECT_EQ(m.view.activations, 1);
    // The extra deals show their faces.
    EXPECT_EQ(m.view.count("deal 1 3 up"), 2);
}

TEST(OfflineMatch, FourKicksOfOneSuitSquashTheRound)
{
    Offline m;
    std::vector<CardId> after;
    auto pad = filler({}, 12);
    after.insert(after.end(), pad.begin(), pad.end());
    after.push_back(H(J));
    std::vector<CardId> pad2 = {D(10), D(J), D(A), D(6), H(Q), H(K), S(A), S(6), S(J), S(2), S(3), S(5)};
    after.insert(after.end(), pad2.begin(), pad2.end());
    after.push_back(H(A));
    after.push_back(H(2));
    // The kicks lie at 24, 37, 50 and 51: six, jack, ace and two of hearts. After the third just
    // one card is left, too few for another deal, so it is kicked at once.
    const auto deck = dealer4Deck({S(7), S(8), S(9), S(10), S(Q), S(K)}, H(6), after);
    // Checks that the two last kicks really ended up at the bottom, as the whole scenario hangs on
    // their places.
    ASSERT_EQ(deck[50], H(A));
    ASSERT_EQ(deck[51], H(2));
    ASSERT_TRUE(m.start(deck, 4));
    m.view.onDialog = [&](Dialog d, int) {
        // Begs in the first round only, so that the second round isn't drawn into the same play.
        if (d == Dialog::Beg && m.game->stats().rounds == 1) m.game->localBeg(true);
    };
    ASSERT_TRUE(m.runUntil([&] { return m.view.count("deck") == 2; }));
    EXPECT_EQ(m.view.count("squash"), 1);
    EXPECT_EQ(m.view.count("kick"), 4);
    // The dealer's team keeps the squashed round's kick points: six 2, jack 3, ace 1.
    EXPECT_EQ(m.game->score(), (ScorePair{0, 6}));
    EXPECT_EQ(m.game->dealer(), 4) << "the same dealer deals again";
    EXPECT_EQ(m.game->stats().rounds, 2);
    const auto squashAt = m.view.firstAt("squash");
    std::int64_t secondDeck = -1;
    int decks = 0;
    // firstAt knows just the first deck, so the second is looked for by hand.
    for (const auto &e : m.view.events)
        if (e.what == "deck" && ++decks == 2) secondDeck = e.at;
    EXPECT_EQ(secondDeck - squashAt, 2000);
    // The squash itself comes 1500 ms after the fourth kick.
    std::int64_t lastKick = 0;
    // Keeps overwriting, so what remains is the time of the last kick not later than the squash.
    for (const auto &e : m.view.events)
        if (e.what.rfind("kick", 0) == 0 && e.at <= squashAt) lastKick = e.at;
    EXPECT_EQ(squashAt - lastKick, 1500);
}

TEST(OfflineMatch, LocalTurnWaitsWithoutLimitAndOnlyComputersEmote)
{
    Offline m;
    const auto deck = dealer4Deck({H(2), H(3), H(4), H(5), H(7), H(8)}, S(9));
    ASSERT_TRUE(m.start(deck, 4));
    m.view.onDialog = [&](Dialog d, int) {
        if (d == Dialog::Beg) m.game->localBeg(false);
    };
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::TurnPending; }));
    EXPECT_EQ(m.game->currPlayer(), 1);
    // Emotes from the deal and the beg are dropped, so only those during the long wait are judged.
    m.view.emotes.clear();
    m.sched.advance(10 * 60 * 1000);
    EXPECT_EQ(m.game->state(), MatchState::TurnPending);
    EXPECT_EQ(m.view.count("play"), 0) << "offline the local turn never auto-plays";
    for (int e : m.view.emotes) EXPECT_EQ(e, 5);
    EXPECT_LE(m.view.emotes.size(), 3u);
    // An illegal or unheld card does nothing; a legal one plays.
    m.game->localPlay(S(A));
    // The ace of spades isn't in the hand, which is all hearts, so the call must leave no play
    // event.
    EXPECT_EQ(m.view.count("play"), 0);
    m.game->localPlay(H(5));
    EXPECT_EQ(m.view.count("play 1 " + std::to_string(H(5))), 1);
    EXPECT_EQ(m.game->stats().cardsPlayed, 1);
}

TEST(OfflineMatch, LeaveCancelsEveryTimer)
{
    Offline m;
    Rng r(2);
    ASSERT_TRUE(m.start(deck::newDeck(r), 3, {true, true, true, true}));
    // Forty steps bring the match well under way, and the assertion after them makes sure there is
    // a timer for leave to cancel.
    for (int i = 0; i < 40; ++i) m.sched.runOne();
    ASSERT_GT(m.sched.pending(), 0u);
    m.game->leave();
    EXPECT_EQ(m.sched.pending(), 0u);
    const auto before = m.view.events.size();
    m.sched.advance(1000000);
    // Calling the round's steps directly must do nothing either, not just the timers that were
    // cancelled.
    m.game->playRound();
    m.game->startRound();
    EXPECT_EQ(m.view.events.size(), before) << "nothing runs after leave";
}

TEST(OfflineMatch, SignPickerPlaysThePickedCard)
{
    // Seat 3 is the local player's computer partner; signs are on.
    Offline m;
    Rng r(8);
    ASSERT_TRUE(m.start(deck::newDeck(r), 1, {false, true, true, true}));
    int picks = 0;
    CardId picked = 0;
    m.view.onDialog = [&](Dialog d, int) {
        if (d == Dialog::Beg) m.game->localBeg(false);
        else m.game->localDealerAnswer(false);
    };
    // The play goes through the scheduler, so the game isn't called back from inside its own
    // notification. The card is copied into the lambda because the hand is only a reference that
    // may be gone 100 ms later.
    m.view.onActivate = [&](const Hand &p) { m.sched.start(100, [&, c = p.front()] { m.game->localPlay(c); }); };
    m.view.onPicker = [&](const PartnerSignList &l) {
        ++picks;
        // Entries are indexed by sign and hold a card id, with 0 or less meaning that there is no
        // card. The first usable one is taken, and signMore is passed over.
        for (int e = 1; e <= 23; ++e)
            if (e != signMore && l.entry[e] > 0) {
                picked = l.entry[e];
                m.sched.start(50, [&] { m.game->localSignPick(picked); });
                return;
            }
        // With no card to choose, the picker is still answered, with 0, as an open picker would
        // hold up the partner's turn.
        m.sched.start(50, [&] { m.game->localSignPick(0); });
    };
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::MatchOver; }, 400000));
    EXPECT_GT(picks, 0);
    EXPECT_EQ(m.sched.pending(), 0u);
}

TEST(MatchStats, CountersOfAKnownGameMatchItsEvents)
{
    // Seat 1 (the local seat) played by the computer logic; recount its statistics from the events.
    Offline m(offlineConfig(), 1234);
    auto seats = seatList({true, true, true, true});
    Rng r(77);
    ASSERT_TRUE(m.game->startGame({deck::newDeck(r), 1}, seats));
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::MatchOver; }));

    StatsRecord want;
    // Carried over from the latest round event, since deal and kick events don't name the dealer.
    int dealer = 0;
    for (const auto &e : m.view.events) {
        std::istringstream in(e.what);
        std::string kind;
        in >> kind;
        if (kind == "round") {
            in >> dealer;
            ++want.rounds;
        } else if (kind == "deal") {
            int seat, n;
            in >> seat >> n;
            // Counts the cards of all seats while seat 1 deals: an opening deal adds 4 x 6 = 24.
            if (dealer == 1) want.cardsDelt += n;
        } else if (kind == "kick") {
            int card, team, pts;
            in >> card >> team >> pts;
            // A kick without points, such as a nine, touches no counter. Those with points are a
            // six, a jack (rank 11) or an ace, so the last branch needs no test of its own.
            if (pts > 0 && dealer == 1) {
                const int rank = deck::card(card).rank;
                (rank == 6 ? want.kickSix : rank == 11 ? want.kickJack : want.kickAce)++;
            }
        } else if (kind == "play") {
            int seat;
            in >> seat;
            want.cardsPlayed += seat == 1;
        } else if (kind == "award") {
            int k, team, pts, seat;
            in >> k >> team >> pts >> seat;
            // High and low count for the seat named in the award, jack and game for the whole
            // team. A hanged jack is a gain if team 1 gets the award and a lost jack otherwise.
            switch (AwardKind(k)) {
            case AwardKind::High: want.high += seat == 1; break;
            case AwardKind::Low: want.low += seat == 1; break;
            case AwardKind::Jack: want.jack += team == 1; break;
            case AwardKind::HangedJack: (team == 1 ? want.hangJack : want.lostJack)++; break;
            case AwardKind::Game: want.game += team == 1; break;
            }
        }
    }
    const auto &st = m.game->stats();
    // More than one round has to be played, or the recount would prove little.
    EXPECT_GT(want.rounds, 1);
    EXPECT_EQ(st.rounds, want.rounds);
    EXPECT_EQ(st.cardsDelt, want.cardsDelt);
    EXPECT_EQ(st.kickSix, want.kickSix);
    EXPECT_EQ(st.kickJack, want.kickJack);
    EXPECT_EQ(st.kickAce, want.kickAce);
    EXPECT_EQ(st.high, want.high);
    EXPECT_EQ(st.low, want.low);
    EXPECT_EQ(st.cardsPlayed, want.cardsPlayed);
    EXPECT_EQ(st.jack, want.jack);
    EXPECT_EQ(st.hangJack, want.hangJack);
    EXPECT_EQ(st.lostJack, want.lostJack);
    EXPECT_EQ(st.game, want.game);
    EXPECT_EQ(st.beg, 0) << "a computer's beg is not the player's";
}

TEST(OfflineMatch, ExtraDealsAfterABegShowTheirFaces)
{
    // Dealer 2: seat 3 (a computer without hearts) begs and the computer dealer allows; the
    // local seat 1 is neither dealer nor begger, so only its three-card deal shows faces.
    Offline m;
    // With dealer 2 the first six cards go to seat 3, so these spades are the begger's hand.
    std::vector<CardId> f = {S(2), S(3), S(4), S(5), S(7), S(8)};
    auto pad = filler({}, 18);
    f.insert(f.end(), pad.begin(), pad.end());
    f.push_back(H(9));
    const std::vector<CardId> more = {D(10), D(J), D(A), D(6), C(6), C(J), C(A), H(2), H(3), H(4), H(5), H(7)};
    f.insert(f.end(), more.begin(), more.end());
    // The second kick is a spade after the nine of hearts, so a single extra deal settles the
    // trump.
    f.push_back(S(K));
    ASSERT_TRUE(m.start(riggedDeck(f), 2));
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::TurnPending; }));
    EXPECT_EQ(m.view.count("beg 3"), 1);
    EXPECT_EQ(m.view.count("deal 1 6 down"), 1);
    EXPECT_EQ(m.view.count("deal 1 3 up"), 1);
    EXPECT_EQ(m.game->trumpSuit(), Spades);
    EXPECT_EQ(m.game->currPlayer(), 3);
}

TEST(OfflineMatch, PauseFreezesTheComputersAndResumesWhereTheyStopped)
{
    Offline m;
    Rng r(12);
    ASSERT_TRUE(m.start(deck::newDeck(r), 2, {true, true, true, true}));
    for (int i = 0; i < 30; ++i) m.sched.runOne();
    const auto before = m.view.events.size();
    // Taken before the pause: how long the next step still had to wait.
    const auto left = m.sched.nextDue() - m.sched.now();
    m.game->pause(true);
    EXPECT_TRUE(m.game->isPaused());
    m.sched.advance(600000);
    EXPECT_EQ(m.view.events.size(), before) << "nothing moves while paused";
    m.game->pause(true); // a second pause changes nothing
    const auto resumedAt = m.sched.now();
    m.game->pause(false);
    ASSERT_TRUE(m.sched.runOne());
    // With 300 ms left at the pause, the step must run 300 ms after the resume, not at once
    // because ten minutes have gone by.
    EXPECT_EQ(m.sched.now() - resumedAt, left) << "the step resumes with its remaining time";
    ASSERT_TRUE(m.runUntil([&] { return m.game->state() == MatchState::MatchOver; }));
    EXPECT_EQ(m.sched.pending(), 0u);
}

TEST(OfflineMatch, PartnerSignsSwitchReachesTheRunningMatchBothWays)
{
    // Seat 3 is the local player's computer partner: with signs on its turn opens the picker.
    Offline m;
    Rng r(8);
    ASSERT_TRUE(m.start(deck::newDeck(r), 1, {false, true, true, true}));
    m.view.onDialog = [&](Dialog d, int) {
        if (d == Dialog::Beg) m.game->localBeg(false);
        else m.game->localDealerAnswer(false);
    };
    m.view.onActivate = [&](const Hand &p) { m.sched.start(100, [&, c = p.front()] { m.game->localPlay(c); }); };
    int pickers = 0;
    // Only counts and never answers, so the partner's turn stays open until the switch is turned
    // off.
    m.view.onPicker = [&](const PartnerSignList &) { ++pickers; };
    ASSERT_TRUE(m.runUntil([&] { return pickers == 1; }));
    // The number of plays so far is also the index that the partner's coming play will get.
    const std::size_t before = m.game->roundPlays().size();
    ASSERT_EQ(m.game->currPlayer(), 3);

    // Off while the picker is open: it closes and the partner plays its own card.
    m.game->setPartnerSigns(false);
    EXPECT_EQ(m.view.pickersClosed, 1);
    ASSERT_TRUE(m.runUntil([&] { return m.game->roundPlays().size() > before; }));
    EXPECT_EQ(m.game->roundPlays().back().player, 3);
    // Its later turns open no picker.
    ASSERT_TRUE(m.runUntil([&] {
        // Starts one past the play just made, so only a later turn of seat 3 ends the wait.
        for (std::size_t i = before + 1; i < m.game->roundPlays().size(); ++i)
            if (m.game->roundPlays()[i].player == 3) return true;
        return false;
    }));
    EXPECT_EQ(pickers, 1);

    // On again: the next turn of the partner with more than one card asks for a sign.
    m.game->setPartnerSigns(true);
    // The end of the match also ends the wait, so a picker that never opens fails the check below
    // instead of using up all the steps.
    ASSERT_TRUE(m.runUntil([&] { return pickers == 2 || m.game->state() == MatchState::MatchOver; }, 400000));
    EXPECT_EQ(pickers, 2);
}

TEST(OfflineMatch, EveryDealLightsTheDealersBadge)
{
    Offline m;
    Rng r(3);
    ASSERT_TRUE(m.start(deck::newDeck(r), 2, {true, true, true, true}));
    ASSERT_TRUE(m.runUntil([&] { return m.game->stats().rounds >= 3; }, 400000));
    // Right after each deal begins: badges out, then the dealer's lit.
    const auto &ev = m.view.badgeLog;
    int checked = 0;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].rfind("round ", 0) != 0) continue;
        // Skips the six characters of "round " and leaves the dealer's seat number as text.
        const std::string dealer = ev[i].substr(6);
        // The two entries after the round must exist before they are read, as the run stops soon
        // after a round begins.
        ASSERT_LT(i + 2, ev.size());
        EXPECT_EQ(ev[i + 1], "out");
        EXPECT_EQ(ev[i + 2], "light " + dealer);
        ++checked;
    }
    // Shows that the loop did meet the rounds. With an empty log it would pass without having
    // compared anything.
    EXPECT_GE(checked, 3);
}
