#pragma once
// A per-connection rate: `rate` a second on average, `burst` at once.
#include <QtGlobal>
#include <algorithm>

namespace corvane::relay {

struct TokenBucket {
  double tokens = -1;  // full on first use
  qint64 at = 0;

  bool take(qint64 nowMs, double rate, double burst) {
    if (tokens < 0) {
      tokens = burst;
    } else {
      tokens = std::min(burst, tokens + double(nowMs - at) * rate / 1000.0);
    }
    at = nowMs;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

}  // namespace corvane::relay
