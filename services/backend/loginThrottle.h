#pragma once
// Failed logins counted per key (an account's e-mail, or a client's address) within a window:
// after a few, each further attempt waits longer before it is checked; after more, attempts are
// refused until the window has passed since the last failure. Attempts under way are counted
// too, so that sending many at once gains nothing.
#include <QHash>
#include <QString>

namespace corvane::services {

class LoginThrottle {
 public:
  struct Policy {
    int holdFrom = 3;        // failures before attempts are held back
    int lockAt = 10;         // failures that refuse further attempts
    qint64 firstHoldMs = 1000;
    qint64 mostHoldMs = 16000;
    qint64 windowMs = 15 * 60 * 1000;
    int inFlight = 1;        // attempts under way at once
    bool successClears = true;
  };
  struct Verdict {
    bool go = false;          // false: refused
    bool busy = false;        // refused because enough attempts are under way
    qint64 holdMs = 0;        // go: wait this long before checking the password
    qint64 retryAfterMs = 0;  // refused: when it may be tried again
  };

  explicit LoginThrottle(Policy policy) : policy_(policy) {}

  // An attempt for `key`; one that goes counts as under way until done().
  Verdict admit(const QString& key, qint64 now);
  // The attempt's end: `checked` false when its password was never checked (the workers were
  // too busy), `failed` when it was wrong.
  void done(const QString& key, qint64 now, bool checked, bool failed);
  int failures(const QString& key, qint64 now) const;

 private:
  struct Entry {
    int failures = 0;
    qint64 last = 0;  // the last failure
    int inFlight = 0;
  };
  void prune(qint64 now);

  Policy policy_;
  QHash<QString, Entry> entries_;
  int admitted_ = 0;
};

}  // namespace corvane::services
