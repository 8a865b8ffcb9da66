#pragma once
// One database connection (SQLite in WAL mode, or PostgreSQL) with the services' schema.
// Every statement is prepared; prepared statements are kept per SQL text and reused.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace corvane::store {

// The rows of one read, copied out of the driver so they can cross threads.
struct Rows {
  bool ok = false;
  QList<QVariantList> rows;
};

class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // databaseUrl empty: SQLite file corvane.db under dataDir. Otherwise a PostgreSQL URL
  // postgresql://user:password@host:port/dbname (?host=/socket/dir also understood).
  // A reader only reads: it leaves the schema to the connection that owns the store.
  enum class Use { Owner, Reader };
  bool open(const QString& dataDir, const QString& databaseUrl, QString* error, Use use = Use::Owner);
  void close();
  bool isPostgres() const { return postgres_; }
  QSqlDatabase database() const;

  // A prepared statement for `sql`, bound values cleared. Valid until the next call with the same text.
  QSqlQuery& prepare(const QString& sql);
  // Prepares, binds positionally and runs. Logs and returns false on failure.
  bool exec(QSqlQuery& q);
  bool run(const QString& sql, const QVariantList& values = {});
  // Every row of a prepared statement.
  Rows select(const QString& sql, const QVariantList& values);
  // First column of the first row, or an invalid QVariant.
  QVariant scalar(const QString& sql, const QVariantList& values = {});

  bool begin();
  bool commit();
  void rollback();

  QString lastError() const { return lastError_; }

 private:
  bool createSchema(QString* error);
  QString connectionName_;
  bool postgres_ = false;
  QHash<QString, std::shared_ptr<QSqlQuery>> cache_;
  QString lastError_;
};

// Runs `fn` inside a transaction; commits when it returns true, rolls back otherwise.
template <typename Fn>
bool inTransaction(Store& store, Fn&& fn) {
  if (!store.begin()) return false;
  if (!fn()) {
    store.rollback();
    return false;
  }
  if (!store.commit()) {
    store.rollback();
    return false;
  }
  return true;
}

}  // namespace corvane::store
