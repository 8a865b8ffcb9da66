// Clans as groups: records, membership, the clan block list and the group's objects (notes).
#include <QJsonDocument>

#include "backend.h"

namespace corvane::services {

namespace {
QJsonObject parseDetails(const QString& s) { return QJsonDocument::fromJson(s.toUtf8()).object(); }

// An EntityKey {Id, Type} of the expected type, or an empty id.
QString entityId(Reader& r, const char* field, const char* type) {
  const QJsonObject key = r.object(field);
  // The key gets a reader of its own, so its error has to be copied to r below: callers read
  // several fields and test only r.ok().
  Reader kr(key);
  const QString id = kr.str("Id", 32);
  const QString t = kr.str("Type", 32);
  // Tested only while both fields could be read, so an unreadable key keeps its own error. A
  // player's key sent as Group is refused here, before its id is looked up among the clans.
  if (kr.ok() && t != QLatin1String(type)) kr.fail(QStringLiteral("%1.Type must be %2").arg(QLatin1String(field), QLatin1String(type)));
  if (!kr.ok()) {
    r.fail(kr.error());
    return {};
  }
  return id;
}
}  // namespace

// The search goes by clanNameKey(), not by the spelling given, so different spellings with the
// same key find the same clan; the Clan carries the stored spelling. No row and a failed query
// both give nullopt.
std::optional<Backend::Clan> Backend::clanByName(const QString& name) {
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT group_id, name, details, created FROM clans WHERE name_key = ?"));
  q.bindValue(0, clanNameKey(name));
  if (!store_.exec(q) || !q.next()) {
    q.finish();
    return std::nullopt;
  }
  // The values are copied out first because finish() ends the query's result. The column numbers
  // follow the SELECT, which clanById() repeats, so a new column has to go into both.
  Clan c{q.value(0).toString(), q.value(1).toString(), parseDetails(q.value(2).toString()), q.value(3).toLongLong()};
  q.finish();
  return c;
}

std::optional<Backend::Clan> Backend::clanById(const QString& id) {
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT group_id, name, details, created FROM clans WHERE group_id = ?"));
  q.bindValue(0, id);
  if (!store_.exec(q) || !q.next()) {
    q.finish();
    return std::nullopt;
  }
  Clan c{q.value(0).toString(), q.value(1).toString(), parseDetails(q.value(2).toString()), q.value(3).toLongLong()};
  q.finish();
  return c;
}

std::optional<Backend::Clan> Backend::clanOfMember(const QString& titleId) {
  QVariant id = store_.scalar(QStringLiteral("SELECT group_id FROM clan_members WHERE title_id = ?"), {titleId});
  if (!id.isValid()) return std::nullopt;
  return clanById(id.toString());
}

QString Backend::roleOf(const QString& groupId, const QString& titleId) {
  QVariant v = store_.scalar(QStringLiteral("SELECT role FROM clan_members WHERE group_id = ? AND title_id = ?"), {groupId, titleId});
  return v.isValid() ? v.toString() : QString();
}

int Backend::memberCount(const QString& groupId) {
  return store_.scalar(QStringLiteral("SELECT COUNT(*) FROM clan_members WHERE group_id = ?"), {groupId}).toInt();
}

bool Backend::leaveClan(const QString& groupId, const QString& titleId) {
  // Read before the delete, as the role goes with the row and is needed further down. Someone who
  // is not a member counts as having left already, so calling this twice does no harm.
  const QString role = roleOf(groupId, titleId);
  if (role.isEmpty()) return true;
  if (!store_.run(QStringLiteral("DELETE FROM clan_members WHERE group_id = ? AND title_id = ?"), {groupId, titleId}))
    return false;
  // The last member takes the clan along. Its notes and blocks go first and its own row last, and
  // && stops at the first statement that fails. No transaction is opened in here, so a caller that
  // needs all or nothing has to supply one.
  if (memberCount(groupId) == 0) {
    return store_.run(QStringLiteral("DELETE FROM clan_objects WHERE group_id = ?"), {groupId}) &&
           store_.run(QStringLiteral("DELETE FROM clan_blocks WHERE group_id = ?"), {groupId}) &&
           store_.run(QStringLiteral("DELETE FROM clans WHERE group_id = ?"), {groupId});
  }
  // A clan keeps a leader: the longest-standing member takes over.
  if (role == QLatin1String("admins") &&
      !store_.scalar(QStringLiteral("SELECT 1 FROM clan_members WHERE group_id = ? AND role = 'admins'"), {groupId}).isValid()) {
    // Equal join times are settled by title id, which makes the choice repeatable: of B and A,
    // both joined at 100, A becomes leader.
    QVariant next = store_.scalar(
        QStringLiteral("SELECT title_id FROM clan_members WHERE group_id = ? ORDER BY joined, title_id LIMIT 1"), {groupId});
    if (next.isValid() &&
        !store_.run(QStringLiteral("UPDATE clan_members SET role = 'admins' WHERE group_id = ? AND title_id = ?"), {groupId, next}))
      return false;
  }
  return true;
}

bool Backend::clanNameAllowed(const QString& name, QString* why) const {
  // Compared with clanNameKey() of the name, so an entry has to be written in the form that
  // function returns or it matches nothing.
  static const QStringList channels{"global", "limers", "pros only"};
  // Only the trimmed name is judged: "  abc " has length 3 and passes the length test. The
  // caller's string stays as it was, so trimming what gets stored is up to the caller. why is set
  // only when the answer is false.
  const QString trimmed = name.trimmed();
  const int len = int(trimmed.size());
  if (len < 3 || len > 20 || !text::isTextOnly(trimmed)) {
    *why = QStringLiteral("a clan name needs 3 to 20 letters, digits, blanks or . ! , ( ) '");
    return false;
  }
  if (channels.contains(clanNameKey(trimmed)) || !profanity_.check(trimmed)) {
    *why = QStringLiteral("this clan name is not available");
    return false;
  }
  return true;
}

QJsonArray Backend::clanNotes(const QString& groupId) {
  QJsonArray notes;
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT name, data FROM clan_objects WHERE group_id = ? ORDER BY name"));
  q.bindValue(0, groupId);
  if (!store_.exec(q)) return notes;
  while (q.next()) {
    QJsonObject note = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
    const QString name = q.value(0).toString();
    // The slot name decides the id, over any id in the stored JSON: "note2" gives 2.
    if (name.startsWith(QLatin1String("note"))) note.insert("id", name.mid(4).toInt());
    notes.append(note);
  }
  q.finish();
  return notes;
}

Reply Backend::unblockFromGroup(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString groupId = entityId(r, "Group", "group");
  const QString target = entityId(r, "Entity", "title_player_account");
  if (!r.ok()) return badRequest(r.error());
  if (!clanById(groupId)) return errorReply(404, err::GroupNotFound, "GroupNotFound", "no such clan");
  if (roleOf(groupId, p.titleId) != QLatin1String("admins"))
    return errorReply(403, err::Forbidden, "NotLeader", "only a leader of the clan can lift a block");
  // A DELETE that matches no row is no SQL error, so lifting a block that is not there also
  // succeeds.
  if (!store_.run(QStringLiteral("DELETE FROM clan_blocks WHERE group_id = ? AND title_id = ?"), {groupId, target}))
    return internalError();
  return okReply({});
}

Reply Backend::getObjects(const Player& p, const QJsonObject& body) {
  Reader r(body);
  const QString groupId = entityId(r, "Entity", "group");
  if (!r.ok()) return badRequest(r.error());
  if (!clanById(groupId)) return errorReply(404, err::GroupNotFound, "GroupNotFound", "no such clan");
  // The notes are for the clan's members.
  if (roleOf(groupId, p.titleId).isEmpty())
    return errorReply(403, err::Forbidden, "NotMember", "only the clan's members can read its notes");
  // Keyed by slot name, so an empty slot is simply absent; clanNotes() returns the same rows as a
  // plain array instead.
  QJsonObject objects;
  QSqlQuery& q = store_.prepare(QStringLiteral("SELECT name, data FROM clan_objects WHERE group_id = ? ORDER BY name"));
  q.bindValue(0, groupId);
  if (!store_.exec(q)) return internalError();
  while (q.next())
    objects.insert(q.value(0).toString(),
                   QJsonObject{{"ObjectName", q.value(0).toString()},
                               {"DataObject", QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object()}});
  q.finish();
  return okReply(QJsonObject{{"Objects", objects}});
}

// Works in two passes: each entry is checked and turned into an Op first, and the database is
// written only after that, so one bad entry in the request leaves the notes as they were.
Reply Backend::setObjects(const Player& p, const QJsonObject& body) {
  static const QStringList kSlots{"note1", "note2", "note3"};
  Reader r(body);
  const QString groupId = entityId(r, "Entity", "group");
  const QJsonArray list = r.array("Objects", 3);
  if (!r.ok()) return badRequest(r.error());
  struct Op {
    QString name;
    bool remove;
    QJsonObject data;
  };
  QList<Op> ops;
  for (const auto& v : list) {
    if (!v.isObject()) return badRequest(QStringLiteral("Objects must hold objects"));
    Reader o(v.toObject());
    const QString name = o.str("ObjectName", 16);
    const bool remove = o.boolean("DeleteObject");
    const QJsonObject data = o.object("DataObject", !remove);
    if (!o.ok()) return badRequest(o.error());
    if (!kSlots.contains(name)) return invalidValue(QStringLiteral("only note1, note2 and note3 can be stored"));
    Op op{name, remove, {}};
    if (!remove) {
      Reader d(data);
      const QString title = d.str("title", 16);
      const QString body = d.str("body", 640);
      const qint64 icon = d.integer("icon", 1, 6, false, 1);
      d.str("created", 32, false);  // the device's clock is not trusted: the note is stamped here
      if (!d.ok()) return badRequest(d.error());
      if (text::byteLength(title) < 3 || !text::isTextOnly(title) || !profanity_.check(title))
        return invalidValue(QStringLiteral("title needs 3 to 16 bytes of plain text"));
      if (text::byteLength(body) < 32 || !text::isTextOnly(body) || !profanity_.check(body))
        return invalidValue(QStringLiteral("body needs 32 to 640 bytes of plain text"));
      // The sender is the writing leader and the time is this server's, whatever the request says.
      op.data = QJsonObject{{"title", title}, {"body", body}, {"icon", icon}, {"sender", p.displayName},
                            {"created", isoTime(now())}, {"id", name.mid(4).toInt()}};
    }
    ops.append(op);
  }
  if (!clanById(groupId)) return errorReply(404, err::GroupNotFound, "GroupNotFound", "no such clan");
  if (roleOf(groupId, p.titleId) != QLatin1String("admins"))
    return errorReply(403, err::Forbidden, "NotLeader", "only a leader of the clan can change its notes");
  // A note goes only into a free slot: of two leaders who both saw a slot free, the second is
  // told so instead of replacing the first one's note.
  QString taken;
  // The operations run in list order, and each sees what earlier ones did. Deleting note1 and then
  // writing note1 therefore replaces a note in one request, while the write placed first is
  // refused if the slot is full.
  const bool ok = store::inTransaction(store_, [&] {
    for (const Op& op : ops) {
      if (op.remove) {
        if (!store_.run(QStringLiteral("DELETE FROM clan_objects WHERE group_id = ? AND name = ?"), {groupId, op.name}))
          return false;
        continue;
      }
      if (store_.scalar(QStringLiteral("SELECT 1 FROM clan_objects WHERE group_id = ? AND name = ?"), {groupId, op.name}).isValid()) {
        // Remembered so that the reply can tell a full slot from a database failure. It also
        // catches a slot named twice: the second write to note1 finds the row of the first, and
        // the whole request is given up.
        taken = op.name;
        return false;
      }
      if (!store_.run(QStringLiteral("INSERT INTO clan_objects (group_id, name, data) VALUES (?, ?, ?)"),
                      {groupId, op.name, QString::fromUtf8(QJsonDocument(op.data).toJson(QJsonDocument::Compact))}))
        return false;
    }
    return true;
  });
  if (!ok && taken.isEmpty())  // another process may have written the slot meanwhile
    for (const Op& op : ops)
      if (!op.remove &&
          store_.scalar(QStringLiteral("SELECT 1 FROM clan_objects WHERE group_id = ? AND name = ?"), {groupId, op.name}).isValid())
        taken = op.name;
  // Tested ahead of ok, because a taken slot makes the transaction fail too and would otherwise be
  // answered as an internal error.
  if (!taken.isEmpty())
    return errorReply(409, err::NoteSlotTaken, "NoteSlotTaken",
                      QStringLiteral("%1 already holds a note; delete it first or write into a free slot").arg(taken));
  if (!ok) return internalError();
  return okReply({});
}

}  // namespace corvane::services
