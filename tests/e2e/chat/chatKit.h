#pragma once
// What the chat tests against corvane-services share: a connection that speaks the chat's
// wire format itself (as any client, or an attacker, can), the app's own chat client pointed
// at the same services, and a fixture with the program running on one store engine.
#include <QCborMap>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "harness.h"
#include "relay/wire.h"
#include "src/scripts/chatClient.h"

namespace e2e {

class RawChat {
 public:
  // Connects straight to the chat server and authenticates; false when it was not let in.
  bool open(quint16 chatPort, const QString& chatAppId, const Account& who);
  void send(const QString& kind, const QCborMap& body);
  void sub(const QStringList& channels, int history = 0);
  void unsub(const QStringList& channels);
  void pub(const QString& channel, const QCborMap& content);

  // The records of `channel` received so far, in order ({sender, name, content} each).
  QList<QCborMap> messages(const QString& channel) const;
  // The bodies of the frames of one kind received so far.
  QList<QCborMap> frames(const QString& kind) const;
  // The codes of the refusals for `op` (and `channel`, when given).
  QList<int> refusals(const QString& op, const QString& channel = QString()) const;
  void clear() { received_.clear(); }
  bool connected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState && !closed_; }
  qint64 bytesIn() const { return bytesIn_; }
  qsizetype largestFrame() const { return largest_; }

 private:
  std::unique_ptr<QWebSocket> socket_;
  QList<corvane::relay::Frame> received_;
  qint64 bytesIn_ = 0;
  qsizetype largest_ = 0;
  bool closed_ = false;
};

// A record as the app publishes it.
QCborMap chatRecord(int code, const QString& content, const QString& id = QString());

class ChatServicesTest : public ServicesTest {
 protected:
  QString chatApp() const { return s->key("CHAT_APP_ID"); }
  std::unique_ptr<RawChat> raw(const Account& who);
  // `n` new players on `channel`, subscribed.
  std::vector<std::unique_ptr<RawChat>> crowd(int n, const QString& prefix, const QString& channel,
                                              QList<Account>* accounts = nullptr);
  // The app's chat client for `who`, connected through the region lookup.
  std::unique_ptr<corvane::ChatServiceClient> app(const Account& who);
  // Writes a statistic straight into the store, as many games would have.
  void setStatistic(const Account& who, const QString& name, qint64 value);
  // One row count of the store.
  qint64 count(const QString& sql, const QVariantList& values = {});
  HttpResult createClan(const Account& leader, const QString& name);
  HttpResult joinClan(const Account& who, const QString& name);
  HttpResult leaveClan(const Account& who, const QString& name);
};

}  // namespace e2e
