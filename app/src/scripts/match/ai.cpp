/*
 * Applies the trick rules to a hand and picks cards, beg answers and partner signs. The functions
 * keep no state: each works from the cards passed in, and a card id of 0 stands for none. The
 * first card of a trick sets the led suit; strength is compared by pwr, while points come from
 * val. One legality test serves isLegal(), playable() and calcPlayCard(), whereas getPartnerSign()
 * sorts the hand by its own tests.
 */
#include "src/scripts/match/ai.h"

#include "src/scripts/match/seat.h"

namespace corvane::ai {

using deck::isJack;
using deck::pwrOf;
using deck::suitOf;
using deck::valOf;

namespace {

bool holdsSuit(const Hand &hand, Suit s)
{
    for (CardId c : hand)
        if (suitOf(c) == s) return true;
    return false;
}

// Lowest trump pwr in the trick, 0 when the trick holds none.
int lowestTrump(const Trick &trick, Suit trump)
{
    int low = 0;
    for (const auto &t : trick)
        if (suitOf(t.card) == trump && (low == 0 || pwrOf(t.card) < low)) low = pwrOf(t.card);
    return low;
}

// Index in the trick of its current winner by the trick rule; -1 for an empty trick.
int winnerIndex(const Trick &trick, Suit trump)
{
    if (trick.empty()) return -1;
    const Suit led = suitOf(trick.front().card);
    int best = -1;
    bool bestTrump = false;
    for (int i = 0; i < int(trick.size()); ++i) {
        const CardId c = trick[i].card;
        const bool isTrump = suitOf(c) == trump;
        if (isTrump) {
            // The first trump replaces any plain card whatever its pwr; after that a trump needs a
            // higher pwr, and plain cards are skipped.
            if (!bestTrump || pwrOf(c) > pwrOf(trick[best].card)) best = i;
            bestTrump = true;
        } else if (!bestTrump && suitOf(c) == led) {
            if (best < 0 || pwrOf(c) > pwrOf(trick[best].card)) best = i;
        }
    }
    return best;
}

// A hand without the led suit may play anything. One that holds it must follow or trump in, and
// the trump has to beat the lowest trump down, not the highest: with trumps of pwr 5 and 9 in the
// trick, a 7 passes and a 4 does not.
bool legalIn(CardId c, bool leading, bool holdsLed, Suit led, Suit trump, int lowTrump)
{
    if (leading || !holdsLed) return true;
    const Suit s = suitOf(c);
    if (s == led) return true;
    if (s == trump && led != trump) return lowTrump == 0 || pwrOf(c) > lowTrump;
    return false;
}

} // namespace

bool isLegal(const Hand &hand, CardId card, const Trick &trick, Suit trump)
{
    bool held = false;
    for (CardId c : hand) held = held || c == card;
    if (!held) return false;
    const Suit led = ledSuit(trick);
    return legalIn(card, trick.empty(), trick.empty() ? false : holdsSuit(hand, led), led, trump,
                   lowestTrump(trick, trump));
}

namespace {
// The playable cards into a caller's buffer of at least hand.size() entries; returns the count.
int fillPlayable(const Hand &hand, const Trick &trick, Suit trump, CardId *out)
{
    int n = 0;
    if (trick.empty() || !holdsSuit(hand, ledSuit(trick))) {
        for (CardId c : hand) out[n++] = c;
        return n;
    }
    const Suit led = ledSuit(trick);
    const int low = lowestTrump(trick, trump);
    for (CardId c : hand)
        if (legalIn(c, false, true, led, trump, low)) out[n++] = c;
    return n;
}
} // namespace

Hand playable(const Hand &hand, const Trick &trick, Suit trump)
{
    Hand out(hand.size());
    out.resize(std::size_t(fillPlayable(hand, trick, trump, out.data())));
    return out;
}

TrickResult calcTableWinner(const Trick &trick, Suit trump)
{
    TrickResult r;
    for (const auto &t : trick) {
        r.points += valOf(t.card);
        if (suitOf(t.card) == trump && isJack(t.card)) r.jackSeat = t.seat;
    }
    const int w = winnerIndex(trick, trump);
    if (w >= 0) r.winner = trick[w].seat;
    return r;
}

namespace {
struct TrumpCount {
    int count = 0;
    bool jack = false, ace = false, two = false;
};
TrumpCount countTrumps(const Hand &hand, Suit trump)
{
    TrumpCount t;
    for (CardId c : hand) {
        if (suitOf(c) != trump) continue;
        ++t.count;
        const int rank = deck::card(c).rank;
        t.jack = t.jack || rank == 11;
        t.ace = t.ace || rank == 1;
        t.two = t.two || rank == 2;
    }
    return t;
}
} // namespace

// True for a weak trump holding: none, a single trump other than the jack, or exactly two with the
// ace or two among them. King alone gives true, jack alone false, ace and nine true, king and nine
// false.
bool runBeg(const Hand &hand, Suit trump)
{
    const TrumpCount t = countTrumps(hand, trump);
    if (t.count == 1 && t.jack) return false;
    if (t.count < 2) return true;
    if (t.count == 2 && (t.ace || t.two)) return true;
    return false;
}

// Takes at least three trumps with the ace or two among them, so ace and two alone give false.
bool allowBeg(const Hand &hand, Suit trump)
{
    const TrumpCount t = countTrumps(hand, trump);
    return t.count > 2 && (t.ace || t.two);
}

// Summarises the trick, then the playable cards in one pass, and chooses by position: leading,
// last, or in between. An empty hand gives 0.
CardId calcPlayCard(const Trick &trick, Suit trump, const Hand &hand, int ownTeam)
{
    CardId buf[52];
    Hand big;
    CardId *dst = buf;
    if (hand.size() > 52) {
        big.resize(hand.size());
        dst = big.data();
    }
    const int n = fillPlayable(hand, trick, trump, dst);
    const Suit led = ledSuit(trick);
    const bool leading = trick.empty();
    const bool last = trick.size() == 3;

    // The trick: points, trumps, and its current winner by the trick rule.
    int tablePts = 0, highTrump = 0, winPwr = 0, winSeat = 0;
    bool jackInTrick = false, aceInTrick = false;
    for (const auto &t : trick) {
        const CardRecord &r = deck::card(t.card);
        tablePts += r.val;
        if (r.suitId == trump) {
            jackInTrick = jackInTrick || r.rank == 11;
            aceInTrick = aceInTrick || r.rank == 1;
            if (r.pwr > highTrump) {
                highTrump = r.pwr;
                // May go down as well as up: after a led card of pwr 12, a trump of pwr 3 sets
                // this to 3, and later plain cards no longer count.
                winPwr = r.pwr;
                winSeat = t.seat;
            }
        } else if (highTrump == 0 && r.suitId == led && r.pwr > winPwr) {
            winPwr = r.pwr;
            winSeat = t.seat;
        }
    }
    const bool trickTrump = highTrump > 0;
    const bool winnerOwn = winSeat != 0 && seatTeam(winSeat) == ownTeam;
    const bool ledTrump = !leading && led == trump;
    const Suit beatSuit = trickTrump ? trump : led;

    // One pass over the playable cards, in hand order.
    int trumpsPlayable = 0;
    CardId winning = 0, firstTrump = 0, jackCard = 0;
    CardId lowNoJack = 0, lowNonTrump = 0, discard = 0;
    for (int k = 0; k < n; ++k) {
        const CardId c = dst[k];
        const CardRecord &r = deck::card(c);
        const bool isTrump = r.suitId == trump;
        if (isTrump) {
            ++trumpsPlayable;
            if (!firstTrump) firstTrump = c;
            if (r.rank == 11) jackCard = c;
        } else {
            if (!lowNonTrump || r.val < deck::valOf(lowNonTrump)) lowNonTrump = c;
            if (!discard || r.val > deck::valOf(discard)) discard = c;
        }
        if (r.rank != 11 && (!lowNoJack || r.val < deck::valOf(lowNoJack))) lowNoJack = c;
        // Overwritten on each match, so the last winning card in hand order is kept, not the
        // strongest.
        if (!leading && r.suitId == beatSuit && r.pwr > winPwr) winning = c;
    }
    const bool allTrump = trumpsPlayable == int(hand.size());
    bool trumpsIn = false;
    // The last player can take an untrumped trick with any trump, so the first one held will do
    // when no led-suit card wins.
    if (winning == 0 && !trickTrump && last && firstTrump) {
        winning = firstTrump;
        trumpsIn = true;
    }
    const bool canWin = winning != 0;
    const bool holdsJack = jackCard != 0;
    const bool loneJack = holdsJack && trumpsPlayable == 1;

    CardId low;
    if (n == 1) low = dst[0];
    else if (allTrump || ledTrump) low = lowNoJack;
    else low = lowNonTrump;
    if (ledTrump || discard == 0) discard = low;

    if (leading) return low;
    if (last) {
        // Nobody plays after this seat and the team already has the trick, so the trump jack or
        // the highest val goes in.
        if (winnerOwn) return holdsJack ? jackCard : discard;
        if (loneJack && canWin) return winning;
        if (holdsJack && (!trickTrump || deck::pwrOf(jackCard) > highTrump)) return jackCard;
        // A trump is spent from 8 points up; at 7 the low card is played.
        if (tablePts > 7 && trumpsIn) return winning;
        return low;
    }
    if (holdsJack && aceInTrick && winnerOwn) return jackCard;
    // With others still to play, a winning card is spent when the trick holds points or the trump
    // jack.
    if (canWin) return (jackInTrick || tablePts > 0) ? winning : low;
    return low;
}

HandCheck checkHand(const Hand &hand, CardId kicked)
{
    const TrumpCount t = countTrumps(hand, suitOf(kicked));
    return {t.jack && t.count == 1, t.ace, t.jack};
}

PartnerSignList getPartnerSign(const Trick &trick, const Hand &hand, CardId kicked)
{
    PartnerSignList out;
    auto &e = out.entry;
    const Suit trump = suitOf(kicked);
    // Indexed by Suit value, so this order must match the enum's.
    constexpr int suitEntry[4] = {signDiamonds, signHearts, signClubs, signSpades};

    if (trick.empty()) {
        CardId pick[4] = {0, 0, 0, 0};
        for (CardId c : hand) {
            // Lowest val per suit; a jack does not replace an earlier pick, though it stays if it
            // came first and nothing lower follows.
            CardId &p = pick[suitOf(c)];
            if (p == 0) p = c;
            else if (valOf(c) < valOf(p) && !isJack(c)) p = c;
        }
        for (int s = 0; s < 4; ++s) e[suitEntry[s]] = pick[s];
        auto lowTest = [&](Suit s) { return pick[s] != 0 && s != trump && valOf(pick[s]) < 10; };
        if (lowTest(Hearts)) e[signLow] = pick[Hearts];
        else if (lowTest(Diamonds)) e[signLow] = pick[Diamonds];
        else if (lowTest(Spades)) e[signLow] = pick[Spades];
        else e[signLow] = pick[Clubs];
        for (CardId c : hand)
            if (suitOf(c) == trump) e[trumpSignEntry(pwrOf(c))] = c;
    } else {
        const Suit led = ledSuit(trick);
        const bool holdsLed = holdsSuit(hand, led);
        // Candidates are the led suit, else the plain suits, else the whole hand, which is then
        // all trumps.
        Hand cand;
        for (CardId c : hand)
            if (suitOf(c) == led) cand.push_back(c);
        if (cand.empty())
            for (CardId c : hand)
                if (suitOf(c) != trump) cand.push_back(c);
        if (cand.empty()) cand = hand;

        bool trickTrump = false;
        for (const auto &t : trick) trickTrump = trickTrump || suitOf(t.card) == trump;
        // Once a plain lead has been trumped, bestPwr comes from the trumps alone, and a led-suit
        // card can no longer win.
        const bool trumped = led != trump && trickTrump;
        int bestPwr = 0;
        for (const auto &t : trick) {
            const Suit s = suitOf(t.card);
            if ((trumped && s == trump) || (!trumped && s == led))
                bestPwr = std::max(bestPwr, pwrOf(t.card));
        }

        if (!holdsLed) {
            CardId p = 0;
            for (CardId c : cand) {
                if (p == 0) {
                    // The first pick must be under 10 in val and later ones must go lower, so 0
                    // means every candidate counts 10 or more.
                    if (valOf(c) < 10) p = c;
                } else if (valOf(c) < valOf(p)) p = c;
            }
            e[signLow] = p;
        }
        {
            CardId p = 0;
            for (CardId c : cand) {
                if (p == 0) {
                    if (valOf(c) > 0) p = c;
                } else if (valOf(c) > valOf(p)) p = c;
            }
            e[signPoints] = p;
        }
        for (CardId c : hand)
            if (suitOf(c) == trump && (!trumped || pwrOf(c) > bestPwr)) e[trumpSignEntry(pwrOf(c))] = c;

        if (!trumped) {
            CardId w = 0;
            for (CardId c : cand) {
                if (suitOf(c) != led || pwrOf(c) <= bestPwr) continue;
                // The last player keeps the last winner in hand order; an earlier one moves up to
                // the strongest, but not from a lower winner to a ten.
                if (trick.size() == 3) w = c;
                else if (w == 0) w = c;
                else if (pwrOf(c) > pwrOf(w) && deck::card(c).rank != 10) w = c;
            }
            e[signWin] = w;
        }
        {
            CardId u = 0;
            auto consider = [&](CardId c) {
                if (deck::card(c).rank == 10) return;
                if (u == 0 || pwrOf(c) < pwrOf(u)) u = c;
            };
            for (CardId c : cand) {
                if (led == trump) {
                    if (suitOf(c) == led && pwrOf(c) < bestPwr) consider(c);
                } else if (holdsLed) {
                    // After a trump, every led-suit card loses, so its pwr need not be checked. A
                    // hand void in a plain led suit leaves this sign at 0.
                    if (trumped || pwrOf(c) < bestPwr) consider(c);
                }
            }
            e[signUnder] = u;
        }
        if (led != trump) {
            // The trump suit's own entry gets the last trump in hand order that would take the
            // trick so far, or 0.
            CardId last = 0;
            for (CardId c : hand)
                if (suitOf(c) == trump && (!trumped || pwrOf(c) > bestPwr)) last = c;
            e[suitEntry[trump]] = last;
        }
    }
    e[signAny] = e[signLow] ? e[signLow] : e[signWin] ? e[signWin] : e[signPoints] ? e[signPoints] : e[signUnder];
    e[signMore] = PartnerSignList::kSignMore;
    return out;
}

} // namespace corvane::ai
