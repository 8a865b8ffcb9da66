#pragma once
// Module `client`: the app's one realtime room client. On top of our relay client it
// adds its settings, the 33 ms service timer, sendEvent, resetListners and roomList.
#include <QTimer>

#include "platform/realtime/roomPeer.h"
#include "realtime-app-info.h"

namespace corvane {

using platform::realtime::RoomActor;
using platform::realtime::RoomListEntry;
using platform::realtime::RoomMap;

class RoomClient : public platform::realtime::RoomPeer {
  Q_OBJECT
 public:
  static constexpr int kServiceIntervalMs = 33;
  explicit RoomClient(const RealtimeAppInfo& info = realtimeAppInfo(), QObject* parent = nullptr);

  // A table event to every actor of the room, the sender included; nothing outside a room.
  void sendEvent(int code, const QVariantMap& content);
  // Empties the seven slots a leaving screen must not hear from again.
  void resetListners();
  const QTimer& serviceTimer() const { return timer_; }

  // The lobby's last full room list; nothing empties it.
  RoomMap roomList;

 private:
  QTimer timer_;
};

namespace client {
// The shared room client, made on first use.
RoomClient& instance();
}  // namespace client

}  // namespace corvane
