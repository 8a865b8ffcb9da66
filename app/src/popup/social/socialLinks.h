#pragma once
// What the friends list, the leaderboards and the news inbox reach outside themselves: the
// backend client, and the room client whose presence lookup the friends list asks.
#include <QStringList>
#include <functional>

namespace backend {
class BackendClient;
}
namespace corvane::platform::realtime {
class RoomPeer;
}

namespace social {

using corvane::platform::realtime::RoomPeer;

struct Links {
  // Null: the app's one backend client.
  backend::BackendClient* backend = nullptr;
  // Null: the app's one room client.
  RoomPeer* room = nullptr;
  // Asks the room client which of the ids are connected; its answer comes through the
  // room client's onPresenceResult. The default is the room client's own queryPresence.
  std::function<void(RoomPeer& room, const QStringList& ids)> queryPresence;
  static Links defaults();
};
// Slots left empty take their defaults.
void setLinks(Links links);
const Links& links();

// The backend client of these popups, its title id set.
backend::BackendClient& backendClient();
RoomPeer& roomClient();

}  // namespace social
