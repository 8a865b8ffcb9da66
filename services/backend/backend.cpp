/*
 * Answers the app's HTTP operations from one SQL store. route() turns a request into a finished
 * reply, a read whose rows finish the reply, or work for a worker thread whose result finishes it
 * on the event loop; most operations start with the session read and then run their handler.
 * Handlers take their fields through Reader, which notes a failure instead of throwing, so they
 * must ask ok() before they use the values. Leaderboards, the profiles shown on them and finished
 * board replies are kept in memory, so a write that touches them must also call boardsMoved,
 * profileChanged, playerLeftBoards or boardsChanged.
 */
#include "backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtDebug>

#include "crypto.h"
#include "revocations.h"
#include "statistics.h"

namespace corvane::services {

namespace {
// The order is a contract: playerFromColumns reads these by position, from 0 for backend_id to 9
// for ban_until. kSessionSql spells out the same list with a table prefix, so a column added or
// moved here has to be changed in all three places.
const char kPlayerColumns[] =
    "backend_id, title_id, email, display_name, avatar_url, created, last_login, banned, ban_reason, ban_until";

QString escapeHtml(const QString& s) { return s.toHtmlEscaped(); }

constexpr qint64 kRecoveryLinkMs = 3600LL * 1000;   // a recovery link works this long
constexpr qint64 kRecoveryMailGapMs = 60LL * 1000;  // and a new one goes out no sooner after the last

// The answer when a DeferredWork's finish gets no result because the workers had no room. Nothing
// has been written at that point, so the same request can simply be sent again.
Reply serverBusy() {
  return errorReply(503, err::ServerBusy, "ServerBusy", "the server is busy; please try again in a moment");
}

// Only the title is escaped. `inner` goes in as markup, so a caller has to escape any value it
// puts there. Both are set by one arg() call, which does not look for placeholders inside the
// inserted texts.
Reply htmlPage(int status, const QString& title, const QString& inner) {
  const QString page = QStringLiteral(
                           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                           "content=\"width=device-width\"><title>%1</title></head><body><h1>%1</h1>%2</body></html>")
                           .arg(escapeHtml(title), inner);
  return {status, "text/html; charset=utf-8", page.toUtf8()};
}
}  // namespace

// UTC in whole seconds: 0 gives "1970-01-01T00:00:00Z", and 1999 ms still shows second 01.
QString isoTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// ---------------------------------------------------------------- request reading

QString Reader::str(const char* key, int maxBytes, bool required) {
  const QJsonValue v = o_.value(QLatin1String(key));
  // Missing and null count as the same thing: a failure for a required field, an empty text for an
  // optional one. A caller thus can't tell an absent optional text from an empty one.
  if (v.isUndefined() || v.isNull()) {
    if (required) fail(QStringLiteral("missing field %1").arg(QLatin1String(key)));
    return {};
  }
  if (!v.isString()) {
    fail(QStringLiteral("field %1 must be a text").arg(QLatin1String(key)));
    return {};
  }
  const QString s = v.toString();
  // The limit counts bytes, not characters, so a text with characters beyond ASCII reaches it
  // sooner. A text that is too long is refused whole, never cut.
  if (text::byteLength(s) > maxBytes) {
    fail(QStringLiteral("field %1 is longer than %2 bytes").arg(QLatin1String(key)).arg(maxBytes));
    return {};
  }
  return s;
}

// The fallback also comes back after a failure, so the result means something only while ok()
// holds.
qint64 Reader::integer(const char* key, qint64 min, qint64 max, bool required, qint64 fallback) {
  const QJsonValue v = o_.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) {
    if (required) fail(QStringLiteral("missing field %1").arg(QLatin1String(key)));
    return fallback;
  }
  if (!v.isDouble()) {
    fail(QStringLiteral("field %1 must be a number").arg(QLatin1String(key)));
    return fallback;
  }
  const double d = v.toDouble();
  // Written as a negated range test so that a NaN is refused too. The range is tested first, which
  // keeps the conversion to qint64 within bounds; the last part then refuses fractions: 2.5
  // becomes 2, and 2.0 differs from 2.5.
  if (!(d >= double(min) && d <= double(max)) || d != double(qint64(d))) {
    fail(QStringLiteral("field %1 must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max));
    return fallback;
  }
  return qint64(d);
}

// There is no required form: an absent flag is the fallback, but one of another type, such as the
// text "true" or the number 1, fails the reader.
bool Reader::boolean(const char* key, bool fallback) {
  const QJsonValue v = o_.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return fallback;
  if (!v.isBool()) {
    fail(QStringLiteral("field %1 must be true or false").arg(QLatin1String(key)));
    return fallback;
  }
  return v.toBool();
}

QJsonObject Reader::object(const char* key, bool required) {
  const QJsonValue v = o_.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) {
    if (required) fail(QStringLiteral("missing field %1").arg(QLatin1String(key)));
    return {};
  }
  if (!v.isObject()) {
    fail(QStringLiteral("field %1 must be an object").arg(QLatin1String(key)));
    return {};
  }
  return v.toObject();
}

QJsonArray Reader::array(const char* key, int maxItems, bool required) {
  const QJsonValue v = o_.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) {
    if (required) fail(QStringLiteral("missing field %1").arg(QLatin1String(key)));
    return {};
  }
  if (!v.isArray()) {
    fail(QStringLiteral("field %1 must be a list").arg(QLatin1String(key)));
    return {};
  }
  // A list over the limit fails as a whole: with a limit of 32, 33 keys give an error and an empty
  // list, not the first 32.
  if (v.toArray().size() > maxItems) {
    fail(QStringLiteral("field %1 holds more than %2 entries").arg(QLatin1String(key)).arg(maxItems));
    return {};
  }
  return v.toArray();
}

Reply badRequest(const QString& why) { return errorReply(400, err::InvalidRequest, "InvalidRequest", why); }
Reply invalidValue(const QString& why) { return errorReply(400, err::InvalidValue, "InvalidParams", why); }
Reply notAuthenticated() {
  return errorReply(401, err::NotAuthenticated, "NotAuthenticated", "a live session ticket is required");
}

Reply internalError() { return errorReply(500, err::Internal, "InternalError", "the store could not complete the request"); }

// Nothing returned means that *error holds the reply to send; otherwise *error is left alone. The
// size is tested before parsing, so an oversized body costs no parse.
std::optional<QJsonObject> parseBody(const QByteArray& body, Reply* error) {
  if (body.size() > kMaxBodyBytes) {
    *error = errorReply(413, err::BodyTooLarge, "BodyTooLarge", "the request body is too large");
    return std::nullopt;
  }
  // An empty or blank body stands for an object without fields. Operations whose fields are all
  // optional can be posted without a body, and the others then report their missing field by name.
  if (body.trimmed().isEmpty()) return QJsonObject{};
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
  if (pe.error != QJsonParseError::NoError) {
    *error = badRequest(QStringLiteral("the body is not valid JSON: %1").arg(pe.errorString()));
    return std::nullopt;
  }
  if (!doc.isObject()) {
    *error = badRequest(QStringLiteral("the body must be a JSON object"));
    return std::nullopt;
  }
  return doc.object();
}

// ---------------------------------------------------------------- set-up

namespace {
// An account is held back after 3 failures, at most 16 s, and refused after 10; an address, which
// may be shared by many players, after 10 and 50. No hold outlasts an eighth of the window.
LoginThrottle::Policy accountPolicy(qint64 windowMs) {
  // The cap on a hold shrinks only for short windows: with 900 s an eighth is 112,500 ms and
  // 16,000 stands, while a window of 80 s lowers it to 10,000 ms.
  return {3, 10, 1000, std::min<qint64>(16000, windowMs / 8), windowMs, 1, true};
}
LoginThrottle::Policy addressPolicy(qint64 windowMs) {
  return {10, 50, 250, std::min<qint64>(4000, windowMs / 8), windowMs, 8, false};
}
}  // namespace

// The initialisers and the body read options_ and settings_, since the arguments have been moved
// from. A clock in the options replaces the system time; it must give milliseconds since 1970, as
// stored times and periods are computed from it.
Backend::Backend(store::Store& store, ServiceSettings settings, Options options)
    : store_(store), settings_(std::move(settings)), options_(std::move(options)),
      now_(options_.clock ? options_.clock : [] { return QDateTime::currentMSecsSinceEpoch(); }),
      accountLogins_(accountPolicy(options_.loginWindowMs)), addressLogins_(addressPolicy(options_.loginWindowMs)) {
  const QString words = options_.badWordsPath.isEmpty() ? QStringLiteral(CORVANE_DEFAULT_BADWORDS) : options_.badWordsPath;
  if (!profanity_.load(words))
    qWarning().noquote() << "backend: no bad-word list at" << words << "- only the fixed patterns apply";
  // The boards' Version counts the resets since this store was made.
  auto origin = [&](const QString& key, stats::Kind kind) {
    // The first start on a store writes the present period down, later starts read it back. With
    // an origin of day 100, day 103 is shown as Version 3, and the number survives restarts
    // because the origin lives in the store.
    QVariant v = store_.scalar(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key});
    if (v.isValid()) return v.toLongLong();
    const qint64 p = stats::periodOf(kind, now_());
    store_.run(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"), {key, QString::number(p)});
    return p;
  };
  originDay_ = origin(QStringLiteral("stats_origin_day"), stats::Kind::Daily);
  originWeek_ = origin(QStringLiteral("stats_origin_week"), stats::Kind::Weekly);
  rekeyClans();
}

void Backend::addOptions(QCommandLineParser& parser) {
  parser.addOption({"stats-interval",
                    QStringLiteral("Shortest time between two statistics posts of one player, in seconds (default %1: "
                                   "no real game is shorter).").arg(kShortestGameMs / 1000),
                    "seconds"});
  parser.addOption({"login-window-seconds",
                    "How long failed logins of an account or an address count; one held back is free again "
                    "this long after its last failure (default 900).",
                    "seconds"});
}

// Reading stops at the first bad option, so *error speaks of that one. The login window can't be
// 0, but the statistics interval can: no post is then too soon.
bool Backend::readOptions(const QCommandLineParser& parser, Options* options, QString* error) {
  return secondsOption(parser, "login-window-seconds", 1, 86400, &options->loginWindowMs, error) &&
         secondsOption(parser, "stats-interval", 0, 86400, &options->statsIntervalMs, error);
}

void Backend::rekeyClans() {
  // Clans made before names were compared with white space collapsed carry a key of the older
  // form: they get the new one. Of two that would now share a key, the second keeps its old one.
  const store::Rows rows = store_.select(QStringLiteral("SELECT group_id, name, name_key FROM clans"), {});
  // The rows are all in memory before the first update, so no open read runs beside the writes.
  for (const QVariantList& row : rows.rows) {
    const QString key = clanNameKey(row.value(1).toString());
    // A key already in the present form is skipped, so later starts on the same store write
    // nothing for it.
    if (key == row.value(2).toString()) continue;
    if (!store_.run(QStringLiteral("UPDATE clans SET name_key = ? WHERE group_id = ?"), {key, row.value(0)}))
      qWarning().noquote() << "backend: clan" << row.value(0).toString() << "keeps its old name key";
  }
}

// ---------------------------------------------------------------- dispatch

Routed Backend::route(const Request& request) {
  // These are the pages a browser opens from the recovery mail, so they stand outside /api/,
  // answer in HTML where the method fits, and need no session.
  if (request.path == QLatin1String("/reset")) {
    if (request.method == "GET") return resetForm(request);
    if (request.method == "POST") return resetSubmit(request);
    return errorReply(405, err::UnknownRoute, "MethodNotAllowed", "use GET or POST");
  }
  static const QString prefix = QStringLiteral("/api/");
  if (!request.path.startsWith(prefix))
    return errorReply(404, err::UnknownRoute, "NotFound", QStringLiteral("no route %1").arg(request.path));
  const QString op = request.path.mid(prefix.size());
  if (request.method != "POST") return errorReply(405, err::UnknownRoute, "MethodNotAllowed", "use POST");

  // Handlers that need a logged-in player. An entry here is enough for route() to put the session
  // check in front of it; a handler in this table can rely on getting a player who is not banned.
  static const QHash<QString, Handler> authed{
      {"SetContactEmail", &Backend::setContactEmail},
      {"GetUserData", &Backend::getUserData},
      {"UpdateUserData", &Backend::updateUserData},
      {"UpdateStatistics", &Backend::updateStatistics},
      {"GetLeaderboard", &Backend::getLeaderboard},
      {"GetLeaderboardAroundPlayer", &Backend::getLeaderboardAroundPlayer},
      {"AddFriend", &Backend::addFriend},
      {"RemoveFriend", &Backend::removeFriend},
      {"GetFriendsList", &Backend::getFriendsList},
      {"GetAccountInfo", &Backend::getAccountInfo},
      {"ReportPlayer", &Backend::reportPlayer},
      {"GetTitleNews", &Backend::getTitleNews},
      {"UnblockFromGroup", &Backend::unblockFromGroup},
      {"GetObjects", &Backend::getObjects},
      {"SetObjects", &Backend::setObjects},
      {"ExecuteFunction", &Backend::executeFunction},
  };
  // These three run without a ticket, as their callers have no session yet. They are kept out of
  // the table above because their handlers take no player.
  const bool open = op == QLatin1String("RegisterAccount") || op == QLatin1String("LoginWithEmail") ||
                    op == QLatin1String("SendRecoveryMail");
  const auto it = authed.constFind(op);
  // Unknown operations are refused before the body is parsed. This test is also what makes `*it`
  // valid further down: an open operation has returned by then, and any other was found in the
  // table.
  if (!open && it == authed.constEnd())
    return errorReply(404, err::UnknownRoute, "NotFound", QStringLiteral("no operation %1").arg(op));

  Reply error;
  const auto body = parseBody(request.body, &error);
  if (!body) return error;
  if (op == QLatin1String("RegisterAccount")) return registerAccount(*body);
  if (op == QLatin1String("LoginWithEmail")) return loginWithEmail(*body, request);
  if (op == QLatin1String("SendRecoveryMail")) return sendRecoveryMail(*body);

  const QString ticket = QString::fromUtf8(request.header("X-SessionTicket"));
  // sessionPlayerInfo gets the first look at function calls and may answer with a routed reply of
  // its own. When it returns nothing, the call goes on through the same session read as the other
  // operations.
  if (op == QLatin1String("ExecuteFunction"))
    if (auto read = sessionPlayerInfo(ticket, *body)) return std::move(*read);
  // A text that can't be a ticket is turned away here, without hashing it or asking the store.
  if (!plausibleTicket(ticket)) return notAuthenticated();
  // The session is looked up as a read; the operation itself then runs on the event loop.
  return DeferredRead{kSessionSql, {crypto::ticketHash(ticket), now()},
                      [this, handler = *it, body = *body](const store::Rows& rows) {
                        // This runs later, when the request may be gone, so the handler and the
                        // parsed body were captured by value. The handler is called only when
                        // sessionFrom gives a player; otherwise `refused` has been filled in.
                        Reply refused;
                        const auto player = sessionFrom(rows, &refused);
                        return player ? (this->*handler)(*player, body) : refused;
                      }};
}

// The same routing carried to its end in the calling thread: the read or the hashing happens
// before this returns, and a DeferredWork's holdMs is not waited for. An event loop that must stay
// responsive uses route() instead.
Reply Backend::handle(const Request& request) {
  Routed routed = route(request);
  if (auto* reply = std::get_if<Reply>(&routed)) return std::move(*reply);
  if (auto* work = std::get_if<DeferredWork>(&routed)) return work->finish(work->work());
  return settle(std::get<DeferredRead>(routed));
}

// ---------------------------------------------------------------- players and sessions

std::optional<Player> Backend::readPlayer(QSqlQuery& q) {
  // finish() is called on both ways out, since the query is owned by the store and an active
  // result could hold a read open on the database. A failed statement and an empty result look the
  // same to the caller: no player.
  if (!store_.exec(q) || !q.next()) {
    q.finish();
    return std::nullopt;
  }
  Player p = playerFromRow(q, 0);
  q.finish();
  return p;
}

namespace {
// The columns of kPlayerColumns from position `first` on (numbers may arrive as text); `value(i)` gives column i.
template <typename ValueAt>
Player playerFromColumns(const ValueAt& value, int first, qint64 now) {
  Player p;
  p.backendId = value(first + 0).toString();
  p.titleId = value(first + 1).toString();
  p.email = value(first + 2).toString();
  p.displayName = value(first + 3).toString();
  p.avatarUrl = value(first + 4).toString();
  p.created = value(first + 5).toLongLong();
  p.lastLogin = value(first + 6).toLongLong();
  p.banReason = value(first + 8).toString();
  // 0 stands for a ban without an end, which is how banDetails comes to write "Indefinite".
  p.banUntil = value(first + 9).isNull() ? 0 : value(first + 9).toLongLong();
  // A ban runs out by itself, with no write to the store: with ban_until 5000 the player is banned
  // at 4999 and free at 5000. banUntil has to be set before this line, although its column comes
  // later.
  p.banned = value(first + 7).toInt() != 0 && (p.banUntil == 0 || p.banUntil > now);
  return p;
}
}  // namespace

// This and playerFromValues differ only in how a column is fetched; the mapping and the ban rule
// stay in one place, so a player read by a query equals one read from copied rows.
Player Backend::playerFromRow(const QSqlQuery& q, int first) const {
  return playerFromColumns([&q](int i) { return q.value(i); }, first, now());
}

Player Backend::playerFromValues(const QVariantList& row, int first) const {
  return playerFromColumns([&row](int i) { return row.value(i); }, first, now());
}

std::optional<Player> Backend::playerByBackendId(const QString& id) {
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT %1 FROM players WHERE backend_id = ?").arg(kPlayerColumns));
  q.bindValue(0, id);
  return readPlayer(q);
}

std::optional<Player> Backend::playerByTitleId(const QString& id) {
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT %1 FROM players WHERE title_id = ?").arg(kPlayerColumns));
  q.bindValue(0, id);
  return readPlayer(q);
}

// Takes whatever an operator types: first an exact backend id, then an e-mail or display name. The
// last two are compared trimmed and in lower case, because those columns hold lower-case keys.
std::optional<Player> Backend::findPlayer(const QString& who) {
  if (auto p = playerByBackendId(who)) return p;
  QSqlQuery& q = store_.prepare(
      QStringLiteral("SELECT %1 FROM players WHERE email = ? OR display_key = ?").arg(kPlayerColumns));
  q.bindValue(0, who.trimmed().toLower());
  q.bindValue(1, who.trimmed().toLower());
  return readPlayer(q);
}

// The plain ticket exists only in the return value; the table holds its hash, so each lookup has
// to hash what it is given. The player's expired sessions are removed in passing, while live ones
// stay, so several devices can be logged in at once. An empty result means failure, and callers
// inside a transaction must return false on it.
QString Backend::startSession(const QString& backendId) {
  const QString ticket = crypto::randomTicket();
  const qint64 t = now();
  store_.run(QStringLiteral("DELETE FROM sessions WHERE backend_id = ? AND expires <= ?"), {backendId, t});
  if (!store_.run(QStringLiteral("INSERT INTO sessions (ticket_hash, backend_id, created, expires) VALUES (?, ?, ?, ?)"),
                  {crypto::ticketHash(ticket), backendId, t, t + options_.sessionLifetimeMs}))
    return {};
  return ticket;
}

// Bind the ticket's hash first and the present time second. An expired session gives no row, and
// neither does one whose player is gone, since the join finds nothing. The player comes along in
// the same read, so a request needs no second lookup.
const QString Backend::kSessionSql = QStringLiteral(
    "SELECT p.backend_id, p.title_id, p.email, p.display_name, p.avatar_url, p.created, p.last_login, p.banned, "
    "p.ban_reason, p.ban_until FROM sessions s JOIN players p ON p.backend_id = s.backend_id "
    "WHERE s.ticket_hash = ? AND s.expires > ?");

// The direct form of the session check that route() defers. Both use kSessionSql and sessionFrom,
// so a ticket is judged alike on either way.
std::optional<Player> Backend::authenticate(const QString& ticket, Reply* error) {
  if (!plausibleTicket(ticket)) {
    *error = notAuthenticated();
    return std::nullopt;
  }
  return sessionFrom(store_.select(kSessionSql, {crypto::ticketHash(ticket), now()}), error);
}

// A read that failed is answered with 500 and not with 401, so trouble in the store does not look
// like an expired ticket.
std::optional<Player> Backend::sessionFrom(const store::Rows& rows, Reply* error) const {
  if (!rows.ok) {
    *error = internalError();
    return std::nullopt;
  }
  if (rows.rows.isEmpty()) {
    *error = notAuthenticated();
    return std::nullopt;
  }
  Player p = playerFromValues(rows.rows.first(), 0);
  // The player's row is read afresh with each session lookup, so a ban works from the next request
  // on, even though the session row is still there.
  if (p.banned) {
    *error = bannedReply(p);
    return std::nullopt;
  }
  return p;
}

// A live ticket is not enough: it must belong to the user id claimed beside it. The reason for a
// refusal is dropped, so the caller learns only that the pair did not hold.
std::optional<VerifiedUser> Backend::verify(const QString& userId, const QString& ticket) {
  Reply ignored;
  auto p = authenticate(ticket, &ignored);
  if (!p || p->backendId != userId) return std::nullopt;
  return VerifiedUser{p->backendId, p->displayName};
}

// The reason itself is the key and the end a list of one text, as in {"Cheating": ["Indefinite"]}.
QJsonObject Backend::banDetails(const Player& p) const {
  const QString end = p.banUntil == 0 ? QStringLiteral("Indefinite") : isoTime(p.banUntil);
  return QJsonObject{{p.banReason, QJsonArray{end}}};
}

Reply Backend::bannedReply(const Player& p) const {
  return errorReply(403, err::AccountBanned, "AccountBanned", "this account is banned", banDetails(p));
}

bool Backend::checkTitleId(Reader& r) {
  const QString title = r.str("TitleId", 16);
  // The comparison is made only while the reader is still ok, so a missing or mistyped field is
  // not reported as an unknown TitleId.
  if (r.ok() && title != settings_.backendAppId) r.fail(QStringLiteral("unknown TitleId"));
  return r.ok();
}

// A player without a row counts as 0, the same as one who scored 0.
qint64 Backend::highScore(const QString& backendId) {
  QVariant v = store_.scalar(QStringLiteral("SELECT value FROM stats WHERE backend_id = ? AND name = ?"),
                             {backendId, QStringLiteral("High Score")});
  return v.isValid() ? v.toLongLong() : 0;
}

// An empty key list means all keys. A failed read gives the same empty object as a player without
// data, so callers can't tell the two apart.
QJsonObject Backend::userDataOf(const QString& backendId, const QStringList& keys) {
  QJsonObject out;
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT key, value, updated FROM user_data WHERE backend_id = ?"));
  q.bindValue(0, backendId);
  if (!store_.exec(q)) return out;
  while (q.next()) {
    const QString k = q.value(0).toString();
    if (!keys.isEmpty() && !keys.contains(k)) continue;
    out.insert(k, QJsonObject{{"Value", q.value(1).toString()}, {"LastUpdated", isoTime(q.value(2).toLongLong())}});
  }
  q.finish();
  return out;
}

// One statement covers a new key and an existing one. It relies on (backend_id, key) being unique
// in the table.
bool Backend::setUserData(const QString& backendId, const QString& key, const QString& value) {
  return store_.run(QStringLiteral("INSERT INTO user_data (backend_id, key, value, updated) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (backend_id, key) DO UPDATE SET value = excluded.value, "
                                   "updated = excluded.updated"),
                    {backendId, key, value, now()});
}

// ---------------------------------------------------------------- accounts

Routed Backend::registerAccount(const QJsonObject& body) {
  Reader r(body);
  const QString name = r.str("DisplayName", 64);
  const QString email = r.str("Email", 254);
  const QString password = r.str("Password", 1024);
  // The value is not used; reading it makes a wrong type fail like any other field.
  r.boolean("RequireBothUsernameAndEmail");
  checkTitleId(r);
  if (!r.ok()) return badRequest(r.error());
  if (!text::isValidEmail(email)) return invalidValue(QStringLiteral("Email is not a valid address"));
  if (!text::isValidPassword(password))
    return invalidValue(QStringLiteral("Password needs at least 8 bytes and a digit"));
  if (!text::isValidUsername(name)) return invalidValue(QStringLiteral("DisplayName needs 3 to 10 letters or digits"));
  if (!profanity_.check(name))
    return errorReply(409, err::NameNotAvailable, "NameNotAvailable", "this display name is not available");

  // Lower-case keys decide who is the same: with "Ann" taken, "ANN" is refused. The display name
  // is also stored as typed, in a column of its own.
  const QString emailKey = email.toLower();
  const QString nameKey = name.toLower();
  // These two lookups spare a costly hash when the outcome is already known. They don't settle it:
  // other requests can run while the hash is made, so the finish below has to cope with a failed
  // insert.
  if (store_.scalar(QStringLiteral("SELECT 1 FROM players WHERE email = ?"), {emailKey}).isValid())
    return errorReply(409, err::EmailInUse, "EmailAddressNotAvailable", "this e-mail address is in use");
  if (store_.scalar(QStringLiteral("SELECT 1 FROM players WHERE display_key = ?"), {nameKey}).isValid())
    return errorReply(409, err::NameNotAvailable, "NameNotAvailable", "this display name is not available");

  // The hash is made away from the event loop; the account is written when it is ready.
  return DeferredWork{[password] { return QVariant(crypto::hashPassword(password)); },
                      [this, name, emailKey, nameKey](const std::optional<QVariant>& hashed) -> Reply {
                        if (!hashed) return serverBusy();
                        const QString hash = hashed->toString();
                        // An empty hash must not reach the table: it would stand for an account
                        // that loginWithEmail treats as unknown.
                        if (hash.isEmpty()) return internalError();
                        Player p;
                        p.backendId = crypto::randomHex(8);
                        p.titleId = crypto::randomHex(8);
                        p.email = emailKey;
                        p.displayName = name;
                        p.created = now();
                        p.lastLogin = p.created;
                        QString ticket;
                        // The account and its first session are written together. If the session
                        // can't be stored the player row is rolled back as well, and the address
                        // and the name stay free for another try.
                        const bool ok = store::inTransaction(store_, [&] {
                          if (!store_.run(QStringLiteral("INSERT INTO players (backend_id, title_id, email, display_name, "
                                                         "display_key, password_hash, created, last_login) "
                                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {p.backendId, p.titleId, emailKey, name, nameKey, hash, p.created, p.lastLogin}))
                            return false;
                          ticket = startSession(p.backendId);
                          return !ticket.isEmpty();
                        });
                        if (!ok) {
                          // Another registration may have taken the address or the name meanwhile.
                          if (store_.scalar(QStringLiteral("SELECT 1 FROM players WHERE email = ?"), {emailKey}).isValid())
                            return errorReply(409, err::EmailInUse, "EmailAddressNotAvailable", "this e-mail address is in use");
                          if (store_.scalar(QStringLiteral("SELECT 1 FROM players WHERE display_key = ?"), {nameKey}).isValid())
                            return errorReply(409, err::NameNotAvailable, "NameNotAvailable", "this display name is not available");
                          return internalError();
                        }
                        return loginReply(p, ticket, {});
                      }};
}

// Shared by registration and login so that both answer in the same form. The entity id is the
// title id, not the backend id. The payload is left out when nothing was asked for.
Reply Backend::loginReply(const Player& p, const QString& ticket, const QJsonObject& info) {
  QJsonObject data{{"BackendId", p.backendId},
                   {"SessionTicket", ticket},
                   {"EntityToken", QJsonObject{{"Entity", QJsonObject{{"Id", p.titleId}, {"Type", "title_player_account"}}},
                                               {"TokenExpiration", isoTime(now() + options_.sessionLifetimeMs)}}}};
  if (!info.isEmpty()) data.insert("InfoResultPayload", info);
  return okReply(data);
}

Reply Backend::tooManyLogins(const LoginThrottle::Verdict& v, bool account) const {
  // Rounded up, and at least 1, so the app is not sent back too early: 1 ms gives 1 s and 1001 ms
  // gives 2 s. From 120 s on the message speaks of minutes, rounded up too: 121 s becomes (121 +
  // 59) / 60 = 3 minutes. The details carry the exact seconds.
  const qint64 seconds = std::max<qint64>(1, (v.retryAfterMs + 999) / 1000);
  QString message;
  if (v.busy)
    message = account ? QStringLiteral("a login for this account is under way; try again in a moment")
                      : QStringLiteral("too many logins from this address are under way; try again in a moment");
  else
    message = QStringLiteral("too many failed logins %1; try again in %2")
                  .arg(account ? QStringLiteral("for this account") : QStringLiteral("from this address"),
                       seconds >= 120 ? QStringLiteral("%1 minutes").arg((seconds + 59) / 60) : QStringLiteral("%1 s").arg(seconds));
  return errorReply(429, err::TooManyLoginAttempts, "TooManyLoginAttempts", message,
                    QJsonObject{{"retryAfterSeconds", seconds}});
}

Routed Backend::loginWithEmail(const QJsonObject& body, const Request& request) {
  Reader r(body);
  const QString email = r.str("Email", 254);
  const QString password = r.str("Password", 1024);
  checkTitleId(r);
  const QJsonObject want = r.object("InfoRequestParameters", false);
  // The flags are read here only to refuse wrong types before a password is checked. loggedIn
  // reads them again from `want` and can then skip the test.
  Reader w(want);
  w.boolean("GetUserData");
  w.boolean("GetPlayerStatistics");
  w.boolean("GetPlayerProfile");
  if (!w.ok()) r.fail(w.error());
  if (!r.ok()) return badRequest(r.error());

  // Failed logins hold back further attempts on the same account, and from the same address; an
  // unknown e-mail counts as an account too, so that the holds tell nothing about who has one.
  const QString emailKey = email.toLower();
  const QString address = request.peer;
  const LoginThrottle::Verdict account = accountLogins_.admit(emailKey, now());
  // Nothing has to be given back here: the address has not been admitted yet.
  if (!account.go) return tooManyLogins(account, true);
  const LoginThrottle::Verdict from = addressLogins_.admit(address, now());
  if (!from.go) {
    // Each admission must be matched by one done(). The account was let in but no password will be
    // checked, so it is released without counting a failure; without this line it would remain
    // marked as having a login under way.
    accountLogins_.done(emailKey, now(), false, false);
    return tooManyLogins(from, false);
  }
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT password_hash FROM players WHERE email = ?"));
  q.bindValue(0, emailKey);
  QString hash;
  // `hash` stays empty for an unknown e-mail. The code goes on regardless, so that the reply and
  // its cost do not differ from those for a wrong password.
  if (store_.exec(q) && q.next()) hash = q.value(0).toString();
  q.finish();
  // The check runs on a worker; an unknown e-mail is checked against a decoy of the same cost.
  return DeferredWork{[hash, password] {
                        // The decoy is a hash like any other, so a password that matched it would
                        // come out as right. The second condition keeps such a match from counting
                        // as a login.
                        const bool right = crypto::verifyPassword(hash.isEmpty() ? crypto::decoyHash() : hash, password);
                        return QVariant(right && !hash.isEmpty());
                      },
                      [this, emailKey, address, want](const std::optional<QVariant>& checked) -> Reply {
                        const bool right = checked && checked->toBool();
                        // Both throttles are told before any return, whatever the outcome, to end
                        // the admissions made above. has_value() tells them whether a password was
                        // checked at all, as it was not when the workers were full.
                        accountLogins_.done(emailKey, now(), checked.has_value(), !right);
                        addressLogins_.done(address, now(), checked.has_value(), !right);
                        if (!checked) return serverBusy();
                        if (!right)
                          return errorReply(401, err::InvalidCredentials, "InvalidEmailOrPassword",
                                            "the e-mail or password is wrong");
                        // Only the key is handed on, not a player read earlier: the account may
                        // have been changed, banned or deleted while the password was checked.
                        return loggedIn(emailKey, want);
                      },
                      std::max(account.holdMs, from.holdMs)};
}

Reply Backend::loggedIn(const QString& emailKey, const QJsonObject& want) {
  Reader w(want);
  const bool wantUserData = w.boolean("GetUserData");
  const bool wantStats = w.boolean("GetPlayerStatistics");
  const bool wantProfile = w.boolean("GetPlayerProfile");
  QSqlQuery& pq = store_.prepare(QStringLiteral("SELECT %1 FROM players WHERE email = ?").arg(kPlayerColumns));
  pq.bindValue(0, emailKey);
  auto p = readPlayer(pq);
  if (!p) return internalError();
  // The ban is told only after the right password, so a guess does not reveal the state of an
  // account.
  if (p->banned) return bannedReply(*p);

  QString ticket;
  const qint64 t = now();
  // last_login and the session go in together: a login that fails leaves neither behind.
  const bool ok = store::inTransaction(store_, [&] {
    if (!store_.run(QStringLiteral("UPDATE players SET last_login = ? WHERE backend_id = ?"), {t, p->backendId}))
      return false;
    ticket = startSession(p->backendId);
    return !ticket.isEmpty();
  });
  if (!ok) return internalError();
  p->lastLogin = t;
  // Board rows show the last login, so the profile kept in memory has to follow. It is done after
  // the transaction, so memory never shows a login that was rolled back.
  profileChanged(p->backendId, [&](RowProfile& row) { row.lastLogin = t; });

  QJsonObject info;
  if (wantUserData) info.insert("UserData", userDataOf(p->backendId));
  if (wantStats) {
    QJsonArray list;
    QSqlQuery& sq = store_.prepare(QStringLiteral("SELECT name, value, version FROM stats WHERE backend_id = ? ORDER BY name"));
    sq.bindValue(0, p->backendId);
    QList<QPair<QString, qint64>> rows;
    if (store_.exec(sq))
      while (sq.next()) {
        const QString n = sq.value(0).toString();
        // A row written in an earlier period is still in the table but counts as 0 now: a daily
        // value of 40 stored under day 100 reads as 0 on day 101. The stored row changes only with
        // the next post.
        const qint64 v = sq.value(2).toLongLong() == currentVersionKey(n) ? sq.value(1).toLongLong() : 0;
        rows.append({n, v});
      }
    sq.finish();
    // "High Score" first: the app reads the first entry of that name.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return (a.first == QLatin1String("High Score")) > (b.first == QLatin1String("High Score"));
    });
    for (const auto& [n, v] : rows)
      list.append(QJsonObject{{"StatisticName", n}, {"Value", v}, {"Version", boardVersion(n)}});
    info.insert("PlayerStatistics", list);
  }
  if (wantProfile) {
    QJsonObject profile{{"PlayerId", p->backendId},
                        {"DisplayName", p->displayName},
                        {"Created", isoTime(p->created)},
                        {"LastLogin", isoTime(p->lastLogin)}};
    if (!p->avatarUrl.isEmpty()) profile.insert("AvatarUrl", p->avatarUrl);
    // Asked for on its own, since kPlayerColumns does not carry the contact address. It is
    // separate from the login e-mail and may be NULL, which gives an empty list.
    QVariant contact = store_.scalar(QStringLiteral("SELECT contact_email FROM players WHERE backend_id = ?"), {p->backendId});
    QJsonArray contacts;
    if (contact.isValid() && !contact.isNull() && !contact.toString().isEmpty())
      contacts.append(QJsonObject{{"EmailAddress", contact.toString()}});
    profile.insert("ContactEmailAddresses", contacts);
    info.insert("PlayerProfile", profile);
  }
  return loginReply(*p, ticket, info);
}

Reply Backend::setContactEmail(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString email = r.str("EmailAddress", 254);
  if (!r.ok()) return badRequest(r.error());
  if (!text::isValidEmail(email)) return invalidValue(QStringLiteral("EmailAddress is not a valid address"));
  // Stored as typed. The login e-mail is not touched, so this neither changes how the player logs
  // in nor where recovery mail goes.
  if (!store_.run(QStringLiteral("UPDATE players SET contact_email = ? WHERE backend_id = ?"), {email, p.backendId}))
    return internalError();
  return okReply({});
}

// ---------------------------------------------------------------- password recovery

Reply Backend::sendRecoveryMail(const QJsonObject& body) {
  Reader r(body);
  const QString email = r.str("Email", 254);
  checkTitleId(r);
  if (!r.ok()) return badRequest(r.error());
  if (!text::isValidEmail(email)) return invalidValue(QStringLiteral("Email is not a valid address"));
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT %1 FROM players WHERE email = ?").arg(kPlayerColumns));
  q.bindValue(0, email.toLower());
  auto p = readPlayer(q);
  if (!p) return errorReply(404, err::RecoveryEmailUnknown, "InvalidEmailAddress", "no account has this e-mail address");

  // The token goes into the link as it is, but only its hash is stored, as with session tickets.
  const QString token = crypto::randomTicket();
  const qint64 t = now();
  // One mail a minute per account: the live link's age tells when the last one went.
  const QVariant lastExpires = store_.scalar(QStringLiteral("SELECT MAX(expires) FROM recovery WHERE backend_id = ? AND expires > ?"),
                                             {p->backendId, t});
  // The expiry minus the link's lifetime is the moment the last mail was made. After a mail at 0
  // the expiry is 3,600,000; at 30,000 the test is 0 > -30,000 and refuses, at 60,000 it is 0 > 0
  // and lets a new one through. Without a live link MAX gives NULL, and there is nothing to wait
  // for.
  if (lastExpires.isValid() && !lastExpires.isNull() && lastExpires.toLongLong() - kRecoveryLinkMs > t - kRecoveryMailGapMs)
    return errorReply(429, err::RecoveryMailTooSoon, "RecoveryMailTooSoon",
                      "a recovery mail went to this address less than a minute ago; please look for it or try again later");
  // A new link replaces the account's older one, so at most one works at a time. Expired links of
  // all accounts are cleared in the same statement.
  const bool ok = store::inTransaction(store_, [&] {
    return store_.run(QStringLiteral("DELETE FROM recovery WHERE backend_id = ? OR expires <= ?"), {p->backendId, t}) &&
           store_.run(QStringLiteral("INSERT INTO recovery (token_hash, backend_id, expires) VALUES (?, ?, ?)"),
                      {crypto::ticketHash(token), p->backendId, t + kRecoveryLinkMs});
  });
  if (!ok) return internalError();

  QUrl link = options_.publicUrl;
  // This replaces any path in the public URL, since route() knows the page only as /reset at the
  // root.
  link.setPath(QStringLiteral("/reset"));
  link.setQuery(QStringLiteral("token=") + token);
  const QDir outbox(QDir(options_.dataDir).filePath(QStringLiteral("outbox")));
  QDir().mkpath(outbox.path());
  // Each mail in a file of its own: a name already there is never written over.
  QFile f;
  // NewOnly makes the open fail when the name exists, and the next turn draws a new random part.
  // After eight failures, for instance when the folder can't be written, the request is answered
  // with an error.
  for (int attempt = 0; attempt < 8 && !f.isOpen(); ++attempt) {
    f.setFileName(outbox.filePath(QStringLiteral("%1-%2-%3.eml")
                                      .arg(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString("yyyyMMdd-HHmmss-zzz"),
                                           p->backendId, crypto::randomHex(4))));
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) f.close();
  }
  if (!f.isOpen()) return internalError();
  // The three values go in with one arg() call. The encoded link may hold a percent sign followed
  // by digits, which a second call would take for a placeholder.
  const QString mail = QStringLiteral(
                           "From: no-reply@%1\r\nTo: %2\r\nSubject: Reset your Corvane password\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                           "Someone asked to reset the password of your Corvane account.\r\n"
                           "Open this link within one hour to choose a new one (it works once):\r\n\r\n%3\r\n\r\n"
                           "If this was not you, ignore this mail.\r\n")
                           .arg(settings_.webSiteHost, p->email, link.toString(QUrl::FullyEncoded));
  f.write(mail.toUtf8());
  // write() may only fill the buffer; flushing here brings out a full disk while the failure can
  // still be reported.
  if (!f.flush()) return internalError();
  f.close();
  return okReply({});
}

Reply Backend::resetForm(const Request& request) {
  const QString token = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("token", QUrl::FullyDecoded);
  if (token.isEmpty()) return htmlPage(400, "Reset password", "<p>This link is not complete.</p>");
  // Showing the form neither checks the token nor uses it up; resetSubmit does both. The token
  // comes from the URL, so it is escaped before it goes into the attribute.
  return htmlPage(200, "Reset password",
                  QStringLiteral("<form method=\"post\" action=\"/reset\">"
                                 "<input type=\"hidden\" name=\"token\" value=\"%1\">"
                                 "<p><label>New password <input type=\"password\" name=\"password\" minlength=\"8\" "
                                 "required></label></p><p>At least 8 characters with a digit.</p>"
                                 "<p><button type=\"submit\">Save</button></p></form>")
                      .arg(escapeHtml(token)));
}

Routed Backend::resetSubmit(const Request& request) {
  if (request.body.size() > 4096) return htmlPage(413, "Reset password", "<p>The form is too large.</p>");
  QString form = QString::fromUtf8(request.body);
  // A browser sends a space in a form as '+', which QUrlQuery leaves alone. The change has to come
  // before decoding, so that a typed plus, sent as %2B, survives: "a+b%2Bc" becomes "a b+c".
  form.replace(QLatin1Char('+'), QLatin1Char(' '));
  const QUrlQuery q(form);
  const QString token = q.queryItemValue("token", QUrl::FullyDecoded);
  const QString password = q.queryItemValue("password", QUrl::FullyDecoded);
  if (token.isEmpty() || token.size() > 128) return htmlPage(400, "Reset password", "<p>This link is not valid.</p>");
  const QString hash = crypto::ticketHash(token);
  static const QString kLive = QStringLiteral("SELECT backend_id FROM recovery WHERE token_hash = ? AND expires > ?");
  const Reply expired =
      htmlPage(400, "Reset password", "<p>This link has expired or was already used. Ask for a new mail in the app.</p>");
  // A first look, so that a dead link costs no password hash. The decision falls in the
  // transaction below.
  if (!store_.scalar(kLive, {hash, now()}).isValid()) return expired;
  // The upper limit is the one registration and login put on a password; a longer one could be set
  // here but never used to log in.
  if (!text::isValidPassword(password) || text::byteLength(password) > 1024)
    return htmlPage(400, "Reset password",
                    QStringLiteral("<p>The password needs at least 8 characters and a digit.</p>"
                                   "<p><a href=\"/reset?token=%1\">Try again</a></p>")
                        .arg(escapeHtml(QString::fromLatin1(QUrl::toPercentEncoding(token)))));
  return DeferredWork{[password] { return QVariant(crypto::hashPassword(password)); },
                      [this, hash, expired](const std::optional<QVariant>& hashed) -> Reply {
                        const QString pwHash = hashed ? hashed->toString() : QString();
                        if (pwHash.isEmpty()) return htmlPage(503, "Reset password", "<p>Please try again later.</p>");
                        // The link is checked again: it works once, also for two forms sent at once.
                        QVariant who;
                        // The transaction also returns false when the link is dead, and this flag
                        // tells that case from a store failure.
                        bool used = false;
                        const bool ok = store::inTransaction(store_, [&] {
                          who = store_.scalar(kLive, {hash, now()});
                          if (!who.isValid()) {
                            used = true;
                            return false;
                          }
                          // All four belong together: the new password, the link used up, the
                          // player's sessions ended, and that ending recorded as a revocation. If
                          // one fails, the old password and the link keep working.
                          return store_.run(QStringLiteral("UPDATE players SET password_hash = ? WHERE backend_id = ?"), {pwHash, who}) &&
                                 store_.run(QStringLiteral("DELETE FROM recovery WHERE backend_id = ?"), {who}) &&
                                 store_.run(QStringLiteral("DELETE FROM sessions WHERE backend_id = ?"), {who}) &&
                                 store::Revocations::record(store_, who.toString(), store::Revocations::Kind::SessionsEnded);
                        });
                        if (used) return expired;
                        if (!ok) return htmlPage(500, "Reset password", "<p>Please try again later.</p>");
                        return htmlPage(200, "Password changed", "<p>Your new password is set. Log in with it in the app.</p>");
                      }};
}

// ---------------------------------------------------------------- user data

Reply Backend::getUserData(const Player& p, const QJsonObject& body) {
  Reader r(body);
  QStringList keys;
  for (const auto& k : r.array("Keys", 32, false)) {
    if (!k.isString()) return badRequest(QStringLiteral("Keys must hold texts"));
    keys.append(k.toString());
  }
  // Tested after the loop because a failed array() gives an empty list, so the loop has not run.
  // Without keys, userDataOf returns all of the player's data.
  if (!r.ok()) return badRequest(r.error());
  return okReply(QJsonObject{{"Data", userDataOf(p.backendId, keys)}});
}

Reply Backend::updateUserData(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QJsonObject data = r.object("Data");
  if (!r.ok()) return badRequest(r.error());
  if (data.isEmpty()) return badRequest(QStringLiteral("Data holds no key"));
  // Only the block list is the player's to write; the rest is written by the server functions
  // or by operators (shadowBan).
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (it.key() != QLatin1String("blocked"))
      return errorReply(403, err::Forbidden, "KeyNotWritable", QStringLiteral("the key %1 is not writable").arg(it.key()));
    if (!it.value().isString()) return badRequest(QStringLiteral("blocked must be a text"));
    const QString v = it.value().toString();
    if (text::byteLength(v) > 8192) return invalidValue(QStringLiteral("blocked is too long"));
    // An empty text is allowed and clears the list. Otherwise each part must be an id: "ab,,cd" is
    // refused for the empty part in the middle.
    if (!v.isEmpty()) {
      const QStringList ids = v.split(QLatin1Char(','));
      for (const QString& id : ids) {
        if (id.isEmpty() || id.size() > 32) return invalidValue(QStringLiteral("blocked must be ids joined with ','"));
        // isLetterOrNumber accepts the letters and digits of every script; the second test narrows
        // that to ASCII.
        for (QChar c : id)
          if (!c.isLetterOrNumber() || c.unicode() > 127)
            return invalidValue(QStringLiteral("blocked must be ids joined with ','"));
      }
    }
  }
  const bool ok = store::inTransaction(store_, [&] {
    for (auto it = data.begin(); it != data.end(); ++it)
      if (!setUserData(p.backendId, it.key(), it.value().toString())) return false;
    return true;
  });
  if (!ok) return internalError();
  return okReply({});
}

// ---------------------------------------------------------------- statistics and leaderboards

qint64 Backend::currentVersionKey(const QString& statistic) {
  // The number of the period that is running now for this statistic. Stored rows carry it as their
  // version, so a row with another number belongs to a period that is over.
  return stats::periodOf(stats::kindOf(statistic), now());
}

qint64 Backend::boardVersion(const QString& statistic) {
  // Boards are stored under the plain period number but shown to the app counted from the origin:
  // with origin week 50, week 52 is Version 2. Boards that never reset stay at 0.
  switch (stats::kindOf(statistic)) {
    case stats::Kind::Daily: return currentVersionKey(statistic) - originDay_;
    case stats::Kind::Weekly: return currentVersionKey(statistic) - originWeek_;
    default: return 0;
  }
}

Reply Backend::updateStatistics(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QJsonArray list = r.array("Statistics", 40);
  if (!r.ok()) return badRequest(r.error());
  QList<QPair<QString, qint64>> entries;
  for (const auto& e : list) {
    if (!e.isObject()) return badRequest(QStringLiteral("Statistics must hold objects"));
    Reader er(e.toObject());
    const QString name = er.str("StatisticName", 64);
    const qint64 value = er.integer("Value", -1000000000LL, 1000000000LL);
    if (!er.ok()) return badRequest(er.error());
    if (!stats::known(name)) return invalidValue(QStringLiteral("unknown statistic %1").arg(name));
    entries.append({name, value});
  }
  // The boards rank these: a post is one game's, and a player cannot finish games faster than
  // a game can be played.
  if (const QString why = stats::notOneGame(entries); !why.isEmpty())
    return errorReply(400, err::StatisticsNotOneGame, "StatisticsNotOneGame", why);
  const qint64 t = now();
  bool tooSoon = false;
  QList<BoardMove> moves;
  const bool ok = store::inTransaction(store_, [&] {
    // The body must start from an empty list, so that moves holds one set of entries even if the
    // body is run again.
    moves.clear();
    const QVariant last = store_.scalar(QStringLiteral("SELECT posted FROM stat_posts WHERE backend_id = ?"), {p.backendId});
    // With an interval of 30,000 and a post at 100,000, one at 129,999 is refused and one at
    // 130,000 accepted. A time before the last post is accepted as well, so a clock that was set
    // back does not lock the player out.
    if (last.isValid() && t >= last.toLongLong() && t - last.toLongLong() < options_.statsIntervalMs) {
      tooSoon = true;
      return false;
    }
    // The time is stored in the same transaction as the values: if a later statement fails it is
    // rolled back too, and the player can post again at once.
    if (!store_.run(QStringLiteral("INSERT INTO stat_posts (backend_id, posted) VALUES (?, ?) "
                                   "ON CONFLICT (backend_id) DO UPDATE SET posted = excluded.posted"),
                    {p.backendId, t}))
      return false;
    // The player's statistics are read and written in one statement each, not one per
    // statistic: on PostgreSQL every statement is a round trip that holds the event loop.
    const store::Rows had = store_.select(QStringLiteral("SELECT name, value, version FROM stats WHERE backend_id = ?"),
                                          {p.backendId});
    if (!had.ok) return false;
    QHash<QString, std::pair<qint64, qint64>> before;  // name: value, version
    for (const QVariantList& row : had.rows) before.insert(row.value(0).toString(), {row.value(1).toLongLong(), row.value(2).toLongLong()});
    QString values;
    QVariantList binds;
    for (const auto& [name, posted] : entries) {
      const qint64 version = currentVersionKey(name);
      const auto prior = before.constFind(name);
      const bool hadRow = prior != before.constEnd();
      const qint64 old = hadRow ? prior->first : 0;
      // Without a row the present period is taken.
      const qint64 oldVersion = hadRow ? prior->second : version;
      qint64 value = posted;
      // Sum adds up for good: 10 and a post of 5 give 15. Max keeps the better one: 900 stays
      // against 700, but a first post counts even when negative. Weekly and daily add only within
      // their period: 40 from week 12 and a post of 5 in week 13 give 5.
      switch (stats::kindOf(name)) {
        case stats::Kind::Sum: value = old + posted; break;
        case stats::Kind::Max: value = hadRow ? std::max(old, posted) : posted; break;
        case stats::Kind::Weekly:
        case stats::Kind::Daily: value = (hadRow && oldVersion == version) ? old + posted : posted; break;
      }
      values += values.isEmpty() ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
      // Four values per entry, in the order of the placeholders just added; the two must stay in
      // step.
      binds << p.backendId << name << value << version;
      // Records where the row stood and where it goes. The old place is empty for a first post,
      // and names another board when a period has changed in between.
      if (stats::hasLeaderboard(name))
        moves.append({hadRow ? std::optional(boardKey(name, oldVersion)) : std::nullopt, old, boardKey(name, version), value});
    }
    // A list without entries would leave VALUES empty, which is not valid SQL. Such a post still
    // counts for the interval.
    return entries.isEmpty() ||
           store_.run(QStringLiteral("INSERT INTO stats (backend_id, name, value, version) VALUES %1 "
                                     "ON CONFLICT (backend_id, name) DO UPDATE SET value = excluded.value, "
                                     "version = excluded.version").arg(values),
                      binds);
  });
  // Asked before `ok`, because a post that is too soon also ends the transaction with false.
  if (tooSoon)
    return errorReply(429, err::StatisticsTooSoon, "StatisticsTooSoon",
                      QStringLiteral("a game's statistics came in already less than %1 s ago").arg(options_.statsIntervalMs / 1000));
  if (!ok) {
    boardsChanged();
    return internalError();
  }
  // Called only once the store has the values, so the boards in memory don't run ahead of it.
  boardsMoved(p.backendId, moves);
  return okReply({});
}

namespace {
// Board order: value descending, then id descending.
bool boardOrder(const std::pair<qint64, QString>& x, const std::pair<qint64, QString>& y) { return x > y; }

// The row (value, id) of a board's sorted rows, or their end.
auto findRow(std::vector<std::pair<qint64, QString>>& rows, qint64 value, const QString& id) {
  // A binary search, so it works only on rows sorted by boardOrder and needs the exact value the
  // row has now. In (90,b), (80,d), (80,a) a search for (80,c) lands on (80,a), which is not the
  // row, and gives the end.
  const auto at = std::lower_bound(rows.begin(), rows.end(), std::make_pair(value, id), boardOrder);
  return at != rows.end() && at->first == value && at->second == id ? at : rows.end();
}

std::optional<qint64> timeOrNone(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional(v.toLongLong()); }

// A text as QJsonDocument writes it, quotes and escapes included. Names, ids and times are plain
// ASCII, written as they are; anything else is left to QJsonDocument.
void appendJsonString(QByteArray& out, const QString& s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) {
    return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
  });
  if (!plain) {
    // QJsonDocument takes only an object or a list at the top, so the text is wrapped in a list
    // and the two brackets are cut off again.
    const QByteArray list = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    out += QByteArrayView(list).sliced(1, list.size() - 2);
    return;
  }
  out += '"';
  out += s.toLatin1();
  out += '"';
}
}  // namespace

QByteArray Backend::leaderboardRows(const QString& statistic, qint64 version, int offset, int count) {
  QByteArray rows;
  const SortedBoard& b = sortedBoard(statistic, version);
  // Positions are counted apart from the index: a row whose player can't be read is skipped
  // without using up a number, and the list shows no gap.
  int position = offset, listed = 0;
  for (size_t i = size_t(std::max(0, offset)); i < b.rows.size() && listed < count; ++i) {
    const auto& [value, id] = b.rows[i];
    // Use this pointer only within this turn: the next call may insert into the profiles and move
    // them.
    RowProfile* who = rowProfile(id);
    if (!who) continue;
    // A row is text around two numbers that differ from board to board: `lead` runs up to the
    // position, `middle` from there up to the value. They are built once per player and reused
    // until profileChanged empties them, so an empty `lead` means not built yet.
    if (who->lead.isEmpty()) {
      // The fields of the row as an object, in the order QJsonDocument writes them (by name).
      QByteArray& lead = who->lead;
      lead = "{\"BackendId\":";
      appendJsonString(lead, id);
      lead += ",\"DisplayName\":";
      appendJsonString(lead, who->displayName);
      lead += ",\"Position\":";
      QByteArray& middle = who->middle;
      middle = ",\"Profile\":{";
      if (!who->avatarUrl.isEmpty()) {
        middle += "\"AvatarUrl\":";
        appendJsonString(middle, who->avatarUrl);
        middle += ',';
      }
      middle += "\"DisplayName\":";
      appendJsonString(middle, who->displayName);
      // Left out when the player has no recorded login, instead of showing a time of 0.
      if (who->lastLogin) {
        middle += ",\"LastLogin\":";
        appendJsonString(middle, isoTime(*who->lastLogin));
      }
      middle += ",\"PlayerId\":";
      appendJsonString(middle, id);
      middle += "},\"StatValue\":";
    }
    if (listed++) rows += ',';
    rows += who->lead;
    rows += QByteArray::number(position++);
    rows += who->middle;
    rows += QByteArray::number(value);
    rows += '}';
  }
  return rows;
}

// `rows` goes in as it is, so it must already be JSON objects joined with commas, as
// leaderboardRows makes them; empty rows give an empty list.
Reply Backend::boardReply(const QByteArray& rows, qint64 version) {
  // okReply's object, {"code", "data": {"Leaderboard", "Version"}, "status"}, as its JSON writes it.
  return {200, "application/json",
          "{\"code\":200,\"data\":{\"Leaderboard\":[" + rows + "],\"Version\":" + QByteArray::number(version) +
              "},\"status\":\"OK\"}"};
}

void Backend::keepProfile(const QString& id, const QString& displayName, const QString& avatarUrl,
                          std::optional<qint64> lastLogin) {
  // The two empty texts make leaderboardRows build the row on its first use. An entry already kept
  // for this id is replaced.
  profiles_.insert(id, RowProfile{displayName, avatarUrl, lastLogin, {}, {}});
}

Backend::RowProfile* Backend::rowProfile(const QString& id) {
  if (auto it = profiles_.find(id); it != profiles_.end()) return &*it;
  // A row a post put on a kept board: its player is read once, here on the loop's connection,
  // so that no write made since the post's session read is missed.
  const store::Rows rows =
      store_.select(QStringLiteral("SELECT display_name, avatar_url, last_login FROM players WHERE backend_id = ?"), {id});
  // Nothing is remembered for a player who can't be read, so the next listing asks the store
  // again.
  if (rows.rows.isEmpty()) return nullptr;
  const QVariantList& row = rows.rows.first();
  keepProfile(id, row.value(0).toString(), row.value(1).toString(), timeOrNone(row.value(2)));
  return &*profiles_.find(id);
}

// To be called after a write to a player's name, avatar or last login has gone through. A profile
// that is not in memory needs no change, as it will be read fresh when it is wanted.
void Backend::profileChanged(const QString& id, const std::function<void(RowProfile&)>& change) {
  if (auto it = profiles_.find(id); it != profiles_.end()) {
    change(*it);
    // The prepared texts contain the old values; emptying `lead` makes the next listing build both
    // again.
    it->lead.clear();
    it->middle.clear();
  }
  // Finished replies hold copies of the row texts, and it isn't known which ones show this player,
  // so all of them go.
  boardReplies_.clear();
}

Reply Backend::getLeaderboard(const Player&, const QJsonObject& body) {
  Reader r(body);
  const QString name = r.str("StatisticName", 64);
  const qint64 start = r.integer("StartPosition", 0, 1000000, false, 0);
  const qint64 max = r.integer("MaxResultsCount", 1, 100, false, 10);
  if (!r.ok()) return badRequest(r.error());
  if (!stats::hasLeaderboard(name)) return invalidValue(QStringLiteral("no leaderboard %1").arg(name));
  // The period is part of the key, so when a new day or week begins, a reply kept from the old one
  // is no longer found.
  const qint64 version = currentVersionKey(name);
  // Boards are read far more often than games end: the reply is kept until the next write.
  const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(version).arg(start).arg(max);
  if (auto it = boardReplies_.constFind(key); it != boardReplies_.constEnd()) return *it;
  const Reply reply = boardReply(leaderboardRows(name, version, int(start), int(max)), boardVersion(name));
  // There is no ageing: once more than 512 replies are kept, all are dropped and the store fills
  // again. The limit matters because start and count come from the caller and can make very many
  // different keys.
  if (boardReplies_.size() > 512) boardReplies_.clear();
  boardReplies_.insert(key, reply);
  return reply;
}

// Names a board in memory, such as "name|12" for period 12. Each period is a board of its own.
QString Backend::boardKey(const QString& statistic, qint64 version) {
  return statistic + QLatin1Char('|') + QString::number(version);
}

void Backend::boardsMoved(const QString& id, const QList<BoardMove>& moves) {
  ++boardGeneration_;
  // A single moved row can shift the positions in many replies, so none is kept.
  boardReplies_.clear();
  // The boards kept in memory follow the post: the player's row leaves its place and takes
  // the new one, without reading the whole board again.
  for (const BoardMove& m : moves) {
    // On the same board a game moves the row a few places: only the rows between its old and
    // its new place shift, not the whole board behind it.
    if (m.fromKey == m.toKey)
      if (auto it = boards_.find(m.toKey); it != boards_.end()) {
        auto& rows = it->rows;
        if (const auto at = findRow(rows, m.fromValue, id); at != rows.end()) {
          // The new place is searched before the value is changed, because a binary search needs
          // the rows still sorted.
          const auto to = std::lower_bound(rows.begin(), rows.end(), std::make_pair(m.toValue, id), boardOrder);
          at->first = m.toValue;
          // The row moves by turning the stretch between the two places. In 90, 80, 70, 60 a rise
          // from 60 to 85 has `to` at index 1 and gives 90, 85, 80, 70. A fall from 90 to 75 has
          // `to` at index 2, before the 70, and the row ends just ahead of it: 80, 75, 70, 60.
          if (to <= at) std::rotate(to, at, at + 1);
          else std::rotate(at, at + 1, to);
          it->valueOf.insert(id, m.toValue);
          // When the row was not found at its old place, the general way below takes over: remove
          // what is there and insert anew.
          continue;
        }
      }
    // Reached when the row changes boards, for example from last week's to this week's. A player
    // without an earlier row has nothing to remove.
    if (m.fromKey)
      if (auto it = boards_.find(*m.fromKey); it != boards_.end()) {
        auto& rows = it->rows;
        if (const auto at = findRow(rows, m.fromValue, id); at != rows.end()) rows.erase(at);
        it->valueOf.remove(id);
      }
    // A board that is not in memory is not loaded for this; its first reader gets the new value
    // from the store.
    if (auto it = boards_.find(m.toKey); it != boards_.end()) {
      auto& rows = it->rows;
      const auto pair = std::make_pair(m.toValue, id);
      rows.insert(std::lower_bound(rows.begin(), rows.end(), pair, boardOrder), pair);
      it->valueOf.insert(id, m.toValue);
    }
  }
}

// For a deleted player. The profile goes as well as the rows, and all kept boards are searched,
// those of past periods included.
void Backend::playerLeftBoards(const QString& id) {
  ++boardGeneration_;
  boardReplies_.clear();
  profiles_.remove(id);
  for (SortedBoard& b : boards_) {
    // valueOf gives the value the row is sorted under, which findRow needs. Its entry is erased
    // last, since the iterator is read until then.
    const auto value = b.valueOf.constFind(id);
    if (value == b.valueOf.constEnd()) continue;
    if (const auto at = findRow(b.rows, *value, id); at != b.rows.end()) b.rows.erase(at);
    b.valueOf.erase(value);
  }
}

void Backend::keepProfilesOf(const SortedBoard& b) {
  qsizetype missing = 0;
  for (auto it = b.valueOf.keyBegin(); it != b.valueOf.keyEnd(); ++it) missing += profiles_.contains(*it) ? 0 : 1;
  // Usual for a second board with the same players: their profiles are already kept, and the pass
  // over the whole table is saved.
  if (missing == 0) return;
  // One pass over the players: joining them to the board's rows took several times as long.
  profiles_.reserve(profiles_.size() + missing);
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT backend_id, display_name, avatar_url, last_login FROM players"));
  if (store_.exec(q))
    while (q.next()) {
      const QString id = q.value(0).toString();
      // Players who are not on this board are passed over, and a profile already kept is not
      // replaced.
      if (b.valueOf.contains(id) && !profiles_.contains(id))
        keepProfile(id, q.value(1).toString(), q.value(2).toString(), timeOrNone(q.value(3)));
    }
  q.finish();
}

// The first use reads a board from the store; after that boardsMoved and playerLeftBoards keep it
// up to date. The reference points into boards_, so don't hold it across a call that may load
// another board or drop them.
const Backend::SortedBoard& Backend::sortedBoard(const QString& statistic, qint64 version) {
  const QString key = boardKey(statistic, version);
  auto it = boards_.find(key);
  if (it == boards_.end()) {
    SortedBoard b;
    QSqlQuery& q = store_.prepare(QStringLiteral("SELECT value, backend_id FROM stats WHERE name = ? AND version = ?"));
    q.bindValue(0, statistic);
    q.bindValue(1, version);
    if (store_.exec(q))
      while (q.next()) b.rows.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    b.valueOf.reserve(qsizetype(b.rows.size()));
    for (const auto& [v, id] : b.rows) b.valueOf.insert(id, v);
    // Sorted here and not by the query: the searches compare ids as QStrings do, and a database
    // may order texts differently.
    std::sort(b.rows.begin(), b.rows.end(), boardOrder);
    keepProfilesOf(b);
    it = boards_.insert(key, std::move(b));
  }
  return *it;
}

// The number of rows ahead, so the first place is 0. The value needs no row of its own: among 90,
// 80 and 70, an 80 with its own id gives 1, and a 75 gives 2, the place it would take.
qint64 Backend::rankOn(const QString& statistic, qint64 version, qint64 value, const QString& id) {
  const auto& rows = sortedBoard(statistic, version).rows;
  const auto pos = std::lower_bound(rows.begin(), rows.end(), std::make_pair(value, id), boardOrder);
  return qint64(pos - rows.begin());
}

qint64 Backend::boardSize(const QString& statistic, qint64 version) {
  return qint64(sortedBoard(statistic, version).rows.size());
}

Reply Backend::getLeaderboardAroundPlayer(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString name = r.str("StatisticName", 64);
  QString target = r.str("PlayerId", 32, false);
  const qint64 max = r.integer("MaxResultsCount", 1, 100, false, 10);
  if (!r.ok()) return badRequest(r.error());
  if (!stats::hasLeaderboard(name)) return invalidValue(QStringLiteral("no leaderboard %1").arg(name));
  if (target.isEmpty()) target = p.backendId;
  const qint64 version = currentVersionKey(name);
  // The reference stays valid below because rankOn and leaderboardRows ask for the same board,
  // which is now loaded.
  const SortedBoard& board = sortedBoard(name, version);
  const auto value = board.valueOf.constFind(target);
  // Without a row the player stands after everyone on the board.
  const qint64 rank = value == board.valueOf.constEnd() ? qint64(board.rows.size()) : rankOn(name, version, *value, target);
  // Puts the player near the middle: with 10 rows and rank 20 the list starts at 16 and runs to
  // 25, four above and five below. Near the top the start stops at 0, so rank 2 gets rows 0 to 9.
  const qint64 start = std::max<qint64>(0, rank - (max - 1) / 2);
  return boardReply(leaderboardRows(name, version, int(start), int(max)), boardVersion(name));
}

// ---------------------------------------------------------------- friends and search

Reply Backend::addFriend(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString id = r.str("FriendPlayerId", 32);
  if (!r.ok()) return badRequest(r.error());
  if (id == p.backendId) return invalidValue(QStringLiteral("a player cannot befriend themselves"));
  if (!playerByBackendId(id)) return errorReply(404, err::AccountNotFound, "AccountNotFound", "no such player");
  // Checked first so that a repeated request gets its own error code and not the general store
  // error of a failed insert.
  if (store_.scalar(QStringLiteral("SELECT 1 FROM friends WHERE backend_id = ? AND friend_id = ?"), {p.backendId, id}).isValid())
    return errorReply(409, err::AlreadyFriends, "UsersAlreadyFriends", "this player is already a friend");
  // Friendship is one-sided: this row puts the other player on the caller's list only.
  if (!store_.run(QStringLiteral("INSERT INTO friends (backend_id, friend_id, created) VALUES (?, ?, ?)"),
                  {p.backendId, id, now()}))
    return internalError();
  return okReply({});
}

Reply Backend::removeFriend(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString id = r.str("FriendPlayerId", 32);
  if (!r.ok()) return badRequest(r.error());
  // The lookup is what lets the app tell "was no friend" from "removed", as the delete itself
  // succeeds for no rows too. The row in the other direction, if there is one, stays.
  if (!store_.scalar(QStringLiteral("SELECT 1 FROM friends WHERE backend_id = ? AND friend_id = ?"), {p.backendId, id}).isValid())
    return errorReply(404, err::NotFriends, "NotFriends", "this player is not a friend");
  if (!store_.run(QStringLiteral("DELETE FROM friends WHERE backend_id = ? AND friend_id = ?"), {p.backendId, id}))
    return internalError();
  return okReply({});
}

Reply Backend::getFriendsList(const Player& p, const QJsonObject&) {
  QJsonArray friends;
  // In the order they were added, with the id deciding between equal times, so the list doesn't
  // change its order between calls. The join takes name and avatar from the present player row.
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT f.friend_id, p.display_name, p.avatar_url, p.last_login FROM friends f "
      "JOIN players p ON p.backend_id = f.friend_id WHERE f.backend_id = ? ORDER BY f.created, f.friend_id"));
  q.bindValue(0, p.backendId);
  if (!store_.exec(q)) return internalError();
  while (q.next()) {
    QJsonObject profile{{"PlayerId", q.value(0).toString()}, {"DisplayName", q.value(1).toString()}};
    if (!q.value(2).isNull() && !q.value(2).toString().isEmpty()) profile.insert("AvatarUrl", q.value(2).toString());
    if (!q.value(3).isNull()) profile.insert("LastLogin", isoTime(q.value(3).toLongLong()));
    friends.append(QJsonObject{{"FriendPlayerId", q.value(0).toString()}, {"Profile", profile}});
  }
  q.finish();
  return okReply(QJsonObject{{"Friends", friends}});
}

Reply Backend::getAccountInfo(const Player&, const QJsonObject& body) {
  Reader r(body);
  const QString name = r.str("TitleDisplayName", 64);
  if (!r.ok()) return badRequest(r.error());
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT backend_id, display_name FROM players WHERE display_key = ?"));
  // Names are matched without regard to case or outer spaces; the reply carries the name as its
  // owner wrote it.
  q.bindValue(0, name.trimmed().toLower());
  if (!store_.exec(q)) return internalError();
  if (!q.next()) {
    q.finish();
    return errorReply(404, err::AccountNotFound, "AccountNotFound", "no player has this display name");
  }
  QJsonObject info{{"BackendId", q.value(0).toString()}, {"TitleInfo", QJsonObject{{"DisplayName", q.value(1).toString()}}}};
  q.finish();
  return okReply(QJsonObject{{"AccountInfo", info}});
}

// ---------------------------------------------------------------- reports and news

Reply Backend::reportPlayer(const Player& p, const QJsonObject& body) {
  // A closed list, matched letter for letter: a reason the app newly offers has to be added here
  // too, or its reports are refused.
  static const QStringList reasons{"Time Wasting", "Harassment", "Obscene Language", "Display Name", "Cheating", "Other"};
  Reader r(body);
  const QString reported = r.str("ReporteeId", 32);
  const QString comment = r.str("Comment", 256);
  const QJsonObject tags = r.object("Tags");
  Reader tr(tags);
  const QString reason = tr.str("reason", 32);
  // The reason sits in a nested object with a reader of its own, so its failure has to be handed
  // to the outer one, which alone is asked below.
  if (!tr.ok()) r.fail(tr.error());
  if (!r.ok()) return badRequest(r.error());
  if (!reasons.contains(reason)) return invalidValue(QStringLiteral("unknown reason"));
  // The lower limit is checked here; the upper one of 256 bytes was already applied when the field
  // was read.
  if (text::byteLength(comment) < 10 || !text::isTextOnly(comment) || !profanity_.check(comment))
    return invalidValue(QStringLiteral("Comment needs 10 to 256 bytes of plain text"));
  if (reported == p.backendId) return invalidValue(QStringLiteral("a player cannot report themselves"));
  if (!playerByBackendId(reported)) return errorReply(404, err::AccountNotFound, "AccountNotFound", "no such player");
  if (!store_.run(QStringLiteral("INSERT INTO reports (reporter, reported, reason, comment, created) VALUES (?, ?, ?, ?, ?)"),
                  {p.backendId, reported, reason, comment, now()}))
    return internalError();
  return okReply({});
}

Reply Backend::getTitleNews(const Player&, const QJsonObject& body) {
  Reader r(body);
  const qint64 count = r.integer("Count", 1, 100, false, 10);
  if (!r.ok()) return badRequest(r.error());
  QJsonArray news;
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT news_id, title, body, created FROM news ORDER BY created DESC, id DESC LIMIT ?"));
  q.bindValue(0, count);
  if (!store_.exec(q)) return internalError();
  // The timestamp keeps its milliseconds, unlike isoTime: addNews may set two items only 1 ms
  // apart, and in whole seconds they would look the same.
  while (q.next())
    news.append(QJsonObject{{"NewsId", q.value(0).toString()},
                            {"Title", q.value(1).toString()},
                            {"Body", q.value(2).toString()},
                            {"Timestamp", QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong(), Qt::UTC).toString(Qt::ISODateWithMs)}});
  q.finish();
  return okReply(QJsonObject{{"News", news}});
}

// ---------------------------------------------------------------- account deletion

bool Backend::deleteAccount(const QString& backendId) {
  // The player is read first because clans know a player by the title id, while most other tables
  // use the backend id.
  auto p = playerByBackendId(backendId);
  if (!p) return false;
  const bool ok = store::inTransaction(store_, [&] {
    // The clan is left by the ordinary way, before the player row is gone, and a failure there
    // undoes the whole deletion.
    if (auto clan = clanOfMember(p->titleId))
      if (!leaveClan(clan->id, p->titleId)) return false;
    const QVariantList one{backendId};
    // The player row goes after the rows that refer to it. Friendships are removed in both
    // directions, so the player also disappears from the lists of others.
    return store_.run(QStringLiteral("DELETE FROM clan_blocks WHERE title_id = ?"), {p->titleId}) &&
           store_.run(QStringLiteral("DELETE FROM sessions WHERE backend_id = ?"), one) &&
           store_.run(QStringLiteral("DELETE FROM recovery WHERE backend_id = ?"), one) &&
           store_.run(QStringLiteral("DELETE FROM user_data WHERE backend_id = ?"), one) &&
           store_.run(QStringLiteral("DELETE FROM stats WHERE backend_id = ?"), one) &&
           store_.run(QStringLiteral("DELETE FROM stat_posts WHERE backend_id = ?"), one) &&
           store_.run(QStringLiteral("DELETE FROM friends WHERE backend_id = ? OR friend_id = ?"), {backendId, backendId}) &&
           store_.run(QStringLiteral("DELETE FROM players WHERE backend_id = ?"), one) &&
           store::Revocations::record(store_, backendId, store::Revocations::Kind::SessionsEnded);
  });
  // The player's rows leave the kept boards; the boards are read again only if the store failed.
  if (ok) playerLeftBoards(backendId);
  else boardsChanged();
  return ok;
}

// ---------------------------------------------------------------- operator commands

bool Backend::addNews(const QString& title, const QString& body, QString* error) {
  if (title.trimmed().isEmpty() || text::byteLength(title) > 200) {
    *error = QStringLiteral("the title needs 1 to 200 bytes");
    return false;
  }
  if (text::byteLength(body) > 8000) {
    *error = QStringLiteral("the body is longer than 8000 bytes");
    return false;
  }
  // Each item's Timestamp names its read marker on the device, so no two may share one.
  qint64 t = now();
  QVariant last = store_.scalar(QStringLiteral("SELECT MAX(created) FROM news"));
  // With the last item at 5000 and a clock that reads 5000 or less, the new one gets 5001. This
  // also keeps it the newest after the clock was set back.
  if (last.isValid() && !last.isNull() && last.toLongLong() >= t) t = last.toLongLong() + 1;
  if (!store_.run(QStringLiteral("INSERT INTO news (news_id, title, body, created) VALUES (?, ?, ?, ?)"),
                  {crypto::randomHex(8), title, body, t})) {
    *error = store_.lastError();
    return false;
  }
  return true;
}

bool Backend::ban(const QString& who, const QString& reason, qint64 untilMs, QString* error) {
  auto p = findPlayer(who);
  if (!p) {
    *error = QStringLiteral("no player %1").arg(who);
    return false;
  }
  // An end of 0 or less is stored as NULL, which is read back as a ban without end. Sessions are
  // not deleted: sessionFrom refuses them while the ban lasts, and they work again afterwards if
  // they have not expired.
  if (!store_.run(QStringLiteral("UPDATE players SET banned = 1, ban_reason = ?, ban_until = ? WHERE backend_id = ?"),
                  {reason, untilMs > 0 ? QVariant(untilMs) : QVariant(QMetaType(QMetaType::LongLong)), p->backendId}) ||
      !store::Revocations::record(store_, p->backendId, store::Revocations::Kind::Banned)) {
    *error = store_.lastError();
    return false;
  }
  return true;
}

bool Backend::unban(const QString& who, QString* error) {
  auto p = findPlayer(who);
  if (!p) {
    *error = QStringLiteral("no player %1").arg(who);
    return false;
  }
  // The reason and the end are cleared along with the flag, so nothing of the old ban is left in
  // the row. It also succeeds for a player who was not banned.
  if (!store_.run(QStringLiteral("UPDATE players SET banned = 0, ban_reason = NULL, ban_until = NULL WHERE backend_id = ?"),
                  {p->backendId})) {
    *error = store_.lastError();
    return false;
  }
  return true;
}

bool Backend::shadowBan(const QString& who, bool on, QString* error) {
  auto p = findPlayer(who);
  if (!p) {
    *error = QStringLiteral("no player %1").arg(who);
    return false;
  }
  // The mark is an entry in the player's user data: "true" when on, no entry at all when off.
  // updateUserData accepts only "blocked", so this key can't be written through it.
  const bool ok = on ? setUserData(p->backendId, QStringLiteral("shadowBan"), QStringLiteral("true"))
                     : store_.run(QStringLiteral("DELETE FROM user_data WHERE backend_id = ? AND key = ?"),
                                  {p->backendId, QStringLiteral("shadowBan")});
  if (!ok) *error = store_.lastError();
  return ok;
}

QList<Player> Backend::players() {
  QList<Player> out;
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT backend_id FROM players ORDER BY created, backend_id"));
  // The ids are gathered and the query finished before the players are read one by one, so no
  // result is open while other statements run. A player who can't be read is left out.
  QStringList ids;
  if (store_.exec(q))
    while (q.next()) ids.append(q.value(0).toString());
  q.finish();
  for (const QString& id : ids)
    if (auto p = playerByBackendId(id)) out.append(*p);
  return out;
}

}  // namespace corvane::services
