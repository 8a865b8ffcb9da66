// Whole simulated games per second (trace off) and the computer player's decision time.
#include "simulator.h"

#include "src/scripts/match/ai.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace corvane;

// Four benchmarks share one program: the first plays batches of whole games through sim::run, the
// others feed the ai functions from a table of 4096 generated situations. The table is built
// before the timed loop from a fixed seed, so those three walk the same inputs in the same order.
// The whole-game case moves its seed on by one per pass, starting from 1 at each call.
static void BM_WholeGames(benchmark::State &state)
{
    sim::Options o;
    o.seed = 1;
    o.games = state.range(0);
    long games = 0;
    for (auto _ : state) {
        sim::Summary s;
        std::string err;
        if (!sim::run(o, s, nullptr, err)) state.SkipWithError(err.c_str());
        games += s.games;
        ++o.seed;
    }
    // kIsRate makes the library divide the total by the measured time: 10,000 games in 2 s show as
    // 5,000.
    state.counters["games/s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeGames)->Arg(1000)->Unit(benchmark::kMillisecond);

namespace {
struct Situation {
    Trick trick;
    Suit trump;
    Hand hand;
};
std::vector<Situation> situations(int n)
{
    Rng rng(99);
    std::vector<Situation> out;
    for (int i = 0; i < n; ++i) {
        auto d = deck::newDeck(rng);
        Situation s;
        const int t = rng.range(0, 3);
        for (int k = 0; k < t; ++k) s.trick.push_back({d[k], k + 2});
        // The hand starts at index 4, past the trick's cards, so no card is in both. It needs at
        // least one card because BM_PartnerSigns takes hand.front().
        s.hand.assign(d.begin() + 4, d.begin() + 4 + rng.range(1, 12));
        s.trump = Suit(rng.range(0, 3));
        out.push_back(std::move(s));
    }
    return out;
}
} // namespace

static void BM_CalcPlayCard(benchmark::State &state)
{
    const auto sit = situations(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index, 4096 & 4095 being 0; it works only while the table's size is a
        // power of two and the mask is one less.
        const auto &s = sit[i++ & 4095];
        benchmark::DoNotOptimize(ai::calcPlayCard(s.trick, s.trump, s.hand, 1));
    }
}
BENCHMARK(BM_CalcPlayCard);

// Each decision timed on its own, for the tail: p50 / p99 / max in nanoseconds.
static void BM_DecisionLatency(benchmark::State &state)
{
    const auto sit = situations(4096);
    std::vector<double> ns;
    ns.reserve(1 << 20);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &s = sit[i++ & 4095];
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ai::calcPlayCard(s.trick, s.trump, s.hand, 1));
        const auto t1 = std::chrono::steady_clock::now();
        // Samples stop at the reserved capacity, so the vector never reallocates during the run;
        // later passes still execute but are not recorded.
        if (ns.size() < ns.capacity()) ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::sort(ns.begin(), ns.end());
    if (!ns.empty()) {
        state.counters["p50_ns"] = ns[ns.size() / 2];
        // With 1,000 samples this is index 990; the factor below 1 keeps the index inside the
        // vector.
        state.counters["p99_ns"] = ns[std::size_t(double(ns.size()) * 0.99)];
        state.counters["max_ns"] = ns.back();
    }
}
BENCHMARK(BM_DecisionLatency);

static void BM_PartnerSigns(benchmark::State &state)
{
    const auto sit = situations(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &s = sit[i++ & 4095];
        benchmark::DoNotOptimize(ai::getPartnerSign(s.trick, s.hand, s.hand.front()));
    }
}
BENCHMARK(BM_PartnerSigns);

BENCHMARK_MAIN();
