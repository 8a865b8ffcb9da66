/*
 * Runs an HTTP server inside the test process and answers from tables the test fills beforehand. A
 * request is first recorded, then turned into a key, and the key is looked up among the function
 * handlers and after that among the fixed answers; clan requests have a table of their own. The
 * server works from the event loop of the thread it lives in, so a test has to process events, for
 * instance by waiting, before a request shows up in the record.
 */
#include "fakeBackend.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>

#include "platform/backend/backendClient.h"

namespace launcherTest {

namespace {
QJsonObject okEnvelope(const QJsonObject& data) {
  return {{"code", 200}, {"status", "OK"}, {"data", data}};
}
// The body's "code" stays 400 whatever HTTP status the caller picks; the scripted number travels
// in "errorCode".
QJsonObject errorEnvelope(int code, const QJsonObject& details) {
  QJsonObject e{{"code", 400}, {"status", "Error"}, {"error", "Scripted"}, {"errorCode", code},
                {"errorMessage", "scripted refusal"}};
  if (!details.isEmpty()) e.insert("errorDetails", details);
  return e;
}
}  // namespace

FakeBackend::FakeBackend() {
  auto handle = [this](const QString& op, const QHttpServerRequest& req) {
    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
    requests << Request{op, body};
    QString key = op;
    // Server functions share one operation, so they are told apart by name: a call of
    // GetBlockedPlayerProfiles looks up "fn:GetBlockedPlayerProfiles". The record above keeps the
    // plain operation, so tests count "ExecuteFunction", not the "fn:" key.
    if (op == QLatin1String("ExecuteFunction")) key = "fn:" + body.value("FunctionName").toString();
    // Handlers are asked before the fixed answers and win when both exist for a name.
    if (const auto h = handlers_.constFind(key); h != handlers_.constEnd()) {
      QJsonObject data{{"FunctionName", body.value("FunctionName")}};
      if (const auto result = (*h)(body.value("FunctionParameter").toObject())) data.insert("FunctionResult", *result);
      return QHttpServerResponse(okEnvelope(data));
    }
    key = boardKey(key, body);
    const auto it = answers_.constFind(key);
    if (it == answers_.constEnd()) {
      // An operation the test did not script is refused with 404 and error 1010, so a forgotten
      // answer shows as a failure, not as a hang.
      return QHttpServerResponse(errorEnvelope(1010, {}), QHttpServerResponder::StatusCode::NotFound);
    }
    return QHttpServerResponse(it->envelope, QHttpServerResponder::StatusCode(it->status));
  };
  groupRoutes();
  // The placeholder in the next route matches a single path segment, so the two segments of
  // "account/delete" need their own route.
  server_.route("/api/account/delete", [handle](const QHttpServerRequest& req) { return handle("account/delete", req); });
  server_.route("/api/<arg>", [handle](const QString& op, const QHttpServerRequest& req) { return handle(op, req); });
  // Port 0 lets the system pick a free port. A failed listen gives 0, which is what ok() tests.
  port_ = server_.listen(QHostAddress::LocalHost, 0);
  const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port_));
  // The client is shared by the whole process, so the newest FakeBackend takes over its traffic.
  auto& c = backend::BackendClient::instance();
  c.setBackendUrl(url);
  c.setFunctionsUrl(url);
}

FakeBackend::~FakeBackend() = default;

void FakeBackend::succeed(const QString& op, const QJsonObject& data) { answers_[op] = {200, okEnvelope(data)}; }

void FakeBackend::fail(const QString& op, int code, const QJsonObject& details) {
  // The HTTP status follows the error code: 1002 goes out as 403, other codes as 400.
  answers_[op] = {code == 1002 ? 403 : 400, errorEnvelope(code, details)};
}

void FakeBackend::function(const QString& name, const std::optional<QJsonObject>& result) {
  // A handler left from an earlier functionHandler() would win the lookup and hide this answer.
  handlers_.remove("fn:" + name);
  QJsonObject data{{"FunctionName", name}};
  // No value leaves the key out, while an empty object is sent as an empty FunctionResult; the app
  // can see the difference.
  if (result) data.insert("FunctionResult", *result);
  answers_["fn:" + name] = {200, okEnvelope(data)};
}

void FakeBackend::functionFails(const QString& name, int code) {
  handlers_.remove("fn:" + name);
  answers_["fn:" + name] = {400, errorEnvelope(code, {})};
}

void FakeBackend::functionHandler(const QString& name, FunctionHandler handler) { handlers_["fn:" + name] = std::move(handler); }

// The reply goes out as it is, without the code/status/data envelope the other operations get.
void FakeBackend::deletion(const QJsonObject& reply, int status) { answers_["account/delete"] = {status, reply}; }

// Boards answer by statistic when the test scripted that statistic's board.
QString FakeBackend::boardKey(const QString& key, const QJsonObject& body) const {
  // With a board scripted for statistic "Wins", a GetLeaderboard request for it becomes
  // "GetLeaderboard:Wins"; for an unscripted statistic the plain "GetLeaderboard" key stays, and
  // so does its general answer.
  if (key != QLatin1String("GetLeaderboard") && key != QLatin1String("GetLeaderboardAroundPlayer")) return key;
  const QString byName = key + ":" + body.value("StatisticName").toString();
  return answers_.contains(byName) ? byName : key;
}

void FakeBackend::board(const QString& op, const QString& statistic, const QJsonObject& data) {
  answers_[op + ":" + statistic] = {200, okEnvelope(data)};
}

int FakeBackend::count(const QString& op) const { return int(of(op).size()); }

// Matches the operation name exactly and returns copies in order of arrival, so index 0 is the
// oldest request.
QList<Request> FakeBackend::of(const QString& op) const {
  QList<Request> r;
  for (const Request& q : requests)
    if (q.operation == op) r << q;
  return r;
}

QJsonObject loginReply(const QString& backendId, const QJsonObject& info) {
  // For "B5" the ticket is "ticket-B5" and the entity id "TB5". An empty id leaves out BackendId
  // but still gives a ticket, "ticket-".
  QJsonObject r{{"SessionTicket", "ticket-" + backendId},
                {"EntityToken", QJsonObject{{"Entity", QJsonObject{{"Id", "T" + backendId}, {"Type", "title_player_account"}}}}}};
  if (!backendId.isEmpty()) r.insert("BackendId", backendId);
  if (!info.isEmpty()) r.insert("InfoResultPayload", info);
  return r;
}

// --- the clan routes of the HTTP functions ---

void FakeBackend::groupRoutes() {
  auto handle = [this](const QString& op, const QHttpServerRequest& req) {
    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
    requests << Request{op, body};
    QHash<QByteArray, QByteArray> headers;
    // HTTP header names ignore case, so they are stored in lower case and tests look them up that
    // way. If a name comes twice, the later value stays.
    for (const auto& [name, value] : req.headers()) headers.insert(name.toLower(), value);
    groupHeaders << headers;
    const auto it = groupAnswers_.constFind(op);
    if (it == groupAnswers_.constEnd())
      return QHttpServerResponse(QJsonObject{{"code", 404}, {"status", "Error"}, {"error", "NotFound"}, {"errorCode", 1010}},
                                 QHttpServerResponder::StatusCode::NotFound);
    const auto status = QHttpServerResponder::StatusCode(it->first);
    if (const auto reply = it->second(body)) return QHttpServerResponse(*reply, status);
    // A handler that returns nothing still sends its scripted status, with an empty body.
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray(), status);
  };
  // Before the backend's "/api/<operation>", which would take "/api/groups" too.
  server_.route("/api/groups", [handle](const QHttpServerRequest& req) { return handle("groups", req); });
  server_.route("/api/groups/<arg>",
                [handle](const QString& op, const QHttpServerRequest& req) { return handle("groups/" + op, req); });
}

void FakeBackend::groups(const QString& operation, GroupHandler handler, int httpStatus) {
  groupAnswers_[operation] = {httpStatus, std::move(handler)};
}

void FakeBackend::groups(const QString& operation, const QJsonObject& reply, int httpStatus) {
  groups(operation, [reply](const QJsonObject&) -> std::optional<QJsonObject> { return reply; }, httpStatus);
}

}  // namespace launcherTest
