/*
 * Keeps one shared set of links that picks the backend and room clients, falling back to the app's
 * room client when no room is set.
 */
#include "src/popup/social/socialLinks.h"

#include "platform/backend/backendClient.h"
#include "src/scripts/client.h"
#include "src/cloud/cloudRequest.h"

namespace social {
namespace {
Links& current() {
  static Links l = Links::defaults();
  return l;
}
}  // namespace

Links Links::defaults() {
  Links l;
  l.queryPresence = [](RoomPeer& room, const QStringList& ids) { room.queryPresence(ids); };
  return l;
}

void setLinks(Links l) {
  // An empty std::function throws when called, so the slot is filled here and callers need no
  // check.
  if (!l.queryPresence) l.queryPresence = Links::defaults().queryPresence;
  current() = std::move(l);
}

const Links& links() { return current(); }

backend::BackendClient& backendClient() {
  return cloud::titledClient(current().backend);
}

RoomPeer& roomClient() { return current().room ? *current().room : corvane::client::instance(); }

}  // namespace social
