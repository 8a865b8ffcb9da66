#pragma once
// The realtime client's settings record, read once when the room client is made.
#include <QString>

namespace corvane {

// Clients of different multiplayer versions never meet at the relay.
inline constexpr char multiplayerVersion[] = "1.2";
// The region both realtime clients connect to.
inline constexpr char relayRegion[] = "US";

struct RealtimeAppInfo {
  QString ServerAddress;  // the relay's region lookup
  QString AppId;          // the app's application id at the relay (a secret setting)
  QString AppVersion;     // multiplayerVersion
};

const RealtimeAppInfo& realtimeAppInfo();

}  // namespace corvane
