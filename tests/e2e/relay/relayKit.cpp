/*
 * Runs a relay server and its clients inside one test process and lets a test wait for what they
 * report. RelayHarness owns the store, the history and the server, builds them in that order
 * because each needs the one before, and takes them down in reverse. Room and chat clients get the
 * harness's name server URL, while RawClient and StalledReader write frames to a given port
 * themselves. Network work moves only while the event loop is pumped, so tests alternate between a
 * request and spinUntil. The callbacks set by record() fill a Log, which the waiting condition
 * then polls.
 */
#include "relayKit.h"

#include <QThread>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "relay/epollDispatcher.h"
#include "relay/wsCodec.h"

namespace corvane::testkit {

void ensureApp() {
  if (QCoreApplication::instance()) return;
  // The same tests run once more on the relay's own epoll event loop.
  if (qEnvironmentVariableIsSet("CORVANE_TEST_EPOLL")) relay::installEpollDispatcher();
  // QCoreApplication keeps references to argc and argv for its whole life, so they must not be
  // locals that end with this call.
  static int argc = 1;
  static char name[] = "relay-test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// The condition is tested before the clock, so one that already holds returns true without running
// any events. It is called again on each round and must bear repetition.
bool spinUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

void spinFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
}

// Refused attempts count in calls too. An unknown user and a wrong ticket give the same empty
// answer; alice with ticket-alice gives the name ALICE.
std::optional<services::VerifiedUser> TableAuthority::verify(const QString& userId, const QString& ticket) {
  ++calls;
  auto it = tickets_.find(userId);
  if (it == tickets_.end() || it.value() != ticket) return std::nullopt;
  return services::VerifiedUser{userId, userId.toUpper()};
}

// A stored row is returned as it was set, so a test that sets one must fill in displayName itself.
std::optional<services::ChatStanding> TableDirectory::standing(const QString& userId) {
  auto it = standings_.find(userId);
  if (it != standings_.end()) return *it;
  services::ChatStanding s;
  s.displayName = userId.toUpper();
  return s;
}

bool TableDirectory::clanOfChannel(const QString&, std::optional<services::ClanOfChannel>* clan) {
  clan->reset();
  return true;
}

std::optional<QSet<QString>> TableDirectory::clanMembers(const QString& clanId) {
  QSet<QString> ids;
  for (auto it = standings_.begin(); it != standings_.end(); ++it)
    if (it->clanId == clanId) ids.insert(it.key());
  return ids;
}

namespace {
QCborMap authRecord(const QString& appId, const QString& version, const QString& user, const QString& ticket) {
  QCborMap auth;
  auth.insert(QStringLiteral("app"), appId);
  auth.insert(QStringLiteral("ver"), version);
  auth.insert(QStringLiteral("user"), user);
  auth.insert(QStringLiteral("ticket"), ticket);
  auth.insert(QStringLiteral("region"), QStringLiteral("US"));
  return auth;
}
}  // namespace

RawClient::RawClient(quint16 port, const QString& user, const QString& ticket, const QString& version,
                     const QString& appId) {
  QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
  QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& b) {
    // Measured before decoding, so a message that does not decode still counts here although it
    // never enters frames.
    largestFrame = std::max(largestFrame, b.size());
    if (auto f = relay::decodeFrame(b)) frames.append(*f);
  });
  const QCborMap auth = authRecord(appId, version, user, ticket);
  QObject::connect(&socket, &QWebSocket::connected,
                   [this, auth] { socket.sendBinaryMessage(relay::encodeFrame(QStringLiteral("auth"), auth)); });
  // The limit is four times the relay's largest frame, so that a message over the relay's own
  // limit would still arrive and be measured.
  socket.setMaxAllowedIncomingMessageSize(4 * relay::kMaxFrameBytes);
  socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
}

void RawClient::send(const QString& kind, QCborMap body) {
  socket.sendBinaryMessage(relay::encodeFrame(kind, std::move(body)));
}

int RawClient::count(const QString& kind) const {
  return int(std::count_if(frames.begin(), frames.end(), [&](const relay::Frame& f) { return f.kind == kind; }));
}

// The search stops at the newest frame of the kind. If that one has no integer code the result is
// -1, even when an older frame had one.
int RawClient::lastCode(const QString& kind) const {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (it->kind == kind) return int(it->body.value(QStringLiteral("code")).toInteger(-1));
  return -1;
}

StalledReader::StalledReader(quint16 port, const QString& user, const QString& ticket, const QString& appId) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  // A small window: the relay soon has to keep what it sends.
  const int small = 4096;
  // Set before connect, so that the window is small from the TCP handshake on.
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  // The reply to this upgrade is never read, so nothing here checks the accept value and the key
  // can be fixed.
  const QByteArray hello =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  ::send(fd_, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
  send(QStringLiteral("auth"), authRecord(appId, QStringLiteral("1.2"), user, ticket));
}

StalledReader::~StalledReader() {
  if (fd_ >= 0) close(fd_);
}

void StalledReader::send(const QString& kind, QCborMap body) {
  // WebSocket requires frames from a client to be masked; any four bytes will do, and the relay
  // undoes them.
  static const quint8 mask[4] = {0x12, 0x34, 0x56, 0x78};
  const QByteArray f = relay::ws::frame(relay::ws::Binary, relay::encodeFrame(kind, std::move(body)), mask);
  ::send(fd_, f.constData(), size_t(f.size()), MSG_NOSIGNAL);
}

// Does not wait: the poll timeout is 0, and no pending event means false. An orderly close by the
// relay only makes the socket readable, so it does not count as cut.
bool StalledReader::cut() const {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLERR | POLLHUP)) return true;
  // Readable: a reset shows as an error on the next read, without taking the data.
  int err = 0;
  socklen_t len = sizeof err;
  getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
  return err == ECONNRESET;
}

RelayHarness::RelayHarness() {
  ensureApp();
  for (const char* u : {"alice", "bob", "carol", "dave", "erin", "frank", "mallory", "trudy"})
    authority.add(QString::fromLatin1(u), ticketOf(QString::fromLatin1(u)));
  config.address = QHostAddress::LocalHost;
  // Port 0 lets the system pick a free port; the real one is known only from the running server,
  // and may differ after a restart.
  config.nameServerPort = 0;
  config.relayAppId = QString::fromLatin1(kRelayApp);
  config.chatAppId = QString::fromLatin1(kChatApp);
}

RelayHarness::~RelayHarness() { stop(); }

// Stopping first frees the old server and store before the same directory is opened again. After a
// failure the parts already built stay until the next stop.
bool RelayHarness::start(QString* error) {
  stop();
  store = std::make_unique<store::Store>();
  if (!store->open(dir.path(), QString(), error)) return false;
  history = std::make_unique<store::ChatHistoryStore>(*store);
  if (!history->startWriter(dir.path(), QString(), error)) return false;
  server = std::make_unique<relay::RelayServer>();
  return server->start(config, &authority, historyInstead ? historyInstead : history.get(), &directory, error);
}

// The server uses the history and the history uses the store, so they go in this order. Calling it
// with nothing started does no harm.
void RelayHarness::stop() {
  server.reset();
  history.reset();
  store.reset();
  QCoreApplication::processEvents();
}

QString RelayHarness::nameServerUrl() const {
  return QStringLiteral("ws://127.0.0.1:%1").arg(server->nameServerPort());
}

std::unique_ptr<RoomClient> RelayHarness::roomClient(const QString& user, const QString& version,
                                                     const QString& appId) {
  auto c = std::make_unique<RoomClient>(RealtimeAppInfo{nameServerUrl(), appId, version});
  c->setUserId(user);
  c->setSessionTicket(ticketOf(user));
  c->setLocalActorName(user.toUpper());
  return c;
}

std::unique_ptr<ChatServiceClient> RelayHarness::chatClient(const QString& user) {
  auto c = std::make_unique<ChatServiceClient>(
      ChatAppInfo{nameServerUrl(), QString::fromLatin1(kChatApp), QStringLiteral("1.2")});
  c->setSessionTicket(ticketOf(user));
  c->onStateChange = [](int) {};
  return c;
}

// The wait also ends on Error, so a refused client fails at once instead of after ten seconds; the
// last check tells the two apart.
bool RelayHarness::toLobby(RoomClient& c) {
  c.connectToRegion(QStringLiteral("US"));
  return spinUntil([&] { return c.isInLobby() || c.state() == platform::realtime::Error; }) && c.isInLobby();
}

// The handlers refer to the log, so it must outlive the client's use of them. Call this before
// connecting, or the first state is missed. Results of all requests share one list, whose first
// entry comes from entering the lobby.
void record(RoomClient& c, Log& log) {
  c.onStateChange = [&log](int s) { log.states.append(s); };
  c.onError = [&log](int code, const QString&) { log.errors.append(code); };
  c.onActorEnter = [&log](const RoomActor& a) { log.enters.append(a.actorNr); };
  c.onActorInactive = [&log](const RoomActor& a) { log.inactives.append(a.actorNr); };
  c.onActorExit = [&log](const RoomActor& a, bool) { log.exits.append(a.actorNr); };
  c.onEvent = [&log](int, const QVariantMap& content, int sender) { log.events.append({sender, content}); };
  c.onRequestResult = [&log](int code, const QString&, int, const QVariantMap&) { log.results.append(code); };
  c.onRoomJoined = [&log](bool created) {
    log.joined = true;
    log.created = created;
  };
}

void RoomFixture::SetUp() {
  QString error;
  ASSERT_TRUE(relay.start(&error)) << error.toStdString();
}

// Needs at least one user. The first creates the room and the others join one at a time, in list
// order. A second call appends: with two clients seated, its creator is c[2]. Failures are
// recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
QString RoomFixture::seat(const QStringList& users, platform::realtime::CreateRoomOptions options) {
  const size_t first = c.size();
  logs.resize(first + size_t(users.size()));
  for (int i = 0; i < users.size(); ++i) {
    c.push_back(relay.roomClient(users[i]));
    record(*c.back(), logs[first + size_t(i)]);
    // Set before the room is entered, so the others see it as soon as the actor appears.
    c.back()->setLocalActorProperty(QStringLiteral("id"), users[i]);
    EXPECT_TRUE(relay.toLobby(*c.back()));
  }
  if (options.maxPlayers == 0) options.maxPlayers = 4;
  c[first]->createRoom(QString(), options);
  EXPECT_TRUE(spinUntil([&] { return logs[first].joined; }));
  const QString name = c[first]->joinedRoom().name;
  for (size_t i = first + 1; i < c.size(); ++i) {
    c[i]->joinRoom(name);
    EXPECT_TRUE(spinUntil([&] { return logs[i].joined; })) << users[int(i - first)].toStdString();
  }
  return name;
}

std::unique_ptr<RoomClient> RoomFixture::inLobby(const QString& user, Log& log, const QString& version) {
  auto client = relay.roomClient(user, version);
  record(*client, log);
  if (!relay.toLobby(*client)) return nullptr;
  return client;
}

}  // namespace corvane::testkit
