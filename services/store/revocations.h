#pragma once
// Bans, password resets and deleted accounts must reach connections that are already
// open, also when another process (an operator command) made the change: each such
// change leaves a small record here, and the running services read the new ones with a
// cheap poll.
#include <QList>
#include <QSet>
#include <QString>

#include "store.h"

namespace corvane::store {

class Revocations {
 public:
  enum class Kind { Banned = 1, SessionsEnded = 2 };
  struct Entry {
    qint64 id = 0;
    QString backendId;
    Kind kind = Kind::Banned;
  };

  // Adds a record, inside the caller's transaction when one is open. Records older than a
  // day are dropped on the way.
  static bool record(Store& store, const QString& backendId, Kind kind);

  // A reader that starts after the newest record there is now.
  explicit Revocations(Store& store);
  // The records added since the last call, oldest first.
  QList<Entry> poll();

 private:
  Store& store_;
  qint64 seenUpTo_ = 0;
  QSet<qint64> seen_;  // ids near the top, which may commit out of their order
};

}  // namespace corvane::store
