#pragma once

#include "src/scripts/match/GameClass.h"

#include <cstdint>
#include <string>

namespace corvane::sim {

struct Options {
    std::uint64_t seed = 1;
    long games = 1;
    bool kickToWin = false;
    int gamePoints = 1;
    bool trace = false;
};

struct Summary {
    long games = 0;
    long wins[2] = {0, 0};
    long rounds = 0;
    long kicksByRank[14] = {};   // every kick, by rank 1..13
    long kickAwards[14] = {};    // kicks that scored, by rank
    long begs = 0;
    long pointsGiven = 0;
    long squashes = 0;
    long hangedJacks = 0;
    long noTrumpRounds = 0;
    std::string json() const;
};

// Plays the games; every trace line goes to `out` when tracing. On a broken invariant
// it returns false and sets `error`.
bool run(const Options &o, Summary &summary, std::string *out, std::string &error,
         void (*flush)(std::string &, void *) = nullptr, void *flushCtx = nullptr);

// The seed of game g (1-based) of a run.
std::uint64_t gameSeed(std::uint64_t seed, long g);

} // namespace corvane::sim
