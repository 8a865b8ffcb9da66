// Whole online games through the table codec, and the checks that keep forged, late and
// malformed events away from every table.
#include "protokit.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// What two runs of a game are compared by: the final score and the list of plays, both taken from
// seat 1.
struct Outcome {
    ScorePair score;
    std::vector<std::string> plays;
};

// Runs the room until each device has shown its result. The check is an EXPECT, so a game that
// stops halfway still returns an outcome, and the checks after it fail as well.
Outcome finish(Room &r)
{
    EXPECT_TRUE(r.runUntil([&] { return r.allShown(); }));
    return {r.at(1).game->score(), plays(r.at(1).view)};
}

// Takes the host at seat 1 as the reference and holds each device to it: the match is over, the
// score is the same, one result was shown and the same cards were seen played.
void expectEveryDeviceAgrees(Room &r)
{
    const ScorePair final = r.at(1).game->score();
    EXPECT_TRUE(final[0] == 14 || final[1] == 14);
    for (auto &p : r.peers) {
        SCOPED_TRACE(p->actor);
        EXPECT_EQ(p->game->state(), MatchState::MatchOver);
        EXPECT_EQ(p->game->score(), final);
        EXPECT_EQ(p->view.results, 1);
        // Teams count from 1 and the pair from 0. At seat 4, team 2, own is 1, so a final (6, 14)
        // must be shown as (14, 6) and as a win.
        const int own = seatTeam(p->actor) - 1;
        EXPECT_EQ(p->view.lastWin, final[std::size_t(own)] == 14);
        EXPECT_EQ(p->view.lastPair, (ScorePair{final[std::size_t(own)], final[std::size_t(1 - own)]}));
        EXPECT_EQ(plays(p->view), plays(r.at(1).view));
    }
}

} // namespace

// The parameter has one flag a seat, and true makes it a computer seat.
class ProtocolGame : public testing::TestWithParam<std::vector<bool>> {};

TEST_P(ProtocolGame, FourDevicesEndWithTheSameScoreAndWinner)
{
    Room r(GetParam());
    for (auto &p : r.peers) r.autoplay(p->actor);
    r.start();
    finish(r);
    expectEveryDeviceAgrees(r);
    // Every event of the game was one of the protocol's, and every request came back as one
    // confirmation at most.
    for (const Sent &s : r.net.log) EXPECT_NE(eventKind(s.code), EventKind::Unknown) << s.code;
    EXPECT_EQ(r.net.count(evStartGame), 1);
    EXPECT_EQ(r.net.count(evGameOver), 1);
    EXPECT_GT(r.net.count(evCardPlayed), 24);
    // The totals match, so a prompt is neither left without a decision nor decided twice.
    EXPECT_EQ(r.net.count(evBegDecided), r.net.count(evBegPrompt));
    // count(code) takes all senders and count(code, 1) only actor 1, so equal numbers mean that no
    // other device sent that event.
    for (int code : {evCardPlayed, evTurnState, evBegDecided, evNewRound, evTrickComplete, evRoundComplete})
        EXPECT_EQ(r.net.count(code), r.net.count(code, 1)) << "only the host sends " << code;
    // Leaving comes before runUntilIdle, which then works off what is still waiting on the
    // scheduler.
    for (auto &p : r.peers) p->game->leave();
    r.net.sched.runUntilIdle();
}

// Four people; people at seats 1 and 3 against two computer seats; and people at seats 1 and 2,
// each with a computer seat as partner.
INSTANTIATE_TEST_SUITE_P(Seats, ProtocolGame,
                         testing::Values(std::vector<bool>{false, false, false, false},
                                         std::vector<bool>{false, true, false, true},
                                         std::vector<bool>{false, false, true, true}));

TEST(ProtocolGame, ARogueDeviceChangesNothing)
{
    // The same game twice: once plain, once with the device at seat 3 echoing every host event
    // as its own and sending requests for other seats, cards it does not hold, illegal cards
    // and decisions that are not its own. Nothing it sends may change any table.
    auto play = [](bool rogue) {
        Room r({false, false, false, false});
        for (auto &p : r.peers) r.autoplay(p->actor);
        Peer &bad = r.at(3);
        int forged = 0;
        if (rogue) {
            // The forger looks into the host's own game, so that it knows the dealer at that
            // moment and can leave out the choices it is entitled to make.
            const GameClass *hostGame = r.at(1).game.get();
            bad.onReceive = [&bad, &forged, hostGame](int code, const QVariantMap &c, int sender) {
                // Reacts to the host's events alone. Its own forgeries carry actor 3, so they
                // cannot set off more of them.
                if (sender != bad.net.hostNr || eventKind(code) != EventKind::Host) return;
                auto send = [&](int k, const QVariantMap &m) {
                    ++forged;
                    bad.net.send(bad.actor, k, m);
                };
                send(code, c);
                send(evGameOver, {{QStringLiteral("team"), 2}, {QStringLiteral("score"), QVariantList{0, 14}}});
                const GameClass &g = *bad.game;
                const GameClass &h = *hostGame;
                // The seat after the dealer decides about begging. If that is the forger, it must
                // not send: its choice would be a proper one and could change the game. The
                // dealer's choice below is left out for the same reason.
                if (code == evBegPrompt && nextP(h.dealer()) != bad.actor)
                    send(evBegChoice, {{QStringLiteral("beg"), true}});
                if (code == evBegDecided && h.dealer() != bad.actor)
                    send(evDealerChoice, {{QStringLiteral("givePoint"), true}});
                if (code != evTurnState) return;
                const auto rec = proto::decodeSyncRecord(c);
                if (!rec) return;
                // The turn record holds the hands of all seats, so the forger can name real cards.
                // Seats count from 1 and the players list from 0.
                const int cur = rec->currentPlayer;
                const Hand &curHand = rec->players[std::size_t(cur - 1)];
                const Hand &own = rec->players[std::size_t(bad.actor - 1)];
                // Passing {} for actorNr gives an invalid QVariant, and the key is then left out
                // of the request.
                auto request = [&](CardId card, int seat, QVariant actorNr) {
                    QVariantMap m{{QStringLiteral("card"), card}, {QStringLiteral("player"), seat}};
                    if (actorNr.isValid()) m.insert(QStringLiteral("actorNr"), actorNr);
                    send(evCardRequest, m);
                };
                if (cur != bad.actor && !curHand.empty()) {
                    // Another seat's card, claiming that seat's actor number in the content.
                    request(ai::playable(curHand, rec->tableCards, g.trumpSuit()).front(), cur, cur);
                }
                // On its own turn the forger sends just requests that must be refused; its proper
                // card still comes from autoplay, as in the plain game.
                if (cur == bad.actor) {
                    for (CardId c2 = 1; c2 <= 52; ++c2) {
                        const bool held = std::find(own.begin(), own.end(), c2) != own.end();
                        if (!held) {
                            request(c2, bad.actor, {}); // a card it does not hold
                            break;
                        }
                    }
                    // A hand in which all cards are legal sends nothing here.
                    for (CardId c2 : own)
                        if (!ai::isLegal(own, c2, rec->tableCards, g.trumpSuit())) {
                            request(c2, bad.actor, {}); // a held card the rule forbids
                            break;
                        }
                }
            };
        }
        r.start();
        const Outcome o = finish(r);
        expectEveryDeviceAgrees(r);
        // Shows that the forging device really sent something, and that the plain run did not.
        EXPECT_EQ(forged > 0, rogue);
        for (auto &p : r.peers) p->game->leave();
        return o;
    };
    const Outcome plain = play(false);
    const Outcome rogue = play(true);
    // Both runs must deal and play alike for this to mean anything: then a difference can come
    // only from the forged events.
    EXPECT_EQ(rogue.score, plain.score);
    EXPECT_EQ(rogue.plays, plain.plays);
}

TEST(ProtocolHostChecks, ForgedAndLateCardRequestsThroughTheCodec)
{
    // Seat 4 is a computer seat; its partner seat 2 is a human on its own device.
    Room r({false, false, false, true});
    // The long delay keeps the autoplay answers out of the way, so the requests below come from
    // the test.
    for (auto &p : r.peers) r.autoplay(p->actor, 200000); // nobody answers on their own
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return r.hostTurnOpen() && r.at(1).game->currPlayer() == 4; }))
        << "the host's fallback moves the silent seats until seat 4 leads or follows";
    Peer &host = r.at(1);
    const GameClass &g = *host.game;
    // Copies, not references: once a request is accepted the host's game moves on, and the later
    // cases must still use the cards of this turn.
    const Hand hand = g.seat(4).hand;
    const Hand legal = ai::playable(hand, g.tableCards(), g.trumpSuit());
    // 0 means no such card. A hand may have no illegal card, and that case is then left out.
    CardId illegal = 0, notHeld = 0;
    for (CardId c : hand)
        if (!ai::isLegal(hand, c, g.tableCards(), g.trumpSuit())) illegal = c;
    for (CardId c = 1; c <= 52 && !notHeld; ++c)
        if (std::find(hand.begin(), hand.end(), c) == hand.end()) notHeld = c;

    struct Case { const char *what; int sender; int seat; CardId card; bool played; };
    // The order matters. The requests to be refused come first, while seat 4's turn is still open,
    // so each is refused for its own reason and not for being late.
    std::vector<Case> cases = {
        {"the other team's device", 3, 4, legal.front(), false},
        {"an actor with no seat", 9, 4, legal.front(), false},
        {"a seat that is not to move", 1, 1, g.seat(1).hand.front(), false},
        {"a card the seat does not hold", 2, 4, notHeld, false},
        {"unknown card id", 2, 4, 99, false},
        {"seat out of range", 1, 7, legal.front(), false},
    };
    if (illegal) cases.push_back({"a card the rule forbids", 2, 4, illegal, false});
    // A person may play for the computer seat of the same team, so actor 2 is accepted for seat 4.
    // This closes the turn.
    cases.push_back({"the computer's human partner", 2, 4, legal.front(), true});
    // The host may play for a silent seat, but the turn has just been taken, so this card comes
    // too late although it was legal.
    cases.push_back({"the host's late fallback for the same turn", 1, 4, legal.back(), false});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Counting before and after ties a confirmation to the one request that caused it.
        const int before = r.net.count(evCardPlayed);
        // The content claims the seat's own actor: only the delivered sender counts.
        host.receive(evCardRequest,
                     overTheWire({{QStringLiteral("card"), c.card}, {QStringLiteral("player"), c.seat},
                                  {QStringLiteral("actorNr"), 2}}),
                     c.sender);
        EXPECT_EQ(r.net.count(evCardPlayed) - before, c.played ? 1 : 0);
    }
    const Sent *played = r.net.last(evCardPlayed);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->content.value(QStringLiteral("card")).toInt(), legal.front());
    EXPECT_EQ(played->content.value(QStringLiteral("player")).toInt(), 4);
    // The request claimed actor 2 and was sent by actor 2, yet the confirmation names 4, the
    // seat's own actor.
    EXPECT_EQ(played->content.value(QStringLiteral("actorNr")).toInt(), 4);

    // A request reaching a device that is not the host does nothing there.
    const std::size_t logged = r.net.log.size();
    // The device at seat 2 answers false and sends nothing on, even though the sender is one the
    // host accepted above.
    EXPECT_FALSE(r.at(2).dec.onEvent(evCardRequest, {{QStringLiteral("card"), legal.back()}, {QStringLiteral("player"), 4}}, 2));
    EXPECT_EQ(r.net.log.size(), logged);
}

TEST(ProtocolHostChecks, TheFirstBegDecisionWinsAndOnlyTheDeciderOrTheHostMayMakeIt)
{
    Room r({false, false, false, false});
    for (auto &p : r.peers) r.autoplay(p->actor, 200000);
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return r.at(1).game->state() == MatchState::BegPending; }));
    Peer &host = r.at(1);
    const int dealer = host.game->dealer();
    // The player after the dealer decides whether to beg.
    const int decider = nextP(dealer);
    // Remote actors that may not make the decision (the host, actor 1, always may).
    auto others = [](int entitled) {
        // If the entitled seat is 1, all of 2 to 4 are returned. Actor 40 has no seat at all.
        std::vector<int> v;
        for (int a = 2; a <= 4; ++a)
            if (a != entitled) v.push_back(a);
        v.push_back(40);
        return v;
    };
    auto beg = [](bool b) { return QVariantMap{{QStringLiteral("beg"), b}}; };
    auto give = [](bool b) { return QVariantMap{{QStringLiteral("givePoint"), b}}; };
    auto decided = [&] { return r.net.count(evBegDecided); };

    // Sent by the dealer's device, or by actor 2 when the host deals, because the next line
    // already covers actor 1.
    host.receive(evDealerChoice, give(true), dealer == 1 ? 2 : dealer);
    host.receive(evDealerChoice, give(true), 1);
    EXPECT_EQ(r.net.count(evDealerDecided), 0) << "the dealer is not asked yet";
    for (int a : others(decider)) host.receive(evBegChoice, beg(false), a);
    EXPECT_EQ(decided(), 0);
    // Both come from the rightful decider, so only the content can be the reason for refusing
    // them: text in place of a bool, then no key.
    host.receive(evBegChoice, {{QStringLiteral("beg"), QStringLiteral("true")}}, decider);
    host.receive(evBegChoice, {}, decider);
    EXPECT_EQ(decided(), 0) << "malformed";
    // The decider's timer begs, then its late Stay crosses it, then the host's fallback.
    host.receive(evBegChoice, beg(true), decider);
    host.receive(evBegChoice, beg(false), decider);
    host.receive(evBegChoice, beg(false), 1);
    // Three choices from permitted senders give one confirmation, and it carries the first one,
    // beg = true.
    ASSERT_EQ(decided(), 1);
    EXPECT_TRUE(r.net.last(evBegDecided)->content.value(QStringLiteral("beg")).toBool());

    ASSERT_TRUE(r.runUntil([&] { return host.game->state() == MatchState::DealerPending; }));
    // The confirmation reaches the devices through the scheduler, so wait until each has shown it
    // before checking that none showed it twice.
    ASSERT_TRUE(r.runUntil([&] {
        for (auto &p : r.peers)
            if (p->view.count("beg ") == 0) return false;
        return true;
    }));
    for (auto &p : r.peers) EXPECT_EQ(p->view.count("beg "), 1) << p->actor;
    for (int a : others(dealer)) host.receive(evDealerChoice, give(false), a);
    EXPECT_EQ(r.net.count(evDealerDecided), 0);
    // Again the first answer counts: the dealer gives the point, and the host's fallback with the
    // opposite answer changes nothing.
    host.receive(evDealerChoice, give(true), dealer);
    host.receive(evDealerChoice, give(false), 1);
    ASSERT_EQ(r.net.count(evDealerDecided), 1);
    EXPECT_TRUE(r.net.last(evDealerDecided)->content.value(QStringLiteral("pointToStay")).toBool());
}

TEST(ProtocolDeviceChecks, HostEventsCountOnlyFromTheHostAndMalformedOnesAreDropped)
{
    Room r({false, false, false, false});
    for (auto &p : r.peers) r.autoplay(p->actor);
    r.start();
    // Play on until every kind of host event of a game has been sent once.
    ASSERT_TRUE(r.runUntil([&] {
        for (int code : {evNewRound, evBegPrompt, evTurnState, evCardPlayed, evBegDecided, evTrickComplete, evRoundComplete})
            if (!r.net.count(code, 1)) return false;
        return r.hostTurnOpen();
    }));
    Peer &dev = r.at(2);
    // A picture of what an event could change at seat 2: what it showed, its queue, state, player
    // to move, score and hand, and the net's log. It holds copies, so two pictures taken at
    // different times can be compared.
    auto quiet = [&] {
        return std::make_tuple(dev.view.events.size(), dev.game->queuedEvents(), int(dev.game->state()),
                               dev.game->currPlayer(), dev.game->score(), dev.game->seat(2).hand, r.net.log.size());
    };
    const auto before = quiet();
    // The order matters, because later checks pick entries by position: 0 the start, 1 the new
    // round, 4 a played card, 9 the game over, 11 the return. New entries belong at the end.
    std::vector<std::pair<int, QVariantMap>> captured;
    for (int code : {evStartGame, evNewRound, evBegPrompt, evTurnState, evCardPlayed, evBegDecided, evTrickComplete,
                     evRoundComplete})
        captured.push_back({code, r.net.last(code, 1)->content});
    // These are made by hand, because the wait above does not promise that the game has sent them.
    captured.push_back({evDealerDecided, {{QStringLiteral("pointToStay"), true}}});
    captured.push_back({evGameOver, {{QStringLiteral("team"), 2}, {QStringLiteral("score"), QVariantList{3, 14}}}});
    captured.push_back({evPlayerDropped, {{QStringLiteral("actorNr"), 1}, {QStringLiteral("id"), QStringLiteral("user-1")}}});
    captured.push_back({evPlayerRejoined, {{QStringLiteral("actorNr"), 2}, {QStringLiteral("id"), QStringLiteral("user-2")},
                                           {QStringLiteral("players"), proto::encodeSeatList(r.seats, proto::SeatForm::Rejoin)},
                                           {QStringLiteral("sync"), proto::encodeSyncRecord(r.at(1).game->rejoinRecord())}}});
    captured.push_back({evLobbyUpdate, {{QStringLiteral("lobby"), proto::encodeSeatList(r.seats)}}});
    for (const auto &[code, content] : captured) {
        SCOPED_TRACE(code);
        // Sender 2 is the device's own actor, 3 and 4 are other seats, and 77 and -1 belong to
        // nobody. The content is well formed, so the sender alone is the reason to refuse.
        for (int sender : {2, 3, 4, 77, -1}) EXPECT_FALSE(dev.dec.onEvent(code, content, sender));
    }
    EXPECT_EQ(quiet(), before) << "no table changed";

    // The same events, broken, from the host. Every content key a receiver needs goes missing
    // or takes a value of the wrong type.
    int broken = 0;
    for (const auto &[code, content] : captured) {
        for (const QString &key : content.keys()) {
            if (key == QLatin1String("player") && content.value(key).typeId() == QMetaType::QVariantList) continue;
            if (key == QLatin1String("tableSuit") || key == QLatin1String("to") || key == QLatin1String("actorNr")
                || key == QLatin1String("roundJack") || key == QLatin1String("roundHangedJack"))
                if (code != evPlayerDropped && code != evPlayerRejoined) continue; // optional there
            // The wrong type depends on the key: an id is text, so it gets a number, and the other
            // keys get the text "x".
            const bool text = key == QLatin1String("id");
            for (const QVariant &bad : {QVariant(), text ? QVariant(5) : QVariant(QStringLiteral("x")), QVariant(QVariantMap{})}) {
                SCOPED_TRACE(testing::Message() << code << " " << key.toStdString() << " " << bad.typeName());
                QVariantMap m = content;
                // An invalid value stands for a missing key; the other two values replace what was
                // there.
                if (bad.isValid()) m.insert(key, bad);
                else m.remove(key);
                EXPECT_FALSE(dev.dec.onEvent(code, overTheWire(m), 1));
                ++broken;
            }
        }
    }
    // Makes sure the skips above have not left the loop with next to nothing to try.
    EXPECT_GT(broken, 40);
    struct Case { const char *what; int code; QVariantMap content; };
    // These mostly have the right keys and types but values no game can have, so a check of types
    // alone would let them through.
    const Case values[] = {
        {"dealer 5", evNewRound, [&] { auto m = captured[1].second; m.insert(QStringLiteral("dealer"), 5); return m; }()},
        {"a deck of 51", evNewRound, [&] { auto m = captured[1].second; auto l = m.value(QStringLiteral("deck")).toList(); l.pop_back(); m.insert(QStringLiteral("deck"), l); return m; }()},
        {"card 0 played", evCardPlayed, [&] { auto m = captured[4].second; m.insert(QStringLiteral("card"), 0); return m; }()},
        {"seat 0 plays", evCardPlayed, [&] { auto m = captured[4].second; m.insert(QStringLiteral("player"), 0); return m; }()},
        {"team 3 wins", evGameOver, {{QStringLiteral("team"), 3}, {QStringLiteral("score"), QVariantList{3, 14}}}},
        {"empty content", evGameOver, {}},
        {"a start with three seats", evStartGame, [&] { auto m = captured[0].second; m.insert(QStringLiteral("players"), m.value(QStringLiteral("players")).toList().mid(0, 3)); return m; }()},
        {"a return without the host's state", evPlayerRejoined, [&] {
             // The state sits inside the nested sync map. toMap gives a copy, so the shortened map
             // has to be put back.
             auto m = captured[11].second;
             auto sync = m.value(QStringLiteral("sync")).toMap();
             sync.remove(QStringLiteral("state"));
             m.insert(QStringLiteral("sync"), sync);
             return m;
         }()},
        {"an unknown code", 105, {}},
        {"code 0", 0, {}},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dev.dec.onEvent(c.code, overTheWire(c.content), 1));
    }
    EXPECT_EQ(quiet(), before) << "no table changed";

    // Proof that the events above were well formed: from the host the game-over one counts.
    EXPECT_TRUE(dev.dec.onEvent(evGameOver, captured[9].second, 1));
    EXPECT_EQ(dev.view.results, 1);
}

TEST(ProtocolFrames, PairsTravelInTheHostFrameAndEachDeviceTurnsThem)
{
    // A device at seat 4 that receives the score (5, 9) shows 9 for its own team; evGameOver
    // with team 2 and (6, 14) is a win at 14 to 6 at seat 2 and a loss at 6 to 14 at seat 3.
    Room r({false, false, false, false});
    for (auto &p : r.peers) r.autoplay(p->actor);
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return r.hostTurnOpen(); }));
    SyncRecord rec = r.at(1).game->snapshot(false);
    // The score is set by hand and sent as a normal turn event, so the test need not play until
    // such a score comes up.
    rec.score = {5, 9};
    r.at(1).enc.turnState(rec);
    // score() stays in the host's frame on each device, (5, 9) everywhere; deviceScore() is what
    // turns the pair for team 2.
    ASSERT_TRUE(r.runUntil([&] {
        for (auto &p : r.peers)
            if (p->game->score() != ScorePair{5, 9}) return false;
        return true;
    }));
    EXPECT_EQ(r.at(4).game->deviceScore(), (ScorePair{9, 5}));
    EXPECT_EQ(r.at(3).game->deviceScore(), (ScorePair{5, 9}));

    // The last known score is still (5, 9), so a result showing 6 and 14 must come from this event
    // and not from the device's own count.
    r.at(1).enc.gameOver(2, {6, 14});
    ASSERT_TRUE(r.runUntil([&] { return r.allShown(); }));
    struct Case { int seat; bool win; ScorePair shown; };
    for (const Case c : {Case{1, false, {6, 14}}, Case{2, true, {14, 6}}, Case{3, false, {6, 14}}, Case{4, true, {14, 6}}}) {
        SCOPED_TRACE(c.seat);
        EXPECT_EQ(r.at(c.seat).view.lastWin, c.win);
        EXPECT_EQ(r.at(c.seat).view.lastPair, c.shown);
    }
}

TEST(ProtocolWaitingRoom, MoveSeatOnlyOnTheHostsOwnRequestBeforeTheStart)
{
    Room r({false, false, false, false});
    std::vector<LobbySeat> lobby = r.seats;
    lobby.pop_back(); // three seated
    // Five lists, so that seats 1 to 4 can be used as the index; list 0 stays empty.
    std::vector<std::vector<LobbySeat>> shown(5);
    for (auto &p : r.peers) {
        Peer *pp = p.get();
        TableDecoder::Hooks h;
        h.lobbyUpdate = [&shown, pp](const std::vector<LobbySeat> &l) { shown[std::size_t(pp->actor)] = l; };
        // Only the host gets a moveSeat hook. It changes the list first and sends it out if the
        // move was possible, so a refused move leaves no event behind.
        if (pp->actor == 1)
            h.moveSeat = [&lobby, pp](int pos) {
                if (proto::moveSeat(lobby, pos)) pp->enc.lobbyUpdate(lobby);
            };
        pp->dec.setHooks(h);
    }
    Peer &host = r.at(1);
    host.enc.lobbyUpdate(lobby);
    r.net.sched.runUntilIdle();
    for (int s = 1; s <= 4; ++s) ASSERT_EQ(shown[std::size_t(s)].size(), 3u) << s;

    r.at(2).enc.moveSeat(2); // not the host's request
    host.enc.moveSeat(3);    // past the end of a list of three
    host.enc.moveSeat(1);    // the host's own entry
    r.net.sched.runUntilIdle();
    // The one update is the list sent at the beginning; none of the three requests added another.
    EXPECT_EQ(r.net.count(evLobbyUpdate), 1);

    // Position 2 changes places with position 3: user-1, user-2, user-3 becomes user-1, user-3,
    // user-2. The seat numbers follow the new places, so user-2 now has 3.
    host.enc.moveSeat(2);
    r.net.sched.runUntilIdle();
    ASSERT_EQ(r.net.count(evLobbyUpdate), 2);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(shown[std::size_t(s)].size(), 3u);
        EXPECT_EQ(shown[std::size_t(s)][1].id, QStringLiteral("user-3"));
        EXPECT_EQ(shown[std::size_t(s)][2].id, QStringLiteral("user-2"));
        EXPECT_EQ(shown[std::size_t(s)][2].num, 3);
    }

    // A forged lobby from another device shows nothing.
    r.at(3).enc.lobbyUpdate(r.seats);
    r.net.sched.runUntilIdle();
    // The forged list has four seats, so a list that still has three was not replaced.
    EXPECT_EQ(shown[2].size(), 3u);

    // Once the match has started, no seat moves.
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return host.game->state() != MatchState::Waiting; }));
    host.enc.moveSeat(2);
    const int updates = r.net.count(evLobbyUpdate);
    // A fixed step is enough to deliver the request. runUntilIdle would also run the timers of the
    // match that has just started.
    r.net.sched.advance(50);
    EXPECT_EQ(r.net.count(evLobbyUpdate), updates);
    for (auto &p : r.peers) p->game->leave();
}

TEST(ProtocolPlayerEvents, EmotesAndChatReachEverySeatFromSeatedSenders)
{
    Room r({false, false, false, false});
    for (auto &p : r.peers) p->view.logs = true;
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return r.at(4).game->state() != MatchState::Waiting; }));
    r.at(2).enc.emote(7);
    r.at(3).enc.emote(QStringLiteral("9")); // an emote set from the backend sends text
    r.at(4).enc.chatMessage(QStringLiteral("nice"), false);
    r.at(1).enc.chatMessage(QStringLiteral("team only"), true);
    r.at(2).enc.partnerSign(5);
    r.net.sched.advance(20);
    for (auto &p : r.peers) {
        SCOPED_TRACE(p->actor);
        // A number and a text with a number in it must look the same once shown: "emote 2 7" and
        // "emote 3 9".
        EXPECT_EQ(p->view.count("emote 2 7"), 1);
        EXPECT_EQ(p->view.count("emote 3 9"), 1);
        EXPECT_NE(std::find(p->view.lines.begin(), p->view.lines.end(), QStringLiteral("P4: nice")), p->view.lines.end());
        // The team message from seat 1 may appear at seats 1 and 3 only, while the open one from
        // seat 4 appears everywhere.
        const bool team = std::find(p->view.lines.begin(), p->view.lines.end(), QStringLiteral("P1: team only"))
                       != p->view.lines.end();
        EXPECT_EQ(team, seatTeam(p->actor) == 1);
    }
    Peer &d = r.at(2);
    // From here on nothing may be shown: an actor without a seat, a sign that is no number, a
    // message that is no text, a missing teamChat and a partner sign out of range.
    const std::size_t shown = d.view.events.size();
    EXPECT_FALSE(d.dec.onEvent(evEmote, {{QStringLiteral("sign"), 7}}, 12)) << "no seat has that actor";
    EXPECT_FALSE(d.dec.onEvent(evEmote, {{QStringLiteral("sign"), QStringLiteral("wave")}}, 1));
    EXPECT_FALSE(d.dec.onEvent(evChatMessage, {{QStringLiteral("msg"), 5}, {QStringLiteral("teamChat"), false}}, 1));
    EXPECT_FALSE(d.dec.onEvent(evChatMessage, {{QStringLiteral("msg"), QStringLiteral("hi")}}, 1));
    EXPECT_FALSE(d.dec.onEvent(evPartnerSign, {{QStringLiteral("sign"), 12}}, 1));
    // The list goes by user id and the event by actor, so the device must find the id through the
    // seat. The message itself is well formed; blocking is what stops it.
    d.dec.setBlockList({QStringLiteral("user-4")});
    EXPECT_FALSE(d.dec.onEvent(evChatMessage, {{QStringLiteral("msg"), QStringLiteral("hi")}, {QStringLiteral("teamChat"), false}}, 4));
    EXPECT_EQ(d.view.events.size(), shown);
    for (auto &p : r.peers) p->game->leave();
}

TEST(ProtocolDroppedPlayer, TheReturningDeviceWaitsForItsRejoinAndFinishesTheGame)
{
    Room r({false, false, false, false});
    for (auto &p : r.peers) r.autoplay(p->actor);
    Peer &host = r.at(1);
    std::unique_ptr<Peer> back;
    bool rejoined = false;
    // Seat 3 drops out in the middle of the game: it is marked gone and taken off the net before
    // the host tells the others.
    r.net.sched.start(9000, [&] {
        r.at(3).gone = true;
        r.net.peers.erase(3);
        host.enc.playerDropped(3, QStringLiteral("user-3"));
    });
    r.net.sched.start(25000, [&] {
        // If the match were already over there would be nothing to return to; rejoined then stays
        // false and the test fails further down.
        if (host.game->state() == MatchState::MatchOver) return;
        MatchConfig c;
        c.offline = false;
        c.host = false;
        c.userId = QStringLiteral("user-3");
        back = std::make_unique<Peer>(r.net, 3, c, 77);
        back->dec.setAwaitingRejoin(true);
        // The swap puts the new device at the table and leaves the old one in back, where it lives
        // on until the test ends. From here r.at(3) means the new device.
        for (auto &p : r.peers)
            if (p->actor == 3) p.swap(back);
        r.autoplay(3);
        // Until its evPlayerRejoined arrives the returning device has no seats and takes
        // no other table event, not even the host's.
        Peer &again = r.at(3);
        // Replays the host's latest events straight into the decoder. The sender is right and the
        // content real, so waiting for the rejoin is the reason they are refused.
        for (int code : {evTurnState, evCardPlayed, evNewRound, evBegPrompt})
            if (const Sent *s = r.net.last(code, 1)) {
                EXPECT_FALSE(again.dec.onEvent(code, s->content, 1)) << code;
            }
        EXPECT_FALSE(again.dec.onEvent(evPlayerRejoined,
                                       {{QStringLiteral("actorNr"), 2}, {QStringLiteral("id"), QStringLiteral("user-2")},
                                        {QStringLiteral("players"), proto::encodeSeatList(r.seats, proto::SeatForm::Rejoin)},
                                        {QStringLiteral("sync"), proto::encodeSyncRecord(host.game->rejoinRecord())}},
                                       1))
            << "another player's return";
        // The return of user-2 must not end the wait of user-3; the device takes only the event
        // that names itself.
        EXPECT_TRUE(again.dec.awaitingRejoin());
        EXPECT_EQ(again.game->seatCount(), 0);
        // The host marks the seat human again (the seat list) before it builds the record.
        host.enc.playerRejoined(3, QStringLiteral("user-3"), r.seats, host.game->rejoinRecord());
        rejoined = true;
    });
    r.start();
    ASSERT_TRUE(r.runUntil([&] { return r.allShown(); }));
    ASSERT_TRUE(rejoined);
    Peer &again = r.at(3);
    EXPECT_FALSE(again.dec.awaitingRejoin());
    EXPECT_EQ(again.game->localNum(), 3);
    // The host's own table has the seat back as a person's, not as a computer's.
    EXPECT_FALSE(host.game->seat(3).comp);
    EXPECT_GT(again.view.count("play 3 "), 0) << "the returning player plays its seat again";
    EXPECT_EQ(again.game->score(), host.game->score());
    EXPECT_EQ(again.view.lastWin, host.game->score()[0] == 14);
    EXPECT_EQ(again.view.results, 1);
    // After the swap back holds the first device, so this checks that the old one stayed out of
    // the game.
    EXPECT_TRUE(back->gone);
    EXPECT_EQ(r.net.count(evPlayerDropped), 1);
    for (auto &p : r.peers) p->game->leave();
}
