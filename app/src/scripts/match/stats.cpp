/*
 * Turns one match's counters into a point total and the fixed list of twenty statistics, four of
 * which carry that same total.
 */
#include "src/scripts/match/stats.h"

namespace corvane::stats {

int pointsEarned(const StatsRecord &s, bool win)
{
    // A win with one kicked jack, one high, one low and 20 cards played gives 500 + 50 + 200 + 20
    // = 770. Lost jacks can take the total below zero: a loss with one lost jack and 20 cards
    // gives -280.
    return 500 * (win ? 1 : 0) + 50 * (s.kickAce + s.kickJack + s.kickSix)
         + 100 * (s.high + s.low + s.game + s.jack) + 500 * s.hangJack - 300 * s.lostJack
         + s.cardsPlayed;
}

std::array<Statistic, 20> gameStatistics(const StatsRecord &s, bool win)
{
    const int p = pointsEarned(s, win);
    return {{{"Games Played", 1},
             {"Games Won", win ? 1 : 0},
             {"Games Lost", win ? 0 : 1},
             {"Aces Kicked", s.kickAce},
             {"Jacks Kicked", s.kickJack},
             {"Six Kicked", s.kickSix},
             {"Game Points", s.game},
             {"High Cards", s.high},
             {"Low Card", s.low},
             {"Jack Hanged", s.hangJack},
             {"Jack Card", s.jack},
             {"Jack Lost", s.lostJack},
             {"Beg", s.beg},
             {"Cards Played", s.cardsPlayed},
             {"Cards Dealt", s.cardsDelt},
             {"Rounds", s.rounds},
             {"High Score", p},
             {"Weekly Leaderboard", p},
             {"Daily Leaderboard", p},
             {"Best Score", p}}};
}

} // namespace corvane::stats
