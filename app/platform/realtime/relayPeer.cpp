#include "platform/realtime/relayPeer.h"

namespace corvane::platform::realtime {

namespace {
// A failure's code is its role's family plus what went wrong.
constexpr int kServerError = 1;
constexpr int kConnectFailed = 2;
constexpr int kConnectClosed = 3;
constexpr int kTimeout = 4;
constexpr int kAuthFailed = 5;
}  // namespace

RelayPeer::RelayPeer(const QString& serverAddress, const QString& appId, const QString& appVersion, Role service,
                     QObject* parent)
    : QObject(parent), serverAddress_(serverAddress), appId_(appId), appVersion_(appVersion), service_(service) {}

RelayPeer::~RelayPeer() { dropLink(); }

void RelayPeer::reset() {
  disconnect();
  state_ = PeerState::Idle;
}

void RelayPeer::service() {
  RelayLink::Item item;
  while (link_ && link_->take(&item)) handle(item);
}

bool RelayPeer::mayConnect() const {
  return state_ == PeerState::Idle || state_ == PeerState::Error || state_ == PeerState::Disconnected;
}

void RelayPeer::lookUpRegion(const QString& region) {
  region_ = region;
  openLink(Role::Names, QUrl(serverAddress_));
  setState(PeerState::LocatingRegion);
}

void RelayPeer::setState(int state) {
  state_ = state;
  call(onStateChange, state);
}

void RelayPeer::openLink(Role role, const QUrl& url) {
  dropLink();
  role_ = role;
  authenticated_ = false;
  link_ = new RelayLink(url, RelayLink::authRecord(appId_, appVersion_, userId_, ticket_, region_), this);
}

void RelayPeer::dropLink() { RelayLink::release(link_); }

void RelayPeer::fail(int code, const QString& message) {
  dropLink();
  linkFailed();
  setState(PeerState::Error);
  call(onError, code, message);
}

void RelayPeer::handle(const RelayLink::Item& item) {
  const int base = family(role_);
  switch (item.what) {
    case RelayLink::Happening::Opened:
      if (role_ == Role::Names) setState(PeerState::RegionLocated);
      return;
    case RelayLink::Happening::ConnectFailed:
      return fail(base + kConnectFailed, item.message);
    // A timeout is a connection that could not be made in time; once the role has let
    // the client in, an ending link is a dropped connection.
    case RelayLink::Happening::TimedOut:
      return fail(authenticated_ ? droppedCode(base) : base + kTimeout, item.message);
    case RelayLink::Happening::Closed:
      return fail(authenticated_ ? droppedCode(base) : base + kConnectClosed,
                  item.message.isEmpty() ? QStringLiteral("the server closed the connection") : item.message);
    case RelayLink::Happening::Frame:
      break;
  }
  const QString kind = item.frame.value(QStringLiteral("t")).toString();
  if (kind == QLatin1String("err")) {
    const QString msg = item.frame.value(QStringLiteral("msg")).toString();
    // Before the role let us in it is a refusal; after, the server's own error.
    return fail(base + (authenticated_ ? kServerError : kAuthFailed), msg);
  }
  if (kind == QLatin1String("authOk")) {
    authenticated_ = true;
    if (role_ != Role::Names) return authenticated();
    serviceUrl_ = QUrl(item.frame.value(QStringLiteral("addr")).toString());
    openLink(service_, serviceUrl_);
    setState(PeerState::ConnectingToService);
    return;
  }
  // The region lookup says nothing more that matters.
  if (role_ != Role::Names) frameArrived(kind, item.frame);
}

int RelayPeer::droppedCode(int family) const { return family + kConnectClosed; }

int RelayPeer::family(Role role) {
  switch (role) {
    case Role::Names: return 3000;
    case Role::Matchmaking:
    case Role::Chat: return 1000;
    case Role::Room: return 2000;
  }
  return 3000;
}

}  // namespace corvane::platform::realtime
