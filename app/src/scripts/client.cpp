/*
 * Builds the shared room client with logging handlers and a service timer that runs from
 * construction on, without a separate start call. Screens put their own handlers into the slots
 * and clear them again through resetListners().
 */
#include "src/scripts/client.h"

#include <QCoreApplication>
#include <QDebug>

namespace corvane {

RoomClient::RoomClient(const RealtimeAppInfo& info, QObject* parent)
    : RoomPeer(info.ServerAddress, info.AppId, info.AppVersion, parent) {
  // Each listing replaces the whole map instead of merging into it.
  onRoomsListed = [this](const RoomMap& rooms) { roomList = rooms; };
  // Code and message only: the application id never reaches the console.
  onError = [](int code, const QString& message) { qInfo().noquote() << "Room client error" << code << message; };
  onRequestResult = [](int code, const QString& message, int request, const QVariantMap&) {
    if (code != 0) qInfo().noquote() << "Room client request" << request << "failed:" << code << message;
  };
  onStateChange = [](int) {};
  timer_.setInterval(kServiceIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &RoomClient::service);
  timer_.start();
}

void RoomClient::sendEvent(int code, const QVariantMap& content) { raiseEvent(code, content); }

// The slots get handlers that do nothing, which also silences the error logging set in the
// constructor. onRoomsListed is left alone, so roomList keeps being updated between screens.
void RoomClient::resetListners() {
  onRoomJoined = [](bool) {};
  onRequestResult = [](int, const QString&, int, const QVariantMap&) {};
  onStateChange = [](int) {};
  onError = [](int, const QString&) {};
  onEvent = [](int, const QVariantMap&, int) {};
  onActorExit = [](const RoomActor&, bool) {};
  onActorEnter = [](const RoomActor&) {};
}

namespace client {
RoomClient& instance() {
  static RoomClient* shared = new RoomClient(realtimeAppInfo(), QCoreApplication::instance());
  return *shared;
}
}  // namespace client

}  // namespace corvane
