#pragma once
// What our clients of the relay have in common: the settings they sign in with, the
// state and error reports, the region lookup that hands them on to their service, and
// one link at a time whose failures end in the state Error and a code of the link's role.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

#include "platform/realtime/relayLink.h"

namespace corvane::platform::realtime {

// The state numbers every client shares; each client's own enumeration names them.
namespace PeerState {
inline constexpr int Error = -1;
inline constexpr int Idle = 0;
inline constexpr int LocatingRegion = 1;
inline constexpr int RegionLocated = 2;
inline constexpr int ConnectingToService = 3;
inline constexpr int Disconnected = 10;
}  // namespace PeerState

// Failures on the way through the region lookup, alike for every client.
namespace RegionLookupFailure {
inline constexpr int RegionLookupError = 3001;
inline constexpr int RegionLookupConnectFailed = 3002;
inline constexpr int RegionLookupConnectClosed = 3003;
inline constexpr int RegionLookupTimeout = 3004;
inline constexpr int RegionLookupAuthFailed = 3005;
}  // namespace RegionLookupFailure

class RelayPeer : public QObject {
  Q_OBJECT
 public:
  ~RelayPeer() override;

  // Handler slots: one handler each; an installed handler replaces the previous one.
  std::function<void(int)> onStateChange;
  std::function<void(int, const QString&)> onError;

  void setUserId(const QString& userId) { userId_ = userId; }
  // The session ticket carried by every authentication with the user id.
  void setSessionTicket(const QString& ticket) { ticket_ = ticket; }
  int state() const { return state_; }
  // Closes every connection with the client's own reports.
  virtual void disconnect() = 0;
  // disconnect, then Idle without a further report.
  void reset();
  // Runs the handlers of what arrived on the link.
  void service();

 protected:
  // Which role of the relay the link is open to; its code family names the failures.
  enum class Role { Names, Matchmaking, Chat, Room };

  RelayPeer(const QString& serverAddress, const QString& appId, const QString& appVersion, Role service,
            QObject* parent);

  // A handler may replace its own slot while it runs: call a copy.
  template <class F, class... A>
  static void call(const F& slot, const A&... args) {
    if (!slot) return;
    F copy = slot;
    copy(args...);
  }

  bool mayConnect() const;
  // Opens the region lookup for `region`; its answer opens the service's link.
  void lookUpRegion(const QString& region);
  void setState(int state);
  void openLink(Role role, const QUrl& url);
  void dropLink();

  // The link to a role past the region lookup has authenticated.
  virtual void authenticated() = 0;
  // Any other frame from a role past the region lookup.
  virtual void frameArrived(const QString& kind, const QCborMap& frame) = 0;
  // A failed link is gone; what the client kept for it goes too, before the reports.
  virtual void linkFailed() {}
  // The code of a link that had authenticated and then ended, closed by the server or
  // given up on when it fell silent: the connection closed, in the role's family.
  virtual int droppedCode(int family) const;

  QString userId_;
  int state_ = PeerState::Idle;
  Role role_ = Role::Names;
  bool authenticated_ = false;
  QPointer<RelayLink> link_;
  QUrl serviceUrl_;  // as the region lookup named it

 private:
  static int family(Role role);
  void handle(const RelayLink::Item& item);
  void fail(int code, const QString& message);

  QString serverAddress_;
  QString appId_;
  QString appVersion_;
  Role service_;
  QString region_;
  QString ticket_;
};

}  // namespace corvane::platform::realtime
