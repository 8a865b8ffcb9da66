/*
 * Adds kick awards and ordinary points to a team's score, capping it at 14 and naming the team
 * once it has passed 13.
 */
#include "src/scripts/match/score.h"

#include <algorithm>

namespace corvane::score {

int kickPoints(CardId kicked)
{
    switch (deck::card(kicked).rank) {
    case 6: return 2;
    case 11: return 3;
    case 1: return 1;
    default: return 0;
    }
}

int kickLimit(CardId kicked)
{
    switch (deck::card(kicked).rank) {
    case 6: return 12;
    case 11: return 11;
    case 1: return 13;
    default: return 0;
    }
}

KickResult checkTrump(ScorePair &score, CardId kicked, int team, bool kickToWin)
{
    KickResult r;
    int &s = score[team - 1];
    const int pts = kickPoints(kicked);
    // Each limit is 14 minus the award, so without kickToWin a kick reaches 13 at most: a six at
    // 11 gives 13, at 12 nothing.
    if (pts > 0 && (kickToWin || s < kickLimit(kicked))) {
        s = std::min(kCap, s + pts);
        r.points = pts; // the award is the rank's points; the cap only limits the score
    }
    if (hasWon(s)) r.winner = team;
    return r;
}

int update(ScorePair &score, int team, int points)
{
    int &s = score[team - 1];
    s = std::min(kCap, s + points);
    return hasWon(s) ? team : 0;
}

} // namespace corvane::score
