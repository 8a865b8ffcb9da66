#pragma once

#include <array>
#include <utility>

namespace corvane {

// The local player's counters of one match.
struct StatsRecord {
    int kickSix = 0, kickJack = 0, kickAce = 0;
    int game = 0, high = 0, low = 0, jack = 0, hangJack = 0, lostJack = 0;
    int beg = 0, cardsPlayed = 0, cardsDelt = 0, rounds = 0;
};

namespace stats {

int pointsEarned(const StatsRecord &s, bool win);

struct Statistic {
    const char *name;
    int value;
};
// The twenty statistics posted for a match, in their fixed order.
std::array<Statistic, 20> gameStatistics(const StatsRecord &s, bool win);

} // namespace stats
} // namespace corvane
