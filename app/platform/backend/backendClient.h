#pragma once
// The app's client of the game backend and of the app's HTTP functions: JSON over HTTP,
// replies on the app's event loop. Every operation answers exactly once, through its
// success or its failure callback; a request that gets no answer fails after timeoutMs().
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace backend {

// Error codes the backend sends, and those this client reports itself.
namespace errorCodes {
inline constexpr int InvalidRequest = 1000;
inline constexpr int AccountNotFound = 1001;
inline constexpr int AccountBanned = 1002;
inline constexpr int InvalidEmailOrPassword = 1003;
inline constexpr int InvalidEmailAddress = 1005;
inline constexpr int EmailAddressNotAvailable = 1006;
inline constexpr int InvalidParams = 1008;
inline constexpr int NotFound = 1010;
inline constexpr int Forbidden = 1011;
inline constexpr int InvalidFunctionKey = 1012;
inline constexpr int NameNotAvailable = 1058;
inline constexpr int NotAuthenticated = 1074;
// No answer: the service could not be reached, the connection broke, or our timeout ran out.
inline constexpr int ConnectionError = 1123;
inline constexpr int UsersAlreadyFriends = 1183;
inline constexpr int NotFriends = 1184;
inline constexpr int GroupNotFound = 1298;
inline constexpr int EmailBounce = 1427;
inline constexpr int InternalError = 1500;
// An answer that is not the service's reply format.
inline constexpr int InvalidReply = 1501;
}  // namespace errorCodes

// The failure record every failure callback gets.
struct Error {
  int errorCode = 0;
  int httpStatus = 0;        // 0 when no HTTP answer came
  QString error;             // the error's name, e.g. "AccountBanned" or "RequestTimeout"
  QString errorMessage;
  QJsonObject errorDetails;  // bans: {"<reason>": ["<end>"]}
  QString body;              // the answer's body text, when an answer came

  // A ban's reason and end (ISO 8601 or "Indefinite") from errorDetails; empty when absent.
  QString banReason() const;
  QString banExpiry() const;
};

using DataCallback = std::function<void(const QJsonObject& data)>;
using FailureCallback = std::function<void(const Error& error)>;
// Server functions: the function result, or nothing for "no function result".
using FunctionCallback = std::function<void(const std::optional<QJsonObject>& functionResult)>;
// HTTP functions: the reply object, or nothing when the reply has no body.
using HttpFunctionCallback = std::function<void(const std::optional<QJsonObject>& reply)>;

struct RequestOptions {
  // Shows the activity indicator from the call until just before the first callback runs.
  bool activity = false;
  // When set and gone by the time the answer comes, the answer is dropped (no callback).
  QObject* context = nullptr;
};

// The extra results a login asks for.
struct LoginInfo {
  bool userData = false;
  bool statistics = false;
  bool profile = false;
  static LoginInfo all() { return {true, true, true}; }
};

// One entry of an entity-object write: a data object, or deletion of the name.
struct EntityObject {
  QString name;
  QJsonObject dataObject;
  bool remove = false;
};

class BackendClient : public QObject {
  Q_OBJECT
  // True while at least one request (or an explicit showActivity) holds the indicator.
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  static constexpr int defaultTimeoutMs = 30000;

  explicit BackendClient(QObject* parent = nullptr);
  ~BackendClient() override;

  // The app's one client. Its title id starts as _BackendAppID; its addresses come from
  // the settings unless CORVANE_BACKEND_URL / CORVANE_FUNCTIONS_URL are set, and
  // CORVANE_BACKEND_TIMEOUT_MS shortens its timeout (tests of the whole app).
  static BackendClient& instance();

  QString titleId() const { return titleId_; }
  void setTitleId(const QString& id) { titleId_ = id; }
  QUrl backendUrl() const { return backendUrl_; }
  void setBackendUrl(const QUrl& url) { backendUrl_ = url; }
  QUrl functionsUrl() const { return functionsUrl_; }
  void setFunctionsUrl(const QUrl& url) { functionsUrl_ = url; }
  int timeoutMs() const { return timeoutMs_; }
  void setTimeoutMs(int ms) { timeoutMs_ = ms; }
  // The session every signed-in call carries; set by each successful login or registration.
  QString sessionTicket() const { return sessionTicket_; }
  void setSessionTicket(const QString& ticket) { sessionTicket_ = ticket; }

  bool busy() const { return activity_ > 0; }
  Q_INVOKABLE void showActivity();
  // Hides the indicator whatever holds it (requests still running answer as usual).
  Q_INVOKABLE void hideActivity();
  int pendingRequests() const { return int(pending_.size()); }

  // --- accounts ---
  void loginWithEmail(const QString& email, const QString& password, LoginInfo info, DataCallback onSuccess,
                      FailureCallback onFailure, RequestOptions options = {});
  void registerAccount(const QString& displayName, const QString& email, const QString& password,
                       DataCallback onSuccess, FailureCallback onFailure, RequestOptions options = {});
  void setContactEmail(const QString& email, DataCallback onSuccess, FailureCallback onFailure,
                       RequestOptions options = {});
  void sendRecoveryMail(const QString& email, DataCallback onSuccess, FailureCallback onFailure,
                        RequestOptions options = {});

  // --- user data ---
  void getUserData(const QStringList& keys, DataCallback onSuccess, FailureCallback onFailure,
                   RequestOptions options = {});
  void saveUserData(const QString& key, const QString& value, DataCallback onSuccess, FailureCallback onFailure,
                    RequestOptions options = {});

  // --- statistics and leaderboards ---
  void postStatistics(const QList<std::pair<QString, qint64>>& statistics, DataCallback onSuccess,
                      FailureCallback onFailure, RequestOptions options = {});
  void fetchLeaderboard(const QString& statisticName, int startPosition, int maxResults, DataCallback onSuccess,
                        FailureCallback onFailure, RequestOptions options = {});
  // playerId empty: the session's own player.
  void fetchLeaderboardAround(const QString& statisticName, const QString& playerId, int maxResults,
                              DataCallback onSuccess, FailureCallback onFailure, RequestOptions options = {});

  // --- friends, search, reports, news ---
  void addToFriends(const QString& backendId, DataCallback onSuccess, FailureCallback onFailure,
                    RequestOptions options = {});
  void removeFromFriends(const QString& backendId, DataCallback onSuccess, FailureCallback onFailure,
                         RequestOptions options = {});
  void listFriends(DataCallback onSuccess, FailureCallback onFailure, RequestOptions options = {});
  void findPlayerByName(const QString& displayName, DataCallback onSuccess, FailureCallback onFailure,
                        RequestOptions options = {});
  void sendPlayerReport(const QString& backendId, const QString& comment, const QString& reason,
                        DataCallback onSuccess, FailureCallback onFailure, RequestOptions options = {});
  void fetchNews(int count, DataCallback onSuccess, FailureCallback onFailure, RequestOptions options = {});

  // --- groups and group objects ---
  void unblockFromGroup(const QString& groupId, const QString& titlePlayerId, DataCallback onSuccess,
                        FailureCallback onFailure, RequestOptions options = {});
  void fetchEntityObjects(const QString& groupId, DataCallback onSuccess, FailureCallback onFailure,
                          RequestOptions options = {});
  void saveEntityObjects(const QString& groupId, const QList<EntityObject>& objects, DataCallback onSuccess,
                         FailureCallback onFailure, RequestOptions options = {});

  // --- server functions ---
  void callServerFunction(const QString& functionName, const QJsonObject& parameter, FunctionCallback onSuccess,
                          FailureCallback onFailure, RequestOptions options = {}, bool generatePlayStreamEvent = false);

  // --- the app's HTTP functions ---
  // POSTs `body` to `route` (e.g. "/api/account/delete") on the functions service with the
  // route's access key and the given session ticket; playerId, when given, goes as X-PlayerId.
  // HTTP 200 answers onSuccess with the reply object; anything else fails.
  void callHttpFunction(const QString& route, const QString& accessKey, const QString& sessionTicket,
                        const QString& playerId, const QJsonObject& body, HttpFunctionCallback onSuccess,
                        FailureCallback onFailure, RequestOptions options = {});

  // A backend operation by its route name; `data` of the reply on success.
  void post(const QString& operation, const QJsonObject& body, bool withSession, DataCallback onSuccess,
            FailureCallback onFailure, RequestOptions options = {});

 signals:
  void busyChanged();

 private:
  struct Pending {
    QNetworkReply* reply = nullptr;
    QTimer* timer = nullptr;
    bool activity = false;
    bool hasContext = false;
    QPointer<QObject> context;
    // Called with the HTTP status (0 when none) and the body; or with a failure.
    std::function<void(int status, const QByteArray& body)> onAnswer;
    FailureCallback onFailure;
  };
  void send(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers, const QJsonObject& body,
            RequestOptions options, std::function<void(int, const QByteArray&)> onAnswer, FailureCallback onFailure);
  void finished(quint64 id);
  void timedOut(quint64 id);
  // Removes the request and gives back its callbacks' owner; nullopt when already gone.
  std::optional<Pending> take(quint64 id);
  void release(const Pending& p);
  void rememberTicket(const QJsonObject& data);

  QNetworkAccessManager* nam_;
  QHash<quint64, Pending> pending_;
  quint64 nextId_ = 1;
  int activity_ = 0;
  int timeoutMs_ = defaultTimeoutMs;
  QString titleId_;
  QString sessionTicket_;
  QUrl backendUrl_;
  QUrl functionsUrl_;
};

// The failure record of a backend error envelope (or of a non-JSON answer).
Error errorFromReply(int httpStatus, const QByteArray& body);

}  // namespace backend
