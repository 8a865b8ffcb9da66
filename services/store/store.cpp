#include "store.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

namespace corvane::store {

namespace {
QAtomicInt connectionCounter;

// Each statement is one DDL line; `%ID%` becomes an auto-numbered key of the engine.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS players ("
    " backend_id TEXT PRIMARY KEY, title_id TEXT NOT NULL UNIQUE, email TEXT NOT NULL UNIQUE,"
    " display_name TEXT NOT NULL, display_key TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
    " contact_email TEXT, avatar_url TEXT, created BIGINT NOT NULL, last_login BIGINT,"
    " banned INTEGER NOT NULL DEFAULT 0, ban_reason TEXT, ban_until BIGINT)",
    "CREATE TABLE IF NOT EXISTS sessions (ticket_hash TEXT PRIMARY KEY, backend_id TEXT NOT NULL,"
    " created BIGINT NOT NULL, expires BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_player ON sessions (backend_id)",
    "CREATE TABLE IF NOT EXISTS recovery (token_hash TEXT PRIMARY KEY, backend_id TEXT NOT NULL,"
    " expires BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS user_data (backend_id TEXT NOT NULL, key TEXT NOT NULL,"
    " value TEXT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY (backend_id, key))",
    "CREATE TABLE IF NOT EXISTS stats (backend_id TEXT NOT NULL, name TEXT NOT NULL,"
    " value BIGINT NOT NULL, version INTEGER NOT NULL, PRIMARY KEY (backend_id, name))",
    "CREATE INDEX IF NOT EXISTS stats_board ON stats (name, version, value, backend_id)",
    "CREATE TABLE IF NOT EXISTS stat_posts (backend_id TEXT PRIMARY KEY, posted BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS friends (backend_id TEXT NOT NULL, friend_id TEXT NOT NULL,"
    " created BIGINT NOT NULL, PRIMARY KEY (backend_id, friend_id))",
    "CREATE TABLE IF NOT EXISTS reports (id %ID%, reporter TEXT NOT NULL, reported TEXT NOT NULL,"
    " reason TEXT NOT NULL, comment TEXT NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS news (id %ID%, news_id TEXT NOT NULL UNIQUE, title TEXT NOT NULL,"
    " body TEXT NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS clans (group_id TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, details TEXT NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS clan_members (group_id TEXT NOT NULL, title_id TEXT NOT NULL UNIQUE,"
    " role TEXT NOT NULL, joined BIGINT NOT NULL, PRIMARY KEY (group_id, title_id))",
    "CREATE TABLE IF NOT EXISTS clan_blocks (group_id TEXT NOT NULL, title_id TEXT NOT NULL,"
    " PRIMARY KEY (group_id, title_id))",
    "CREATE TABLE IF NOT EXISTS clan_objects (group_id TEXT NOT NULL, name TEXT NOT NULL,"
    " data TEXT NOT NULL, PRIMARY KEY (group_id, name))",
    "CREATE TABLE IF NOT EXISTS chat_messages (id %ID%, app_id TEXT NOT NULL, channel TEXT NOT NULL,"
    " message TEXT NOT NULL, created BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS chat_channel ON chat_messages (app_id, channel, id)",
    "CREATE TABLE IF NOT EXISTS revocations (id %ID%, backend_id TEXT NOT NULL, kind INTEGER NOT NULL,"
    " created BIGINT NOT NULL)",
};
}  // namespace

Store::Store() : connectionName_(QStringLiteral("corvane-store-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Store::~Store() { close(); }

void Store::close() {
  cache_.clear();
  if (QSqlDatabase::contains(connectionName_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
  }
}

QSqlDatabase Store::database() const { return QSqlDatabase::database(connectionName_, false); }

bool Store::open(const QString& dataDir, const QString& databaseUrl, QString* error, Use use) {
  close();
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    close();
    return false;
  };
  if (databaseUrl.isEmpty()) {
    postgres_ = false;
    if (use == Use::Owner && !QDir().mkpath(dataDir)) return fail(QStringLiteral("cannot create data folder %1").arg(dataDir));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("corvane.db")));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) return fail(db.lastError().text());
    // WAL lets operator commands run beside the server; FULL makes a commit survive a crash.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
      QSqlQuery q(db);
      if (!q.exec(QString::fromLatin1(pragma))) return fail(q.lastError().text());
    }
  } else {
    QUrl url(databaseUrl);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
      return fail(QStringLiteral("the database URL must be postgresql://user:password@host:port/dbname"));
    postgres_ = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    QUrlQuery query(url);
    QString host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                                                               : url.host();
    if (!host.isEmpty()) db.setHostName(host);
    if (url.port() > 0) db.setPort(url.port());
    QString name = url.path(QUrl::FullyDecoded);
    if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    db.setDatabaseName(name);
    if (!url.userName().isEmpty()) db.setUserName(url.userName(QUrl::FullyDecoded));
    if (!url.password().isEmpty()) db.setPassword(url.password(QUrl::FullyDecoded));
    if (!db.open()) return fail(db.lastError().text());
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
  }
  QString why;
  if (use == Use::Owner && !createSchema(&why)) return fail(why);
  return true;
}

bool Store::createSchema(QString* error) {
  QSqlDatabase db = database();
  const QString idType = postgres_ ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  if (!db.transaction()) {
    *error = db.lastError().text();
    return false;
  }
  for (const char* ddl : kSchema) {
    QString sql = QString::fromLatin1(ddl);
    sql.replace(QStringLiteral("%ID%"), idType);
    QSqlQuery q(db);
    if (!q.exec(sql)) {
      *error = q.lastError().text();
      db.rollback();
      return false;
    }
  }
  return db.commit();
}

QSqlQuery& Store::prepare(const QString& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    auto q = std::make_shared<QSqlQuery>(database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
      lastError_ = q->lastError().text();
      qWarning().noquote() << "store: cannot prepare:" << lastError_;
    }
    it = cache_.insert(sql, q);
  }
  QSqlQuery& q = **it;
  q.finish();
  return q;
}

bool Store::exec(QSqlQuery& q) {
  if (!q.exec()) {
    lastError_ = q.lastError().text();
    qWarning().noquote() << "store: statement failed:" << lastError_;
    return false;
  }
  return true;
}

bool Store::run(const QString& sql, const QVariantList& values) {
  QSqlQuery& q = prepare(sql);
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  bool ok = exec(q);
  q.finish();
  return ok;
}

Rows Store::select(const QString& sql, const QVariantList& values) {
  QSqlQuery& q = prepare(sql);
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  Rows out;
  out.ok = exec(q);
  if (out.ok) {
    const int columns = q.record().count();
    while (q.next()) {
      QVariantList row;
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) row.append(q.value(c));
      out.rows.append(std::move(row));
    }
  }
  q.finish();
  return out;
}

QVariant Store::scalar(const QString& sql, const QVariantList& values) {
  QSqlQuery& q = prepare(sql);
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  QVariant v;
  if (exec(q) && q.next()) v = q.value(0);
  q.finish();
  return v;
}

bool Store::begin() {
  if (!database().transaction()) {
    lastError_ = database().lastError().text();
    return false;
  }
  return true;
}

bool Store::commit() {
  if (!database().commit()) {
    lastError_ = database().lastError().text();
    qWarning().noquote() << "store: commit failed:" << lastError_;
    return false;
  }
  return true;
}

void Store::rollback() { database().rollback(); }

}  // namespace corvane::store
