/*
 * Turns chat calls into relay frames and incoming frames into handler calls, over the link that
 * RelayPeer holds. Requests go out only in the ChatConnected state, which authenticated() sets;
 * their true result means the frame was handed to the link, and the outcome arrives later in
 * frameArrived(). The channels in subscribed_ decide which messages are passed on: the service's
 * confirmation adds them, and unsubscribing or losing the connection removes them.
 */
#include "platform/realtime/chatPeer.h"

#include <QCborArray>
#include <QCborValue>

namespace corvane::platform::realtime {

namespace {
QMap<QString, bool> flags(const QCborMap& m) {
  QMap<QString, bool> out;
  for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key().toString(), it.value().toBool());
  return out;
}
}  // namespace

ChatPeer::ChatPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
                   QObject* parent)
    : RelayPeer(serverAddress, appId, appVersion, Role::Chat, parent) {}

void ChatPeer::connectToChatRegion(const QString& region) {
  if (!mayConnect()) return;
  // Subscriptions do not carry over to a new connection; the caller has to subscribe again once
  // connected.
  subscribed_.clear();
  lookUpRegion(region);
}

bool ChatPeer::subscribe(const QStringList& channels, const SubscribeOptions& options) {
  if (state_ != ChatConnected || !link_) return false;
  QCborMap body;
  body.insert(QStringLiteral("channels"), QCborArray::fromStringList(channels));
  // A length of 0 or less leaves the key out of the frame.
  if (options.historyLength > 0) body.insert(QStringLiteral("history"), options.historyLength);
  link_->send(QStringLiteral("sub"), body);
  return true;
}

bool ChatPeer::unsubscribe(const QStringList& channels) {
  if (state_ != ChatConnected || !link_) return false;
  // From now on, what still arrives on these channels is dropped.
  for (const QString& c : channels) subscribed_.remove(c);
  QCborMap body;
  body.insert(QStringLiteral("channels"), QCborArray::fromStringList(channels));
  link_->send(QStringLiteral("unsub"), body);
  return true;
}

bool ChatPeer::publishMessage(const QString& channel, const QVariantMap& record) {
  if (state_ != ChatConnected || !link_) return false;
  QCborMap body;
  body.insert(QStringLiteral("channel"), channel);
  body.insert(QStringLiteral("content"), QCborMap::fromVariantMap(record));
  // The limit applies to the whole encoded frame, not just the content, so the frame is encoded
  // here to measure it. A record that is too large returns false and nothing is sent.
  if (encodeFrame(QStringLiteral("pub"), body).size() > kMaxFrameBytes) return false;
  link_->send(QStringLiteral("pub"), body);
  return true;
}

void ChatPeer::disconnect() {
  dropLink();
  subscribed_.clear();
  // Reported on every call, whatever the state was.
  setState(ChatDisconnected);
}

void ChatPeer::authenticated() { setState(ChatConnected); }

void ChatPeer::frameArrived(const QString& kind, const QCborMap& f) {
  if (kind == QLatin1String("subscribed")) {
    const QMap<QString, bool> result = flags(f.value(QStringLiteral("result")).toMap());
    // With a result of {"a": true, "b": false} only "a" is added, while the handler gets both.
    // Adding comes first, so subscribedChannels() is already up to date inside the handler.
    for (auto it = result.begin(); it != result.end(); ++it)
      if (it.value()) subscribed_.insert(it.key(), true);
    call(onSubscribed, result);
  } else if (kind == QLatin1String("unsubscribed")) {
    // subscribed_ needs no change here, since unsubscribe() removed the channels when it sent the
    // request.
    call(onUnsubscribed, flags(f.value(QStringLiteral("result")).toMap()));
  } else if (kind == QLatin1String("msgs")) {
    const QString channel = f.value(QStringLiteral("channel")).toString();
    // Messages count only after the "subscribed" frame for their channel has been handled; earlier
    // ones are dropped, history included.
    if (!subscribed_.contains(channel)) return;
    QList<ChannelMessage> list;
    for (const QCborValue v : f.value(QStringLiteral("msgs")).toArray()) {
      const QCborMap m = v.toMap();
      list.append(ChannelMessage{m.value(QStringLiteral("sender")).toString(),
                                 m.value(QStringLiteral("content")).toMap().toVariantMap(),
                                 m.value(QStringLiteral("name")).toString()});
    }
    if (!list.isEmpty()) call(onChannelMessages, channel, list);
  } else if (kind == QLatin1String("refused") && f.value(QStringLiteral("op")).toString() == QLatin1String("pub")) {
    call(onPublishRefused, f.value(QStringLiteral("channel")).toString(), int(f.value(QStringLiteral("code")).toInteger()),
         f.value(QStringLiteral("msg")).toString());
  }
}

}  // namespace corvane::platform::realtime
