// corvane-sim: whole offline games between computer players, on virtual time.
#include "simulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the options, runs the requested games through corvane::sim::run and reports by exit code:
// 0 for success, 2 for a broken invariant, 64 for bad usage, 73 for a trace file that can't be
// opened. With --trace, text gathers in one buffer that flushTo empties into the file when large,
// and main writes the remainder.
void usage()
{
    std::fprintf(stderr, "usage: corvane-sim --seed S --games N [--kick-to-win on|off] [--game-points 1|2]"
                         " [--trace FILE] [--summary]\n");
}

// Rejects null, empty text, a leading minus (which strtoull would accept and wrap) and trailing
// characters, as in "12x". v may be overwritten even on failure.
bool parseNum(const char *s, unsigned long long &v)
{
    if (!s || !*s) return false;
    char *end = nullptr;
    v = std::strtoull(s, &end, 10);
    return end && *end == '\0' && s[0] != '-';
}

void flushTo(std::string &buf, void *ctx)
{
    // Below 1 MiB (1048576 bytes) the text stays in buf, which saves small writes.
    if (buf.size() < (1u << 20)) return;
    std::fwrite(buf.data(), 1, buf.size(), static_cast<FILE *>(ctx));
    buf.clear();
}

} // namespace

int main(int argc, char **argv)
{
    corvane::sim::Options o;
    const char *tracePath = nullptr;
    bool summary = false, haveSeed = false, haveGames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null after the last argument. An option with a missing or bad value, such as --games 0,
        // matches no branch and ends in usage.
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long n = 0;
        if (a == "--seed" && parseNum(v, n)) { o.seed = n; haveSeed = true; ++i; }
        else if (a == "--games" && parseNum(v, n) && n > 0) { o.games = long(n); haveGames = true; ++i; }
        else if (a == "--kick-to-win" && v && (!std::strcmp(v, "on") || !std::strcmp(v, "off"))) {
            o.kickToWin = !std::strcmp(v, "on");
            ++i;
        } else if (a == "--game-points" && v && (!std::strcmp(v, "1") || !std::strcmp(v, "2"))) {
            o.gamePoints = v[0] - '0';
            ++i;
        } else if (a == "--trace" && v) { tracePath = v; ++i; }
        else if (a == "--summary") summary = true;
        else {
            usage();
            return 64;
        }
    }
    if (!haveSeed || !haveGames) {
        usage();
        return 64;
    }
    FILE *trace = nullptr;
    if (tracePath) {
        trace = std::fopen(tracePath, "wb");
        if (!trace) {
            std::fprintf(stderr, "corvane-sim: cannot write %s\n", tracePath);
            return 73;
        }
        o.trace = true;
    }
    corvane::sim::Summary sum;
    std::string buf, error;
    const bool ok = corvane::sim::run(o, sum, trace ? &buf : nullptr, error, trace ? flushTo : nullptr, trace);
    if (trace) {
        // Comes before the check of ok, so the trace leading up to a broken invariant is kept too.
        std::fwrite(buf.data(), 1, buf.size(), trace);
        std::fclose(trace);
    }
    if (!ok) {
        std::fprintf(stderr, "corvane-sim: invariant broken: %s\n", error.c_str());
        return 2;
    }
    if (summary) std::printf("%s\n", sum.json().c_str());
    return 0;
}
