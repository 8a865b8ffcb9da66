#include "chatHistoryStore.h"

#include <QCborValue>
#include <QDateTime>
#include <algorithm>

namespace corvane::store {

bool ChatHistoryStore::append(const QString& appId, const QString& channel, const QCborMap& message) {
  const QString encoded = QString::fromLatin1(message.toCborValue().toCbor().toBase64());
  return inTransaction(store_, [&] {
    if (!store_.run(QStringLiteral("INSERT INTO chat_messages (app_id, channel, message, created) VALUES (?, ?, ?, ?)"),
                    {appId, channel, encoded, QDateTime::currentMSecsSinceEpoch()}))
      return false;
    // Keep the newest `keep_` of the channel.
    return store_.run(QStringLiteral("DELETE FROM chat_messages WHERE app_id = ? AND channel = ? AND id <= "
                                     "(SELECT id FROM chat_messages WHERE app_id = ? AND channel = ? "
                                     "ORDER BY id DESC LIMIT 1 OFFSET ?)"),
                      {appId, channel, appId, channel, keep_});
  });
}

QList<QCborMap> ChatHistoryStore::last(const QString& appId, const QString& channel, int count) {
  QList<QCborMap> out;
  if (count <= 0) return out;
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT message FROM chat_messages WHERE app_id = ? AND channel = ? ORDER BY id DESC LIMIT ?"));
  q.bindValue(0, appId);
  q.bindValue(1, channel);
  q.bindValue(2, count);
  if (!store_.exec(q)) return out;
  while (q.next()) {
    QCborValue v = QCborValue::fromCbor(QByteArray::fromBase64(q.value(0).toString().toLatin1()));
    if (v.isMap()) out.append(v.toMap());
  }
  q.finish();
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace corvane::store
