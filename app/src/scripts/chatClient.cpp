/*
 * Sets up the shared chat client and drives it with a repeating timer that calls service(); no
 * timer exists until start() is called.
 */
#include "src/scripts/chatClient.h"

#include <QCoreApplication>
#include <QDebug>

#include "realtime-app-info.h"
#include "src/keys.h"

namespace corvane {

const ChatAppInfo& chatAppInfo() {
  static const ChatAppInfo info{QString::fromUtf8(keys::NAME_SERVER), QString::fromUtf8(keys::CHAT_APP_ID),
                                QString::fromUtf8(multiplayerVersion)};
  return info;
}

ChatServiceClient::ChatServiceClient(const ChatAppInfo& info, QObject* parent)
    : ChatPeer(info.ServerAddress, info.AppId, info.AppVersion, parent) {
  onStateChange = [](int state) { qInfo().noquote() << "State: " + QString::number(state); };
  onError = [](int code, const QString& message) { qInfo().noquote() << "Chat client error" << code << message; };
}

void ChatServiceClient::start(const QString& userId) {
  // Records carry the sender the chat signed in with: another player starts afresh.
  if (state() != platform::realtime::ChatIdle && state() != platform::realtime::ChatError &&
      state() != platform::realtime::ChatDisconnected && userId != this->userId())
    disconnect();
  setUserId(userId);
  connectToChatRegion(QString::fromUtf8(relayRegion));
  // A repeated start() replaces the timer, so service() is never driven by two at once.
  if (timer_) {
    timer_->stop();
    delete timer_;
  }
  timer_ = new QTimer(this);
  timer_->setInterval(kServiceIntervalMs);
  connect(timer_, &QTimer::timeout, this, &ChatServiceClient::service);
  timer_->start();
}

namespace chatClient {
// Call this only once the application object exists, as that becomes the client's parent.
ChatServiceClient& instance() {
  static ChatServiceClient* shared = new ChatServiceClient(chatAppInfo(), QCoreApplication::instance());
  return *shared;
}
}  // namespace chatClient

}  // namespace corvane
