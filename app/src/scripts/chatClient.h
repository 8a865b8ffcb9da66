#pragma once
// Module `chatClient`: the app's one chat client, started with the player's backend id.
#include <QTimer>

#include "platform/realtime/chatPeer.h"

namespace corvane {

using platform::realtime::ChannelMessage;

struct ChatAppInfo {
  QString ServerAddress;  // the same region lookup as the room client's
  QString AppId;          // the chat application id, not the room client's
  QString AppVersion;
};
const ChatAppInfo& chatAppInfo();

class ChatServiceClient : public platform::realtime::ChatPeer {
  Q_OBJECT
 public:
  static constexpr int kServiceIntervalMs = 100;
  explicit ChatServiceClient(const ChatAppInfo& info = chatAppInfo(), QObject* parent = nullptr);

  // setUserId, connect to the region, and (re)start the one 100 ms service timer.
  void start(const QString& userId);
  const QTimer* timer() const { return timer_; }

  QString defaultChannel = QStringLiteral("Global");
  QString currentChannel = QStringLiteral("Global");

 private:
  QTimer* timer_ = nullptr;
};

namespace chatClient {
ChatServiceClient& instance();
}  // namespace chatClient

}  // namespace corvane
