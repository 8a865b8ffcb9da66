#pragma once
// The game backend. Every route takes a JSON object and answers with a JSON reply; every
// route but registration, login and recovery needs the X-SessionTicket header and acts as
// the ticket's player.
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <vector>
#include <optional>

#include "api.h"
#include "loginThrottle.h"
#include "serviceHooks.h"
#include "settings.h"
#include "store.h"
#include "textRules.h"

namespace corvane::services {

struct Player {
  QString backendId;
  QString titleId;
  QString email;
  QString displayName;
  QString avatarUrl;
  qint64 created = 0;
  qint64 lastLogin = 0;
  bool banned = false;  // an active ban (an expired one counts as none)
  QString banReason;
  qint64 banUntil = 0;  // 0: permanent
};

// Reads fields of a request object; the first fault is kept and reported.
class Reader {
 public:
  explicit Reader(const QJsonObject& o) : o_(o) {}
  QString str(const char* key, int maxBytes, bool required = true);
  qint64 integer(const char* key, qint64 min, qint64 max, bool required = true, qint64 fallback = 0);
  bool boolean(const char* key, bool fallback = false);
  QJsonObject object(const char* key, bool required = true);
  QJsonArray array(const char* key, int maxItems, bool required = true);
  bool has(const char* key) const { return o_.contains(QLatin1String(key)) && !o_.value(QLatin1String(key)).isNull(); }
  void fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
  }
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  QJsonObject o_;
  QString error_;
};

Reply badRequest(const QString& why);
Reply invalidValue(const QString& why);
Reply internalError();
Reply notAuthenticated();
// Parses a JSON object body, or gives the error reply.
std::optional<QJsonObject> parseBody(const QByteArray& body, Reply* error);

class Backend : public SessionAuthority {
 public:
  struct Options {
    QString dataDir = QStringLiteral("corvane-data");  // the outbox lives here
    QString badWordsPath;                              // empty: the app's list in the source tree
    qint64 sessionLifetimeMs = 24LL * 3600 * 1000;
    QUrl publicUrl;                                    // where the reset form is served
    std::function<qint64()> clock;                     // ms since the epoch; empty: the wall clock
    // Shortest time between two statistics posts of one player: no real game is shorter.
    qint64 statsIntervalMs = kShortestGameMs;
    // Failed logins count this long; an account or address held back is free again after it.
    qint64 loginWindowMs = 15 * 60 * 1000;
  };
  // The shortest of 40,000 of corvane-sim's games at real speed took 107 s with computer
  // players on every seat, 92 s with a player who decides at once; a minute leaves room for a
  // table of such players and a game decided in its first rounds.
  static constexpr qint64 kShortestGameMs = 60 * 1000;
  // Adds the options operators may set (the statistics interval, the login window) to a command line.
  static void addOptions(QCommandLineParser& parser);
  // Takes their values into `options`; false with *error for a bad one.
  static bool readOptions(const QCommandLineParser& parser, Options* options, QString* error);

  Backend(store::Store& store, ServiceSettings settings, Options options);

  qint64 now() const { return now_(); }
  void setPublicUrl(const QUrl& url) { options_.publicUrl = url; }

  // The reply, or the read it waits on (which may run on another connection).
  Routed route(const Request& request);
  // route() with a waiting read done on the backend's own connection.
  Reply handle(const Request& request);
  Reply settle(const DeferredRead& read) { return read.finish(store_.select(read.sql, read.values)); }

  // SessionAuthority
  std::optional<VerifiedUser> verify(const QString& userId, const QString& ticket) override;

  // The player of a live session ticket, or the error reply (unknown or expired ticket, ban).
  std::optional<Player> authenticate(const QString& ticket, Reply* error);
  // The player of a session read made with kSessionSql (ticket hash, now), or the error reply.
  std::optional<Player> sessionFrom(const store::Rows& rows, Reply* error) const;
  static const QString kSessionSql;
  std::optional<Player> playerByBackendId(const QString& id);
  std::optional<Player> playerByTitleId(const QString& id);
  qint64 highScore(const QString& backendId);
  const text::Profanity& profanity() const { return profanity_; }
  store::Store& store() { return store_; }
  const ServiceSettings& settings() const { return settings_; }

  // Clan records, shared with the HTTP functions.
  struct Clan {
    QString id;
    QString name;
    QJsonObject details;
    qint64 created = 0;
  };
  std::optional<Clan> clanByName(const QString& name);
  std::optional<Clan> clanById(const QString& id);
  std::optional<Clan> clanOfMember(const QString& titleId);
  QString roleOf(const QString& groupId, const QString& titleId);  // empty: not a member
  int memberCount(const QString& groupId);
  // Takes the player out of the clan; hands leadership on, and removes an empty clan. In a transaction of the caller.
  bool leaveClan(const QString& groupId, const QString& titleId);
  // Names are compared with white space collapsed and without regard to case, so that
  // "Pros  Only" or "Pros\tOnly" is the public channel and "Night  Owls" the clan "Night Owls".
  static QString clanNameKey(const QString& name) { return name.simplified().toLower(); }
  // Name rules on the server: characters, length (of the trimmed name), bad words, public channels.
  bool clanNameAllowed(const QString& name, QString* why) const;

  // Removes every trace of the account; false when the store failed.
  bool deleteAccount(const QString& backendId);

  // Operator commands.
  bool addNews(const QString& title, const QString& body, QString* error);
  bool ban(const QString& who, const QString& reason, qint64 untilMs, QString* error);
  bool unban(const QString& who, QString* error);
  bool shadowBan(const QString& who, bool on, QString* error);
  QList<Player> players();
  // A player by backend id, e-mail or display name.
  std::optional<Player> findPlayer(const QString& who);

 private:
  using Handler = Reply (Backend::*)(const Player&, const QJsonObject&);
  Routed registerAccount(const QJsonObject& body);
  Routed loginWithEmail(const QJsonObject& body, const Request& request);
  Reply loggedIn(const QString& emailKey, const QJsonObject& want);
  Reply tooManyLogins(const LoginThrottle::Verdict& v, bool account) const;
  Reply sendRecoveryMail(const QJsonObject& body);
  Reply resetForm(const Request& request);
  Routed resetSubmit(const Request& request);

  Reply setContactEmail(const Player& p, const QJsonObject& body);
  Reply getUserData(const Player& p, const QJsonObject& body);
  Reply updateUserData(const Player& p, const QJsonObject& body);
  Reply updateStatistics(const Player& p, const QJsonObject& body);
  Reply getLeaderboard(const Player& p, const QJsonObject& body);
  Reply getLeaderboardAroundPlayer(const Player& p, const QJsonObject& body);
  Reply addFriend(const Player& p, const QJsonObject& body);
  Reply removeFriend(const Player& p, const QJsonObject& body);
  Reply getFriendsList(const Player& p, const QJsonObject& body);
  Reply getAccountInfo(const Player& p, const QJsonObject& body);
  Reply reportPlayer(const Player& p, const QJsonObject& body);
  Reply getTitleNews(const Player& p, const QJsonObject& body);
  Reply unblockFromGroup(const Player& p, const QJsonObject& body);
  Reply getObjects(const Player& p, const QJsonObject& body);
  Reply setObjects(const Player& p, const QJsonObject& body);
  Reply executeFunction(const Player& p, const QJsonObject& body);

  // Server functions: a result object, or nothing for "no function result".
  std::optional<QJsonObject> fnGetClientClanDetails(const Player& p, const QJsonObject& args, Reply* error);
  std::optional<QJsonObject> fnGetPlayerInfoAndRelations(const Player& p, const QJsonObject& args, Reply* error);
  // With a ticket the session check rides in the same statement (one round trip per read).
  DeferredRead playerInfoRead(const QString& target, const QString* ticket) const;
  std::optional<QJsonObject> playerInfoFromRows(const QString& target, bool withSession, const store::Rows& rows, Reply* error);
  std::optional<DeferredRead> sessionPlayerInfo(const QString& ticket, const QJsonObject& body);
  static bool plausibleTicket(const QString& ticket) { return !ticket.isEmpty() && ticket.size() <= 128; }
  std::optional<QJsonObject> fnUpdatePlayerProfile(const Player& p, const QJsonObject& args, Reply* error);
  std::optional<QJsonObject> fnGetBlockedPlayerProfiles(const Player& p, const QJsonObject& args, Reply* error);
  std::optional<QJsonObject> fnGetClanFullDetails(const Player& p, const QJsonObject& args, Reply* error);
  std::optional<QJsonObject> fnGetPlayerProfiles(const Player& p, const QJsonObject& args, Reply* error);
  std::optional<QJsonObject> fnGetBlockedProfiles(const Player& p, const QJsonObject& args, Reply* error);

  Reply loginReply(const Player& p, const QString& ticket, const QJsonObject& info);
  QString startSession(const QString& backendId);
  QJsonObject userDataOf(const QString& backendId, const QStringList& keys = {});
  QJsonObject banDetails(const Player& p) const;
  Reply bannedReply(const Player& p) const;
  bool checkTitleId(Reader& r);
  std::optional<Player> readPlayer(QSqlQuery& q);
  Player playerFromRow(const QSqlQuery& q, int first) const;
  Player playerFromValues(const QVariantList& row, int first) const;
  // The text of a reply's rows, in board order from `offset`.
  QByteArray leaderboardRows(const QString& statistic, qint64 version, int offset, int count);
  static Reply boardReply(const QByteArray& rows, qint64 version);
  // What a board's row shows of its player, kept beside the boards in memory so that a read of
  // rows needs no query: every write that changes it (a login, an avatar, a deletion) updates it.
  struct RowProfile {
    QString displayName;
    QString avatarUrl;
    std::optional<qint64> lastLogin;
    // The row's text before its place and between its place and its value, written at its first
    // read: building rows as JSON objects took most of a read's time.
    QByteArray lead, middle;
  };
  RowProfile* rowProfile(const QString& id);
  void keepProfile(const QString& id, const QString& displayName, const QString& avatarUrl, std::optional<qint64> lastLogin);
  struct SortedBoard {
    std::vector<std::pair<qint64, QString>> rows;  // value descending, then id descending
    QHash<QString, qint64> valueOf;                // each player's value on the board
  };
  // What the rows of a board just read show of their players, for those not kept yet.
  void keepProfilesOf(const SortedBoard& b);
  // The board's (value, id) pairs in board order, kept in memory until the next write.
  const SortedBoard& sortedBoard(const QString& statistic, qint64 version);
  // 0-based place of (value, id) on a board, from a sorted copy of the board kept in memory.
  qint64 rankOn(const QString& statistic, qint64 version, qint64 value, const QString& id);
  qint64 boardSize(const QString& statistic, qint64 version);
  static QString boardKey(const QString& statistic, qint64 version);
  // A player's row of one board moved by a post: from its old board and value (none when the
  // player had no row) to its new board and value.
  struct BoardMove {
    std::optional<QString> fromKey;
    qint64 fromValue = 0;
    QString toKey;
    qint64 toValue = 0;
  };
  // A post's moves, applied to the boards kept in memory; the kept replies go.
  void boardsMoved(const QString& id, const QList<BoardMove>& moves);
  // A deleted player's rows taken off the boards kept in memory.
  void playerLeftBoards(const QString& id);
  // A player's login or new avatar, taken into the rows kept in memory.
  void profileChanged(const QString& id, const std::function<void(RowProfile&)>& change);
  // Boards and what their rows show change only through this process's writes; each such
  // write calls this (or boardsMoved, playerLeftBoards, profileChanged).
  void boardsChanged() {
    ++boardGeneration_;
    boards_.clear();
    profiles_.clear();
    boardReplies_.clear();
  }
  qint64 currentVersionKey(const QString& statistic);
  qint64 boardVersion(const QString& statistic);
  QJsonArray clanNotes(const QString& groupId);
  void rekeyClans();
  bool setUserData(const QString& backendId, const QString& key, const QString& value);

  store::Store& store_;
  ServiceSettings settings_;
  Options options_;
  text::Profanity profanity_;
  std::function<qint64()> now_;
  quint64 boardGeneration_ = 0;
  QHash<QString, SortedBoard> boards_;
  QHash<QString, RowProfile> profiles_;  // the players of the boards in boards_
  QHash<QString, Reply> boardReplies_;
  qint64 originDay_ = 0;
  qint64 originWeek_ = 0;
  // Failed logins per account (its e-mail, whether an account has it or not) and per address.
  LoginThrottle accountLogins_;
  LoginThrottle addressLogins_;
};

QString isoTime(qint64 ms);

}  // namespace corvane::services
