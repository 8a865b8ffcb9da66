// The clan routes of the scripted HTTP functions.
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>

#include "fakeBackend.h"

namespace launcherTest {

// Records clan requests in the same list as the other operations, so count() and of() work for
// them too, under names such as "groups/join".
void FakeBackend::groupRoutes() {
  auto handle = [this](const QString& op, const QHttpServerRequest& req) {
    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
    requests << Request{op, body};
    QHash<QByteArray, QByteArray> headers;
    for (const auto& [name, value] : req.headers()) headers.insert(name.toLower(), value);
    // Added once per clan request, before the lookup, so refused requests have their headers here
    // too. Index n belongs to the nth clan request, not to the nth entry of requests.
    groupHeaders << headers;
    const auto it = groupAnswers_.constFind(op);
    if (it == groupAnswers_.constEnd())
      return QHttpServerResponse(QJsonObject{{"code", 404}, {"status", "Error"}, {"error", "NotFound"}, {"errorCode", 1010}},
                                 QHttpServerResponder::StatusCode::NotFound);
    const auto status = QHttpServerResponder::StatusCode(it->first);
    // The handler runs anew for each request, so its reply can depend on the body or on state it
    // captured.
    if (const auto reply = it->second(body)) return QHttpServerResponse(*reply, status);
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray(), status);
  };
  // Before the backend's "/api/<operation>", which would take "/api/groups" too.
  server_.route("/api/groups", [handle](const QHttpServerRequest& req) { return handle("groups", req); });
  server_.route("/api/groups/<arg>",
                [handle](const QString& op, const QHttpServerRequest& req) { return handle("groups/" + op, req); });
}

// A second call for the same operation replaces both handler and status.
void FakeBackend::groups(const QString& operation, GroupHandler handler, int httpStatus) {
  groupAnswers_[operation] = {httpStatus, std::move(handler)};
}

void FakeBackend::groups(const QString& operation, const QJsonObject& reply, int httpStatus) {
  // The reply is captured by value because the handler outlives this call.
  groups(operation, [reply](const QJsonObject&) -> std::optional<QJsonObject> { return reply; }, httpStatus);
}

}  // namespace launcherTest
