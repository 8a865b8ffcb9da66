#pragma once

#include "src/scripts/match/deck.h"

#include <array>
#include <vector>

namespace corvane {

// One card of the open trick: the card and the seat (1..4) that played it.
struct TrickCard {
    CardId card = 0;
    int seat = 0;
};
using Trick = std::vector<TrickCard>;

// 23 partner-sign entries, index 1..23 (0 unused); a card id, or 0 when the sign is empty.
// Entry 12 is the page switch and is always set to kSignMore.
struct PartnerSignList {
    static constexpr int kSignMore = -1;
    std::array<CardId, 24> entry{};
};

enum SignEntry : int {
    signWin = 1, signUnder = 2, signPoints = 3, signLow = 4, signHearts = 5, signDiamonds = 6,
    signClubs = 7, signSpades = 8, signTrumpAce = 9, signTrumpKing = 10, signAny = 11, signMore = 12,
    signTrumpQueen = 13, signTrumpJack = 14, signTrumpTen = 15, signTrumpNine = 16, signTrumpTwo = 23
};

namespace ai {

// The led suit of a trick: its first card's suit, NoSuit while empty.
inline Suit ledSuit(const Trick &t) { return t.empty() ? NoSuit : deck::suitOf(t.front().card); }

// The legal-play rule for one card of a hand.
bool isLegal(const Hand &hand, CardId card, const Trick &trick, Suit trump);
// Every playable card of the hand, in hand order.
Hand playable(const Hand &hand, const Trick &trick, Suit trump);

struct TrickResult {
    int winner = 0;   // seat
    int points = 0;   // sum of val
    int jackSeat = 0; // seat that played the jack of trump, 0 when it is not in the trick
};
TrickResult calcTableWinner(const Trick &trick, Suit trump);

bool runBeg(const Hand &hand, Suit trump);   // true = beg
bool allowBeg(const Hand &hand, Suit trump); // true = give the point
// The card to play for a seat of ownTeam (seat frame); 0 when no rule picks one.
CardId calcPlayCard(const Trick &trick, Suit trump, const Hand &hand, int ownTeam);

struct HandCheck {
    bool loneJack = false, ace = false, jack = false;
};
HandCheck checkHand(const Hand &hand, CardId kicked);

PartnerSignList getPartnerSign(const Trick &trick, const Hand &hand, CardId kicked);

// Which sign entry a trump of the given pwr fills.
constexpr int trumpSignEntry(int pwr) { return pwr == 13 ? 9 : pwr == 12 ? 10 : 24 - pwr; }

} // namespace ai
} // namespace corvane
