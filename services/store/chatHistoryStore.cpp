#include "chatHistoryStore.h"

#include <QCborValue>
#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <future>

namespace corvane::store {

ChatHistoryStore::ChatHistoryStore(Store& store, int keepPerChannel) : store_(store), keep_(keepPerChannel) {}

ChatHistoryStore::~ChatHistoryStore() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();  // what was queued is written first
}

bool ChatHistoryStore::startWriter(const QString& dataDir, const QString& databaseUrl, QString* error) {
  if (started_) return true;
  std::promise<QString> opened;
  std::future<QString> result = opened.get_future();
  writer_ = std::thread([this, dataDir, databaseUrl, &opened] {
    Store own;
    QString why;
    const bool ok = own.open(dataDir, databaseUrl, &why);
    opened.set_value(ok ? QString() : (why.isEmpty() ? QStringLiteral("cannot open the store") : why));
    if (!ok) return;
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
      wake_.wait(g, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      // Everything queued meanwhile goes into one transaction.
      std::deque<Job> jobs;
      jobs.swap(queue_);
      g.unlock();
      const bool written = write(own, jobs);
      for (Job& j : jobs) {
        if (!j.done) continue;
        QMetaObject::invokeMethod(&home_, [done = std::move(j.done), written] { done(written); }, Qt::QueuedConnection);
      }
      g.lock();
    }
  });
  const QString why = result.get();
  if (!why.isEmpty()) {
    writer_.join();
    if (error) *error = why;
    return false;
  }
  started_ = true;
  return true;
}

void ChatHistoryStore::keep(QList<Record> records, std::function<void(bool)> done) {
  if (!started_) {
    std::deque<Job> one;
    one.push_back(Job{std::move(records), {}, {}});
    const bool written = write(store_, one);
    QTimer::singleShot(0, &home_, [done = std::move(done), written] { done(written); });
    return;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back(Job{std::move(records), std::move(done), {}});
  }
  wake_.notify_one();
}

void ChatHistoryStore::forgetAllBut(const QStringList& channels) {
  if (!started_) {
    std::deque<Job> one;
    one.push_back(Job{{}, {}, channels});
    write(store_, one);
    return;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back(Job{{}, {}, channels});
  }
  wake_.notify_one();
}

bool ChatHistoryStore::write(Store& store, const std::deque<Job>& jobs) {
  for (const Job& j : jobs) {
    if (j.done || !j.records.isEmpty() || j.forgetAllBut.isEmpty()) continue;
    // Channels of clans that are gone, and names nobody keeps: their rows would only grow.
    QString marks;
    QVariantList values;
    for (const QString& c : j.forgetAllBut) {
      marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
      values.append(c);
    }
    store.run(QStringLiteral("DELETE FROM chat_messages WHERE channel NOT IN (%1) AND channel NOT IN (SELECT name FROM clans)")
                  .arg(marks),
              values);
  }
  bool any = false;
  for (const Job& j : jobs) any = any || !j.records.isEmpty();
  if (!any) return true;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  return inTransaction(store, [&] {
    QSet<QPair<QString, QString>> touched;
    for (const Job& j : jobs)
      for (const Record& r : j.records) {
        const QString encoded = QString::fromLatin1(r.message.toCborValue().toCbor().toBase64());
        if (!store.run(QStringLiteral("INSERT INTO chat_messages (app_id, channel, message, created) VALUES (?, ?, ?, ?)"),
                       {r.appId, r.channel, encoded, now}))
          return false;
        touched.insert({r.appId, r.channel});
      }
    // Keep the newest `keep_` of each channel written to.
    for (const auto& [appId, channel] : std::as_const(touched))
      if (!store.run(QStringLiteral("DELETE FROM chat_messages WHERE app_id = ? AND channel = ? AND id <= "
                                    "(SELECT id FROM chat_messages WHERE app_id = ? AND channel = ? "
                                    "ORDER BY id DESC LIMIT 1 OFFSET ?)"),
                     {appId, channel, appId, channel, keep_}))
        return false;
    return true;
  });
}

QList<QCborMap> ChatHistoryStore::last(const QString& appId, const QString& channel, int count, qint64 sinceMs) {
  QList<QCborMap> out;
  if (count <= 0) return out;
  const Rows rows = store_.select(QStringLiteral("SELECT message FROM chat_messages WHERE app_id = ? AND channel = ? "
                                                 "AND created >= ? ORDER BY id DESC LIMIT ?"),
                                  {appId, channel, sinceMs, std::min(count, keep_)});
  for (const QVariantList& row : rows.rows) {
    QCborValue v = QCborValue::fromCbor(QByteArray::fromBase64(row.value(0).toString().toLatin1()));
    if (v.isMap()) out.append(v.toMap());
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<services::ChatStanding> ChatDirectoryStore::standing(const QString& userId) {
  const Rows rows = store_.select(
      QStringLiteral("SELECT p.display_name,"
                     " (SELECT s.value FROM stats s WHERE s.backend_id = p.backend_id AND s.name = ?),"
                     " (SELECT u.value FROM user_data u WHERE u.backend_id = p.backend_id AND u.key = ?),"
                     " (SELECT m.group_id FROM clan_members m WHERE m.title_id = p.title_id)"
                     " FROM players p WHERE p.backend_id = ?"),
      {QStringLiteral("High Score"), QStringLiteral("shadowBan"), userId});
  if (!rows.ok || rows.rows.isEmpty()) return std::nullopt;
  const QVariantList& r = rows.rows.first();
  services::ChatStanding s;
  s.displayName = r.value(0).toString();
  s.highScore = r.value(1).isNull() ? 0 : r.value(1).toLongLong();
  s.shadowBanned = r.value(2).toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  s.clanId = r.value(3).isNull() ? QString() : r.value(3).toString();
  return s;
}

bool ChatDirectoryStore::clanOfChannel(const QString& channel, std::optional<services::ClanOfChannel>* clan) {
  const Rows rows =
      store_.select(QStringLiteral("SELECT group_id, created FROM clans WHERE name_key = ?"), {clanKey_(channel)});
  if (!rows.ok) return false;
  if (rows.rows.isEmpty()) clan->reset();
  else *clan = services::ClanOfChannel{rows.rows.first().value(0).toString(), rows.rows.first().value(1).toLongLong()};
  return true;
}

std::optional<QSet<QString>> ChatDirectoryStore::clanMembers(const QString& clanId) {
  const Rows rows = store_.select(QStringLiteral("SELECT p.backend_id FROM clan_members m JOIN players p"
                                                 " ON p.title_id = m.title_id WHERE m.group_id = ?"),
                                  {clanId});
  if (!rows.ok) return std::nullopt;
  QSet<QString> ids;
  for (const QVariantList& r : rows.rows) ids.insert(r.value(0).toString());
  return ids;
}

}  // namespace corvane::store
