#pragma once
// A scripted stand-in for the backend and the HTTP functions on a free loopback port:
// each operation answers with the envelope the test put in for it, and every request is
// recorded. The app's backend client is pointed at it.
#include <QHash>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace launcherTest {

struct Request {
  QString operation;  // "LoginWithEmail", "ExecuteFunction", "account/delete", ...
  QJsonObject body;
};

class FakeBackend {
 public:
  FakeBackend();
  ~FakeBackend();
  bool ok() const { return port_ != 0; }

  // The reply data of an operation (success envelope).
  void succeed(const QString& operation, const QJsonObject& data);
  // A failure envelope with this error code (and ban details when given).
  void fail(const QString& operation, int errorCode, const QJsonObject& details = {});
  // A server function's result (nothing: a reply without a function result).
  void function(const QString& name, const std::optional<QJsonObject>& result);
  void functionFails(const QString& name, int errorCode);
  // The reply data of a leaderboard operation ("GetLeaderboard" or
  // "GetLeaderboardAroundPlayer") for one statistic; others take the operation's answer.
  void board(const QString& operation, const QString& statistic, const QJsonObject& data);
  // The account-deletion function's reply object.
  void deletion(const QJsonObject& reply, int httpStatus = 200);

  QList<Request> requests;
  int count(const QString& operation) const;
  QList<Request> of(const QString& operation) const;

 private:
  struct Answer {
    int status = 200;
    QJsonObject envelope;
  };
  QString boardKey(const QString& key, const QJsonObject& body) const;
  QHttpServer server_;
  quint16 port_ = 0;
  QHash<QString, Answer> answers_;
};

// Backend data of a login reply: ids, ticket, and the extra results given.
QJsonObject loginReply(const QString& backendId, const QJsonObject& info = {});

}  // namespace launcherTest
