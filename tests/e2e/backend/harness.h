#pragma once
// Runs corvane-services on free loopback ports with a fresh store, and talks to it over HTTP.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QTcpSocket;

namespace e2e {

struct HttpResult {
  int status = 0;
  QByteArray body;
  QJsonObject json;                 // the decoded body, when it is an object
  QJsonObject data() const { return json.value("data").toObject(); }
  int errorCode() const { return json.value("errorCode").toInt(); }
};

struct Account {
  QString backendId, titleId, ticket, email, password, name;
};

// Raw HTTP over a socket of the test's own, for what a well-behaved client never sends.
// One POST request as bytes.
QByteArray rawPost(const QByteArray& path, const QByteArray& body, const QString& ticket = {});
// Reads `count` whole replies (status and body) off the socket; fewer when it closes or stays
// silent for `quietMs`.
QList<HttpResult> readReplies(QTcpSocket& socket, int count, int quietMs = 10000);

// A fresh store: "sqlite" (a data folder) or "postgres" (a new database on the test server).
class Services {
 public:
  // `options` go to the program after the harness's own, which lower the statistics interval
  // to 0 (tests post one game after another); a test may set its own.
  explicit Services(const std::string& engine, QStringList options = {});
  ~Services();
  bool start();            // starts (or restarts) the program on the same store
  void kill9();            // SIGKILL, no shutdown
  QString error;           // why start() failed
  bool ok() const { return ok_; }

  HttpResult post(const QString& path, const QJsonObject& body, const QString& ticket = {});
  HttpResult postRaw(const QString& path, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers = {});
  HttpResult get(const QString& pathAndQuery);
  // An HTTP function call with its access key (by settings name) and the session headers.
  HttpResult fn(const QString& path, const QString& keyName, const QJsonObject& body, const Account& who,
                bool withPlayerIdHeader = true);
  QString key(const QString& keyName) const;

  Account registerPlayer(const QString& name);  // asserts success
  HttpResult login(const QString& email, const QString& password, bool withInfo = true);
  // Calls a server function; the reply's data.
  HttpResult call(const Account& who, const QString& function, const QJsonObject& args);
  // Runs `corvane-services admin ...` on the same store; its exit code, output in *out.
  int admin(const QStringList& args, QString* out = nullptr);

  QString dataDir() const { return dir_.path() + "/data"; }
  QString databaseUrl() const { return databaseUrl_; }  // empty: SQLite under dataDir()
  // The program's resident memory in kB (0 when it is not running).
  qint64 residentKb() const;
  quint16 backendPort = 0, functionsPort = 0;
  quint16 nameServerPort = 0, chatPort = 0;  // the relay's region lookup and chat server
  QJsonObject ports;  // all the program listens on, as its port file names them

 private:
  QStringList storeArgs() const;
  QTemporaryDir dir_;
  QString databaseUrl_;
  QStringList options_;
  std::unique_ptr<QProcess> proc_;
  bool ok_ = false;
  int counter_ = 0;
};

// Test suites run once per engine.
class ServicesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  std::unique_ptr<Services> s;
};

#define CORVANE_ENGINES(Suite) \
  INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values("sqlite", "postgres"), \
                           [](const auto& info) { return info.param; })

}  // namespace e2e
