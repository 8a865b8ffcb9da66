/*
 * Makes the four roles, opens their ports and passes calls from outside on to them. start joins
 * the room server's messages to the matchmaking through a signal, hands out the limits and
 * listens; roles_ is set once all four listen. Until then the counts and ports read 0 and the
 * setters do nothing, so the keep-alive and the player records have to be set after a successful
 * start. A client of the region lookup gets the address of its next server in authOk and has
 * nothing more to ask there.
 */
#include "relay/relayServer.h"

#include "chat/chatServer.h"
#include "relay/matchmaking.h"
#include "relay/roomServer.h"

#include <array>

namespace corvane::relay {

// The region lookup: sends a client of a known application on to its region's
// matchmaking server (room clients) or chat server (chat clients).
class NameServer : public WsRole {
 public:
  NameServer(const services::RelayConfig& c, services::SessionAuthority* a, QObject* parent)
      : WsRole(QStringLiteral("region lookup"), a, parent), config_(c) {}
  quint16 matchmakingPort = 0;
  quint16 chatPort = 0;

 protected:
  bool servesApp(const QString& appId) const override {
    return !appId.isEmpty() && (appId == config_.relayAppId || appId == config_.chatAppId);
  }
  // The region is compared without regard to case, so "EU" matches a configured "eu". The
  // application id then picks the port, which is unambiguous because start insists on two
  // different ids.
  void onAuthenticated(Peer* peer, const QCborMap& auth) override {
    if (auth.value(QStringLiteral("region")).toString().compare(config_.region, Qt::CaseInsensitive) != 0)
      return closeWithError(peer, code::UnknownRegion, QStringLiteral("unknown region"));
    QCborMap body;
    body.insert(QStringLiteral("addr"),
                urlFor(peer, peer->appId == config_.relayAppId ? matchmakingPort : chatPort));
    send(peer, QStringLiteral("authOk"), body);
  }
  void onFrame(Peer* peer, const Frame&) override { refuse(peer); }

 private:
  services::RelayConfig config_;
};

// Plain pointers, not owners: the roles are children of the RelayServer. revoke, setKeepalive and
// connectionCount go through all(), so a further role has to be added there to be reached by them.
struct RelayServer::Roles {
  NameServer* names = nullptr;
  Matchmaking* matchmaking = nullptr;
  RoomServer* rooms = nullptr;
  chat::ChatServer* chat = nullptr;
  std::array<WsRole*, 4> all() const { return {names, matchmaking, rooms, chat}; }
};

RelayServer::RelayServer(QObject* parent) : QObject(parent) {}

// Frees the struct alone; the roles themselves go afterwards, when QObject's destructor deletes
// the children.
RelayServer::~RelayServer() { delete roles_; }

bool RelayServer::start(const services::RelayConfig& config, services::SessionAuthority* authority,
                        services::ChatHistory* history, services::ChatDirectory* directory, QString* error) {
  if (roles_) {
    if (error) *error = QStringLiteral("relay already started");
    return false;
  }
  if (!authority || config.relayAppId.isEmpty() || config.chatAppId.isEmpty() ||
      config.relayAppId == config.chatAppId) {
    if (error) *error = QStringLiteral("relay needs a session authority and two distinct application ids");
    return false;
  }
  auto* r = new Roles;
  r->names = new NameServer(config, authority, this);
  r->matchmaking = new Matchmaking(config.relayAppId, authority, this);
  r->rooms = new RoomServer(config.relayAppId, authority, this);
  r->chat = new chat::ChatServer(config.chatAppId, authority, history, directory, this);
  connect(r->rooms, &RoomServer::toMatchmaking, r->matchmaking, &Matchmaking::fromRoomServer);
  r->matchmaking->setLimits(config.limits);
  r->rooms->setLimits(config.limits);
  for (WsRole* role : r->all())
    role->setConnectionLimits(ConnectionLimits{config.limits.maxQueuedBytes, config.limits.connectionsPerUser});
  // The chain stops at the first port that fails. The lookup listens last, after the servers it
  // sends clients to.
  const bool ok = r->matchmaking->listen(config.address, config.matchmakingPort, error) &&
                  r->rooms->listen(config.address, config.roomServerPort, error) &&
                  r->chat->listen(config.address, config.chatPort, error) &&
                  r->names->listen(config.address, config.nameServerPort, error);
  // As children of this object the roles would otherwise live on, with any port already opened,
  // until the relay is destroyed. roles_ is still null here, so start may be called again.
  if (!ok) {
    delete r->names;
    delete r->matchmaking;
    delete r->rooms;
    delete r->chat;
    delete r;
    return false;
  }
  // Taken from the listeners, not from the configuration, so clients are sent to the ports really
  // bound.
  r->matchmaking->setRoomServerPort(r->rooms->port());
  r->names->matchmakingPort = r->matchmaking->port();
  r->names->chatPort = r->chat->port();
  roles_ = r;
  return true;
}

quint16 RelayServer::nameServerPort() const { return roles_ ? roles_->names->port() : 0; }
quint16 RelayServer::matchmakingPort() const { return roles_ ? roles_->matchmaking->port() : 0; }
quint16 RelayServer::roomServerPort() const { return roles_ ? roles_->rooms->port() : 0; }
quint16 RelayServer::chatPort() const { return roles_ ? roles_->chat->port() : 0; }

void RelayServer::setKeepalive(int pingAfterMs, int dropAfterMs) {
  if (!roles_) return;
  const Keepalive k{pingAfterMs, dropAfterMs};
  for (WsRole* role : roles_->all()) role->setKeepalive(k);
}

void RelayServer::setPlayerRecords(services::PlayerRecords* records) {
  if (roles_) roles_->rooms->setPlayerRecords(records);
}

void RelayServer::revoke(const QString& userId, int code, const QString& message) {
  if (!roles_) return;
  for (WsRole* role : roles_->all()) role->closeUser(userId, code, message);
}

int RelayServer::scopeCount() const { return roles_ ? roles_->matchmaking->scopeCount() : 0; }

// Counts connections, not users: one user connected to both the matchmaking and the chat adds 2.
int RelayServer::connectionCount() const {
  if (!roles_) return 0;
  int n = 0;
  for (const WsRole* role : roles_->all()) n += role->peerCount();
  return n;
}

int RelayServer::roomCount() const { return roles_ ? roles_->rooms->roomCount() : 0; }

}  // namespace corvane::relay
