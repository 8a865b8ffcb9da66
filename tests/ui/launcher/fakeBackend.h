#pragma once
// A scripted stand-in for the backend and the HTTP functions on a free loopback port:
// each operation answers with the envelope the test put in for it, and every request is
// recorded. The app's backend client is pointed at it.
#include <QHash>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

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
  // A server function whose result is worked out from the call's FunctionParameter
  // (nothing: a reply without a function result); it takes the place of function().
  using FunctionHandler = std::function<std::optional<QJsonObject>(const QJsonObject& parameter)>;
  void functionHandler(const QString& name, FunctionHandler handler);

  // --- the clan routes of the HTTP functions ---
  // Operations "groups", "groups/create", "groups/edit", "groups/join", "groups/leave",
  // "groups/remove", "groups/promote": the reply object the handler gives for the body,
  // with this HTTP status; nothing: an empty body.
  using GroupHandler = std::function<std::optional<QJsonObject>(const QJsonObject& body)>;
  void groups(const QString& operation, GroupHandler handler, int httpStatus = 200);
  void groups(const QString& operation, const QJsonObject& reply, int httpStatus = 200);
  // The headers of every clan request, in the order they came.
  QList<QHash<QByteArray, QByteArray>> groupHeaders;

  QList<Request> requests;
  int count(const QString& operation) const;
  QList<Request> of(const QString& operation) const;

 private:
  struct Answer {
    int status = 200;
    QJsonObject envelope;
  };
  QString boardKey(const QString& key, const QJsonObject& body) const;
  void groupRoutes();
  QHttpServer server_;
  quint16 port_ = 0;
  QHash<QString, Answer> answers_;
  QHash<QString, FunctionHandler> handlers_;
  QHash<QString, std::pair<int, GroupHandler>> groupAnswers_;
};

// Backend data of a login reply: ids, ticket, and the extra results given.
QJsonObject loginReply(const QString& backendId, const QJsonObject& info = {});

}  // namespace launcherTest
