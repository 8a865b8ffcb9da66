/*
 * Supplies what the engine tests share: decks with a chosen order, seat lists and configurations,
 * and a view that records what the game shows. RecordingView turns calls into short strings
 * stamped with the scheduler's time, which tests count or look up by prefix. Its callbacks let a
 * test act as the player; autoplayDevice fills them with answers that are sent back to the game
 * through the same scheduler. The seat list and the configurations use the same user ids, so a
 * device can be matched to its seat.
 */
#pragma once

// Shared helpers of the engine tests: a recording view, rigged decks and seat lists.
#include "src/scripts/match/GameClass.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvane::test {

constexpr CardId D(int r) { return deck::makeCard(Diamonds, r); }
constexpr CardId H(int r) { return deck::makeCard(Hearts, r); }
constexpr CardId C(int r) { return deck::makeCard(Clubs, r); }
constexpr CardId S(int r) { return deck::makeCard(Spades, r); }
constexpr int A = 1, J = 11, Q = 12, K = 13;

// Cards in dealing order, then every unused card in id order.
inline std::vector<CardId> riggedDeck(std::vector<CardId> front)
{
    // The chosen cards keep their places at the front, and the set stops them from being added
    // again: three distinct cards are followed by the other 49. A card repeated in front would
    // stay repeated, so the caller must pass distinct ones.
    std::set<CardId> used(front.begin(), front.end());
    for (CardId c = 1; c <= 52; ++c)
        if (!used.count(c)) front.push_back(c);
    return front;
}

// Cards no test names, for padding hands: clubs 2..10 and diamonds 2..9.
inline std::vector<CardId> filler(std::set<CardId> avoid, int n)
{
    std::vector<CardId> out;
    // Sixes, jacks and aces are left out, the ranks that score when kicked, so padding cannot add
    // such an award by accident. The list holds 19 cards, so a large n or a long avoid set returns
    // fewer than asked for.
    for (CardId c : {C(2), C(3), C(4), C(5), C(7), C(8), C(9), C(10), D(2), D(3), D(4), D(5), D(7), D(8),
                     D(9), C(Q), D(Q), C(K), D(K)})
        if (!avoid.count(c) && int(out.size()) < n) out.push_back(c);
    return out;
}

// The time is the scheduler's clock, or 0 throughout when the view has no scheduler.
struct Seen {
    std::int64_t at;
    std::string what;
};

// Records calls in order and can pass decisions on to a test. It does not own the scheduler, which
// must outlive the view.
class RecordingView : public ITableView {
public:
    explicit RecordingView(IScheduler *s = nullptr) : sched(s) {}
    IScheduler *sched;
    bool logs = false;
    std::vector<Seen> events;
    std::vector<QString> lines;
    std::vector<std::pair<AwardKind, int>> awards; // kind, team (seat frame)
    std::vector<int> emotes;
    int results = 0;
    bool lastWin = false;
    ScorePair lastPair{0, 0};
    int activations = 0;
    int dialogs = 0;
    int warnings = 0;
    Hand lastPlayable;
    // Unset callbacks are skipped. A set one runs inside the view call, while the game may still
    // be in the middle of its step, so answers are better started on the scheduler than given
    // directly.
    std::function<void(Dialog, int)> onDialog;
    std::function<void(const Hand &)> onActivate;
    std::function<void(const PartnerSignList &)> onPicker;

    void note(std::string s) { events.push_back({sched ? sched->now() : 0, std::move(s)}); }
    // Matching is by prefix, so "kick 1" also counts "kick 14"; end the prefix with a space to
    // match a whole number.
    int count(const std::string &prefix) const
    {
        int n = 0;
        for (const auto &e : events) n += e.what.rfind(prefix, 0) == 0;
        return n;
    }
    // The result is -1 when nothing matches, since 0 is a valid time.
    std::int64_t firstAt(const std::string &prefix) const
    {
        for (const auto &e : events)
            if (e.what.rfind(prefix, 0) == 0) return e.at;
        return -1;
    }

    bool wantsLog() const override { return logs; }
    void log(const QString &t, int) override { lines.push_back(t); }
    void newDeck(const std::vector<CardId> &) override { note("deck"); }
    void dealt(int seat, const std::vector<CardId> &c, bool up) override
    {
        // Only the number of cards is noted, not which ones, so deals of equal size to one seat
        // look alike.
        note("deal " + std::to_string(seat) + " " + std::to_string(c.size()) + (up ? " up" : " down"));
    }
    void kicked(CardId card, int team, int points, const ScorePair &) override
    {
        note("kick " + std::to_string(card) + " " + std::to_string(team) + " " + std::to_string(points));
    }
    void begDecided(int seat, bool beg) override { note(std::string(beg ? "beg " : "stay ") + std::to_string(seat)); }
    void dealerAnswered(int seat, bool give, const ScorePair &) override
    {
        note(std::string(give ? "give " : "allow ") + std::to_string(seat));
    }
    void squashed() override { note("squash"); }
    void cardPlayed(int seat, CardId card, int) override
    {
        note("play " + std::to_string(seat) + " " + std::to_string(card));
    }
    void trickWon(int w, int pts, const ScorePair &) override
    {
        note("trick " + std::to_string(w) + " " + std::to_string(pts));
    }
    void award(AwardKind k, int team, int seat, int points, const ScorePair &) override
    {
        awards.push_back({k, team});
        // The text order is kind, team, points, seat, which differs from the parameter order; a
        // prefix can therefore leave out the seat.
        note("award " + std::to_string(int(k)) + " " + std::to_string(team) + " " + std::to_string(points) + " "
             + std::to_string(seat));
    }
    void roundStarted(int dealer) override
    {
        note("round " + std::to_string(dealer));
        // A round goes into both records, so that badge lights can be placed between rounds
        // without the other events.
        badgeLog.push_back("round " + std::to_string(dealer));
    }
    // The badges' lights and the deals, in order (kept apart from `events`).
    std::vector<std::string> badgeLog;
    int pickersClosed = 0;
    void lightBadge(int seat) override { badgeLog.push_back("light " + std::to_string(seat)); }
    void badgesOut() override { badgeLog.push_back("out"); }
    void closeSignPicker() override { ++pickersClosed; }
    void activateHand(const Hand &p) override
    {
        // The state is updated before the callback runs, so a callback that reads the view sees
        // this activation.
        ++activations;
        lastPlayable = p;
        note("activate");
        if (onActivate) onActivate(p);
    }
    void openDialog(Dialog d, int seat) override
    {
        ++dialogs;
        note(d == Dialog::Beg ? "dialog beg" : "dialog dealer");
        if (onDialog) onDialog(d, seat);
    }
    void warning(const QString &) override
    {
        ++warnings;
        note("warning");
    }
    void openSignPicker(const PartnerSignList &l) override
    {
        note("picker");
        if (onPicker) onPicker(l);
    }
    void emote(int seat, int id) override
    {
        emotes.push_back(id);
        note("emote " + std::to_string(seat) + " " + std::to_string(id));
    }
    void matchOver(int team, const ScorePair &) override { note("over " + std::to_string(team)); }
    void showResult(bool win, const ScorePair &p) override
    {
        ++results;
        lastWin = win;
        lastPair = p;
        note("result");
    }
};

// comp needs four entries, with seat 1 at index 0. Computer seats get actor number -1 and a comp
// id, and seat 1 is marked as host whichever kind it is.
inline std::vector<LobbySeat> seatList(const std::vector<bool> &comp, int localSeat = 1)
{
    std::vector<LobbySeat> seats;
    for (int s = 1; s <= 4; ++s) {
        LobbySeat e;
        e.num = s;
        e.comp = comp[s - 1];
        e.actorNr = e.comp ? -1 : s;
        e.name = QStringLiteral("P%1").arg(s);
        e.id = e.comp ? QStringLiteral("comp-%1").arg(s) : QStringLiteral("user-%1").arg(s);
        e.host = s == 1;
        e.isLocal = s == localSeat;
        seats.push_back(e);
    }
    return seats;
}

// One device per human seat (seat 1 hosts), each made by make(seat, its online config, its seed).
template <typename Device, typename Make>
std::vector<std::unique_ptr<Device>> humanDevices(const std::vector<bool> &comp, const MatchConfig &base, std::uint64_t seed,
                                                  Make make)
{
    std::vector<std::unique_ptr<Device>> devices;
    for (int s = 1; s <= 4; ++s) {
        // Computer seats get no device, so positions in the result are not seat numbers: with
        // seats 2 and 4 as computers, seat 3 is at index 1.
        if (comp[s - 1]) continue;
        MatchConfig c = base;
        c.offline = false;
        c.host = s == 1;
        c.userId = QStringLiteral("user-%1").arg(s);
        // Adding the seat gives each device its own random sequence: a seed of 100 becomes 101 for
        // seat 1 and 103 for seat 3.
        devices.push_back(make(s, c, seed + s));
    }
    return devices;
}

inline MatchConfig offlineConfig()
{
    MatchConfig c;
    c.offline = true;
    c.host = true;
    // This is the id that seatList gives a human in seat 1, so the two fit together.
    c.userId = QStringLiteral("user-1");
    return c;
}

// A device's player who answers every local decision after `think` ms of virtual time,
// with the computer players' rules.
inline void autoplayDevice(GameClass *g, RecordingView &view, VirtualScheduler *s, int think)
{
    // The callbacks keep plain pointers to the game and the scheduler, so both must live until the
    // last timer has run.
    view.onDialog = [g, s, think](Dialog dl, int) {
        s->start(think, [g, dl] {
            // The hand is read when the timer fires, not when the dialog opens. The dealer's reply
            // is a fixed false and does not consult ai::allowBeg.
            if (dl == Dialog::Beg) g->localBeg(ai::runBeg(g->seat(g->localNum()).hand, g->trumpSuit()));
            else g->localDealerAnswer(false);
        });
    };
    view.onActivate = [g, s, think](const Hand &) {
        s->start(think, [g] {
            const int me = g->localNum();
            // The turn may have moved on during the thinking time, and a late play would then come
            // from the wrong seat.
            if (g->currPlayer() != me) return;
            g->localPlay(ai::calcPlayCard(g->tableCards(), g->trumpSuit(), g->seat(me).hand, seatTeam(me)));
        });
    };
    view.onPicker = [g, s, think](const PartnerSignList &l) {
        // The list is captured by value because the reference belongs to the view call, which has
        // ended when the timer runs. An empty sign is sent as 0.
        s->start(think, [g, l] { g->localSignPick(l.entry[signAny] > 0 ? l.entry[signAny] : 0); });
    };
}

} // namespace corvane::test
