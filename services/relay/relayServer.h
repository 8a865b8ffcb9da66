#pragma once
// The realtime relay with its chat service, as corvane-services runs it: the region
// lookup, the matchmaking server, the room server and the chat server, each on a
// port of its own in this one process. The roles meet only through messages.
#include <QObject>

#include "common/serviceHooks.h"

namespace corvane::relay {

class NameServer;
class Matchmaking;
class RoomServer;
struct Keepalive;

class RelayServer : public QObject {
  Q_OBJECT
 public:
  explicit RelayServer(QObject* parent = nullptr);
  ~RelayServer() override;

  bool start(const services::RelayConfig& config, services::SessionAuthority* authority,
             services::ChatHistory* history, QString* error) {
    return start(config, authority, history, nullptr, error);
  }
  // `directory`: what the chat's channel rules read about players and clans.
  bool start(const services::RelayConfig& config, services::SessionAuthority* authority,
             services::ChatHistory* history, services::ChatDirectory* directory, QString* error);

  // The ports actually bound (after start).
  quint16 nameServerPort() const;
  quint16 matchmakingPort() const;
  quint16 roomServerPort() const;
  quint16 chatPort() const;
  // How quickly silent connections are pinged and dropped (every role).
  void setKeepalive(int pingAfterMs, int dropAfterMs);
  // Where the room server reads a joining player's high score (none: every score is 0).
  void setPlayerRecords(services::PlayerRecords* records);
  // Ends every live connection of the user at every role with an "err" of `code`: a ban
  // (code::AccountBanned) or the end of its sessions (code::SessionEnded).
  void revoke(const QString& userId, int code, const QString& message);
  // Scopes (app id and version) the matchmaking keeps anything for.
  int scopeCount() const;
  int connectionCount() const;
  int roomCount() const;

 private:
  struct Roles;
  Roles* roles_ = nullptr;
};

}  // namespace corvane::relay
