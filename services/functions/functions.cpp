/*
 * Serves the clan and account-deletion routes. A request passes one gate, handle, which finds the
 * route, checks its function key, parses the body and resolves the session to a player, and then
 * calls the route's method. Those methods compare ids in the body with that player, check the
 * rules against the store through the backend, and write. Routes whose write changes what a clan's
 * directory entry shows refresh that entry afterwards, so the next search sees it. Rule refusals
 * travel as status 200 with flags in the JSON, while malformed, unauthorised or failed requests
 * get an error reply.
 */
#include "functions.h"

#include <QJsonDocument>

#include "crypto.h"
#include "statistics.h"

namespace corvane::services {

namespace {
// The directory's Full and Not Full filters use a constant of their own with the same value;
// change both together, or a search will call clans full that join still accepts.
constexpr int kMemberCap = 50;
constexpr int kPageSize = 10;

Reply result(const QJsonObject& o) { return Reply::json(200, o); }
// A refusal is a normal 200 reply with success false; the extra fields tell the client which rule
// stopped it.
Reply refused(const QJsonObject& extra = {}) {
  QJsonObject o{{"success", false}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
  return result(o);
}
Reply forbidden(const QString& why) { return errorReply(403, err::Forbidden, "Forbidden", why); }

// An id field of the body that must name the session's player, when present.
bool namesSession(Reader& r, const char* field, const QString& id, bool required) {
  // An absent optional field passes and an absent required one does not. A read error also gives
  // false, so callers test the reader first and answer a malformed field as a bad request, not as
  // forbidden.
  const QString v = r.str(field, 32, required);
  if (!r.ok()) return false;
  return v.isEmpty() ? !required : v == id;
}

// The spelling that is stored and shown. The directory keeps the same twelve in lower case to
// assign its filter bits; a tag added only here would be matched there through the slower list of
// other texts.
const QStringList& clanTags() {
  static const QStringList t{"Casual", "Social",  "Active",      "Friendly",   "Serious",  "Chill",
                             "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};
  return t;
}
}  // namespace

Reply Functions::handle(const Request& request) {
  struct Route {
    const char* key;
    Reply (Functions::*fn)(const Player&, const QJsonObject&);
  };
  // Each path pairs the name of the setting holding its access key with the method that serves it,
  // so a new route needs both.
  static const QHash<QString, Route> routes{
      {"/api/groups", {"CLOUD_FUNCTION_KEY_GET_GROUPS", &Functions::groups}},
      {"/api/groups/create", {"CLOUD_FUNCTION_KEY_CREATE_GROUP", &Functions::create}},
      {"/api/groups/edit", {"CLOUD_FUNCTION_KEY_EDIT_GROUP", &Functions::edit}},
      {"/api/groups/join", {"CLOUD_FUNCTION_KEY_JOIN_GROUP", &Functions::join}},
      {"/api/groups/leave", {"CLOUD_FUNCTION_KEY_LEAVE_GROUP", &Functions::leave}},
      {"/api/groups/remove", {"CLOUD_FUNCTION_KEY_REMOVE_PLAYER", &Functions::remove}},
      {"/api/groups/promote", {"CLOUD_FUNCTION_KEY_PROMOTE_PLAYER", &Functions::promote}},
      {"/api/account/delete", {"CLOUD_FUNCTION_DELETE_ACCOUNT_KEY", &Functions::deleteAccount}},
  };
  const auto it = routes.constFind(request.path);
  if (it == routes.constEnd())
    return errorReply(404, err::UnknownRoute, "NotFound", QStringLiteral("no function at %1").arg(request.path));
  if (request.method != "POST") return errorReply(405, err::UnknownRoute, "MethodNotAllowed", "use POST");
  // A route whose key is not configured yields an empty text here and is refused below, so a
  // forgotten setting closes the route instead of opening it.
  const QByteArray expected = backend_.settings().functionKeys.value(QLatin1String(it->key)).toUtf8();
  if (expected.isEmpty() || !crypto::constantTimeEquals(request.header("x-functions-key"), expected))
    return errorReply(401, err::InvalidFunctionKey, "InvalidFunctionKey", "the function access key is wrong");
  Reply error;
  // The body is parsed before the session is checked, so a malformed body is reported even when
  // the ticket is bad too.
  const auto body = parseBody(request.body, &error);
  if (!body) return error;
  const auto player = backend_.authenticate(QString::fromUtf8(request.header("X-SessionTicket")), &error);
  if (!player) return error;
  // This header is optional, and either of the player's two ids will do. It can only contradict
  // the session: the player handed to the route comes from the ticket.
  const QString claimed = QString::fromUtf8(request.header("X-PlayerId"));
  if (!claimed.isEmpty() && claimed != player->backendId && claimed != player->titleId)
    return forbidden(QStringLiteral("X-PlayerId does not match the session"));
  return (this->*(it->fn))(*player, *body);
}

// ---------------------------------------------------------------- directory

Reply Functions::groups(const Player&, const QJsonObject& body) {
  // The same texts that the directory's search compares, case included. It ignores a status it
  // does not know, so an unknown one has to be refused here or it would match every clan.
  static const QStringList statuses{"All", "Open", "Closed", "Not Full", "Full"};
  Reader r(body);
  const QString name = r.str("name", 80, false);
  const QString status = r.str("status", 16, false);
  const QString tag = r.str("tag", 32, false);
  const QJsonArray visited = r.array("visitedGroups", 10000, false);
  if (!r.ok()) return badRequest(r.error());
  if (!status.isEmpty() && !statuses.contains(status)) return invalidValue(QStringLiteral("unknown status"));
  // Ids of clans the client has already been shown; the search leaves them off the page, so
  // sending them back with the same filters brings the next ten.
  QSet<QString> seen;
  for (const auto& v : visited) {
    if (!v.isString()) return badRequest(QStringLiteral("visitedGroups must hold ids"));
    seen.insert(v.toString());
  }
  // Filled by position, so the order must follow the fields of Query.
  ClanDirectory::Query query{name, status, tag, seen};
  QJsonArray results;
  qsizetype total = 0;
  if (!directory_.search(query, kPageSize, &results, &total)) return internalError();
  return result(QJsonObject{{"success", true}, {"totalResults", total}, {"results", results}});
}

// ---------------------------------------------------------------- create and edit

std::optional<Reply> Functions::readClanForm(const QJsonObject& form, const char* tagField, QJsonObject* details) {
  // Shared by create and edit, which name their tag field differently. Returns the refusal, or
  // nothing once details has been filled; on a refusal details is left untouched.
  static const QList<qint64> scores{0, 1000, 10000, 100000, 1000000};
  Reader r(form);
  const qint64 sprite = r.integer("sprite", 1, 10);
  const QString description = r.str("description", 124);
  const QJsonArray tags = r.array(tagField, 3);
  const qint64 frame = r.integer("frame", 1, 4);
  const QString status = r.str("status", 16);
  const qint64 score = r.integer("score", 0, 1000000);
  const qint64 iconFrame = r.integer("iconFrame", 1, 6);
  if (!r.ok()) return badRequest(r.error());
  // The upper length is given to the reader above; the lower bound, the plain-text rule and the
  // profanity check are applied here.
  if (description.size() < 16 || !text::isTextOnly(description) || !backend_.profanity().check(description))
    return invalidValue(QStringLiteral("description needs 16 to 124 characters of plain text"));
  // Tags are stored in the spelling of clanTags whatever case the client sent: ALL AGES becomes
  // All Ages.
  QJsonArray cleanTags;
  for (const auto& t : tags) {
    if (!t.isString()) return badRequest(QStringLiteral("tags must be texts"));
    bool found = false;
    for (const QString& known : clanTags())
      if (known.compare(t.toString(), Qt::CaseInsensitive) == 0) {
        cleanTags.append(known);
        found = true;
      }
    if (!found) return invalidValue(QStringLiteral("unknown tag %1").arg(t.toString()));
  }
  if (status.compare("open", Qt::CaseInsensitive) != 0 && status.compare("closed", Qt::CaseInsensitive) != 0)
    return invalidValue(QStringLiteral("status must be Open or Closed"));
  // The range given to the reader admits any number up to a million; only these five steps are
  // accepted, so 5000 is refused.
  if (!scores.contains(score)) return invalidValue(QStringLiteral("score must be 0, 1000, 10000, 100000 or 1000000"));
  *details = QJsonObject{{"status", status.compare("open", Qt::CaseInsensitive) == 0 ? "Open" : "Closed"},
                         {"score", score},
                         {"description", description},
                         {"tag", cleanTags},
                         {"frame", frame},
                         {"iconFrame", iconFrame},
                         {"sprite", sprite}};
  return std::nullopt;
}

Reply Functions::create(const Player& p, const QJsonObject& body) {
  Reader r(body);
  // A single & evaluates both calls, so backendId is still read and its errors are noted when
  // titlePlayerId does not match.
  const bool mine = namesSession(r, "titlePlayerId", p.titleId, true) & namesSession(r, "backendId", p.backendId, false);
  const QJsonObject form = r.object("request");
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("the ids do not match the session"));
  Reader fr(form);
  const QString name = fr.str("name", 80);
  if (!fr.ok()) return badRequest(fr.error());
  QJsonObject details;
  if (auto refusal = readClanForm(form, "tags", &details)) return *refusal;
  QString why;
  if (!backend_.clanNameAllowed(name, &why)) return refused(QJsonObject{{"nameNotAllowed", true}, {"message", why}});
  if (auto clan = backend_.clanOfMember(p.titleId)) return refused(QJsonObject{{"inGroup", clan->name}});
  const qint64 high = backend_.highScore(p.backendId);
  // A founder cannot ask for more than they have reached: asking for 10000 with a High Score of
  // 4000 is refused, and the reply carries 4000.
  if (details.value("score").toInteger() > high) return refused(QJsonObject{{"score", high}});
  // Gives the common case a clear answer; the insert below can still fail if the name is taken in
  // between.
  if (backend_.clanByName(name)) return refused(QJsonObject{{"nameTaken", true}});

  auto& store = backend_.store();
  const QString id = crypto::randomHex(8);
  const QString clean = name.trimmed();
  // The clan and its founder's membership are written together, so a failure cannot leave a clan
  // without a leader.
  const bool ok = store::inTransaction(store, [&] {
    return store.run(QStringLiteral("INSERT INTO clans (group_id, name, name_key, details, created) VALUES (?, ?, ?, ?, ?)"),
                     {id, clean, Backend::clanNameKey(clean),
                      QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)), backend_.now()}) &&
           store.run(QStringLiteral("INSERT INTO clan_members (group_id, title_id, role, joined) VALUES (?, ?, 'admins', ?)"),
                     {id, p.titleId, backend_.now()});
  });
  if (!ok) {
    // Lost a race for the name or for the membership.
    if (backend_.clanByName(name)) return refused(QJsonObject{{"nameTaken", true}});
    return internalError();
  }
  // Comes after the transaction because refresh reads the clan and its member count from the
  // store.
  directory_.refresh(id);
  return result(QJsonObject{{"success", true}, {"group", QJsonObject{{"name", clean}, {"id", id}}}});
}

Reply Functions::edit(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const bool mine = namesSession(r, "titlePlayerId", p.titleId, true) & namesSession(r, "backendId", p.backendId, false);
  const QString groupId = r.str("groupId", 32);
  const QJsonObject form = r.object("request");
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("the ids do not match the session"));
  QJsonObject details;
  // Read before the clan is looked up, so a faulty form is reported even for an unknown group.
  if (auto refusal = readClanForm(form, "tag", &details)) return *refusal;
  auto clan = backend_.clanById(groupId);
  if (!clan) return refused(QJsonObject{{"errorCode", err::GroupNotFound}});
  // The role text admins marks the leader; create gives it to the founder and promote hands it on.
  if (backend_.roleOf(groupId, p.titleId) != QLatin1String("admins")) return refused(QJsonObject{{"notLeader", true}});
  const qint64 high = backend_.highScore(p.backendId);
  if (details.value("score").toInteger() > high) return refused(QJsonObject{{"score", high}});
  // Replaces the details as a whole with the fields of the form. The name has its own column and
  // is not changed here.
  if (!backend_.store().run(QStringLiteral("UPDATE clans SET details = ? WHERE group_id = ?"),
                            {QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)), groupId}))
    return internalError();
  directory_.refresh(groupId);
  return result(QJsonObject{{"success", true}});
}

// ---------------------------------------------------------------- membership

Reply Functions::join(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const bool mine = namesSession(r, "titlePlayerId", p.titleId, true) & namesSession(r, "backendId", p.backendId, false);
  const QString name = r.str("groupName", 80);
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("the ids do not match the session"));
  auto clan = backend_.clanByName(name);
  if (!clan) return refused(QJsonObject{{"errorCode", err::GroupNotFound}});
  auto& store = backend_.store();
  // Asked before the other rules, so a blocked player hears of the block even when the clan is
  // also closed or full.
  if (store.scalar(QStringLiteral("SELECT 1 FROM clan_blocks WHERE group_id = ? AND title_id = ?"), {clan->id, p.titleId}).isValid())
    return refused(QJsonObject{{"isBlocked", true}});
  // Being in a clan already, a full clan and a score too low are answered with success true plus a
  // field naming the obstacle; only the last reply of this method means the player joined.
  if (auto own = backend_.clanOfMember(p.titleId)) return result(QJsonObject{{"success", true}, {"inGroup", own->name}});
  if (clan->details.value("status").toString().compare("open", Qt::CaseInsensitive) != 0)
    return refused(QJsonObject{{"isClosed", true}});
  if (backend_.memberCount(clan->id) >= kMemberCap) return result(QJsonObject{{"success", true}, {"groupFull", true}});
  const qint64 required = clan->details.value("score").toInteger();
  const qint64 high = backend_.highScore(p.backendId);
  // Equality is enough: a requirement of 1000 admits a High Score of exactly 1000. The reply
  // carries both numbers.
  if (high < required)
    return result(QJsonObject{{"success", true}, {"score", QJsonObject{{"playerScore", high}, {"clanScore", required}}}});
  if (!store.run(QStringLiteral("INSERT INTO clan_members (group_id, title_id, role, joined) VALUES (?, ?, 'members', ?)"),
                 {clan->id, p.titleId, backend_.now()}))
    return internalError();
  directory_.refresh(clan->id);
  return result(QJsonObject{{"success", true}, {"groupName", clan->name}});
}

Reply Functions::leave(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const bool mine = namesSession(r, "titlePlayerId", p.titleId, true);
  const QString name = r.str("groupName", 80);
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("the ids do not match the session"));
  auto clan = backend_.clanByName(name);
  // An unknown clan and a clan the player is not in get the same answer.
  if (!clan || backend_.roleOf(clan->id, p.titleId).isEmpty()) return refused(QJsonObject{{"isNotMember", true}});
  if (!store::inTransaction(backend_.store(), [&] { return backend_.leaveClan(clan->id, p.titleId); })) return internalError();
  // Handles both outcomes: a lower member count moves the entry, and a clan no longer in the store
  // drops out.
  directory_.refresh(clan->id);
  return result(QJsonObject{{"success", true}});
}

Reply Functions::remove(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const bool mine = namesSession(r, "adminPlayerId", p.titleId, true);
  const QString target = r.str("targetPlayerId", 32);
  const bool block = r.boolean("isBlock");
  const QString name = r.str("groupName", 80);
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("adminPlayerId does not match the session"));
  auto clan = backend_.clanByName(name);
  if (!clan) return refused(QJsonObject{{"errorCode", err::GroupNotFound}});
  if (backend_.roleOf(clan->id, p.titleId) != QLatin1String("admins")) return refused(QJsonObject{{"notLeader", true}});
  if (target == p.titleId) return refused(QJsonObject{{"message", "a leader cannot remove themselves"}});
  // A block may also be placed on someone outside the clan, provided the player exists; a plain
  // removal needs a member.
  const bool member = !backend_.roleOf(clan->id, target).isEmpty();
  if (!member && !block) return refused(QJsonObject{{"isNotMember", true}});
  if (!member && !backend_.playerByTitleId(target)) return refused(QJsonObject{{"isNotMember", true}});
  auto& store = backend_.store();
  // Removal and block succeed or fail together, so a player meant to be blocked is not left merely
  // removed and free to join again. For a non-member the DELETE matches no row.
  const bool ok = store::inTransaction(store, [&] {
    if (!store.run(QStringLiteral("DELETE FROM clan_members WHERE group_id = ? AND title_id = ?"), {clan->id, target})) return false;
    if (!block) return true;
    // Blocking somebody a second time hits the conflict clause and still counts as success.
    return store.run(QStringLiteral("INSERT INTO clan_blocks (group_id, title_id) VALUES (?, ?) "
                                    "ON CONFLICT (group_id, title_id) DO NOTHING"),
                     {clan->id, target});
  });
  if (!ok) return internalError();
  directory_.refresh(clan->id);
  return result(QJsonObject{{"success", true}});
}

Reply Functions::promote(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const bool mine = namesSession(r, "adminPlayerId", p.titleId, true);
  const QString target = r.str("targetPlayerId", 32);
  const QString name = r.str("groupName", 80);
  if (!r.ok()) return badRequest(r.error());
  if (!mine) return forbidden(QStringLiteral("adminPlayerId does not match the session"));
  auto clan = backend_.clanByName(name);
  if (!clan) return refused(QJsonObject{{"errorCode", err::GroupNotFound}});
  if (backend_.roleOf(clan->id, p.titleId) != QLatin1String("admins")) return refused(QJsonObject{{"notLeader", true}});
  // Promoting oneself must stop here: both updates below would hit the same row, the second would
  // set it back to members, and the clan would lose its leader.
  if (target == p.titleId || backend_.roleOf(clan->id, target).isEmpty()) return refused(QJsonObject{{"isNotMember", true}});
  auto& store = backend_.store();
  // Leadership changes hands in one transaction; half of it would leave the clan with two leaders.
  const bool ok = store::inTransaction(store, [&] {
    return store.run(QStringLiteral("UPDATE clan_members SET role = 'admins' WHERE group_id = ? AND title_id = ?"), {clan->id, target}) &&
           store.run(QStringLiteral("UPDATE clan_members SET role = 'members' WHERE group_id = ? AND title_id = ?"), {clan->id, p.titleId});
  });
  if (!ok) return internalError();
  // No directory refresh is needed, since an entry holds the member count but no roles.
  return result(QJsonObject{{"success", true}});
}

// ---------------------------------------------------------------- account deletion

Reply Functions::deleteAccount(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString id = r.str("backendId", 32);
  if (!r.ok()) return badRequest(r.error());
  // Only the session's own account; anything else deletes nothing.
  if (id != p.backendId) return forbidden(QStringLiteral("backendId does not match the session"));
  // Looked up before the deletion, while the membership can still be found, so that the clan's
  // entry can be refreshed afterwards.
  const auto clan = backend_.clanOfMember(p.titleId);
  if (!backend_.deleteAccount(p.backendId)) return internalError();
  if (clan) directory_.refresh(clan->id);
  return result(QJsonObject{{"success", true}});
}

}  // namespace corvane::services
