// corvane-services: the local stand-in for the hosted game backend, the HTTP functions and
// (when built with it) the realtime relay and chat, in one process.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <QTimeZone>
#include <cstdio>

#include "backend.h"
#include "chatHistoryStore.h"
#include "crypto.h"
#include "functions.h"
#include "httpFront.h"
#include "settings.h"
#include "store.h"

#ifdef CORVANE_WITH_RELAY
#include <errno.h>
#include <sys/resource.h>

#include <QThread>
#include <QTimer>

#include "relay/epollDispatcher.h"
#include "relay/relayServer.h"
#include "relay/wire.h"
#include "revocations.h"
#endif

using namespace corvane::services;

namespace {

const char kDescription[] =
    "The local stand-in for Corvane's hosted services: the game backend (accounts, profiles,\n"
    "statistics, leaderboards, friends, reports, news, groups, server functions), the HTTP\n"
    "functions (clan directory, clan actions, account deletion) and, when built with it, the\n"
    "realtime relay and its chat.\n"
    "\n"
    "Storage: SQLite in WAL mode under --data (default ./corvane-data), or PostgreSQL with\n"
    "--database postgresql://user:password@host:port/dbname (env CORVANE_DATABASE).\n"
    "Settings: the service settings file shared with the app's build (ids, access keys,\n"
    "addresses), by default the source tree's config/services.json; --settings FILE or env\n"
    "CORVANE_SETTINGS points at another. Ports come from BACKEND_URL, FUNCTIONS_URL and\n"
    "NAME_SERVER unless an option overrides them; 0 picks a free port (see --port-file).\n"
    "Password-recovery mails are written to the outbox folder under --data; the reset link\n"
    "in them opens a form served by the backend at /reset.\n"
    "\n"
    "Operator commands (they use the same --data / --database):\n"
    "  admin news add --title T --body B     publish a title news item\n"
    "  admin ban PLAYER --reason R [--until TIME]\n"
    "                                        ban an account (permanent without --until;\n"
    "                                        TIME is ISO 8601, UTC when no offset is given)\n"
    "  admin unban PLAYER                    lift a ban\n"
    "  admin shadowban PLAYER on|off         set or clear the shadow ban\n"
    "  admin players                         list the accounts\n"
    "PLAYER is a backend player id, an e-mail address or a display name.";

int fail(const QString& message) {
  QTextStream(stderr) << "corvane-services: " << message << Qt::endl;
  return 1;
}

quint16 portOption(const QCommandLineParser& p, const QString& name, const QUrl& fallback, bool* ok) {
  *ok = true;
  if (!p.isSet(name)) return quint16(fallback.port(0));
  const uint v = p.value(name).toUInt(ok);
  if (!*ok || v > 65535) *ok = false;
  return quint16(v);
}

int runAdmin(Backend& backend, const QStringList& args, const QCommandLineParser& parser) {
  QTextStream out(stdout);
  QString error;
  const QString cmd = args.value(1);
  if (cmd == QLatin1String("news") && args.value(2) == QLatin1String("add") && args.size() == 3) {
    if (!parser.isSet("title")) return fail("admin news add needs --title");
    if (!backend.addNews(parser.value("title"), parser.value("body"), &error)) return fail(error);
    out << "news added" << Qt::endl;
    return 0;
  }
  if (cmd == QLatin1String("ban") && args.size() == 3) {
    if (!parser.isSet("reason")) return fail("admin ban needs --reason");
    qint64 until = 0;
    if (parser.isSet("until")) {
      QDateTime t = QDateTime::fromString(parser.value("until"), Qt::ISODate);
      if (!t.isValid()) return fail("--until must be an ISO 8601 time, e.g. 2027-01-31T12:00:00Z");
      if (t.timeSpec() == Qt::LocalTime) t.setTimeZone(QTimeZone::utc());
      until = t.toMSecsSinceEpoch();
    }
    if (!backend.ban(args[2], parser.value("reason"), until, &error)) return fail(error);
    out << "banned " << args[2] << (until ? " until " + isoTime(until) : QStringLiteral(" permanently")) << Qt::endl;
    return 0;
  }
  if (cmd == QLatin1String("unban") && args.size() == 3) {
    if (!backend.unban(args[2], &error)) return fail(error);
    out << "unbanned " << args[2] << Qt::endl;
    return 0;
  }
  if (cmd == QLatin1String("shadowban") && args.size() == 4 &&
      (args[3] == QLatin1String("on") || args[3] == QLatin1String("off"))) {
    if (!backend.shadowBan(args[2], args[3] == QLatin1String("on"), &error)) return fail(error);
    out << "shadow ban " << args[3] << " for " << args[2] << Qt::endl;
    return 0;
  }
  if (cmd == QLatin1String("players") && args.size() == 2) {
    out << "backend id\ttitle player id\tdisplay name\te-mail\tcreated\tban" << Qt::endl;
    for (const Player& p : backend.players()) {
      QString ban = p.banned ? (p.banUntil ? "until " + isoTime(p.banUntil) : QStringLiteral("permanent")) : QStringLiteral("-");
      if (p.banned) ban += " (" + p.banReason + ")";
      out << p.backendId << '\t' << p.titleId << '\t' << p.displayName << '\t' << p.email << '\t' << isoTime(p.created)
          << '\t' << ban << Qt::endl;
    }
    return 0;
  }
  return fail("unknown admin command; see --help");
}

#ifdef CORVANE_WITH_RELAY
// The relay and its chat on a thread of their own, with a store connection of their own:
// nothing the backend does on the main loop (a password hash, a store transaction) holds
// up a table's events or a keep-alive. Sessions are checked by the backend's own rules.
class RelayHost : public QObject, public SessionAuthority, public PlayerRecords {
 public:
  RelayHost(const Backend& backend, QString dataDir, QString databaseUrl, RelayConfig config)
      : backend_(backend), dataDir_(std::move(dataDir)), databaseUrl_(std::move(databaseUrl)), config_(config) {}
  ~RelayHost() override {
    relay_.reset();
    directory_.reset();
    history_.reset();
    revocations_.reset();
  }

  // On the relay's thread.
  bool start(QString* error) {
    // On a busy core the tables and chat go before the HTTP side (a login storm, say): this
    // thread, and the chat's writer made from it, run at a higher priority where the system
    // allows it, and at the process's own where it does not.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);  // of this thread alone, on Linux
    if (errno == 0) setpriority(PRIO_PROCESS, 0, std::max(-20, nice - 10));
    if (!store_.open(dataDir_, databaseUrl_, error, corvane::store::Store::Use::Reader)) return false;
    history_ = std::make_unique<corvane::store::ChatHistoryStore>(store_);
    // Chat history is written on a connection and thread of its own: no publish waits on a commit here.
    if (!history_->startWriter(dataDir_, databaseUrl_, error)) return false;
    directory_ = std::make_unique<corvane::store::ChatDirectoryStore>(store_, &Backend::clanNameKey);
    revocations_ = std::make_unique<corvane::store::Revocations>(store_);
    relay_ = std::make_unique<corvane::relay::RelayServer>();
    if (!relay_->start(config_, this, history_.get(), directory_.get(), error)) return false;
    relay_->setPlayerRecords(this);
    // Bans, resets and deletions, also by another process, reach live connections within a second.
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
      for (const auto& r : revocations_->poll()) {
        const bool ban = r.kind == corvane::store::Revocations::Kind::Banned;
        relay_->revoke(r.backendId, ban ? corvane::relay::code::AccountBanned : corvane::relay::code::SessionEnded,
                       ban ? QStringLiteral("this account is banned") : QStringLiteral("the session has ended"));
      }
    });
    watch->start(250);
    return true;
  }
  const corvane::relay::RelayServer& relay() const { return *relay_; }

  std::optional<VerifiedUser> verify(const QString& userId, const QString& ticket) override {
    if (ticket.isEmpty() || ticket.size() > 128) return std::nullopt;
    Reply refused;
    const auto p = backend_.sessionFrom(
        store_.select(Backend::kSessionSql, {corvane::services::crypto::ticketHash(ticket), backend_.now()}), &refused);
    if (!p || p->backendId != userId) return std::nullopt;
    return VerifiedUser{p->backendId, p->displayName};
  }
  qint64 highScore(const QString& userId) override {
    const QVariant v = store_.scalar(QStringLiteral("SELECT value FROM stats WHERE backend_id = ? AND name = ?"),
                                     {userId, QStringLiteral("High Score")});
    return v.isValid() ? v.toLongLong() : 0;
  }

 private:
  const Backend& backend_;
  QString dataDir_, databaseUrl_;
  RelayConfig config_;
  corvane::store::Store store_;
  std::unique_ptr<corvane::store::ChatHistoryStore> history_;
  std::unique_ptr<corvane::store::ChatDirectoryStore> directory_;
  std::unique_ptr<corvane::store::Revocations> revocations_;
  std::unique_ptr<corvane::relay::RelayServer> relay_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef CORVANE_WITH_RELAY
  // Wake-ups must not cost more with every open connection.
  corvane::relay::installEpollDispatcher();
#endif
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("corvane-services");
  QCoreApplication::setApplicationVersion(CORVANE_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOptions({
      {"settings", "Service settings file (env CORVANE_SETTINGS).", "file"},
      {"data", "Data folder: the SQLite database and the mail outbox (default ./corvane-data).", "dir"},
      {"database", "PostgreSQL URL instead of SQLite (env CORVANE_DATABASE).", "url"},
      {"bind", "Address to listen on (default 127.0.0.1).", "address"},
      {"backend-port", "Backend port (default: the port of BACKEND_URL; 0 picks a free one).", "port"},
      {"functions-port", "HTTP functions port (default: the port of FUNCTIONS_URL).", "port"},
      {"name-server-port", "Relay region lookup port (default: the port of NAME_SERVER).", "port"},
      {"matchmaking-port", "Relay matchmaking port (default 0: a free one).", "port"},
      {"room-port", "Relay room server port (default 0: a free one).", "port"},
      {"chat-port", "Chat service port (default 0: a free one).", "port"},
      {"port-file", "Write the ports in use to this JSON file once listening.", "file"},
      {"read-connections", "Database connections for reads beside the main one (default 4 on PostgreSQL, 0 on SQLite).", "count"},
      {"badwords", "Bad-word list (JSON list of texts; default: the app's list).", "file"},
      {"title", "admin news add: the title.", "text"},
      {"body", "admin news add: the body.", "text"},
      {"reason", "admin ban: the reason shown to the player.", "text"},
      {"until", "admin ban: the end of the ban (ISO 8601).", "time"},
  });
  Backend::addOptions(parser);
  HttpFront::addOptions(parser);
  parser.addPositionalArgument("admin", "Operator command (see above).", "[admin ...]");
  parser.process(app);

  if (!crypto::init()) return fail("libsodium failed to start");
  const QString settingsPath = parser.isSet("settings") ? parser.value("settings")
                               : qEnvironmentVariableIsSet("CORVANE_SETTINGS") ? qEnvironmentVariable("CORVANE_SETTINGS")
                                                                                : QStringLiteral(CORVANE_DEFAULT_SETTINGS);
  ServiceSettings settings;
  QString error;
  if (!ServiceSettings::load(settingsPath, &settings, &error)) return fail(error);

  const QString dataDir = parser.isSet("data") ? parser.value("data") : QStringLiteral("corvane-data");
  const QString databaseUrl = parser.isSet("database") ? parser.value("database") : qEnvironmentVariable("CORVANE_DATABASE");
  corvane::store::Store store;
  if (!store.open(dataDir, databaseUrl, &error)) return fail("cannot open the database: " + error);

  Backend::Options options;
  options.dataDir = dataDir;
  options.badWordsPath = parser.value("badwords");
  if (!Backend::readOptions(parser, &options, &error)) return fail(error);
  Backend backend(store, settings, options);

  const QStringList args = parser.positionalArguments();
  if (!args.isEmpty()) {
    if (args.first() != QLatin1String("admin")) return fail("unknown command " + args.first() + "; see --help");
    return runAdmin(backend, args, parser);
  }

  QHostAddress bind(QHostAddress::LocalHost);
  if (parser.isSet("bind") && !bind.setAddress(parser.value("bind"))) return fail("--bind needs an IP address");
  bool ok1, ok2, ok3, ok4, ok5, ok6;
  const quint16 backendPort = portOption(parser, "backend-port", settings.backendUrl, &ok1);
  const quint16 functionsPort = portOption(parser, "functions-port", settings.functionsUrl, &ok2);
  const quint16 nameServerPort = portOption(parser, "name-server-port", settings.nameServer, &ok3);
  const quint16 matchmakingPort = portOption(parser, "matchmaking-port", QUrl(), &ok4);
  const quint16 roomPort = portOption(parser, "room-port", QUrl(), &ok5);
  const quint16 chatPort = portOption(parser, "chat-port", QUrl(), &ok6);
  if (!(ok1 && ok2 && ok3 && ok4 && ok5 && ok6)) return fail("a port option needs a number from 0 to 65535");

  Functions functions(backend);
  // Reads that wait on a database server run on connections of their own, so the event loop serves on
  // meanwhile. SQLite reads do not wait: handing them over would only cost.
  bool readsOk = false;
  const int readConnections = parser.isSet("read-connections") ? parser.value("read-connections").toInt(&readsOk)
                              : store.isPostgres()             ? 4
                                                               : 0;
  if (parser.isSet("read-connections") && (!readsOk || readConnections < 0 || readConnections > 64))
    return fail("--read-connections needs a number from 0 to 64");
  corvane::store::ReadPool reads;
  if (readConnections > 0 && !reads.start(dataDir, databaseUrl, readConnections, &error))
    return fail("cannot open the read connections: " + error);
  HttpFront backendFront([&](const Request& r) { return backend.route(r); }, readConnections > 0 ? &reads : nullptr,
                         [&](const DeferredRead& read) { return backend.settle(read); });
  HttpFront functionsFront([&](const Request& r) { return functions.handle(r); });
  HttpFront::Limits httpLimits;
  if (!HttpFront::readOptions(parser, &httpLimits, &error)) return fail(error);
  backendFront.setLimits(httpLimits);
  functionsFront.setLimits(httpLimits);
  const quint16 backendBound = backendFront.listen(bind, backendPort);
  if (!backendBound) return fail(QStringLiteral("cannot listen on %1:%2").arg(bind.toString()).arg(backendPort));
  const quint16 functionsBound = functionsFront.listen(bind, functionsPort);
  if (!functionsBound) return fail(QStringLiteral("cannot listen on %1:%2").arg(bind.toString()).arg(functionsPort));
  QUrl publicUrl = settings.backendUrl;
  publicUrl.setPort(backendBound);
  if (bind != QHostAddress::LocalHost && bind != QHostAddress::Any) publicUrl.setHost(bind.toString());
  backend.setPublicUrl(publicUrl);

  QJsonObject ports{{"backend", backendBound}, {"functions", functionsBound}};
#ifdef CORVANE_WITH_RELAY
  RelayConfig relayConfig;
  relayConfig.address = bind;
  relayConfig.nameServerPort = nameServerPort;
  relayConfig.matchmakingPort = matchmakingPort;
  relayConfig.roomServerPort = roomPort;
  relayConfig.chatPort = chatPort;
  relayConfig.relayAppId = settings.relayAppId;
  relayConfig.chatAppId = settings.chatAppId;
  QThread relayThread;
  relayThread.setObjectName(QStringLiteral("relay"));
  // Wake-ups must not cost more with every open relay connection.
  relayThread.setEventDispatcher(new corvane::relay::EpollDispatcher);
  relayThread.start();
  auto* relayHost = new RelayHost(backend, dataDir, databaseUrl, relayConfig);
  relayHost->moveToThread(&relayThread);
  bool relayUp = false;
  QMetaObject::invokeMethod(relayHost, [&] { relayUp = relayHost->start(&error); }, Qt::BlockingQueuedConnection);
  // The relay goes with its thread, before the backend it checks sessions with.
  struct RelayStop {
    QThread& thread;
    RelayHost* host;
    ~RelayStop() {
      QMetaObject::invokeMethod(host, [this] { delete host; }, Qt::BlockingQueuedConnection);
      thread.quit();
      thread.wait();
    }
  } relayStop{relayThread, relayHost};
  if (!relayUp) return fail("the relay did not start: " + error);
  const corvane::relay::RelayServer& relay = relayHost->relay();
  ports.insert("nameServer", relay.nameServerPort());
  ports.insert("matchmaking", relay.matchmakingPort());
  ports.insert("roomServer", relay.roomServerPort());
  ports.insert("chat", relay.chatPort());
#else
  Q_UNUSED(nameServerPort);
  Q_UNUSED(matchmakingPort);
  Q_UNUSED(roomPort);
  Q_UNUSED(chatPort);
#endif

  if (parser.isSet("port-file")) {
    QSaveFile f(parser.value("port-file"));
    if (!f.open(QIODevice::WriteOnly)) return fail("cannot write " + parser.value("port-file"));
    f.write(QJsonDocument(ports).toJson(QJsonDocument::Compact));
    if (!f.commit()) return fail("cannot write " + parser.value("port-file"));
  }
  QTextStream(stdout) << "corvane-services: backend on " << bind.toString() << ':' << backendBound << ", functions on "
                      << bind.toString() << ':' << functionsBound << ", "
#ifdef CORVANE_WITH_RELAY
                      << "relay region lookup on " << bind.toString() << ':' << relay.nameServerPort() << ", "
#endif
                      << (store.isPostgres() ? "PostgreSQL" : "SQLite in " + QDir(dataDir).absolutePath()) << Qt::endl;
  return app.exec();
}
