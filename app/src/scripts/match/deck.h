#pragma once

#include "src/scripts/match/Rng.h"

#include <array>
#include <vector>

namespace corvane {

using CardId = int; // 1..52; 0 means no card
using Hand = std::vector<CardId>;

enum Suit : int { Diamonds = 0, Hearts = 1, Clubs = 2, Spades = 3, NoSuit = -1 };

struct CardRecord {
    const char *num;  // "ace", "2".."10", "jack", "queen", "king"
    const char *suit; // "diamonds", "hearts", "clubs", "spades"
    int pwr;          // rank order inside a suit, 1..13
    int val;          // game points
    Suit suitId;
    int rank;         // k = id - block base: 1 ace .. 13 king
};

namespace deck {

// The read-only map card id -> record; index 0 is unused.
const std::array<CardRecord, 53> &cards();
inline const CardRecord &card(CardId id) { return cards()[id]; }
inline Suit suitOf(CardId id) { return Suit((id - 1) / 13); }
inline int pwrOf(CardId id) { return cards()[id].pwr; }
inline int valOf(CardId id) { return cards()[id].val; }
inline bool isJack(CardId id) { return cards()[id].rank == 11; }
const char *suitName(Suit s);
inline constexpr CardId makeCard(Suit s, int rank) { return int(s) * 13 + rank; }

// Fisher-Yates from the end: for i = n down to 1, swap elements i and uniform 1..i.
void FYShuffle(std::vector<CardId> &list, Rng &rng);

// A fresh deck of all 52 ids in shuffled order; element 0 is dealt first.
std::vector<CardId> newDeck(Rng &rng);

} // namespace deck
} // namespace corvane
