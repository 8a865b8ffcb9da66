/*
 * Starts the server program as a child process on a store of its own and talks to it over HTTP for
 * the tests. The constructor prepares the store, then `start` launches the program with port 0 for
 * its listeners and learns the real ports from a JSON file the program writes. Request helpers
 * build their URLs from those ports at each call, so they keep working after `kill9` and another
 * `start`. They end in `finish`, which turns Qt's asynchronous reply into a blocking result.
 * `rawPost` and `readReplies` bypass that client for tests that need control of the bytes on the
 * wire.
 */
#include "harness.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace e2e {

namespace {
// The environment variable wins over the path compiled in, so another binary can be tested without
// a rebuild.
QString servicesBin() {
  return qEnvironmentVariableIsSet("CORVANE_SERVICES_BIN") ? qEnvironmentVariable("CORVANE_SERVICES_BIN")
                                                            : QStringLiteral(CORVANE_SERVICES_BIN);
}

QCoreApplication* app() {
  // `QCoreApplication` keeps references to `argc` and `argv` for its whole life, hence the
  // statics.
  static int argc = 1;
  static char name[] = "services_e2e_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return a;
}

QNetworkAccessManager& nam() {
  // Qt networking needs the application object to exist before the manager is built.
  app();
  static QNetworkAccessManager m;
  return m;
}

HttpResult finish(QNetworkReply* reply) {
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished will not emit `finished` again, and the loop would then
  // never quit. When no HTTP response arrived, the status attribute is empty and `status` becomes
  // 0.
  if (!reply->isFinished()) loop.exec();
  HttpResult r;
  r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  r.body = reply->readAll();
  r.json = QJsonDocument::fromJson(r.body).object();
  reply->deleteLater();
  return r;
}

// Makes a database of its own on the test server; the URL to it, or empty with *why.
QString makePgDatabase(QString* why) {
  const QString base = qEnvironmentVariable("CORVANE_TEST_PG_URL");
  if (base.isEmpty()) {
    *why = "PostgreSQL is not available: " +
           (qEnvironmentVariableIsSet("CORVANE_TEST_PG_ERROR") ? qEnvironmentVariable("CORVANE_TEST_PG_ERROR")
                                                               : QStringLiteral("CORVANE_TEST_PG_URL is not set (run the tests through tools/run-tests)"));
    return {};
  }
  const QUrl url(base);
  // Prefix plus hex digits gives a name like `t_9f3c`, which begins with a letter and is valid
  // unquoted in the SQL below.
  const QString name = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
  {
    // The inner block makes `db` and `q` go away before `removeDatabase`, which requires that
    // nothing still uses the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "admin-" + name);
    db.setHostName(QUrlQuery(url).queryItemValue("host", QUrl::FullyDecoded));
    db.setUserName(url.userName());
    db.setDatabaseName(url.path().mid(1));
    if (!db.open()) {
      *why = "cannot reach the test PostgreSQL server: " + db.lastError().text();
    } else {
      QSqlQuery q(db);
      if (!q.exec("CREATE DATABASE " + name)) *why = "CREATE DATABASE failed: " + q.lastError().text();
    }
  }
  QSqlDatabase::removeDatabase("admin-" + name);
  // `*why` doubles as the failure flag, so it must be empty on entry.
  if (!why->isEmpty()) return {};
  QUrl out(url);
  // Only the path is swapped; user and `host` query item carry over from the base URL.
  out.setPath("/" + name);
  return out.toString();
}
}  // namespace

// There is no `Connection` header, so HTTP/1.1 keeps the connection open and several results can
// be joined into one write. The body is not checked, which lets tests send broken JSON.
QByteArray rawPost(const QByteArray& path, const QByteArray& body, const QString& ticket) {
  QByteArray r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.isEmpty()) r += "X-SessionTicket: " + ticket.toUtf8() + "\r\n";
  return r + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QList<HttpResult> readReplies(QTcpSocket& socket, int count, int quietMs) {
  QList<HttpResult> out;
  QByteArray buffer;
  while (out.size() < count) {
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
      const QByteArray head = buffer.left(headEnd);
      const int at = head.toLower().indexOf("content-length:");
      // 15 is the length of `content-length:`. The search runs on a lowercased copy, whose offsets
      // also fit `head`. Without the header the body counts as empty.
      const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
      if (buffer.size() >= headEnd + 4 + length) {
        HttpResult r;
        // In `HTTP/1.1 200 OK` the status code begins at offset 9.
        r.status = head.mid(9, 3).toInt();
        r.body = buffer.mid(headEnd + 4, length);
        r.json = QJsonDocument::fromJson(r.body).object();
        out.append(r);
        // What remains may already hold the next reply, so the loop parses again before it waits
        // on the socket.
        buffer.remove(0, headEnd + 4 + length);
        continue;
      }
    }
    // A closed socket can still hold unread bytes; reading stops only once those are gone too.
    if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) break;
    // The timeout starts anew at each wait, so it limits silence, not the total time.
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(quietMs)) break;
    buffer += socket.readAll();
  }
  return out;
}

Services::Services(const std::string& engine, QStringList options) : options_(std::move(options)) {
  app();
  if (engine == "postgres") {
    databaseUrl_ = makePgDatabase(&error);
    // The program is not started without its database: `ok_` stays false and `error` holds the
    // reason.
    if (databaseUrl_.isEmpty()) return;
  }
  ok_ = start();
}

// The body runs before members are destroyed, so the process is stopped before `dir_` deletes the
// data folder.
Services::~Services() {
  if (proc_) {
    proc_->kill();
    proc_->waitForFinished(5000);
  }
}

// Shared by `start` and `admin`, so both work on the same store.
QStringList Services::storeArgs() const {
  QStringList a{"--data", dataDir()};
  if (!databaseUrl_.isEmpty()) a << "--database" << databaseUrl_;
  return a;
}

bool Services::start() {
  if (proc_) kill9();
  // A new file name per start (`ports-1.json`, then `ports-2.json`) keeps a restart from reading
  // the ports of the previous run.
  const QString portFile = dir_.path() + QStringLiteral("/ports-%1.json").arg(++counter_);
  proc_ = std::make_unique<QProcess>();
  proc_->setProcessChannelMode(QProcess::MergedChannels);
  proc_->start(servicesBin(),
               storeArgs() << "--backend-port" << "0" << "--functions-port" << "0" << "--name-server-port" << "0"
                           << "--port-file" << portFile << "--stats-interval" << "0" << options_);
  if (!proc_->waitForStarted(10000)) {
    error = "cannot start corvane-services: " + proc_->errorString();
    return false;
  }
  // Wait for the port file: the program writes it once both servers listen.
  for (int i = 0; i < 1000 && !QFile::exists(portFile); ++i) {
    if (proc_->state() != QProcess::Running) break;
    // 1000 rounds of 10 ms give the program about 10 seconds to come up.
    QThread::msleep(10);
  }
  QFile f(portFile);
  if (!f.open(QIODevice::ReadOnly)) {
    proc_->waitForFinished(100);
    // The channels are merged, so this message includes what the program wrote to stderr.
    error = "corvane-services did not come up: " + QString::fromUtf8(proc_->readAll());
    return false;
  }
  ports = QJsonDocument::fromJson(f.readAll()).object();
  backendPort = quint16(ports.value("backend").toInt());
  functionsPort = quint16(ports.value("functions").toInt());
  nameServerPort = quint16(ports.value("nameServer").toInt());
  chatPort = quint16(ports.value("chat").toInt());
  // A port missing from the file reads as 0. Only these two decide success; the name server and
  // chat ports may be 0.
  ok_ = backendPort && functionsPort;
  return ok_;
}

void Services::kill9() {
  if (!proc_) return;
  proc_->kill();  // SIGKILL
  // Waits for the process to be gone, so that a following `start` does not share the store with
  // it.
  proc_->waitForFinished(5000);
  proc_.reset();
}

HttpResult Services::postRaw(const QString& path, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers) {
  // `fn:/x` goes to the functions port as `/x`; a path without the prefix goes to the backend port
  // unchanged.
  const bool functions = path.startsWith("fn:");
  QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(functions ? functionsPort : backendPort).arg(functions ? path.mid(3) : path));
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  for (const auto& [k, v] : headers) req.setRawHeader(k, v);
  return finish(nam().post(req, body));
}

HttpResult Services::post(const QString& path, const QJsonObject& body, const QString& ticket) {
  QList<QPair<QByteArray, QByteArray>> h;
  // With an empty ticket the header is left out altogether, not sent empty.
  if (!ticket.isEmpty()) h.append({"X-SessionTicket", ticket.toUtf8()});
  return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), h);
}

HttpResult Services::get(const QString& pathAndQuery) {
  QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(backendPort).arg(pathAndQuery)));
  return finish(nam().get(req));
}

// An unknown name gives an empty string, not an error.
QString Services::key(const QString& keyName) const {
  QFile f(QStringLiteral(CORVANE_SETTINGS_FILE));
  f.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(f.readAll()).object().value(keyName).toString();
}

HttpResult Services::fn(const QString& path, const QString& keyName, const QJsonObject& body, const Account& who,
                        bool withPlayerIdHeader) {
  QList<QPair<QByteArray, QByteArray>> h{{"x-functions-key", key(keyName).toUtf8()}, {"X-SessionTicket", who.ticket.toUtf8()}};
  // The header carries `titleId`, not `backendId`; leaving it out lets a test see how a function
  // treats its absence.
  if (withPlayerIdHeader) h.append({"X-PlayerId", who.titleId.toUtf8()});
  return postRaw("fn:" + path, QJsonDocument(body).toJson(QJsonDocument::Compact), h);
}

Account Services::registerPlayer(const QString& name) {
  Account a;
  a.name = name;
  a.email = name.toLower() + "@example.com";
  a.password = "secret123";
  const HttpResult r = post("/api/RegisterAccount", {{"DisplayName", name}, {"Email", a.email}, {"Password", a.password},
                                                     {"TitleId", key("BACKEND_APP_ID")}});
  // gtest's `ASSERT_*` works only in functions returning void. After a failure here the test goes
  // on with an account whose ids and ticket may be empty.
  EXPECT_EQ(r.status, 200) << r.body.constData();
  a.backendId = r.data().value("BackendId").toString();
  a.ticket = r.data().value("SessionTicket").toString();
  a.titleId = r.data().value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
  return a;
}

HttpResult Services::login(const QString& email, const QString& password, bool withInfo) {
  QJsonObject body{{"Email", email}, {"Password", password}, {"TitleId", key("BACKEND_APP_ID")}};
  if (withInfo)
    body.insert("InfoRequestParameters",
                QJsonObject{{"GetUserData", true}, {"GetPlayerStatistics", true}, {"GetPlayerProfile", true}});
  return post("/api/LoginWithEmail", body);
}

HttpResult Services::call(const Account& who, const QString& function, const QJsonObject& args) {
  // The HTTP reply wraps the function's own answer, which callers find under
  // `data().value("FunctionResult")`.
  return post("/api/ExecuteFunction", {{"FunctionName", function}, {"FunctionParameter", args}}, who.ticket);
}

qint64 Services::residentKb() const {
  if (!proc_ || proc_->state() != QProcess::Running) return 0;
  QFile f(QStringLiteral("/proc/%1/status").arg(proc_->processId()));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// Runs a second, short-lived process next to any server already running. A crash gives -1, which
// keeps it apart from the program's own exit codes.
int Services::admin(const QStringList& args, QString* out) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(servicesBin(), storeArgs() << "admin" << args);
  p.waitForFinished(30000);
  if (out) *out = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void ServicesTest::SetUp() {
  s = std::make_unique<Services>(GetParam());
  // A fatal failure in `SetUp` makes gtest skip the test body, so tests can use `s` without
  // checking it.
  ASSERT_TRUE(s->ok()) << s->error.toStdString();
}

}  // namespace e2e
