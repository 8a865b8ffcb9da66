#pragma once
// The backend's handlers without HTTP, on a fresh store of either engine ("sqlite", "postgres")
// and a clock the test moves.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

#include "backend.h"
#include "crypto.h"

namespace corvane::services::backendtest {

// A database of its own on the test's PostgreSQL server; empty with *why when there is none.
inline QString pgDatabase(QString* why) {
  const QString base = qEnvironmentVariable("CORVANE_TEST_PG_URL");
  if (base.isEmpty()) {
    *why = "PostgreSQL is not available: " + (qEnvironmentVariableIsSet("CORVANE_TEST_PG_ERROR")
                                                  ? qEnvironmentVariable("CORVANE_TEST_PG_ERROR")
                                                  : QStringLiteral("CORVANE_TEST_PG_URL is not set (run through tools/run-tests)"));
    return {};
  }
  const QUrl url(base);
  const QString name = QStringLiteral("u_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "mk-" + name);
    db.setHostName(QUrlQuery(url).queryItemValue("host", QUrl::FullyDecoded));
    db.setUserName(url.userName());
    db.setDatabaseName(url.path().mid(1));
    if (!db.open() || !QSqlQuery(db).exec("CREATE DATABASE " + name)) *why = "cannot make a database: " + db.lastError().text();
  }
  QSqlDatabase::removeDatabase("mk-" + name);
  QUrl out(url);
  out.setPath("/" + name);
  return why->isEmpty() ? out.toString() : QString();
}

class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(crypto::init());
    QString why;
    if (GetParam() == "postgres") {
      url = pgDatabase(&why);
      ASSERT_FALSE(url.isEmpty()) << why.toStdString();
    }
    ASSERT_TRUE(store.open(dir.path(), url, &why)) << why.toStdString();
    ASSERT_TRUE(ServiceSettings::load(CORVANE_SETTINGS_FILE, &settings, &why)) << why.toStdString();
    options.dataDir = dir.path();
    options.clock = [this] { return clock; };
    options.statsIntervalMs = 0;  // most tests post one game after another; some set their own
    backend = std::make_unique<Backend>(store, settings, options);
  }
  // A new backend on the same store with `options` (the services started again).
  void restart() { backend = std::make_unique<Backend>(store, settings, options); }

  Reply post(const QString& op, const QJsonObject& body, const QString& ticket = {}) {
    Request r;
    r.path = "/api/" + op;
    r.body = QJsonDocument(body).toJson();
    if (!ticket.isEmpty()) r.headers.append({"X-SessionTicket", ticket.toUtf8()});
    return backend->handle(r);
  }
  static QJsonObject data(const Reply& r) { return QJsonDocument::fromJson(r.body).object().value("data").toObject(); }

  struct Who {
    QString id, ticket;
  };
  Who registerPlayer(const QString& name) {
    const Reply r = post("RegisterAccount", {{"DisplayName", name}, {"Email", name + "@example.com"},
                                             {"Password", "secret123"}, {"TitleId", settings.backendAppId}});
    EXPECT_EQ(r.status, 200) << r.body.constData();
    return {data(r).value("BackendId").toString(), data(r).value("SessionTicket").toString()};
  }
  // A fresh ticket (the clock may have run past the old one's expiry).
  Who login(const QString& name) {
    const Reply r = post("LoginWithEmail", {{"Email", name + "@example.com"}, {"Password", "secret123"}, {"TitleId", settings.backendAppId}});
    EXPECT_EQ(r.status, 200) << r.body.constData();
    return {data(r).value("BackendId").toString(), data(r).value("SessionTicket").toString()};
  }
  void postPoints(const Who& w, qint64 points) {
    QJsonArray list;
    for (const char* n : {"High Score", "Weekly Leaderboard", "Daily Leaderboard", "Best Score"})
      list.append(QJsonObject{{"StatisticName", n}, {"Value", points}});
    ASSERT_EQ(post("UpdateStatistics", {{"Statistics", list}}, w.ticket).status, 200);
  }
  QJsonObject board(const Who& w, const char* name) {
    return data(post("GetLeaderboard", {{"StatisticName", name}, {"MaxResultsCount", 100}}, w.ticket));
  }

  qint64 clock = QDateTime::fromString("2026-12-23T12:00:00Z", Qt::ISODate).toMSecsSinceEpoch();  // a Wednesday
  Backend::Options options;
  QTemporaryDir dir;
  QString url;  // empty: SQLite under dir
  corvane::store::Store store;
  ServiceSettings settings;
  std::unique_ptr<Backend> backend;
};

}  // namespace corvane::services::backendtest
