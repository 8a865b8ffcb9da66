/*
 * Maps suits to their names and builds a shuffled deck by permuting the ids 1..52 in place.
 */
#include "src/scripts/match/deck.h"

#include <numeric>
#include <utility>

namespace corvane::deck {

const char *suitName(Suit s) { return s == NoSuit ? "" : detail::kSuit[s]; }

void FYShuffle(std::vector<CardId> &list, Rng &rng)
{
    // Positions count from 1, so i = 1 still uses one draw; an empty list uses none.
    for (std::size_t i = list.size(); i >= 1; --i) {
        const std::size_t j = std::size_t(rng.range(1, int(i)));
        std::swap(list[i - 1], list[j - 1]);
    }
}

std::vector<CardId> newDeck(Rng &rng)
{
    std::vector<CardId> d(52);
    std::iota(d.begin(), d.end(), 1);
    FYShuffle(d, rng);
    return d;
}

} // namespace corvane::deck
