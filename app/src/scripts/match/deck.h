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

namespace detail {
constexpr const char *kNum[14] = {"", "ace", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                  "jack", "queen", "king"};
constexpr int kPwr[14] = {0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kVal[14] = {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3};
constexpr const char *kSuit[4] = {"diamonds", "hearts", "clubs", "spades"};
constexpr std::array<CardRecord, 53> build()
{
    std::array<CardRecord, 53> a{};
    a[0] = {"", "", 0, 0, NoSuit, 0};
    for (int s = 0; s < 4; ++s)
        for (int k = 1; k <= 13; ++k)
            a[s * 13 + k] = {kNum[k], kSuit[s], kPwr[k], kVal[k], Suit(s), k};
    return a;
}
inline constexpr std::array<CardRecord, 53> kCards = build();
} // namespace detail

// The read-only map card id -> record; index 0 is unused. Built at compile time.
constexpr const std::array<CardRecord, 53> &cards() { return detail::kCards; }
constexpr const CardRecord &card(CardId id) { return detail::kCards[id]; }
constexpr Suit suitOf(CardId id) { return detail::kCards[id].suitId; }
constexpr int pwrOf(CardId id) { return detail::kCards[id].pwr; }
constexpr int valOf(CardId id) { return detail::kCards[id].val; }
constexpr bool isJack(CardId id) { return detail::kCards[id].rank == 11; }
const char *suitName(Suit s);
inline constexpr CardId makeCard(Suit s, int rank) { return int(s) * 13 + rank; }

// Fisher-Yates from the end: for i = n down to 1, swap elements i and uniform 1..i.
void FYShuffle(std::vector<CardId> &list, Rng &rng);

// A fresh deck of all 52 ids in shuffled order; element 0 is dealt first.
std::vector<CardId> newDeck(Rng &rng);

} // namespace deck
} // namespace corvane
