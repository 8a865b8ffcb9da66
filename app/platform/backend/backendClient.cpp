/*
 * Sends the app's JSON requests over HTTP and turns the outcome into a success or a failure
 * callback. The named operations build a body and hand it to post, which adds the session ticket
 * and unwraps the answer's data object; callHttpFunction uses a second base address and its own
 * headers. Both end in send, which files the request in pending_ under an id, with a timer. The
 * reply and the timer compete for that entry and take gives it to the first, so a request is
 * settled once. Login and registration store the ticket that session calls carry.
 */
#include "platform/backend/backendClient.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QTimer>

#include "src/appState.h"
#include "src/keys.h"
#include "src/qmlRegistry.h"

namespace backend {

// The reason is the key of the first detail and the expiry its value: details of {"Cheating":
// ["Indefinite"]} give "Cheating" here and "Indefinite" from banExpiry. Neither looks at
// errorCode, so the caller has to know that the error is a ban.
QString Error::banReason() const {
  return errorDetails.isEmpty() ? QString() : errorDetails.begin().key();
}

QString Error::banExpiry() const {
  if (errorDetails.isEmpty()) return {};
  const QJsonValue v = errorDetails.begin().value();
  // The value may be a list or a bare string. An empty list gives an empty string.
  if (v.isArray()) return v.toArray().first().toString();
  return v.toString();
}

Error errorFromReply(int httpStatus, const QByteArray& body) {
  Error e;
  e.httpStatus = httpStatus;
  e.body = QString::fromUtf8(body);
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
  const QJsonObject o = doc.object();
  // A readable error needs a JSON object with a numeric errorCode. An HTML page sent with status
  // 502 fails this and becomes InvalidReply, with the status and the raw body kept for the log or
  // the caller.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !o.value("errorCode").isDouble()) {
    e.errorCode = errorCodes::InvalidReply;
    e.error = QStringLiteral("InvalidReply");
    e.errorMessage = QStringLiteral("the service's answer could not be read (HTTP %1)").arg(httpStatus);
    return e;
  }
  e.errorCode = o.value("errorCode").toInt();
  e.error = o.value("error").toString();
  e.errorMessage = o.value("errorMessage").toString();
  e.errorDetails = o.value("errorDetails").toObject();
  return e;
}

namespace {

// For requests that got no HTTP answer. A broken connection and a timeout share the same
// errorCode, so the name in error is what tells them apart.
Error connectionError(const QString& name, const QString& message) {
  Error e;
  e.errorCode = errorCodes::ConnectionError;
  e.error = name;
  e.errorMessage = message;
  return e;
}

QUrl urlSetting(const char* envName, const char* setting) {
  const QString fromEnv = qEnvironmentVariable(envName);
  // A variable that is set but empty counts as unset and leaves the built-in address in force.
  return QUrl(fromEnv.isEmpty() ? QString::fromUtf8(setting) : fromEnv);
}

// base + path, keeping a path the base may have.
QUrl join(const QUrl& base, const QString& path) {
  QUrl u(base);
  QString p = u.path();
  while (p.endsWith('/')) p.chop(1);
  // A base path of "/v1/" and "/api/GetObjects" give "/v1/api/GetObjects". Nothing puts a slash
  // between the two, so the path passed in has to start with one.
  u.setPath(p + path);
  return u;
}

QJsonObject entityKey(const QString& id, const char* type) {
  return QJsonObject{{"Id", id}, {"Type", QString::fromLatin1(type)}};
}

// QML binds the activity indicator to BackendClient.busy.
void registerBackendClient() {
  qmlRegisterSingletonType<BackendClient>("Corvane", 1, 0, "BackendClient", [](QQmlEngine*, QJSEngine*) -> QObject* {
    QObject* c = &BackendClient::instance();
    // Keeps the engine from deleting an object that C++ callers go on using through instance().
    QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
    return c;
  });
}
CORVANE_QML_REGISTRAR(registerBackendClient);

}  // namespace

BackendClient::BackendClient(QObject* parent)
    : QObject(parent),
      nam_(new QNetworkAccessManager(this)),
      backendUrl_(urlSetting("CORVANE_BACKEND_URL", keys::BACKEND_URL)),
      functionsUrl_(urlSetting("CORVANE_FUNCTIONS_URL", keys::FUNCTIONS_URL)) {
  // Replies are deleted by hand in finished, timedOut and the destructor, each of which still
  // needs the reply after the request has ended.
  nam_->setAutoDeleteReplies(false);
}

BackendClient::~BackendClient() {
  // Answers still due are dropped: their callers may be gone with us.
  const auto ids = pending_.keys();
  // Walks a copy of the ids because take erases from pending_. Each entry is taken before its
  // abort, so the finished signal that abort emits finds nothing and no callback runs.
  for (quint64 id : ids) {
    if (auto p = take(id)) {
      p->reply->abort();
      p->reply->deleteLater();
    }
  }
}

// Set up once on first use and not destroyed afterwards. The timeout variable counts only when it
// is a whole number above 0; "abc" or "0" leaves the default.
BackendClient& BackendClient::instance() {
  static BackendClient* client = [] {
    auto* c = new BackendClient();
    c->setTitleId(corvane::AppState::backendAppId());
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("CORVANE_BACKEND_TIMEOUT_MS", &ok);
    if (ok && ms > 0) c->setTimeoutMs(ms);
    return c;
  }();
  return *client;
}

void BackendClient::showActivity() {
  // activity_ counts the holders of the indicator, and busyChanged goes out just on the step from
  // 0 to 1. Two overlapping requests therefore signal once at the start and once when the last one
  // ends.
  if (++activity_ == 1) emit busyChanged();
}

void BackendClient::hideActivity() {
  if (activity_ == 0) return;
  activity_ = 0;
  // Requests that showed it no longer hold it.
  for (auto& p : pending_) p.activity = false;
  emit busyChanged();
}

void BackendClient::send(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers,
                         const QJsonObject& body, RequestOptions options,
                         std::function<void(int, const QByteArray&)> onAnswer, FailureCallback onFailure) {
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  for (const auto& [name, value] : headers) req.setRawHeader(name, value);
  // Both signal handlers carry this id rather than a pointer to the entry, so one that comes too
  // late simply finds no entry.
  const quint64 id = nextId_++;
  Pending p;
  p.reply = nam_->post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
  p.timer = new QTimer(this);
  p.timer->setSingleShot(true);
  p.activity = options.activity;
  // Noted separately because a null context found later could mean either that none was given or
  // that it has gone since. In the first case the callbacks still run; in the second they are
  // skipped.
  p.hasContext = options.context != nullptr;
  p.context = options.context;
  p.onAnswer = std::move(onAnswer);
  p.onFailure = std::move(onFailure);
  connect(p.reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
  connect(p.timer, &QTimer::timeout, this, [this, id] { timedOut(id); });
  // Started once and not restarted by progress, so the limit covers the whole exchange, download
  // included.
  p.timer->start(timeoutMs_);
  pending_.insert(id, std::move(p));
  if (options.activity) showActivity();
}

// The single way out of pending_. Whoever gets the entry settles the request; a later caller gets
// nullopt and must do nothing.
std::optional<BackendClient::Pending> BackendClient::take(quint64 id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return std::nullopt;
  Pending p = std::move(it.value());
  pending_.erase(it);
  p.timer->stop();
  // Deferred, since take may be running inside this very timer's timeout signal.
  p.timer->deleteLater();
  return p;
}

void BackendClient::release(const Pending& p) {
  // The entry's flag is false for requests that did not ask for the indicator and for those
  // hideActivity has already released, so neither lowers the count.
  if (p.activity && activity_ > 0 && --activity_ == 0) emit busyChanged();
}

void BackendClient::finished(quint64 id) {
  auto p = take(id);
  if (!p) return;
  QNetworkReply* reply = p->reply;
  reply->deleteLater();
  // Comes before the context check so that the indicator goes down even when the caller no longer
  // exists.
  release(*p);
  if (p->hasContext && !p->context) return;
  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer arrived. A 404 or 500 does have one and goes on to
  // onAnswer with its body, where the service's own error can be read. The reply can still be read
  // below because deleteLater waits for the event loop.
  if (!statusAttr.isValid()) {
    if (p->onFailure) p->onFailure(connectionError(QStringLiteral("ConnectionError"), reply->errorString()));
    return;
  }
  // Called without a check, so send has to be given an answer function; post and callHttpFunction
  // both pass one.
  p->onAnswer(statusAttr.toInt(), reply->readAll());
}

void BackendClient::timedOut(quint64 id) {
  auto p = take(id);
  if (!p) return;
  // Aborting emits finished(), which finds the request already gone.
  p->reply->abort();
  p->reply->deleteLater();
  release(*p);
  if (p->hasContext && !p->context) return;
  if (p->onFailure)
    p->onFailure(connectionError(QStringLiteral("RequestTimeout"),
                                 QStringLiteral("no answer within %1 ms").arg(timeoutMs_)));
}

void BackendClient::rememberTicket(const QJsonObject& data) {
  const QString ticket = data.value("SessionTicket").toString();
  // An answer without a ticket leaves the earlier one in place.
  if (!ticket.isEmpty()) sessionTicket_ = ticket;
}

void BackendClient::post(const QString& operation, const QJsonObject& body, bool withSession,
                         DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  QList<std::pair<QByteArray, QByteArray>> headers;
  // With no ticket stored yet the request is still sent, just without the header, and the
  // service's answer decides.
  if (withSession && !sessionTicket_.isEmpty()) headers.append({QByteArrayLiteral("X-SessionTicket"), sessionTicket_.toUtf8()});
  // Failure is needed on two paths: in the answer function for a refused request, and in send for
  // a lost connection or a timeout. One copy goes to each, and a request reaches at most one of
  // them.
  auto failure = onFailure;
  send(join(backendUrl_, "/api/" + operation), headers, body, options,
       [onSuccess = std::move(onSuccess), failure](int status, const QByteArray& raw) {
         const QJsonDocument doc = QJsonDocument::fromJson(raw);
         // Status 200 alone is not success. A body such as {"data": null} goes to the failure path
         // and, having no errorCode, is reported as InvalidReply.
         if (status == 200 && doc.isObject() && doc.object().value("data").isObject()) {
           if (onSuccess) onSuccess(doc.object().value("data").toObject());
           return;
         }
         if (failure) failure(errorFromReply(status, raw));
       },
       std::move(onFailure));
}

// --- accounts ---

void BackendClient::loginWithEmail(const QString& email, const QString& password, LoginInfo info,
                                   DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  QJsonObject body{{"Email", email}, {"Password", password}, {"TitleId", titleId_}};
  // The extra block is left out when none of the three is wanted; if one is, all three go along as
  // true or false.
  if (info.userData || info.statistics || info.profile)
    body.insert("InfoRequestParameters", QJsonObject{{"GetUserData", info.userData},
                                                     {"GetPlayerStatistics", info.statistics},
                                                     {"GetPlayerProfile", info.profile}});
  post("LoginWithEmail", body, false,
       [this, onSuccess = std::move(onSuccess)](const QJsonObject& data) {
         // Stored before the caller hears of it, so that onSuccess can start session calls
         // straight away.
         rememberTicket(data);
         if (onSuccess) onSuccess(data);
       },
       std::move(onFailure), options);
}

void BackendClient::registerAccount(const QString& displayName, const QString& email, const QString& password,
                                    DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  const QJsonObject body{{"DisplayName", displayName},
                         {"Email", email},
                         {"Password", password},
                         {"TitleId", titleId_},
                         {"RequireBothUsernameAndEmail", false}};
  post("RegisterAccount", body, false,
       [this, onSuccess = std::move(onSuccess)](const QJsonObject& data) {
         // Registration signs the player in as well: its ticket is kept the same way as a login's.
         rememberTicket(data);
         if (onSuccess) onSuccess(data);
       },
       std::move(onFailure), options);
}

void BackendClient::setContactEmail(const QString& email, DataCallback onSuccess, FailureCallback onFailure,
                                    RequestOptions options) {
  post("SetContactEmail", {{"EmailAddress", email}}, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::sendRecoveryMail(const QString& email, DataCallback onSuccess, FailureCallback onFailure,
                                     RequestOptions options) {
  post("SendRecoveryMail", {{"Email", email}, {"TitleId", titleId_}}, false, std::move(onSuccess),
       std::move(onFailure), options);
}

// --- user data ---

void BackendClient::getUserData(const QStringList& keys, DataCallback onSuccess, FailureCallback onFailure,
                                RequestOptions options) {
  QJsonObject body;
  // With no keys the field is left out altogether, rather than sent as an empty list.
  if (!keys.isEmpty()) body.insert("Keys", QJsonArray::fromStringList(keys));
  post("GetUserData", body, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::saveUserData(const QString& key, const QString& value, DataCallback onSuccess,
                                 FailureCallback onFailure, RequestOptions options) {
  post("UpdateUserData", {{"Data", QJsonObject{{key, value}}}}, true, std::move(onSuccess), std::move(onFailure),
       options);
}

// --- statistics and leaderboards ---

void BackendClient::postStatistics(const QList<std::pair<QString, qint64>>& statistics, DataCallback onSuccess,
                                   FailureCallback onFailure, RequestOptions options) {
  QJsonArray list;
  // Values travel as JSON doubles, which hold whole numbers exactly up to 2^53; 9007199254740993
  // would arrive as 9007199254740992.
  for (const auto& [name, value] : statistics)
    list.append(QJsonObject{{"StatisticName", name}, {"Value", double(value)}});
  post("UpdateStatistics", {{"Statistics", list}}, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::fetchLeaderboard(const QString& statisticName, int startPosition, int maxResults,
                                     DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  post("GetLeaderboard",
       {{"StatisticName", statisticName}, {"StartPosition", startPosition}, {"MaxResultsCount", maxResults}}, true,
       std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::fetchLeaderboardAround(const QString& statisticName, const QString& playerId, int maxResults,
                                           DataCallback onSuccess, FailureCallback onFailure,
                                           RequestOptions options) {
  QJsonObject body{{"StatisticName", statisticName}, {"MaxResultsCount", maxResults}};
  // An empty id is left out, so the request names no player beyond the one the session ticket
  // stands for.
  if (!playerId.isEmpty()) body.insert("PlayerId", playerId);
  post("GetLeaderboardAroundPlayer", body, true, std::move(onSuccess), std::move(onFailure), options);
}

// --- friends, search, reports, news ---

void BackendClient::addToFriends(const QString& backendId, DataCallback onSuccess, FailureCallback onFailure,
                                 RequestOptions options) {
  post("AddFriend", {{"FriendPlayerId", backendId}}, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::removeFromFriends(const QString& backendId, DataCallback onSuccess, FailureCallback onFailure,
                                      RequestOptions options) {
  post("RemoveFriend", {{"FriendPlayerId", backendId}}, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::listFriends(DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  post("GetFriendsList", {}, true, std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::findPlayerByName(const QString& displayName, DataCallback onSuccess, FailureCallback onFailure,
                                     RequestOptions options) {
  post("GetAccountInfo", {{"TitleDisplayName", displayName}}, true, std::move(onSuccess), std::move(onFailure),
       options);
}

void BackendClient::sendPlayerReport(const QString& backendId, const QString& comment, const QString& reason,
                                     DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  post("ReportPlayer",
       {{"ReporteeId", backendId}, {"Comment", comment}, {"Tags", QJsonObject{{"reason", reason}}}}, true,
       std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::fetchNews(int count, DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  post("GetTitleNews", {{"Count", count}}, true, std::move(onSuccess), std::move(onFailure), options);
}

// --- groups and group objects ---

void BackendClient::unblockFromGroup(const QString& groupId, const QString& titlePlayerId, DataCallback onSuccess,
                                     FailureCallback onFailure, RequestOptions options) {
  // Both sides go as an id with its type, for example {"Id": "G1", "Type": "group"}. The player is
  // given by title player id here, while the friend calls take a backend id.
  post("UnblockFromGroup",
       {{"Group", entityKey(groupId, "group")}, {"Entity", entityKey(titlePlayerId, "title_player_account")}}, true,
       std::move(onSuccess), std::move(onFailure), options);
}

void BackendClient::fetchEntityObjects(const QString& groupId, DataCallback onSuccess, FailureCallback onFailure,
                                       RequestOptions options) {
  post("GetObjects", {{"Entity", entityKey(groupId, "group")}}, true, std::move(onSuccess), std::move(onFailure),
       options);
}

void BackendClient::saveEntityObjects(const QString& groupId, const QList<EntityObject>& objects,
                                      DataCallback onSuccess, FailureCallback onFailure, RequestOptions options) {
  QJsonArray list;
  for (const EntityObject& o : objects) {
    QJsonObject entry{{"ObjectName", o.name}};
    // Removal wins: when remove is set, dataObject is ignored and the entry carries just the name
    // and the delete mark.
    if (o.remove)
      entry.insert("DeleteObject", true);
    else
      entry.insert("DataObject", o.dataObject);
    list.append(entry);
  }
  // The whole list goes in one request, so there is one success or one failure for all of it. An
  // empty list is still sent.
  post("SetObjects", {{"Entity", entityKey(groupId, "group")}, {"Objects", list}}, true, std::move(onSuccess),
       std::move(onFailure), options);
}

// --- server functions ---

void BackendClient::callServerFunction(const QString& functionName, const QJsonObject& parameter,
                                       FunctionCallback onSuccess, FailureCallback onFailure, RequestOptions options,
                                       bool generatePlayStreamEvent) {
  QJsonObject body{{"FunctionName", functionName}, {"FunctionParameter", parameter}};
  if (generatePlayStreamEvent) body.insert("GeneratePlayStreamEvent", true);
  post("ExecuteFunction", body, true,
       [onSuccess = std::move(onSuccess)](const QJsonObject& data) {
         if (!onSuccess) return;
         const QJsonValue result = data.value("FunctionResult");
         // The call has succeeded even if the function returned no object: a number, null or a
         // missing FunctionResult reaches the caller as nullopt, not as a failure.
         if (result.isObject())
           onSuccess(result.toObject());
         else
           onSuccess(std::nullopt);
       },
       std::move(onFailure), options);
}

// --- the app's HTTP functions ---

void BackendClient::callHttpFunction(const QString& route, const QString& accessKey, const QString& sessionTicket,
                                     const QString& playerId, const QJsonObject& body,
                                     HttpFunctionCallback onSuccess, FailureCallback onFailure,
                                     RequestOptions options) {
  // The ticket comes from the caller, not from sessionTicket_, and is sent even when empty; the
  // player id is left out when empty.
  QList<std::pair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("x-functions-key"), accessKey.toUtf8()},
                                                   {QByteArrayLiteral("X-SessionTicket"), sessionTicket.toUtf8()}};
  if (!playerId.isEmpty()) headers.append({QByteArrayLiteral("X-PlayerId"), playerId.toUtf8()});
  auto failure = onFailure;
  send(join(functionsUrl_, route), headers, body, options,
       [onSuccess = std::move(onSuccess), failure](int status, const QByteArray& raw) {
         if (status != 200) {
           if (failure) failure(errorFromReply(status, raw));
           return;
         }
         // An empty or all-whitespace body with status 200 is a success without data. It has to be
         // sorted out before parsing, which would treat it as an error.
         if (raw.trimmed().isEmpty()) {
           if (onSuccess) onSuccess(std::nullopt);
           return;
         }
         const QJsonDocument doc = QJsonDocument::fromJson(raw);
         // Here the body itself is the result, with no data wrapper. A 200 answer holding an
         // array, say, is reported as InvalidReply with httpStatus 200.
         if (!doc.isObject()) {
           if (failure) failure(errorFromReply(status, raw));
           return;
         }
         if (onSuccess) onSuccess(doc.object());
       },
       std::move(onFailure));
}

}  // namespace backend
