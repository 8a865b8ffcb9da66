#pragma once
// Our client of the relay's chat service: region lookup, then the region's chat
// server; public channels, their history and published records. Handlers run only
// inside service(), apart from the state reports of connectToChatRegion and disconnect.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "platform/realtime/relayLink.h"

namespace corvane::platform::realtime {

enum ChatServiceState {
  ChatError = -1,
  ChatIdle = 0,
  ChatLocatingRegion = 1,
  ChatRegionLocated = 2,
  ConnectingToChat = 3,
  ChatConnected = 4,
  ChatDisconnected = 10,
};

namespace ChatServiceError {
inline constexpr int ChatServerError = 1001;
inline constexpr int ChatConnectFailed = 1002;
inline constexpr int ChatConnectClosed = 1003;
inline constexpr int ChatTimeout = 1004;
inline constexpr int ChatAuthFailed = 1005;
inline constexpr int RegionLookupError = 3001;
inline constexpr int RegionLookupConnectFailed = 3002;
inline constexpr int RegionLookupConnectClosed = 3003;
inline constexpr int RegionLookupTimeout = 3004;
inline constexpr int RegionLookupAuthFailed = 3005;
}  // namespace ChatServiceError

struct ChannelMessage {
  QString sender;  // stamped by the chat service
  QVariantMap content;
};

struct SubscribeOptions {
  int historyLength = 0;
};

class ChatPeer : public QObject {
  Q_OBJECT
 public:
  ChatPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
           QObject* parent = nullptr);
  ~ChatPeer() override;

  std::function<void(int)> onStateChange;
  std::function<void(int, const QString&)> onError;
  std::function<void(const QString&, const QList<ChannelMessage>&)> onChannelMessages;
  std::function<void(const QMap<QString, bool>&)> onSubscribed;
  std::function<void(const QMap<QString, bool>&)> onUnsubscribed;

  void setUserId(const QString& userId) { userId_ = userId; }
  QString userId() const { return userId_; }
  void setSessionTicket(const QString& ticket) { ticket_ = ticket; }
  void connectToChatRegion(const QString& region);
  bool subscribe(const QStringList& channels, const SubscribeOptions& options = {});
  bool unsubscribe(const QStringList& channels);
  bool publishMessage(const QString& channel, const QVariantMap& record);
  bool isChatConnected() const { return state_ == ChatConnected; }
  QMap<QString, bool> subscribedChannels() const { return subscribed_; }
  int state() const { return state_; }
  void disconnect();
  void reset();
  void service();

 private:
  enum class Role { Names, Chat };
  void setState(int state);
  void fail(int code, const QString& message);
  void openLink(Role role, const QUrl& url);
  void dropLink();
  void handle(const RelayLink::Item& item);

  QString serverAddress_;
  QString appId_;
  QString appVersion_;
  QString region_;
  QString userId_;
  QString ticket_;
  int state_ = ChatIdle;
  Role role_ = Role::Names;
  bool authenticated_ = false;
  QPointer<RelayLink> link_;
  QMap<QString, bool> subscribed_;
};

}  // namespace corvane::platform::realtime
