#include "relayKit.h"

#include <QCborArray>
#include <QCborValue>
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
  return services::VerifiedUser{userId, userId.toUpper()};
}

FileChatHistory::FileChatHistory(const QString& path) : path_(path) {
  QFile f(path_);
  if (!f.open(QIODevice::ReadOnly)) return;
  // One row per line: the CBOR of the row in base64.
  while (!f.atEnd()) {
    const QByteArray line = f.readLine().trimmed();
    if (line.isEmpty()) continue;
    const QCborMap row = QCborValue::fromCbor(QByteArray::fromBase64(line)).toMap();
    const QString key = row.value(QStringLiteral("app")).toString() + QChar('/') +
                        row.value(QStringLiteral("channel")).toString();
    kept_[key].append(row.value(QStringLiteral("message")).toMap());
  }
}

bool FileChatHistory::append(const QString& appId, const QString& channel, const QCborMap& message) {
  QFile f(path_);
  if (!f.open(QIODevice::Append)) return false;
  QCborMap row;
  row.insert(QStringLiteral("app"), appId);
  row.insert(QStringLiteral("channel"), channel);
  row.insert(QStringLiteral("message"), message);
  const QByteArray bytes = row.toCborValue().toCbor().toBase64() + '\n';
  if (f.write(bytes) != bytes.size() || !f.flush()) return false;
  kept_[appId + QChar('/') + channel].append(message);
  return true;
}

QList<QCborMap> FileChatHistory::last(const QString& appId, const QString& channel, int count) {
  const QList<QCborMap>& all = kept_[appId + QChar('/') + channel];
  return all.mid(qMax(0, int(all.size()) - count));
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
  history = std::make_unique<FileChatHistory>(dir.filePath(QStringLiteral("chat.cbor")));
  server = std::make_unique<relay::RelayServer>();
  return server->start(config, &authority, history.get(), error);
}

void RelayHarness::stop() {
  server.reset();
  history.reset();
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
