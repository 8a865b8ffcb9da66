// The controller's online modes: a host and other devices joined by an in-memory relay on
// virtual time (reliable, in order per sender, every event back to its sender too).
#include "testkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

using namespace corvane;
using namespace corvane::test;

namespace {

// A message on the in-memory wire, holding the call to make on the receiving game. Requests travel
// from a device to the host, which judges them; other events are the host's decisions and are
// applied by the devices, the host's own included. A game's call on its sender thus becomes
// Device::out, then Relay::send, then, after the latency, Device::receive and apply. The sender's
// actor number is passed to apply so the host can check who asks.
struct Ev {
    bool request = false;
    const char *name = "";
    std::function<void(GameClass &, int sender)> apply;
};

struct Device;

// Hands an event to the registered devices through the shared virtual clock, so a run is
// repeatable and long waits cost no real time. It stores raw Device pointers, also inside
// scheduled deliveries, so a device must outlive the deliveries already on their way to it.
struct Relay {
    VirtualScheduler &sched;
    int latency = 5;
    std::map<int, Device *> devices; // by actor number
    int hostActor = 1;
    std::map<int, std::int64_t> stallUntil; // deliveries to an actor held until then
    // One entry per send, written before the fan-out. The count therefore does not depend on how
    // many devices are registered or whether they accept the event.
    std::vector<std::pair<int, std::string>> sent; // (sender, event name)
    std::map<int, std::int64_t> lastDue;
    explicit Relay(VirtualScheduler &s) : sched(s) {}
    void send(int from, Ev ev);
};

// One player's device: a game, the view that records what it shows, and the sender that turns the
// game's outgoing calls into relay events.
struct Device : ITableSender {
    Relay &relay;
    int actor;
    RecordingView view;
    std::unique_ptr<GameClass> game;
    // Set when the device drops off the network. It silences both directions, so an event
    // scheduled before the drop still arrives at receive but does nothing.
    bool gone = false;

    Device(Relay &r, int a, MatchConfig cfg, std::uint64_t seed) : relay(r), actor(a), view(&r.sched)
    {
        game = std::make_unique<GameClass>(cfg, &r.sched, &view, this, seed);
        // Registering replaces an earlier device of the same actor. A returning player relies on
        // this to receive the seat's events in place of the old device.
        relay.devices[a] = this;
    }
    void receive(int sender, const Ev &ev)
    {
        if (gone || game->left()) return;
        // Host decisions count only from the host's actor number, so a game on another device
        // cannot steer the table by broadcasting them.
        if (!ev.request && sender != relay.hostActor) return;
        // Requests reach the whole table but are answered only by a game configured as an online
        // host; the other devices ignore them.
        if (ev.request && !(game->config().host && !game->config().offline)) return;
        ev.apply(*game, sender);
    }
    void out(bool request, const char *name, std::function<void(GameClass &, int)> fn)
    {
        if (gone) return;
        relay.send(actor, {request, name, std::move(fn)});
    }
    // The record is captured by value because apply runs after the relay latency, when the
    // caller's reference may no longer be valid. The actor number given to the host is the
    // relay's, not something stated in the request.
    void cardRequest(const CardRequest &r) override { out(true, "cardRequest", [r](GameClass &g, int s) { g.hostPlay(r, s); }); }
    void begChoice(bool b) override { out(true, "begChoice", [b](GameClass &g, int s) { g.hostBeg(b, s); }); }
    void dealerChoice(bool b) override { out(true, "dealerChoice", [b](GameClass &g, int s) { g.hostBegResponse(b, s); }); }
    void begPrompt() override { out(false, "begPrompt", [](GameClass &g, int) { g.onBegPrompt(); }); }
    void begDecided(bool b) override { out(false, "begDecided", [b](GameClass &g, int) { g.onBegDecided(b); }); }
    void dealerDecided(bool b) override { out(false, "dealerDecided", [b](GameClass &g, int) { g.onDealerDecided(b); }); }
    void turnState(const SyncRecord &r) override { out(false, "turnState", [r](GameClass &g, int) { g.onTurnState(r); }); }
    void cardPlayed(const CardPlayed &p) override { out(false, "cardPlayed", [p](GameClass &g, int) { g.onCardPlayed(p); }); }
    void trickComplete(const SyncRecord &r) override { out(false, "trickComplete", [r](GameClass &g, int) { g.onTrickComplete(r); }); }
    void roundComplete(const SyncRecord &r) override { out(false, "roundComplete", [r](GameClass &g, int) { g.onRoundComplete(r); }); }
    void newRound(const NewRoundRecord &r) override { out(false, "newRound", [r](GameClass &g, int) { g.onNewRound(r); }); }
    void gameOver(int t, const ScorePair &s) override { out(false, "gameOver", [t, s](GameClass &g, int) { g.onGameOver(t, s); }); }
};

void Relay::send(int from, Ev ev)
{
    // Logged at sending time, so a test can see that the host has decided before any device, the
    // host included, has applied it.
    sent.push_back({from, ev.name});
    for (auto &[actor, dev] : devices) {
        Device *d = dev;
        std::int64_t due = sched.now() + latency;
        // A stall whose time has passed has no effect, since the maximum then picks the normal due
        // time. With a stall until 6500, an event sent at 4100 is due at 6500 and one sent at 6498
        // at 6503.
        if (stallUntil.count(actor)) due = std::max(due, stallUntil[actor]);
        // Without this, an event sent just after a stall is lifted or changed could get an earlier
        // due time than one still waiting.
        due = std::max(due, lastDue[actor]); // in order per receiver
        lastDue[actor] = due;
        sched.start(int(due - sched.now()), [d, from, ev] { d->receive(from, ev); });
    }
}

// A whole table in one process. The member order matters: the relay refers to the scheduler and
// the devices refer to both, so they are built in this order and destroyed in reverse.
struct Table {
    VirtualScheduler sched;
    Relay relay{sched};
    std::vector<std::unique_ptr<Device>> devs;
    std::vector<LobbySeat> seats;

    // humans: seats played by a device (seat 1 is the host).
    Table(std::vector<bool> comp, MatchConfig base = {}, std::uint64_t seed = 3)
    {
        seats = seatList(comp, 0);
        // The factory gives each device the shared relay and its seat number as actor number, so
        // seat and actor are the same value throughout these tests.
        devs = humanDevices<Device>(comp, base, seed, [this](int s, const MatchConfig &c, std::uint64_t sd) {
            return std::make_unique<Device>(relay, s, c, sd);
        });
    }
    // Searches the devices the table owns, including those already gone. A replacement device kept
    // elsewhere is not found here; relay.devices holds the one currently connected.
    Device &dev(int seat)
    {
        for (auto &d : devs)
            if (d->actor == seat) return *d;
        throw std::runtime_error("no device");
    }
    void start(std::vector<CardId> deck = {}, int dealer = 0)
    {
        Device &h = dev(1);
        // An empty deck or a dealer of 0 means "use what the host's game has". Values passed in
        // make a rigged deal.
        StartRecord st{deck.empty() ? h.game->deck() : deck, dealer ? dealer : h.game->dealer()};
        auto seatsCopy = seats;
        // The start goes through the relay like other host events, so the host begins from the
        // same record, deck and seats as the other devices, after the same latency.
        h.out(false, "startGame", [st, seatsCopy](GameClass &g, int) { g.onStartGame(st, seatsCopy); });
    }
    // Agents answer every local decision after a pause.
    void autoplay(int seat, int think = 300)
    {
        // Looks in the relay rather than in devs, so it picks the device now connected for the
        // seat. It throws if the seat has none, for example after a drop.
        Device &d = *relay.devices.at(seat);
        GameClass *g = d.game.get();
        autoplayDevice(g, d.view, &sched, think);
    }
    // Tests the condition before each event and so stops at the first moment it holds, with later
    // events still pending. An empty queue ends the run early, and max keeps a game that goes on
    // scheduling from hanging the test.
    bool runUntil(const std::function<bool()> &pred, std::size_t max = 2000000)
    {
        for (std::size_t i = 0; i < max; ++i) {
            if (pred()) return true;
            if (!sched.runOne()) return pred();
        }
        return pred();
    }
    bool allShown()
    {
        // Devices that are gone are skipped, as they can no longer be expected to show a result.
        for (auto &d : devs)
            if (!d->gone && d->view.results == 0) return false;
        return true;
    }
};

// Keeps the events that describe the course of the game, cards, tricks and awards, and drops the
// times and the rest. Two devices can then be compared even if they showed the same things at
// different moments or had different dialogs.
std::vector<std::string> plays(const RecordingView &v)
{
    std::vector<std::string> out;
    for (const auto &e : v.events)
        if (e.what.rfind("play ", 0) == 0 || e.what.rfind("trick ", 0) == 0 || e.what.rfind("award ", 0) == 0)
            out.push_back(e.what);
    return out;
}

} // namespace

// The parameter lists seats 1 to 4 in order; true marks a computer seat, false a seat with its own
// device.
class OnlineGame : public testing::TestWithParam<std::vector<bool>> {};

TEST_P(OnlineGame, EveryDevicePlaysTheSameGameToTheHostsResult)
{
    Table t(GetParam());
    for (auto &d : t.devs) t.autoplay(d->actor);
    t.start();
    // Waits for results on the devices rather than for an idle scheduler, so the scores are
    // compared once every connected device has shown the end.
    ASSERT_TRUE(t.runUntil([&] { return t.allShown(); }));
    const ScorePair final = t.dev(1).game->score();
    EXPECT_TRUE(final[0] == 14 || final[1] == 14);
    for (auto &d : t.devs) {
        SCOPED_TRACE(d->actor);
        EXPECT_EQ(d->game->state(), MatchState::MatchOver);
        EXPECT_EQ(d->game->score(), final);
        EXPECT_EQ(d->view.results, 1);
        // Each view reports the result from its own side: the score is indexed by team number
        // minus one, so with a final score of 14 to 9, seat 1 must see a win and seat 2 a loss.
        EXPECT_EQ(d->view.lastWin, final[seatTeam(d->actor) - 1] == 14);
        EXPECT_EQ(plays(d->view), plays(t.dev(1).view));
    }
    // After leaving, the games must let the clock run dry. Work still pending here would mean that
    // a timer or step outlives its game.
    for (auto &d : t.devs) d->game->leave();
    t.sched.runUntilIdle();
    EXPECT_EQ(t.sched.pending(), 0u);
}

// The three tables are two human partners with computer opponents, two human opponents with
// computer partners, and four humans.
INSTANTIATE_TEST_SUITE_P(Seats, OnlineGame,
                         testing::Values(std::vector<bool>{false, true, false, true},
                                         std::vector<bool>{false, false, true, true},
                                         std::vector<bool>{false, false, false, false}));

TEST(OnlineGame, BurstsAfterStallsGiveTheSameGame)
{
    // Device 3's deliveries stall for 2.5 s every 6 s and then arrive together, so host events
    // reach it while its own steps are still pending.
    Table t({false, true, false, true});
    for (auto &d : t.devs) t.autoplay(d->actor);
    // The function schedules itself again, so the queue does not run empty and the test has to
    // stop on a condition. It is captured by reference and must stay in scope while the scheduler
    // runs. The first stalls hold deliveries from 4000 to 6500 and from 10000 to 12500.
    std::function<void()> stall = [&] {
        t.relay.stallUntil[3] = t.sched.now() + 2500;
        t.sched.start(6000, stall);
    };
    t.sched.start(4000, stall);
    t.start();
    ASSERT_TRUE(t.runUntil([&] { return t.allShown(); }));
    EXPECT_EQ(plays(t.dev(3).view), plays(t.dev(1).view));
    EXPECT_EQ(t.dev(3).game->score(), t.dev(1).game->score());
}

namespace {
// A host alone at the table with three remote humans whose requests the test makes itself.
struct LoneHost {
    Table t{{false, false, false, false}};
    Device *host;
    LoneHost(std::vector<CardId> deck, int dealer, MatchConfig cfg = {}, std::vector<bool> comp = {false, false, false, false})
    {
        t.seats = seatList(comp, 0);
        // The owned devices and the relay's pointers to them are cleared together, before anything
        // is sent; otherwise the start event would go to destroyed devices.
        t.devs.clear();
        t.relay.devices.clear();
        MatchConfig c = cfg;
        c.offline = false;
        c.host = true;
        c.userId = QStringLiteral("user-1");
        t.devs.push_back(std::make_unique<Device>(t.relay, 1, c, 5));
        host = t.devs.back().get();
        t.start(deck, dealer);
    }
    GameClass &g() { return *host->game; }
    // Counts the host's broadcasts, not the requests. A refused request leaves the number
    // unchanged, which is how the tests tell a refusal from an accepted card.
    int cardsPlayed() const
    {
        int n = 0;
        for (auto &[s, name] : t.relay.sent) n += name == std::string("cardPlayed");
        return n;
    }
    void request(int sender, CardRequest r)
    {
        // The request goes straight to receive, without the relay's latency or log entry, but runs
        // as a scheduler step. Advancing by 1 ms delivers it while events the host sends in answer
        // are still 5 ms away, so a following request can meet a host that has not yet applied its
        // own decision.
        t.sched.start(0, [this, sender, r] { host->receive(sender, {true, "cardRequest", [r](GameClass &g, int s) { g.hostPlay(r, s); }}); });
        t.sched.advance(1);
    }
    // Applies the request at once, with no time passing, so two calls in a row act like two
    // presses before the first decision has come back. It still goes through receive and its host
    // check.
    void fromActor(int sender, std::function<void(GameClass &, int)> fn)
    {
        host->receive(sender, {true, "req", std::move(fn)});
    }
};

// Dealer 1: seats 2, 3, 4, 1 are dealt in that order.
std::vector<CardId> dealer1Deck(Hand s2, Hand s3, Hand s4, Hand s1, CardId kick)
{
    std::vector<CardId> f;
    for (auto *h : {&s2, &s3, &s4, &s1}) f.insert(f.end(), h->begin(), h->end());
    f.push_back(kick);
    return riggedDeck(f);
}
} // namespace

TEST(HostChecks, OnlyTheFirstLegalRequestFromAnEntitledSenderIsPlayed)
{
    // Seat 4 is a computer whose partner, seat 2, is a human on another device.
    MatchConfig cfg;
    LoneHost h(dealer1Deck({H(2), H(5), S(3), C(4), C(6), C(8)}, {H(3), H(7), S(9), D(4), D(6), D(8)},
                           {H(4), S(2), S(4), D(3), D(5), D(7)}, {H(6), H(8), H(9), C(3), C(5), C(7)}, S(10)),
               1, cfg, {false, false, false, true});
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::BegPending; }));
    h.fromActor(2, [](GameClass &g, int s) { g.hostBeg(false, s); }); // seat 2 stays
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::TurnPending; }));
    ASSERT_EQ(h.g().currPlayer(), 2);

    // The cases of a list share one game and depend on their order: a refusal must leave the turn
    // open for the next case, and an accepted card uses it up. The second card for the turn is
    // sent before the host has received its own event for the first, so it must be refused
    // although the turn has not visibly moved on.
    struct Case { const char *what; int sender; CardRequest req; bool played; };
    const Case lead[] = {
        {"not entitled", 3, {H(2), 2, false}, false},
        {"not the seat to move", 3, {H(3), 3, false}, false},
        {"card not held", 2, {H(3), 2, false}, false},
        {"entitled and held", 2, {H(2), 2, false}, true},
        {"a second card for the turn", 1, {H(5), 2, true}, false},
    };
    for (const auto &c : lead) {
        SCOPED_TRACE(c.what);
        const int before = h.cardsPlayed();
        h.request(c.sender, c.req);
        EXPECT_EQ(h.cardsPlayed() - before, c.played ? 1 : 0);
    }
    // Waits until the host has applied the accepted card and opened the next turn; requests made
    // sooner would test the previous turn.
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::TurnPending && h.g().currPlayer() == 3; }));
    const Case follow[] = {
        {"under the led suit with hearts in hand", 3, {S(9), 3, false}, true},
    };
    // Seat 3 holds hearts: the nine of spades (trump, no trump in the trick yet) is legal.
    for (const auto &c : follow) {
        SCOPED_TRACE(c.what);
        const int before = h.cardsPlayed();
        h.request(c.sender, c.req);
        EXPECT_EQ(h.cardsPlayed() - before, 1);
    }
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::TurnPending && h.g().currPlayer() == 4; }));
    // Seat 4 (computer): its human partner's device may play it, seat 3's may not; diamonds are
    // illegal while it holds hearts, and a spade under the nine is under-trumping.
    const Case comp[] = {
        {"partner of a computer seat: illegal suit", 2, {D(3), 4, false}, false},
        {"under-trump", 2, {S(2), 4, false}, false},
        {"the other team's device", 3, {H(4), 4, false}, false},
        {"partner of a computer seat: legal", 2, {H(4), 4, false}, true},
    };
    for (const auto &c : comp) {
        SCOPED_TRACE(c.what);
        const int before = h.cardsPlayed();
        h.request(c.sender, c.req);
        EXPECT_EQ(h.cardsPlayed() - before, c.played ? 1 : 0);
    }
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::TurnPending && h.g().currPlayer() == 1; }));
    // A request naming no card stands for the first card of the hand.
    h.request(1, {0, 1, false});
    // Three cards lie on the table before this play, so the condition holds once the fourth is
    // down or the trick has been cleared. The played card is read from the round's list, which
    // does not depend on which of the two was seen.
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().tableCards().empty() || h.g().tableCards().size() == 4; }));
    // The six of hearts was dealt first to seat 1 and also follows the led suit.
    EXPECT_EQ(h.g().roundPlays().back().card, H(6));
}

TEST(HostChecks, BegAndDealerRequestsFollowTheState)
{
    LoneHost h(dealer1Deck({H(2), H(5), S(3), C(4), C(6), C(8)}, {H(3), H(7), S(9), D(4), D(6), D(8)},
                           {H(4), S(2), S(4), D(3), D(5), D(7)}, {H(6), H(8), H(9), C(3), C(5), C(7)}, S(10)),
               1);
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().hostFallbackActive(); }));
    // Counts decisions by event name in the relay log. It shows at once whether a request was
    // accepted, before the event has been delivered.
    auto count = [&](const char *n) {
        int k = 0;
        for (auto &[s, name] : h.t.relay.sent) k += name == std::string(n);
        return k;
    };
    h.fromActor(3, [](GameClass &g, int s) { g.hostBeg(true, s); }); // not the begger
    EXPECT_EQ(count("begDecided"), 0);
    EXPECT_TRUE(h.g().hostFallbackActive()) << "a dropped request leaves the fallback running";
    // The second answer comes at the same virtual time, before the first decision has returned to
    // the host. It must be dropped on the host's own record of having decided, not on the state
    // the event brings later.
    h.fromActor(2, [](GameClass &g, int s) { g.hostBeg(true, s); });
    h.fromActor(2, [](GameClass &g, int s) { g.hostBeg(false, s); }); // a press after the timeout
    EXPECT_EQ(count("begDecided"), 1);
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::DealerPending; }));
    h.fromActor(1, [](GameClass &g, int s) { g.hostBegResponse(true, s); }); // the dealer is the host
    h.fromActor(1, [](GameClass &g, int s) { g.hostBegResponse(false, s); });
    EXPECT_EQ(count("dealerDecided"), 1);
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::TurnPending; }));
    EXPECT_EQ(h.g().score()[1], 1) << "the begging team got the point";
    EXPECT_EQ(h.g().currPlayer(), 2);
    // A late answer during the begger's turn neither plays nor cancels the card fallback.
    ASSERT_TRUE(h.g().hostFallbackActive());
    h.fromActor(1, [](GameClass &g, int s) { g.hostBegResponse(false, s); });
    EXPECT_TRUE(h.g().hostFallbackActive());
    // The 20 ms tolerance covers relay latency and the gap between the timer's start and the
    // moment the test notes the time.
    const auto turnAt = h.t.sched.now();
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().roundPlays().size() == 1; }));
    EXPECT_NEAR(double(h.t.sched.now() - turnAt), 35000.0, 20.0) << "the host's fallback plays after 35000 ms";
}

namespace {
// A time limit setting and the expected outcome if the player to move does nothing.
struct Timeline {
    // Milliseconds per tick of the player's own timer, which runs for four ticks: 7500 gives 30000
    // ms, ahead of the host's 35000, while 15000 gives 60000 and comes too late.
    int toLimit;
    bool autoTimer;
    bool ownDevice; // the silent player's own device decides (else the host's fallback)
    // Expected virtual milliseconds from the start of the turn until the card has been played on
    // the player's device.
    std::int64_t at;
};
// Found by GoogleTest through the type's namespace, so it must stay in the same one as Timeline.
// It makes failing parameters readable.
void PrintTo(const Timeline &t, std::ostream *os) { *os << t.toLimit << (t.autoTimer ? " limit" : " no limit"); }
} // namespace

class SilentPlayer : public testing::TestWithParam<Timeline> {};

TEST_P(SilentPlayer, CardIsPlayedByTheOwnTimerOrTheHostsFallback)
{
    const auto p = GetParam();
    MatchConfig cfg;
    cfg.toLimit = p.toLimit;
    cfg.autoTimerOn = p.autoTimer;
    Table t({false, false, true, true}, cfg);
    // Seat 2 is a human seat without an agent; that is what makes it silent.
    t.autoplay(1);
    // Seat 2 begs and answers nothing; it decides only the beg through its own timer.
    Device &b = t.dev(2);
    t.start(dealer1Deck({H(2), H(5), S(3), C(4), C(6), C(8)}, {H(3), H(7), S(9), D(4), D(6), D(8)},
                        {H(4), S(2), S(4), D(3), D(5), D(7)}, {H(6), H(8), H(9), C(3), C(5), C(7)}, S(10)),
            1);
    ASSERT_TRUE(t.runUntil([&] { return b.view.count("activate") == 1; }));
    const auto turnAt = t.sched.now();
    // Marks the log position so that requests from before this turn are not counted below.
    const auto sentBefore = t.relay.sent.size();
    ASSERT_TRUE(t.runUntil([&] { return b.game->roundPlays().size() == 1; }));
    int from = 0;
    // The host's fallback also goes out as a card request, with the host as sender. The sender
    // therefore shows who decided: 2 for the player's own timer, 1 for the fallback.
    for (auto i = sentBefore; i < t.relay.sent.size(); ++i)
        if (t.relay.sent[i].second == "cardRequest") from = t.relay.sent[i].first;
    EXPECT_EQ(from, p.ownDevice ? 2 : 1);
    EXPECT_NEAR(double(t.sched.now() - turnAt), double(p.at), 20.0);
    // The beg's own timer (4 ticks) beats the host's 35 s only at 7500 ms a tick.
    EXPECT_EQ(b.view.warnings, (p.ownDevice ? 1 : 0) + (p.toLimit == 7500 ? 1 : 0));
    EXPECT_FALSE(b.game->decisionTimerActive()) << "the card's arrival ends the player's timer";
}

INSTANTIATE_TEST_SUITE_P(Limits, SilentPlayer,
                         testing::Values(Timeline{7500, true, true, 30000}, Timeline{15000, true, false, 35000},
                                         Timeline{22500, true, false, 35000}, Timeline{7500, false, false, 35000}));

TEST(SilentPlayer, BegIsDecidedByTheOwnTimerAtThirtySecondsOrByTheHost)
{
    for (int limit : {7500, 15000}) {
        SCOPED_TRACE(limit);
        MatchConfig cfg;
        cfg.toLimit = limit;
        Table t({false, false, true, true}, cfg);
        t.autoplay(1);
        t.start(dealer1Deck({H(2), H(5), S(3), C(4), C(6), C(8)}, {H(3), H(7), S(9), D(4), D(6), D(8)},
                            {H(4), S(2), S(4), D(3), D(5), D(7)}, {H(6), H(8), H(9), C(3), C(5), C(7)}, S(10)),
                1);
        Device &b = t.dev(2);
        ASSERT_TRUE(t.runUntil([&] { return b.view.count("dialog beg") == 1; }));
        const auto at = t.sched.now();
        // Accepts either answer, so the wait ends whoever decides and whatever the choice is. The
        // branches below then check the time and, through the player's statistics, whose decision
        // it was.
        ASSERT_TRUE(t.runUntil([&] { return b.view.count("beg 2") + b.view.count("stay 2") == 1; }));
        const auto took = t.sched.now() - at;
        if (limit == 7500) {
            EXPECT_NEAR(double(took), 30000.0, 20.0);
            EXPECT_EQ(b.view.count("beg 2"), 1);
            EXPECT_EQ(b.game->stats().beg, 1);
        } else {
            EXPECT_NEAR(double(took), 35000.0, 20.0);
            EXPECT_EQ(b.game->stats().beg, 0) << "the host decided, not the player";
        }
    }
}

namespace {
// A device other than the host, fed host events by hand.
struct Follower {
    VirtualScheduler sched;
    RecordingView view{&sched};
    std::unique_ptr<GameClass> g;
    explicit Follower(MatchConfig cfg = {}, int seat = 2)
    {
        cfg.offline = false;
        cfg.host = false;
        cfg.userId = QStringLiteral("user-%1").arg(seat);
        // There is no sender behind this game, so its local decisions reach no host; a test that
        // makes one must also supply the host's answer.
        g = std::make_unique<GameClass>(cfg, &sched, &view, nullptr, 1);
    }
    void start(std::vector<CardId> deck, int dealer)
    {
        g->onStartGame({deck, dealer}, seatList({false, false, false, false}, 0));
        sched.runUntilIdle();
    }
    void newRound(std::vector<CardId> deck, int dealer, ScorePair score)
    {
        g->onNewRound({deck, dealer, score});
        sched.runUntilIdle();
    }
    // The events must come in this order: the beg has to be prompted and decided before a turn can
    // open. The turn record is the game's own snapshot, so it agrees with the state the device
    // already has.
    void toPlay() // stay, then the first turn
    {
        g->onBegPrompt();
        g->onBegDecided(false);
        g->onTurnState(g->snapshot(false));
        sched.runUntilIdle();
    }
};
} // namespace

TEST(Follower, KickToWinEndsTheMatchAtTheKick)
{
    for (bool k2w : {false, true}) {
        MatchConfig cfg;
        cfg.kickToWin = k2w;
        Follower f(cfg);
        const auto deck = dealer1Deck({C(2), C(3), C(4), C(5), C(7), C(8)}, {H(2), H(3), H(4), H(5), H(7), H(8)},
                                      {S(2), S(3), S(4), S(5), S(7), S(8)}, {D(A), D(10), D(K), D(Q), D(J), D(9)}, C(6));
        f.start(deck, 2);
        // The score in the new round's record replaces whatever the first deal left, so the kick
        // is judged from 12. The six takes team 1 from 12 to 14, which ends the match here only
        // when kickToWin is set.
        f.newRound(deck, 1, {12, 3}); // dealer seat 1, team 1 at 12 kicks a six
        if (k2w) {
            EXPECT_EQ(f.g->state(), MatchState::MatchOver);
            EXPECT_EQ(f.g->score(), (ScorePair{14, 3}));
            f.g->onBegPrompt();
            EXPECT_EQ(f.view.dialogs, 0) << "no beg decision after a winning kick";
            EXPECT_EQ(f.view.results, 1) << "its own result after the 7500 ms wait";
        } else {
            EXPECT_EQ(f.g->state(), MatchState::Dealt);
            EXPECT_EQ(f.g->score(), (ScorePair{12, 3}));
        }
    }
}

TEST(Follower, GivenPointAtThirteenWinsAndTheHostsResultIsShown)
{
    Follower f;
    const auto deck = dealer1Deck({C(2), C(3), C(4), C(5), C(7), C(8)}, {H(2), H(3), H(4), H(5), H(7), H(8)},
                                  {S(2), S(3), S(4), S(5), S(7), S(8)}, {D(A), D(10), D(K), D(Q), D(J), D(9)}, C(10));
    f.start(deck, 1);
    f.newRound(deck, 1, {4, 13});
    f.g->onBegPrompt();
    EXPECT_EQ(f.view.dialogs, 1) << "seat 2 is the local begger";
    // The local press and the host's decision are separate steps. The press counts in the player's
    // statistics, and the beg takes effect with the host's event.
    f.g->localBeg(true);
    f.g->onBegDecided(true);
    f.g->onDealerDecided(true);
    EXPECT_EQ(f.g->state(), MatchState::MatchOver);
    EXPECT_EQ(f.g->score(), (ScorePair{4, 14}));
    EXPECT_EQ(f.g->stats().beg, 1);
    // Stays well inside the 7500 ms the device would wait before showing its own result, so the
    // host's game over arrives first and has to cancel that wait.
    f.sched.advance(1000);
    f.g->onGameOver(2, {4, 14});
    EXPECT_EQ(f.view.results, 1);
    EXPECT_TRUE(f.view.lastWin);
    EXPECT_EQ(f.view.lastPair, (ScorePair{14, 4})) << "the local team first";
    // Runs past the end of the wait; a timer left active would show a second result.
    f.sched.advance(10000);
    EXPECT_EQ(f.view.results, 1) << "the wait was cancelled";
    EXPECT_EQ(f.view.count("play"), 0);
}

namespace {
// One round's outcome as the host reports it, with the awards a follower must show, in order, and
// the score it must reach.
struct ScoringCase {
    const char *what;
    ScorePair before;
    std::vector<RoundPlay> plays;
    CardId kick;
    // The seat credited with the jack, or 0 if there is none: 4 gives the award to team 2. In the
    // hanged jack case, 1 credits team 1.
    int jack, hanged;
    ScorePair gamePts;
    // What the Game award is worth when one team has more game points; the tie case shows that a
    // tie pays 1 point even when this is 2.
    int gameValue;
    std::vector<std::pair<AwardKind, int>> awards;
    ScorePair after;
};
void PrintTo(const ScoringCase &c, std::ostream *os) { *os << c.what; }
} // namespace

class RoundScoring : public testing::TestWithParam<ScoringCase> {};

TEST_P(RoundScoring, AwardsInOrderAndStopsAtAWin)
{
    const auto &c = GetParam();
    MatchConfig cfg;
    cfg.gamePointsValue = c.gameValue;
    Follower f(cfg);
    const auto deck = dealer1Deck({C(2), C(3), C(4), C(5), C(7), C(8)}, {H(2), H(3), H(4), H(5), H(7), H(8)},
                                  {S(2), S(3), S(4), S(5), S(7), S(8)}, {D(A), D(10), D(K), D(Q), D(J), D(9)}, C(10));
    f.start(deck, 1);
    f.toPlay();
    ASSERT_EQ(f.g->state(), MatchState::TurnPending);
    SyncRecord r;
    r.score = c.before;
    r.cardPlayed = c.plays;
    r.currentPlayer = 2;
    // The record's trump card counts, not the one from the rigged deal: the deck kicks a club, but
    // the cases are scored with spades as trump.
    r.trumpCard = {c.kick};
    r.roundJack = c.jack;
    r.roundHangedJack = c.hanged;
    r.gamePts = c.gamePts;
    f.g->onRoundComplete(r);
    // Long enough for the awards, which are shown over time, yet a fixed moment, so a round that
    // did not end the match is still seen in NextDeal.
    f.sched.advance(7000);
    EXPECT_EQ(f.view.awards, c.awards);
    EXPECT_EQ(f.g->score(), c.after);
    const bool won = c.after[0] == 14 || c.after[1] == 14;
    EXPECT_EQ(f.g->state(), won ? MatchState::MatchOver : MatchState::NextDeal);
}

// Seat 1 deals, so a tie in game points goes to team 2. In the Game Points 2 case, team 1 takes
// High and Low for 2, while team 2 gets 1 for the jack and 2 for having 30 against 12, giving 2 to
// 3. In the first case High already makes 14, so Low, Jack and Game are not awarded.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundScoring,
    testing::Values(
        ScoringCase{"High wins at 13: nothing more", {13, 5}, {{1, S(A)}, {2, S(2)}}, S(6), 1, 0, {0, 30}, 1,
                    {{AwardKind::High, 1}}, {14, 5}},
        ScoringCase{"one trump is High and Low", {0, 0}, {{2, S(7)}, {3, H(10)}}, S(6), 0, 0, {10, 0}, 1,
                    {{AwardKind::High, 2}, {AwardKind::Low, 2}, {AwardKind::Game, 1}}, {1, 2}},
        ScoringCase{"own jack and Game Points 2", {0, 0}, {{1, S(K)}, {2, S(J)}, {3, S(2)}}, S(6), 4, 0, {12, 30}, 2,
                    {{AwardKind::High, 1}, {AwardKind::Low, 1}, {AwardKind::Jack, 2}, {AwardKind::Game, 2}}, {2, 3}},
        ScoringCase{"hanged jack caps at 14", {12, 0}, {{2, S(K)}, {4, S(2)}, {1, S(J)}}, S(6), 0, 1, {0, 0}, 1,
                    {{AwardKind::High, 2}, {AwardKind::Low, 2}, {AwardKind::HangedJack, 1}}, {14, 2}},
        ScoringCase{"tie goes to the side that did not deal, 1 point", {0, 0}, {{1, S(K)}, {2, S(2)}}, S(6), 0, 0,
                    {20, 20}, 2, {{AwardKind::High, 1}, {AwardKind::Low, 2}, {AwardKind::Game, 2}}, {1, 2}},
        ScoringCase{"no trump played: no High, no Low", {3, 4}, {{1, H(K)}, {2, H(2)}}, S(6), 0, 0, {0, 0}, 1,
                    {{AwardKind::Game, 2}}, {3, 5}}));

TEST(Takeover, TheDeviceFinishesTheMatchFromAnyMoment)
{
    // The host vanishes at many moments of a match; the other device must finish it offline.
    for (int cut = 4500; cut < 200000; cut += 7919) {
        SCOPED_TRACE(cut);
        Table t({false, true, false, true});
        for (auto &d : t.devs) t.autoplay(d->actor);
        Device &host = t.dev(1);
        Device &b = t.dev(3);
        t.sched.start(cut, [&] {
            if (host.game->state() == MatchState::MatchOver) return;
            // Marked gone before leaving, so nothing the host does while leaving is sent.
            // Deliveries already scheduled keep a pointer to it; that holds because the table
            // still owns the device.
            host.gone = true;
            host.game->leave();
            t.relay.devices.erase(1);
            if (b.game->state() != MatchState::MatchOver) b.game->goOffline();
        });
        t.start();
        ASSERT_TRUE(t.runUntil([&] { return b.view.results > 0; }));
        const auto s = b.game->score();
        EXPECT_TRUE(s[0] == 14 || s[1] == 14);
        // Every trick is decided once: game points of a round never exceed 80.
        int pts = 0;
        for (const auto &e : b.view.events) {
            // A new deck starts a new round, so the sum starts again. A trick decided twice around
            // the takeover would be counted twice and could push the sum over the limit.
            if (e.what == "deck") pts = 0;
            if (e.what.rfind("trick ", 0) == 0) {
                // Skips the six characters of "trick " and reads the winner and the trick's
                // points.
                std::istringstream in(e.what.substr(6));
                int w, p;
                in >> w >> p;
                pts += p;
                ASSERT_LE(pts, 80);
            }
        }
        b.game->leave();
        EXPECT_EQ(t.sched.pending(), 0u);
    }
}

TEST(Takeover, AfterASquashTheSameDealerDealsANewDeck)
{
    Table t({false, true, false, true});
    Device &host = t.dev(1);
    Device &b = t.dev(3);
    // Dealer 2: seat 3 begs (device 3 agent below), the computer dealer allows, four hearts kicked.
    std::vector<CardId> f = {S(7), S(8), S(9), S(10), S(Q), S(K)}; // seat 3
    auto pad = filler({}, 18);
    f.insert(f.end(), pad.begin(), pad.end());
    f.push_back(H(6));
    std::vector<CardId> pad2 = {D(10), D(J), D(A), D(6), C(6), C(J), C(A), D(K), S(A), S(6), S(J), S(2)};
    f.insert(f.end(), pad2.begin(), pad2.end());
    f.push_back(H(J));
    std::vector<CardId> pad3 = {S(3), S(4), S(5), H(10), H(Q), H(K), H(3), H(4), H(5), H(7), H(8), H(9)};
    f.insert(f.end(), pad3.begin(), pad3.end());
    f.push_back(H(A));
    f.push_back(H(2));
    const auto deck = riggedDeck(f);
    ASSERT_EQ(deck.size(), 52u);
    ASSERT_EQ(deck[51], H(2));
    t.autoplay(1);
    b.view.onDialog = [&](Dialog d, int) {
        if (d == Dialog::Beg) t.sched.start(100, [&] { b.game->localBeg(true); });
    };
    // Device 3 plays no cards; the test is over once the new deck has been dealt.
    b.view.onActivate = nullptr;
    int dealer = 0;
    t.sched.start(0, [&] {}); // keep the loop going
    bool cut = false;
    t.start(deck, 2);
    ASSERT_TRUE(t.runUntil([&] {
        // The condition runs between events, so the host is removed right after the squash shows
        // and before the new deal. The flag makes the switch happen once, although the condition
        // is tested again after each event.
        if (!cut && b.view.count("squash") == 1) {
            cut = true;
            dealer = b.game->dealer();
            host.gone = true;
            host.game->leave();
            t.relay.devices.erase(1);
            b.game->goOffline();
        }
        return b.view.count("deck") == 2;
    }));
    EXPECT_EQ(b.game->dealer(), dealer);
    EXPECT_EQ(dealer, 2);
    // Team 2 deals, and its six points come from the kicked hearts, so the takeover must neither
    // lose nor repeat them.
    EXPECT_EQ(b.game->score(), (ScorePair{0, 6}));
}

TEST(Follower, ChatLinesAndEmotesFromSeatsOnly)
{
    Follower f;
    f.view.logs = true;
    Rng r(4);
    f.start(deck::newDeck(r), 1);
    const QStringList blocked{QStringLiteral("user-3")};
    struct Case { const char *what; QString text; bool team; int sender; bool shown; };
    const Case cases[] = {
        {"a seat's line", QStringLiteral("hello"), false, 1, true},
        {"no seat has that actor", QStringLiteral("hello"), false, 9, false},
        {"a blocked player", QStringLiteral("hello"), false, 3, false},
        {"team line from the partner", QStringLiteral("psst"), true, 4, true},
        {"team line from the other team", QStringLiteral("psst"), true, 1, false},
        {"empty", QString(), false, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.g->newMsg(c.text, c.team, c.sender, blocked), c.shown);
    }
    // The cases after the partner's line were refused, so that line must still be the last one
    // shown.
    EXPECT_EQ(f.view.lines.back(), QStringLiteral("P4: psst"));
    // A long line is cut to 64 bytes on a character boundary.
    const QString longText = QString(63, QLatin1Char('a')) + QString::fromUtf8("\xc3\xa9tail");
    ASSERT_TRUE(f.g->newMsg(longText, false, 1, {}));
    const QString shown = f.view.lines.back().mid(4);
    EXPECT_EQ(shown, QString(63, QLatin1Char('a')));
    EXPECT_TRUE(f.g->emoteRcvd(7, 4));
    // No seat has actor 12, so the emote is refused and leaves no event.
    EXPECT_FALSE(f.g->emoteRcvd(7, 12));
    EXPECT_EQ(f.view.count("emote 4 7"), 1);
}

TEST(DroppedPlayer, HostDecidesAtOnceAndTheReturningDeviceFinishesTheGame)
{
    int rejoined = 0;
    for (int dropAt : {9000, 41000, 77000}) {
        SCOPED_TRACE(dropAt);
        Table t({false, true, false, true});
        for (auto &d : t.devs) t.autoplay(d->actor);
        Device &host = t.dev(1);
        // Kept outside the table, so dev(3) still finds the dropped device, which must stay alive
        // for deliveries already scheduled to it.
        std::unique_ptr<Device> back;
        t.sched.start(dropAt, [&] {
            Device &gone = t.dev(3);
            gone.gone = true;
            t.relay.devices.erase(3);
            // Sent after the erase, so it goes to the devices still connected. The host also
            // learns of the drop through an event, in order with its other decisions.
            host.out(false, "dropped", [](GameClass &g, int) { g.onPlayerDropped(QStringLiteral("user-3"), 3); });
        });
        t.sched.start(dropAt + 20000, [&] {
            // If the match ended within the 20 seconds nobody returns and back stays empty, which
            // the checks below allow for.
            if (host.game->state() == MatchState::MatchOver) return;
            MatchConfig c;
            c.offline = false;
            c.host = false;
            c.userId = QStringLiteral("user-3");
            // Constructing the device registers it under actor 3, so from here on it receives the
            // relay's events. This must come before "rejoined" is sent, or it would miss the
            // record it starts from.
            back = std::make_unique<Device>(t.relay, 3, c, 77);
            t.autoplay(3);
            // autoplay looked the device up by seat: point it at the new one
            auto seats = t.seats;
            // Taken at the moment of sending and carried by value, so it fits the place of the
            // event in the host's stream: later events reach the new device after it.
            const SyncRecord rec = host.game->rejoinRecord();
            host.out(false, "rejoined", [seats, rec](GameClass &g, int) {
                g.onPlayerRejoined(QStringLiteral("user-3"), 3, seats, rec);
            });
        });
        t.start();
        const bool done = t.runUntil([&] { return host.view.results > 0 && (!back || back->view.results > 0); });
        // On failure, prints both devices' states and recorded events, the host's from 3 seconds
        // before the drop, to show where the game stopped.
        if (!done) {
            fprintf(stderr, "host state %d cur %d pending %zu; back %d state %d cur %d q %zu\n", int(host.game->state()), host.game->currPlayer(),
                    t.sched.pending(), back ? 1 : 0, back ? int(back->game->state()) : -2, back ? back->game->currPlayer() : 0,
                    back ? back->game->queuedEvents() : 0);
            for (auto &e : host.view.events) if (e.at > dropAt - 3000) fprintf(stderr, "  H %lld %s\n", (long long)e.at, e.what.c_str());
            if (back) for (auto &e : back->view.events) fprintf(stderr, "  B %lld %s\n", (long long)e.at, e.what.c_str());
        }
        ASSERT_TRUE(done);
        EXPECT_TRUE(host.game->score()[0] == 14 || host.game->score()[1] == 14);
        if (back) {
            ++rejoined;
            EXPECT_GT(back->view.count("play 3 "), 0) << "the returning player plays its seat again";
            EXPECT_EQ(back->game->score(), host.game->score());
            EXPECT_EQ(back->game->seat(3).isLocal, true);
            EXPECT_FALSE(host.game->seat(3).comp);
        }
    }
    // Guards against a test that passes without testing anything: at least two of the three drop
    // times must lead to a real return.
    EXPECT_GE(rejoined, 2);
}

TEST(DroppedPlayer, TheHostDecidesForADroppedDecider)
{
    LoneHost h(dealer1Deck({H(2), H(5), S(3), C(4), C(6), C(8)}, {H(3), H(7), S(9), D(4), D(6), D(8)},
                           {H(4), S(2), S(4), D(3), D(5), D(7)}, {H(6), H(8), H(9), C(3), C(5), C(7)}, S(10)),
               1);
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().hostFallbackActive(); }));
    // Removes the player while the host is waiting for that seat's beg. The seat becomes a
    // computer's, so the pending decision must be made now instead of waiting out the 35000 ms
    // fallback.
    h.g().removePlayer(QStringLiteral("user-2"), 2);
    ASSERT_TRUE(h.t.runUntil([&] { return h.g().state() == MatchState::DealerPending; }));
    EXPECT_LT(h.t.sched.now(), 10000) << "the beg was made at once, not after the fallback";
    EXPECT_TRUE(h.g().seat(2).comp);
}
