#include "chat/chatServer.h"

#include <QCborArray>
#include <QDebug>
#include <algorithm>

namespace corvane::chat {

using relay::Peer;

namespace {
QString channelKey(const Peer* p, const QString& channel) { return p->scope + QChar(0x1e) + channel; }
QSet<QString>& subscriptions(Peer* p) { return *static_cast<QSet<QString>*>(p->roleData); }
}  // namespace

ChatServer::ChatServer(const QString& appId, services::SessionAuthority* authority,
                       services::ChatHistory* history, QObject* parent)
    : WsRole(QStringLiteral("chat"), authority, parent), appId_(appId), history_(history) {}

void ChatServer::onAuthenticated(Peer* peer, const QCborMap&) {
  peer->roleData = new QSet<QString>;
  send(peer, QStringLiteral("authOk"));
}

void ChatServer::onGone(Peer* peer) {
  auto* subs = static_cast<QSet<QString>*>(peer->roleData);
  if (!subs) return;
  for (const QString& ch : std::as_const(*subs)) {
    auto it = channels_.find(channelKey(peer, ch));
    if (it == channels_.end()) continue;
    it->remove(peer);
    if (it->isEmpty()) channels_.erase(it);
  }
  delete subs;
  peer->roleData = nullptr;
}

bool ChatServer::validChannel(const QCborValue& v) {
  return v.isString() && !v.toString().isEmpty() && v.toString().size() <= 256;
}

void ChatServer::onFrame(Peer* peer, const relay::Frame& frame) {
  if (frame.kind == QLatin1String("sub")) return subscribe(peer, frame.body);
  if (frame.kind == QLatin1String("unsub")) return unsubscribe(peer, frame.body);
  if (frame.kind == QLatin1String("pub")) return publish(peer, frame.body);
  refuse(peer);
}

void ChatServer::subscribe(Peer* peer, const QCborMap& b) {
  const QCborArray names = b.value(QStringLiteral("channels")).toArray();
  const int n = int(std::clamp<qint64>(b.value(QStringLiteral("history")).toInteger(), 0, kMaxHistory));
  QCborMap result;
  QStringList accepted;
  for (const QCborValue v : names) {
    if (!v.isString()) continue;
    const bool ok = validChannel(v);
    result.insert(v.toString(), ok);
    if (ok) accepted.append(v.toString());
  }
  QCborMap answer;
  answer.insert(QStringLiteral("result"), result);
  // The answer first, then each channel's history, then live messages.
  send(peer, QStringLiteral("subscribed"), answer);
  for (const QString& ch : std::as_const(accepted)) {
    subscriptions(peer).insert(ch);
    channels_[channelKey(peer, ch)].insert(peer);
    if (n == 0 || !history_) continue;
    QCborArray msgs;
    for (const QCborMap& m : history_->last(peer->scope, ch, n)) msgs.append(m);
    if (msgs.isEmpty()) continue;
    QCborMap body;
    body.insert(QStringLiteral("channel"), ch);
    body.insert(QStringLiteral("msgs"), msgs);
    send(peer, QStringLiteral("msgs"), body);
  }
}

void ChatServer::unsubscribe(Peer* peer, const QCborMap& b) {
  QCborMap result;
  for (const QCborValue v : b.value(QStringLiteral("channels")).toArray()) {
    if (!v.isString()) continue;
    const QString ch = v.toString();
    result.insert(ch, true);
    subscriptions(peer).remove(ch);
    auto it = channels_.find(channelKey(peer, ch));
    if (it == channels_.end()) continue;
    it->remove(peer);
    if (it->isEmpty()) channels_.erase(it);
  }
  QCborMap answer;
  answer.insert(QStringLiteral("result"), result);
  send(peer, QStringLiteral("unsubscribed"), answer);
}

void ChatServer::publish(Peer* peer, const QCborMap& b) {
  const QCborValue ch = b.value(QStringLiteral("channel"));
  const QCborValue content = b.value(QStringLiteral("content"));
  if (!validChannel(ch) || !content.isMap()) return refuse(peer);
  QCborMap message;
  message.insert(QStringLiteral("sender"), peer->userId);
  message.insert(QStringLiteral("content"), content);
  if (history_ && !history_->append(peer->scope, ch.toString(), message))
    qWarning("chat: a message on a channel could not be kept in the history");
  QCborMap body;
  body.insert(QStringLiteral("channel"), ch);
  body.insert(QStringLiteral("msgs"), QCborArray{message});
  const relay::OutFrame frame = relay::OutFrame::of(QStringLiteral("msgs"), body);
  for (Peer* p : channels_.value(channelKey(peer, ch.toString()))) send(p, frame);
}

}  // namespace corvane::chat
