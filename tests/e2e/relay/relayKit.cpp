#include "relayKit.h"

#include <QThread>

#include "relay/epollDispatcher.h"

namespace corvane::testkit {

void ensureApp() {
  if (QCoreApplication::instance()) return;
  // The same tests run once more on the relay's own epoll event loop.
  if (qEnvironmentVariableIsSet("CORVANE_TEST_EPOLL")) relay::installEpollDispatcher();
  static int argc = 1;
  static char name[] = "relay-test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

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

std::optional<services::VerifiedUser> TableAuthority::verify(const QString& userId, const QString& ticket) {
  ++calls;
  auto it = tickets_.find(userId);
  if (it == tickets_.end() || it.value() != ticket) return std::nullopt;
  return services::VerifiedUser{userId, QString()};
}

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

RelayHarness::RelayHarness() {
  ensureApp();
  for (const char* u : {"alice", "bob", "carol", "dave", "erin", "frank"})
    authority.add(QString::fromLatin1(u), ticketOf(QString::fromLatin1(u)));
  config.address = QHostAddress::LocalHost;
  config.nameServerPort = 0;
  config.relayAppId = QString::fromLatin1(kRelayApp);
  config.chatAppId = QString::fromLatin1(kChatApp);
}

RelayHarness::~RelayHarness() { stop(); }

bool RelayHarness::start(QString* error) {
  stop();
  store = std::make_unique<store::Store>();
  if (!store->open(dir.path(), QString(), error)) return false;
  history = std::make_unique<store::ChatHistoryStore>(*store);
  if (!history->startWriter(dir.path(), QString(), error)) return false;
  server = std::make_unique<relay::RelayServer>();
  return server->start(config, &authority, historyInstead ? historyInstead : history.get(), &directory, error);
}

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

bool RelayHarness::toLobby(RoomClient& c) {
  c.connectToRegion(QStringLiteral("US"));
  return spinUntil([&] { return c.isInLobby() || c.state() == platform::realtime::Error; }) && c.isInLobby();
}

}  // namespace corvane::testkit
