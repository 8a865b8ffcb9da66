#pragma once
// Our client of the relay's chat service: region lookup, then the region's chat
// server; public channels, their history and published records. Handlers run only
// inside service(), apart from the state reports of connectToChatRegion and disconnect.
#include <QMap>
#include <QVariantMap>

#include "platform/realtime/relayPeer.h"

namespace corvane::platform::realtime {

enum ChatServiceState {
  ChatError = PeerState::Error,
  ChatIdle = PeerState::Idle,
  ChatLocatingRegion = PeerState::LocatingRegion,
  ChatRegionLocated = PeerState::RegionLocated,
  ConnectingToChat = PeerState::ConnectingToService,
  ChatConnected = 4,
  ChatDisconnected = PeerState::Disconnected,
};

namespace ChatServiceError {
inline constexpr int ChatServerError = 1001;
inline constexpr int ChatConnectFailed = 1002;
inline constexpr int ChatConnectClosed = 1003;
inline constexpr int ChatTimeout = 1004;
inline constexpr int ChatAuthFailed = 1005;
using namespace RegionLookupFailure;
}  // namespace ChatServiceError

struct ChannelMessage {
  QString sender;  // stamped by the chat service
  QVariantMap content;
  QString name;  // the sender's display name, stamped by the chat service; empty when it knows none
};

struct SubscribeOptions {
  int historyLength = 0;
};

class ChatPeer : public RelayPeer {
  Q_OBJECT
 public:
  ChatPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
           QObject* parent = nullptr);

  std::function<void(const QString&, const QList<ChannelMessage>&)> onChannelMessages;
  std::function<void(const QMap<QString, bool>&)> onSubscribed;
  std::function<void(const QMap<QString, bool>&)> onUnsubscribed;
  // A publish the chat service refused (not subscribed, too soon, too large, ...): channel, code, message.
  std::function<void(const QString&, int, const QString&)> onPublishRefused;

  QString userId() const { return userId_; }
  void connectToChatRegion(const QString& region);
  bool subscribe(const QStringList& channels, const SubscribeOptions& options = {});
  bool unsubscribe(const QStringList& channels);
  bool publishMessage(const QString& channel, const QVariantMap& record);
  bool isChatConnected() const { return state_ == ChatConnected; }
  QMap<QString, bool> subscribedChannels() const { return subscribed_; }
  void disconnect() override;

 private:
  void authenticated() override;
  void frameArrived(const QString& kind, const QCborMap& f) override;
  void linkFailed() override { subscribed_.clear(); }
  // A connected chat that drops is the chat server's error: the one code screens act on.
  int droppedCode(int) const override { return ChatServiceError::ChatServerError; }

  QMap<QString, bool> subscribed_;
};

}  // namespace corvane::platform::realtime
