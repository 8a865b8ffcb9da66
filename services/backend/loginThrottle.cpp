/*
 * Decides whether a login attempt may go, has to wait or is refused. Each admit() that says go
 * needs one done() with the same key, which frees its place and records the outcome. Entries
 * appear on demand and are dropped when they no longer matter.
 */
#include "loginThrottle.h"

#include <algorithm>

namespace corvane::services {

LoginThrottle::Verdict LoginThrottle::admit(const QString& key, qint64 now) {
  if (++admitted_ % 1024 == 0) prune(now);
  Entry& e = entries_[key];
  if (e.failures > 0 && now - e.last >= policy_.windowMs) e.failures = 0;  // the window has passed
  Verdict v;
  if (e.failures >= policy_.lockAt) {
    v.retryAfterMs = e.last + policy_.windowMs - now;
    return v;
  }
  if (e.inFlight >= policy_.inFlight) {
    v.busy = true;
    v.retryAfterMs = 1000;
    return v;
  }
  if (e.failures >= policy_.holdFrom) {
    // With the default policy three failures give 1 s, four give 2 s, and seven reach the 16 s
    // cap. The hold runs from the last failure, so time already passed is taken off.
    const int doublings = std::min(e.failures - policy_.holdFrom, 30);
    const qint64 hold = std::min(policy_.firstHoldMs << doublings, policy_.mostHoldMs);
    v.holdMs = std::max<qint64>(0, e.last + hold - now);
  }
  v.go = true;
  ++e.inFlight;
  return v;
}

void LoginThrottle::done(const QString& key, qint64 now, bool checked, bool failed) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  it->inFlight = std::max(0, it->inFlight - 1);
  if (checked && failed) {
    if (it->failures > 0 && now - it->last >= policy_.windowMs) it->failures = 0;
    ++it->failures;
    it->last = now;
  } else if (checked && policy_.successClears) {
    it->failures = 0;
  }
  if (it->failures == 0 && it->inFlight == 0) entries_.erase(it);
}

int LoginThrottle::failures(const QString& key, qint64 now) const {
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd() || now - it->last >= policy_.windowMs) return 0;
  return it->failures;
}

void LoginThrottle::prune(qint64 now) {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->inFlight == 0 && now - it->last >= policy_.windowMs ? entries_.erase(it) : std::next(it);
}

}  // namespace corvane::services
