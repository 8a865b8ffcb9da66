/*
 * Builds the realtime settings on the first call and returns the same object to every later
 * caller.
 */
#include "realtime-app-info.h"

#include "src/keys.h"

namespace corvane {

const RealtimeAppInfo& realtimeAppInfo() {
  static const RealtimeAppInfo info{QString::fromUtf8(keys::NAME_SERVER), QString::fromUtf8(keys::RELAY_APP_ID),
                                    QString::fromUtf8(multiplayerVersion)};
  return info;
}

}  // namespace corvane
