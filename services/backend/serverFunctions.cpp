// The app's server functions, called by name through ExecuteFunction. Each acts as the
// session's player: an id parameter that names someone else is answered with what the
// session's player may see.
#include <QJsonDocument>

#include "backend.h"
#include "crypto.h"
#include "statistics.h"

namespace corvane::services {

namespace {
// The pictures of the app's avatar sheet.
constexpr int kAvatarCount = 180;

// An error with a status wins over any result. A missing result without an error still gives an ok
// reply, only without FunctionResult.
Reply functionReply(const QString& name, const std::optional<QJsonObject>& result, const Reply& error) {
  if (error.status != 0) return error;
  QJsonObject data{{"FunctionName", name}};
  if (result) data.insert("FunctionResult", *result);
  return okReply(data);
}
}  // namespace

Reply Backend::executeFunction(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString name = r.str("FunctionName", 64);
  const QJsonObject args = r.object("FunctionParameter", false);
  r.boolean("GeneratePlayStreamEvent");
  if (!r.ok()) return badRequest(r.error());
  using Fn = std::optional<QJsonObject> (Backend::*)(const Player&, const QJsonObject&, Reply*);
  // Built once and matched by exact name. A new function needs the signature of Fn and an entry
  // here; it reports failure by filling the Reply, and what it returns goes out as FunctionResult.
  static const QHash<QString, Fn> functions{
      {"GetClientClanDetails", &Backend::fnGetClientClanDetails},
      {"GetPlayerInfoAndRelations", &Backend::fnGetPlayerInfoAndRelations},
      {"UpdatePlayerProfile", &Backend::fnUpdatePlayerProfile},
      {"GetBlockedPlayerProfiles", &Backend::fnGetBlockedPlayerProfiles},
      {"GetClanFullDetails", &Backend::fnGetClanFullDetails},
      {"GetPlayerProfiles", &Backend::fnGetPlayerProfiles},
      {"GetBlockedProfiles", &Backend::fnGetBlockedProfiles},
  };
  const auto it = functions.constFind(name);
  if (it == functions.constEnd())
    return errorReply(404, err::UnknownRoute, "FunctionNotFound", QStringLiteral("no server function %1").arg(name));
  Reply error;
  // 0 is no HTTP status and so stands for "no error" until the function writes a reply into it;
  // functionReply() relies on this.
  error.status = 0;
  const auto result = (this->*(*it))(p, args, &error);
  return functionReply(name, result, error);
}

std::optional<QJsonObject> Backend::fnGetClientClanDetails(const Player& p, const QJsonObject&, Reply*) {
  QJsonObject result;
  if (auto clan = clanOfMember(p.titleId)) {
    result.insert("groupName", clan->name);
    result.insert("groupId", clan->id);
    result.insert("details", clan->details);
  }
  QJsonArray friends;
  // The inner join leaves out friends whose player row is gone. The id as second sort key keeps
  // friends added at the same time in a fixed order.
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT f.friend_id, p.display_name FROM friends f JOIN players p ON p.backend_id = f.friend_id "
      "WHERE f.backend_id = ? ORDER BY f.created, f.friend_id"));
  q.bindValue(0, p.backendId);
  if (store_.exec(q))
    while (q.next()) friends.append(QJsonObject{{"BackendId", q.value(0).toString()}, {"TitleDisplayName", q.value(1).toString()}});
  q.finish();
  result.insert("friends", friends);
  return result;
}

std::optional<QJsonObject> Backend::fnGetPlayerInfoAndRelations(const Player&, const QJsonObject& args, Reply* error) {
  Reader r(args);
  const QString target = r.str("targetBackendId", 32);
  if (!r.ok()) {
    *error = badRequest(r.error());
    return std::nullopt;
  }
  // The ordinary path: the session's player is already known here, so no ticket goes into the
  // statement and playerInfoFromRows() is told not to expect a session row. The two arguments have
  // to agree, or calls would be answered as not authenticated.
  const DeferredRead read = playerInfoRead(target, nullptr);
  return playerInfoFromRows(target, false, store_.select(read.sql, read.values), error);
}

// The hot read: a well-formed GetPlayerInfoAndRelations call with a ticket is answered from one
// statement that also checks the session. Anything else takes the ordinary path.
std::optional<DeferredRead> Backend::sessionPlayerInfo(const QString& ticket, const QJsonObject& body) {
  if (!plausibleTicket(ticket)) return std::nullopt;
  Reader r(body);
  const QString name = r.str("FunctionName", 64);
  const QJsonObject args = r.object("FunctionParameter", false);
  r.boolean("GeneratePlayStreamEvent");
  // Bad input is not answered here; executeFunction() reads the same fields again and words the
  // error, so the limits in both have to stay equal.
  if (!r.ok() || name != QLatin1String("GetPlayerInfoAndRelations")) return std::nullopt;
  Reader a(args);
  const QString target = a.str("targetBackendId", 32);
  if (!a.ok()) return std::nullopt;
  DeferredRead read = playerInfoRead(target, &ticket);
  // finish runs when the rows have arrived, so target and name are captured by value. The ticket
  // is not needed then: playerInfoRead() has already put its hash into the values. The Backend has
  // to outlive the read because this is captured.
  read.finish = [this, target, name](const store::Rows& rows) {
    Reply error;
    error.status = 0;
    const auto result = playerInfoFromRows(target, true, rows, &error);
    return functionReply(name, result, error);
  };
  return read;
}

// The parts joined by UNION ALL need the same number of columns, so each has eleven: the tag, its
// own values, and NULLs where those run short. Numbers are cast to text to share columns with
// strings, and playerInfoFromRows() picks them by position; a column moved here has to move there
// as well.
DeferredRead Backend::playerInfoRead(const QString& target, const QString* ticket) const {
  // One statement: the player with the clan (tag 0), the public user data (tag 1) and the
  // statistics (tag 2); with a ticket also the session's player (tag 3), read in the same
  // snapshot so a ban or a removed session is seen exactly as by a separate check.
  // Only the profile keys are public; the block list and moderation flags are not.
  static const QString body = QStringLiteral(
      "SELECT 0, p.display_name, p.avatar_url, CAST(p.created AS TEXT), CAST(p.last_login AS TEXT), c.name, c.details, "
      "NULL, NULL, NULL, NULL "
      "FROM players p LEFT JOIN clan_members m ON m.title_id = p.title_id LEFT JOIN clans c ON c.group_id = m.group_id "
      "WHERE p.backend_id = ? "
      "UNION ALL SELECT 1, key, value, CAST(updated AS TEXT), NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM user_data "
      "WHERE backend_id = ? AND key IN ('status', 'avatarFrame', 'playerFrame') "
      "UNION ALL SELECT 2, name, CAST(value AS TEXT), CAST(version AS TEXT), NULL, NULL, NULL, NULL, NULL, NULL, NULL "
      "FROM stats WHERE backend_id = ?");
  static const QString withSession = QStringLiteral(
      "SELECT 3, sp.backend_id, sp.title_id, sp.email, sp.display_name, sp.avatar_url, CAST(sp.created AS TEXT), "
      "CAST(sp.last_login AS TEXT), CAST(sp.banned AS TEXT), sp.ban_reason, CAST(sp.ban_until AS TEXT) "
      "FROM sessions s JOIN players sp ON sp.backend_id = s.backend_id WHERE s.ticket_hash = ? AND s.expires > ? "
      "UNION ALL ") + body;
  DeferredRead read;
  read.sql = ticket ? withSession : body;
  // Values are bound by position. The session part comes first in the text, so its hash and time
  // go first, followed by target once for each of the three other parts: five values with a
  // ticket, three without.
  if (ticket) read.values << crypto::ticketHash(*ticket) << now();
  read.values << target << target << target;
  return read;
}

std::optional<QJsonObject> Backend::playerInfoFromRows(const QString& target, bool withSession, const store::Rows& rows,
                                                       Reply* error) {
  if (!rows.ok) {
    *error = internalError();
    return std::nullopt;
  }
  std::optional<Player> session;
  bool found = false;
  QJsonObject info, custom, statistics;
  qint64 high = 0;
  bool hasHigh = false;
  // UNION ALL promises no row order, so the loop only collects; whether a session or a player was
  // found is judged after it.
  for (const QVariantList& row : rows.rows) {
    switch (row.value(0).toInt()) {
      case 0: {
        found = true;
        info.insert("created", isoTime(row.value(3).toLongLong()));
        info.insert("displayName", row.value(1).toString());
        if (!row.value(2).isNull() && !row.value(2).toString().isEmpty()) info.insert("avatarUrl", row.value(2).toString());
        if (!row.value(4).isNull()) info.insert("lastLogin", isoTime(row.value(4).toLongLong()));
        // The LEFT JOINs give a NULL clan name to a player without a clan, and then neither group
        // nor groupData is sent. A missing frame or sprite counts as 1.
        if (!row.value(5).isNull()) {
          const QJsonObject details = QJsonDocument::fromJson(row.value(6).toString().toUtf8()).object();
          info.insert("group", QJsonObject{{"GroupName", row.value(5).toString()}});
          info.insert("groupData",
                      QJsonObject{{"frame", details.value("frame").toInt(1)}, {"sprite", details.value("sprite").toInt(1)}});
        }
        break;
      }
      case 3:
        session = playerFromValues(row, 1);
        break;
      case 1:
        custom.insert(row.value(1).toString(),
                      QJsonObject{{"Value", row.value(2).toString()}, {"LastUpdated", isoTime(row.value(3).toLongLong())}});
        break;
      default: {
        const QString n = row.value(1).toString();
        // A value counts only for the version it was stored under. If the row has version 7 and
        // the current key is 8, a stored 900 is shown as 0.
        const qint64 v = row.value(3).toLongLong() == currentVersionKey(n) ? row.value(2).toString().toLongLong() : 0;
        statistics.insert(n, v);
        if (n == QLatin1String("High Score")) {
          high = v;
          hasHigh = true;
        }
      }
    }
  }
  // Judged before found: a caller without a session, or with a banned one, gets that answer even
  // if the target does not exist.
  if (withSession) {
    if (!session) {
      *error = notAuthenticated();
      return std::nullopt;
    }
    if (session->banned) {
      *error = bannedReply(*session);
      return std::nullopt;
    }
  }
  if (!found) return QJsonObject{};  // a result without data: no such player
  info.insert("customData", custom);
  info.insert("statistics", statistics);
  if (hasHigh)
    info.insert("rank", QJsonObject{{"High Score", QJsonObject{{"rank", rankOn(QStringLiteral("High Score"), 0, high, target)}}}});
  return QJsonObject{{"data", info}};
}

// Changes only the fields that were sent, which r.has() tells. Everything is checked before the
// first write, and only the first problem found is reported.
std::optional<QJsonObject> Backend::fnUpdatePlayerProfile(const Player& p, const QJsonObject& args, Reply* error) {
  Reader r(args);
  const QString avatar = r.str("AvatarUrl", 8, false);
  const QString status = r.str("status", 512, false);
  const QString avatarFrame = r.str("avatarFrame", 2, false);
  const QString playerFrame = r.str("playerFrame", 2, false);
  if (!r.ok()) {
    *error = badRequest(r.error());
    return std::nullopt;
  }
  auto inRange = [](const QString& s, int lo, int hi) {
    bool ok = false;
    const int n = s.toInt(&ok);
    // The comparison with the number's own text lets one spelling through: "7" passes, while "07"
    // also reads as 7 but is turned down. An empty string already fails in toInt().
    return ok && n >= lo && n <= hi && s == QString::number(n);
  };
  QString why;
  if (!r.has("AvatarUrl") && !r.has("status") && !r.has("avatarFrame") && !r.has("playerFrame"))
    why = QStringLiteral("nothing to change");
  else if (r.has("AvatarUrl") && !inRange(avatar, 1, kAvatarCount))
    why = QStringLiteral("AvatarUrl must be an avatar number from 1 to %1").arg(kAvatarCount);
  else if (r.has("status") && (status.size() < 3 || status.size() > 128 || !text::isTextOnly(status) || !profanity_.check(status)))
    why = QStringLiteral("status needs 3 to 128 characters of plain text");
  else if (r.has("avatarFrame") && !inRange(avatarFrame, 1, 6))
    why = QStringLiteral("avatarFrame must be 1 to 6");
  else if (r.has("playerFrame") && !inRange(playerFrame, 1, 3))
    why = QStringLiteral("playerFrame must be 1 to 3");
  if (!why.isEmpty()) {
    *error = invalidValue(why);
    return std::nullopt;
  }
  QJsonArray updated;
  const bool ok = store::inTransaction(store_, [&] {
    if (r.has("AvatarUrl")) {
      if (!store_.run(QStringLiteral("UPDATE players SET avatar_url = ? WHERE backend_id = ?"), {avatar, p.backendId})) return false;
      updated.append("AvatarUrl");
    }
    // The avatar is a column of players, these three are rows of user_data under the names they
    // have in the request. playerInfoRead() lists the same keys, so a field added here stays out
    // of its answer until it is named there too.
    const QPair<const char*, QString> keys[] = {{"status", status}, {"avatarFrame", avatarFrame}, {"playerFrame", playerFrame}};
    for (const auto& [k, v] : keys) {
      if (!r.has(k)) continue;
      if (!setUserData(p.backendId, QLatin1String(k), v)) return false;
      updated.append(QLatin1String(k));
    }
    return true;
  });
  if (!ok) {
    boardsChanged();
    *error = internalError();
    return std::nullopt;
  }
  // Done after the transaction has succeeded, so the row profiles do not take on an avatar that
  // was never stored.
  if (r.has("AvatarUrl")) profileChanged(p.backendId, [&](RowProfile& row) { row.avatarUrl = avatar; });
  return QJsonObject{{"updated", updated}};
}

std::optional<QJsonObject> Backend::fnGetBlockedPlayerProfiles(const Player& p, const QJsonObject&, Reply*) {
  // Always the session's own list, whatever bkId names.
  QVariant v = store_.scalar(QStringLiteral("SELECT value FROM user_data WHERE backend_id = ? AND key = ?"),
                             {p.backendId, QStringLiteral("blocked")});
  QJsonArray ids, profiles;
  if (v.isValid())
    for (const QString& id : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      // Each id stays in BlockedList, but Profiles holds only those with a player. For "A,,B"
      // where B no longer exists, the list is A and B and the profiles are A alone, so the two
      // cannot be matched by index.
      ids.append(id);
      if (auto b = playerByBackendId(id)) profiles.append(QJsonObject{{"BackendId", b->backendId}, {"DisplayName", b->displayName}});
    }
  return QJsonObject{{"Profiles", profiles}, {"BlockedList", ids}};
}

std::optional<QJsonObject> Backend::fnGetClanFullDetails(const Player& p, const QJsonObject& args, Reply* error) {
  Reader r(args);
  const QString name = r.str("groupName", 64);
  if (!r.ok()) {
    *error = badRequest(r.error());
    return std::nullopt;
  }
  auto clan = clanByName(name);
  if (!clan) return QJsonObject{{"errorCode", err::GroupNotFound}};
  QJsonArray members;
  bool isMember = false;
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT m.title_id, p.backend_id, m.role FROM clan_members m JOIN players p ON p.title_id = m.title_id "
      "WHERE m.group_id = ? ORDER BY m.joined, m.title_id"));
  q.bindValue(0, clan->id);
  if (store_.exec(q))
    while (q.next()) {
      // Membership falls out of the walk through the members, without a query of its own. If the
      // member query fails, isMember stays false and no notes are sent.
      if (q.value(0).toString() == p.titleId) isMember = true;
      members.append(QJsonObject{{"entityId", q.value(0).toString()}, {"backendId", q.value(1).toString()},
                                 {"roleId", q.value(2).toString()}});
    }
  q.finish();
  // Notes are clan business: a visitor gets none.
  return QJsonObject{{"group", QJsonObject{{"GroupName", clan->name}, {"Group", QJsonObject{{"Id", clan->id}}}}},
                     {"details", clan->details},
                     {"notes", isMember ? clanNotes(clan->id) : QJsonArray{}},
                     {"isMember", isMember},
                     {"members", members}};
}

std::optional<QJsonObject> Backend::fnGetPlayerProfiles(const Player&, const QJsonObject& args, Reply* error) {
  Reader r(args);
  const QJsonArray ids = r.array("TitlePlayerIds", 20);
  if (!r.ok()) {
    *error = badRequest(r.error());
    return std::nullopt;
  }
  QJsonArray profiles;
  // One malformed id refuses the whole call, but a well-formed id without a player is skipped. The
  // answer can be shorter than the request, so entries are matched by Id and not by position.
  for (const auto& id : ids) {
    if (!id.isString() || id.toString().size() > 32) {
      *error = badRequest(QStringLiteral("TitlePlayerIds must hold ids"));
      return std::nullopt;
    }
    if (auto t = playerByTitleId(id.toString())) {
      QJsonObject o{{"Id", t->titleId}, {"DisplayName", t->displayName}};
      if (!t->avatarUrl.isEmpty()) o.insert("AvatarUrl", t->avatarUrl);
      profiles.append(o);
    }
  }
  return QJsonObject{{"Profiles", profiles}};
}

std::optional<QJsonObject> Backend::fnGetBlockedProfiles(const Player& p, const QJsonObject& args, Reply* error) {
  Reader r(args);
  const QString groupId = r.str("GroupId", 32);
  if (!r.ok()) {
    *error = badRequest(r.error());
    return std::nullopt;
  }
  // Both refusals travel inside an ok reply as an error field; the Reply is filled only for
  // malformed parameters.
  if (!clanById(groupId)) return QJsonObject{{"error", "no such clan"}};
  if (roleOf(groupId, p.titleId) != QLatin1String("admins"))
    return QJsonObject{{"error", "only a leader of the clan can see its blocked players"}};
  QJsonArray profiles;
  // The LEFT JOIN keeps a block whose player row is gone; it is sent with its Id alone, so a
  // leader can still see it and lift it through unblockFromGroup().
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT b.title_id, p.display_name FROM clan_blocks b LEFT JOIN players p ON p.title_id = b.title_id "
      "WHERE b.group_id = ? ORDER BY b.title_id"));
  q.bindValue(0, groupId);
  if (store_.exec(q))
    while (q.next()) {
      QJsonObject o{{"Id", q.value(0).toString()}};
      if (!q.value(1).isNull()) o.insert("DisplayName", q.value(1).toString());
      profiles.append(o);
    }
  q.finish();
  return QJsonObject{{"Profiles", profiles}};
}

}  // namespace corvane::services
