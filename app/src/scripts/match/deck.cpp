#include "src/scripts/match/deck.h"

#include <numeric>
#include <utility>

namespace corvane::deck {

namespace {
constexpr const char *kNum[14] = {"", "ace", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                  "jack", "queen", "king"};
constexpr int kPwr[14] = {0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kVal[14] = {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3};
constexpr const char *kSuit[4] = {"diamonds", "hearts", "clubs", "spades"};

std::array<CardRecord, 53> build()
{
    std::array<CardRecord, 53> a{};
    a[0] = {"", "", 0, 0, NoSuit, 0};
    for (int s = 0; s < 4; ++s)
        for (int k = 1; k <= 13; ++k)
            a[s * 13 + k] = {kNum[k], kSuit[s], kPwr[k], kVal[k], Suit(s), k};
    return a;
}
} // namespace

const std::array<CardRecord, 53> &cards()
{
    static const std::array<CardRecord, 53> table = build();
    return table;
}

const char *suitName(Suit s) { return s == NoSuit ? "" : kSuit[s]; }

void FYShuffle(std::vector<CardId> &list, Rng &rng)
{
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
