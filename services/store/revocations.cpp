#include "revocations.h"

#include <QDateTime>

namespace corvane::store {

namespace {
// Ids are handed out when a record is made but become visible when its transaction
// commits, so a record may appear below ids already read: the poll looks this far back.
constexpr qint64 kLookBack = 256;
constexpr qint64 kKeepMs = 24LL * 3600 * 1000;
}  // namespace

bool Revocations::record(Store& store, const QString& backendId, Kind kind) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  return store.run(QStringLiteral("DELETE FROM revocations WHERE created < ?"), {now - kKeepMs}) &&
         store.run(QStringLiteral("INSERT INTO revocations (backend_id, kind, created) VALUES (?, ?, ?)"),
                   {backendId, int(kind), now});
}

Revocations::Revocations(Store& store) : store_(store) {
  const QVariant top = store_.scalar(QStringLiteral("SELECT MAX(id) FROM revocations"));
  seenUpTo_ = top.isValid() && !top.isNull() ? top.toLongLong() : 0;
  // Whatever is below the top now is old news, even if it commits only later.
  for (qint64 id = std::max<qint64>(0, seenUpTo_ - kLookBack); id <= seenUpTo_; ++id) seen_.insert(id);
}

QList<Revocations::Entry> Revocations::poll() {
  QList<Entry> out;
  const Rows rows = store_.select(
      QStringLiteral("SELECT id, backend_id, kind FROM revocations WHERE id > ? ORDER BY id"), {seenUpTo_ - kLookBack});
  if (!rows.ok) return out;
  for (const QVariantList& row : rows.rows) {
    const qint64 id = row.value(0).toLongLong();
    if (seen_.contains(id)) continue;
    seen_.insert(id);
    seenUpTo_ = std::max(seenUpTo_, id);
    out.append(Entry{id, row.value(1).toString(), Kind(row.value(2).toInt())});
  }
  for (auto it = seen_.begin(); it != seen_.end();)
    it = *it <= seenUpTo_ - kLookBack ? seen_.erase(it) : std::next(it);
  return out;
}

}  // namespace corvane::store
