/*
 * Plays whole card matches between four computer seats without a user interface, checks the rules
 * as they run and gathers statistics. For each game, run() builds a scheduler, a view and a
 * GameClass, then steps the scheduler; the game reports back through the view's callbacks, which
 * count events, test invariants and append one JSON line per event when tracing. The view and
 * run() share the caller's Summary and error string: a non-empty error ends the stepping loop and
 * the run. Summary::json() turns the accumulated counters into one JSON object.
 */
#include "simulator.h"

#include <charconv>
#include <set>

namespace corvane::sim {

namespace {

void num(std::string &s, long long v)
{
    // The longest long long takes 20 characters with its sign, so the conversion always fits.
    // to_chars writes no terminator, hence the append up to r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}
void pair(std::string &s, const ScorePair &p)
{
    s += '[';
    num(s, p[0]);
    s += ',';
    num(s, p[1]);
    s += ']';
}
void list(std::string &s, const std::vector<CardId> &ids)
{
    s += '[';
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ',';
        num(s, ids[i]);
    }
    s += ']';
}
// Indexed in award() by the integer value of AwardKind, so order and length must follow that enum.
const char *kAwardKind[] = {"high", "low", "jack", "hangedJack", "game"};

class SimView final : public ITableView {
public:
    SimView(Summary &sum, std::string *out, std::string &error) : sum_(sum), out_(out), error_(error) {}
    // Set after construction, because GameClass needs the view's address first. It must point at
    // the game before startGame(), since cardPlayed() and checkCards() dereference it.
    GameClass *game = nullptr;
    bool ended = false;
    int winner = 0;

    void newDeck(const std::vector<CardId> &d) override
    {
        if (d.size() != 52) fail("a new deck does not hold 52 cards");
        if (!out_) return;
        *out_ += R"({"ev":"deck","ids":)";
        list(*out_, d);
        *out_ += "}\n";
    }
    void roundStarted(int) override
    {
        ++sum_.rounds;
        // Both flags describe a single round and are read in endRound(); without this reset a
        // trump played in one round would hide a later round without one.
        roundTrump_ = false;
        squashed_ = false;
    }
    void dealt(int seat, const std::vector<CardId> &cards, bool) override
    {
        if (!out_) return;
        *out_ += R"({"ev":"deal","seat":)";
        num(*out_, seat);
        *out_ += R"(,"cards":)";
        list(*out_, cards);
        *out_ += "}\n";
    }
    void kicked(CardId card, int team, int points, const ScorePair &score) override
    {
        ++sum_.kicksByRank[deck::card(card).rank];
        if (points > 0) ++sum_.kickAwards[deck::card(card).rank];
        checkScore(score);
        if (!out_) return;
        *out_ += R"({"ev":"kick","card":)";
        num(*out_, card);
        *out_ += R"(,"team":)";
        num(*out_, team);
        *out_ += R"(,"points":)";
        num(*out_, points);
        *out_ += R"(,"score":)";
        pair(*out_, score);
        *out_ += "}\n";
    }
    void begDecided(int seat, bool beg) override
    {
        if (beg) ++sum_.begs;
        if (!out_) return;
        *out_ += R"({"ev":"beg","seat":)";
        num(*out_, seat);
        *out_ += beg ? R"(,"beg":true})" "\n" : R"(,"beg":false})" "\n";
    }
    void dealerAnswered(int seat, bool give, const ScorePair &score) override
    {
        if (give) ++sum_.pointsGiven;
        checkScore(score);
        if (!out_) return;
        *out_ += R"({"ev":"answer","seat":)";
        num(*out_, seat);
        *out_ += give ? R"(,"givePoint":true,"score":)" : R"(,"givePoint":false,"score":)";
        pair(*out_, score);
        *out_ += "}\n";
    }
    void squashed() override
    {
        squashed_ = true;
        ++sum_.squashes;
        if (out_) *out_ += "{\"ev\":\"squash\"}\n";
    }
    void cardPlayed(int seat, CardId card, int) override
    {
        // The checks read the live game, so this callback has to arrive while currPlayer() is
        // still the seat that plays.
        const Suit trump = game->trumpSuit();
        if (seat != game->currPlayer()) fail("a card was played out of turn");
        if (!ai::isLegal(game->seat(seat).hand, card, game->tableCards(), trump)) fail("an illegal play");
        // Only played cards count here; a kicked card does not set the flag.
        if (deck::suitOf(card) == trump) roundTrump_ = true;
        if (!out_) return;
        *out_ += R"({"ev":"play","seat":)";
        num(*out_, seat);
        *out_ += R"(,"card":)";
        num(*out_, card);
        *out_ += "}\n";
    }
    void trickWon(int winner, int points, const ScorePair &) override
    {
        checkCards();
        if (!out_) return;
        *out_ += R"({"ev":"trick","winner":)";
        num(*out_, winner);
        *out_ += R"(,"points":)";
        num(*out_, points);
        *out_ += "}\n";
    }
    void award(AwardKind kind, int team, int, int points, const ScorePair &score) override
    {
        if (kind == AwardKind::HangedJack) ++sum_.hangedJacks;
        checkScore(score);
        if (!out_) return;
        *out_ += R"({"ev":"award","kind":")";
        *out_ += kAwardKind[int(kind)];
        *out_ += R"(","team":)";
        num(*out_, team);
        *out_ += R"(,"points":)";
        num(*out_, points);
        *out_ += R"(,"score":)";
        pair(*out_, score);
        *out_ += "}\n";
    }
    void endRound(int) override
    {
        // Squashed rounds are left out, so the counter holds only rounds that ended with no trump
        // played.
        if (!roundTrump_ && !squashed_) ++sum_.noTrumpRounds;
    }
    void matchOver(int team, const ScorePair &score) override
    {
        if (ended) fail("the match ended twice");
        ended = true;
        winner = team;
        checkScore(score);
        // Teams are numbered from 1 and the score array from 0. The winner must stand at exactly
        // 14, the same ceiling checkScore() enforces.
        if (score[team - 1] != 14) fail("the winner does not have 14");
        if (!out_) return;
        *out_ += R"({"ev":"end","winner":)";
        num(*out_, team);
        *out_ += R"(,"score":)";
        pair(*out_, score);
        *out_ += "}\n";
    }

    // Keeps the first failure, so later ones that follow from it do not replace the cause. It does
    // not interrupt the callback; run() notices the error once the current scheduler step returns.
    void fail(const char *what)
    {
        if (error_.empty()) error_ = what;
    }

private:
    void checkScore(const ScorePair &s)
    {
        if (s[0] < 0 || s[1] < 0 || s[0] > 14 || s[1] > 14) fail("a score outside 0..14");
    }
    // Takes a census after each trick: deck, trump pile, four hands and the round's plays must
    // together hold ids 1 to 52 once each. A duplicate leaves n at 51 or less, but the message
    // about two places was recorded first and stays.
    void checkCards()
    {
        std::uint64_t seen = 0;
        int n = 0;
        auto add = [&](CardId c) {
            // The mask keeps the shift below 64 even for a bad id, as the bit is computed before
            // the range test. For example, 70 would shift by 6 but is then rejected as above 52.
            const std::uint64_t bit = std::uint64_t(1) << (c & 63);
            if (c < 1 || c > 52 || (seen & bit)) {
                fail("a card in two places");
                return;
            }
            seen |= bit;
            ++n;
        };
        for (CardId c : game->deck()) add(c);
        for (CardId c : game->trump()) add(c);
        for (int s = 1; s <= 4; ++s)
            for (CardId c : game->seat(s).hand) add(c);
        for (const auto &p : game->roundPlays()) add(p.card);
        if (n != 52) fail("cards went missing");
    }

    Summary &sum_;
    std::string *out_;
    std::string &error_;
    bool roundTrump_ = false;
    bool squashed_ = false;
};

} // namespace

// Depends only on the run's seed and g, not on how earlier games went. The multiplier is odd and
// the product wraps modulo 2^64, so different game numbers give different seeds within a run.
std::uint64_t gameSeed(std::uint64_t seed, long g)
{
    Rng r(seed);
    std::uint64_t x = r.next();
    return x ^ (std::uint64_t(g) * 0x9E3779B97F4A7C15ull);
}

// The error string must be empty on entry: it is not cleared here, and leftover text would stop
// the first game before any step.
bool run(const Options &o, Summary &sum, std::string *out, std::string &error,
         void (*flush)(std::string &, void *), void *ctx)
{
    MatchConfig cfg;
    cfg.offline = true;
    cfg.host = true;
    cfg.userId = QStringLiteral("sim-1");
    cfg.kickToWin = o.kickToWin;
    cfg.gamePointsValue = o.gamePoints;
    cfg.partnerSigns = false;
    std::vector<LobbySeat> seats(4);
    for (int s = 0; s < 4; ++s) {
        seats[s].num = s + 1;
        seats[s].comp = true;
        seats[s].name = QStringLiteral("Seat %1").arg(s + 1);
        seats[s].id = s == 0 ? cfg.userId : QStringLiteral("comp-%1").arg(s + 1);
    }
    for (long g = 1; g <= o.games; ++g) {
        // Scheduler and view are declared before the game, so they are destroyed after it and the
        // pointers it holds stay valid throughout its life.
        VirtualScheduler sched;
        SimView view(sum, o.trace ? out : nullptr, error);
        GameClass game(cfg, &sched, &view, nullptr, gameSeed(o.seed, g));
        view.game = &game;
        const StartRecord start{game.deck(), game.dealer()};
        // Written before startGame(), so events raised by that call follow their game's header
        // line.
        if (out && o.trace) {
            *out += R"({"ev":"game","game":)";
            num(*out, g);
            *out += o.kickToWin ? R"(,"kickToWin":true,"gamePoints":)" : R"(,"kickToWin":false,"gamePoints":)";
            num(*out, o.gamePoints);
            *out += R"(,"dealer":)";
            num(*out, start.dealer);
            *out += "}\n";
        }
        if (!game.startGame(start, seats)) {
            error = "the match did not start";
            return false;
        }
        // A match is a few thousand steps; far more means it does not end.
        std::size_t steps = 0;
        while (!view.ended && error.empty() && steps < 200000 && sched.runOne()) ++steps;
        // Reached when the step limit runs out or runOne() returns false before matchOver() was
        // reported.
        if (error.empty() && !view.ended) error = "a game that does not end";
        if (error.empty() && sched.pending() != 0) error = "a timer outlived its match";
        if (!error.empty()) {
            // Gives, for instance, "game 3: an illegal play". The failed game is missing from
            // games and wins, though its rounds, kicks and other events are already counted.
            error = "game " + std::to_string(g) + ": " + error;
            return false;
        }
        ++sum.games;
        // The checks above guarantee that matchOver() has set winner to a team number.
        ++sum.wins[view.winner - 1];
        // Called after each completed game, even with tracing off. After a failure the partial
        // trace stays in the string for the caller.
        if (flush && out) flush(*out, ctx);
    }
    return true;
}

std::string Summary::json() const
{
    // Ranks start at 1, so the empty entry only fills index 0.
    static const char *rank[14] = {"", "ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king"};
    std::string s = R"({"games":)";
    num(s, games);
    s += R"(,"wins":[)";
    num(s, wins[0]);
    s += ',';
    num(s, wins[1]);
    s += R"(],"rounds":)";
    num(s, rounds);
    s += R"(,"kicksByRank":{)";
    for (int k = 1; k <= 13; ++k) {
        if (k > 1) s += ',';
        s += '"';
        s += rank[k];
        s += "\":";
        num(s, kicksByRank[k]);
    }
    s += R"(},"kickAwards":{"6":)";
    num(s, kickAwards[6]);
    s += R"(,"jack":)";
    num(s, kickAwards[11]);
    s += R"(,"ace":)";
    num(s, kickAwards[1]);
    s += R"(},"begs":)";
    num(s, begs);
    s += R"(,"pointsGiven":)";
    num(s, pointsGiven);
    s += R"(,"squashes":)";
    num(s, squashes);
    s += R"(,"hangedJacks":)";
    num(s, hangedJacks);
    s += R"(,"noTrumpRounds":)";
    num(s, noTrumpRounds);
    s += R"(,"averageRoundsPerGame":)";
    char buf[32];
    // Avoids dividing by zero when no game was completed. Seven rounds over three games print as
    // 2.333.
    const double avg = games ? double(rounds) / double(games) : 0.0;
    auto r = std::to_chars(buf, buf + sizeof buf, avg, std::chars_format::fixed, 3);
    s.append(buf, r.ptr);
    s += "}";
    return s;
}

} // namespace corvane::sim
