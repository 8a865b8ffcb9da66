#pragma once

#include "src/scripts/match/deck.h"

#include <array>

namespace corvane {

// A pair of team scores; index 0 is team 1, index 1 team 2 (in whichever frame the caller keeps).
using ScorePair = std::array<int, 2>;

namespace score {

constexpr int kCap = 14;
constexpr bool hasWon(int teamScore) { return teamScore > 13; }

struct KickResult {
    int points = 0;  // points the kick scored (0: nothing)
    int winner = 0;  // team that has passed 13 afterwards, 0 when none
};

// Points a kicked card is worth, and the score the dealer's team must stay under for it
// to count while "Kick To Win" is off (0 for a rank that never scores).
int kickPoints(CardId kicked);
int kickLimit(CardId kicked);

// The kick award for the dealer's team (team 1 or 2 of the pair).
KickResult checkTrump(ScorePair &score, CardId kicked, int team, bool kickToWin);

// Capped add; returns the team when it has passed 13 afterwards, else 0.
int update(ScorePair &score, int team, int points);

} // namespace score
} // namespace corvane
