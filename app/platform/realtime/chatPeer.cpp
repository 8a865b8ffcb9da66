#include "platform/realtime/chatPeer.h"

#include <QCborArray>
#include <QCborValue>

namespace corvane::platform::realtime {

namespace {
template <class F, class... A>
void call(const F& slot, const A&... args) {
  if (!slot) return;
  F copy = slot;
  copy(args...);
}
QMap<QString, bool> flags(const QCborMap& m) {
  QMap<QString, bool> out;
  for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key().toString(), it.value().toBool());
  return out;
}
}  // namespace

ChatPeer::ChatPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
                   QObject* parent)
    : QObject(parent), serverAddress_(serverAddress), appId_(appId), appVersion_(appVersion) {}

ChatPeer::~ChatPeer() { dropLink(); }

void ChatPeer::setState(int state) {
  state_ = state;
  call(onStateChange, state);
}

void ChatPeer::fail(int code, const QString& message) {
  dropLink();
  subscribed_.clear();
  setState(ChatError);
  call(onError, code, message);
}

void ChatPeer::openLink(Role role, const QUrl& url) {
  dropLink();
  role_ = role;
  authenticated_ = false;
  link_ = new RelayLink(url, RelayLink::authRecord(appId_, appVersion_, userId_, ticket_, region_), this);
}

void ChatPeer::dropLink() { RelayLink::release(link_); }

void ChatPeer::connectToChatRegion(const QString& region) {
  if (state_ != ChatIdle && state_ != ChatError && state_ != ChatDisconnected) return;
  region_ = region;
  subscribed_.clear();
  openLink(Role::Names, QUrl(serverAddress_));
  setState(ChatLocatingRegion);
}

bool ChatPeer::subscribe(const QStringList& channels, const SubscribeOptions& options) {
  if (state_ != ChatConnected || !link_) return false;
  QCborMap body;
  body.insert(QStringLiteral("channels"), QCborArray::fromStringList(channels));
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
  if (encodeFrame(QStringLiteral("pub"), body).size() > kMaxFrameBytes) return false;
  link_->send(QStringLiteral("pub"), body);
  return true;
}

void ChatPeer::disconnect() {
  dropLink();
  subscribed_.clear();
  if (state_ != ChatDisconnected) setState(ChatDisconnected);
}

void ChatPeer::reset() {
  disconnect();
  state_ = ChatIdle;
}

void ChatPeer::service() {
  RelayLink::Item item;
  while (link_ && link_->take(&item)) handle(item);
}

void ChatPeer::handle(const RelayLink::Item& item) {
  using namespace ChatServiceError;
  const bool names = role_ == Role::Names;
  switch (item.what) {
    case RelayLink::Happening::Opened:
      if (names) setState(ChatRegionLocated);
      return;
    case RelayLink::Happening::ConnectFailed:
      return fail(names ? RegionLookupConnectFailed : ChatConnectFailed, item.message);
    case RelayLink::Happening::TimedOut:
      return fail(names ? RegionLookupTimeout : ChatTimeout, item.message);
    case RelayLink::Happening::Closed:
      return fail(names ? RegionLookupConnectClosed : ChatConnectClosed,
                  item.message.isEmpty() ? QStringLiteral("the server closed the connection") : item.message);
    case RelayLink::Happening::Frame:
      break;
  }
  const QCborMap& f = item.frame;
  const QString kind = f.value(QStringLiteral("t")).toString();
  if (kind == QLatin1String("err")) {
    const QString msg = f.value(QStringLiteral("msg")).toString();
    if (!authenticated_) return fail(names ? RegionLookupAuthFailed : ChatAuthFailed, msg);
    return fail(names ? RegionLookupConnectClosed : ChatConnectClosed, msg);
  }
  if (kind == QLatin1String("authOk")) {
    authenticated_ = true;
    if (names) {
      openLink(Role::Chat, QUrl(f.value(QStringLiteral("addr")).toString()));
      setState(ConnectingToChat);
    } else {
      setState(ChatConnected);
    }
    return;
  }
  if (names) return;
  if (kind == QLatin1String("subscribed")) {
    const QMap<QString, bool> result = flags(f.value(QStringLiteral("result")).toMap());
    for (auto it = result.begin(); it != result.end(); ++it)
      if (it.value()) subscribed_.insert(it.key(), true);
    call(onSubscribed, result);
  } else if (kind == QLatin1String("unsubscribed")) {
    call(onUnsubscribed, flags(f.value(QStringLiteral("result")).toMap()));
  } else if (kind == QLatin1String("msgs")) {
    const QString channel = f.value(QStringLiteral("channel")).toString();
    if (!subscribed_.contains(channel)) return;
    QList<ChannelMessage> list;
    for (const QCborValue v : f.value(QStringLiteral("msgs")).toArray()) {
      const QCborMap m = v.toMap();
      list.append(ChannelMessage{m.value(QStringLiteral("sender")).toString(),
                                 m.value(QStringLiteral("content")).toMap().toVariantMap()});
    }
    if (!list.isEmpty()) call(onChannelMessages, channel, list);
  }
}

}  // namespace corvane::platform::realtime
