// The backend's handlers without HTTP: statistics periods on a moved clock, the seams with
// the relay (session checks, chat history), on SQLite and on PostgreSQL.
#include <QCborMap>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

#include "backendFixture.h"
#include "chatHistoryStore.h"
#include "crypto.h"

using namespace corvane::services;
using corvane::services::backendtest::BackendTest;

namespace {
qint64 at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch(); }
}  // namespace

INSTANTIATE_TEST_SUITE_P(Stores, BackendTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST_P(BackendTest, PeriodicBoardsStartAfreshAndCountTheirResets) {
  const Who a = registerPlayer("Per1");
  postPoints(a, 100);
  postPoints(a, 50);
  struct Step {
    const char* now;
    qint64 daily, weekly, high, best;
    int dailyVersion, weeklyVersion;
  } steps[] = {
      {"2026-12-23T23:59:59Z", 150, 150, 150, 100, 0, 0},  // same day
      {"2026-12-24T00:00:00Z", 0, 150, 150, 100, 1, 0},    // a new day
      {"2026-12-27T23:59:59Z", 0, 150, 150, 100, 4, 0},    // still the same week on Sunday night
      {"2026-12-28T00:00:00Z", 0, 0, 150, 100, 5, 1},      // Monday: a new week
  };
  Who w = a;
  for (const Step& s : steps) {
    clock = at(s.now);
    w = login("Per1");
    const QJsonObject daily = board(w, "Daily Leaderboard"), weekly = board(w, "Weekly Leaderboard");
    EXPECT_EQ(daily.value("Version").toInt(), s.dailyVersion) << s.now;
    EXPECT_EQ(weekly.value("Version").toInt(), s.weeklyVersion) << s.now;
    auto value = [](const QJsonObject& b) {
      const QJsonArray rows = b.value("Leaderboard").toArray();
      return rows.isEmpty() ? 0 : rows.at(0).toObject().value("StatValue").toInteger();
    };
    EXPECT_EQ(value(daily), s.daily) << s.now;
    EXPECT_EQ(value(weekly), s.weekly) << s.now;
    EXPECT_EQ(value(board(w, "High Score")), s.high) << s.now;
    EXPECT_EQ(value(board(w, "Best Score")), s.best) << s.now;
  }
  // A post in the new period starts from that game alone.
  postPoints(w, 30);
  EXPECT_EQ(board(w, "Weekly Leaderboard").value("Leaderboard").toArray().at(0).toObject().value("StatValue").toInteger(), 30);
  EXPECT_EQ(board(w, "High Score").value("Leaderboard").toArray().at(0).toObject().value("StatValue").toInteger(), 180);
}

// The boards answer from what the backend keeps in memory: after every write that changes a
// row, both reads agree with a backend that reads the store afresh, and show the change.
TEST_P(BackendTest, BoardRowsFollowEveryChangeOfTheirPlayers) {
  Who a = registerPlayer("Row1"), b = registerPlayer("Row2"), c = registerPlayer("Row3"), d;
  postPoints(a, 300);
  postPoints(b, 200);
  postPoints(c, 100);
  auto reads = [&](Backend& on) {
    auto rows = [&](const char* op, const QJsonObject& body) {
      Request r;
      r.path = QStringLiteral("/api/") + QLatin1String(op);
      r.body = QJsonDocument(body).toJson();
      r.headers.append({"X-SessionTicket", c.ticket.toUtf8()});
      const Reply reply = on.handle(r);
      EXPECT_EQ(QJsonDocument::fromJson(reply.body).toJson(QJsonDocument::Compact), reply.body) << "written as JSON writes it";
      return data(reply).value("Leaderboard").toArray();
    };
    // Three rows around Row2, which stands below the top: the window starts inside the board.
    return QList<QJsonArray>{
        rows("GetLeaderboard", {{"StatisticName", "High Score"}, {"MaxResultsCount", 10}}),
        rows("GetLeaderboardAroundPlayer", {{"StatisticName", "High Score"}, {"PlayerId", b.id}, {"MaxResultsCount", 3}})};
  };
  auto rowOf = [](const QJsonArray& rows, const QString& id) {
    for (const auto& v : rows)
      if (v.toObject().value("BackendId").toString() == id) return v.toObject();
    return QJsonObject{};
  };
  reads(*backend);  // the boards are now kept
  const struct Step {
    const char* what;
    std::function<void()> change;
    std::function<QString()> who;
    const char* field;  // of the row's Profile; none: the player is listed no more
    std::function<QString()> shown;
  } steps[] = {
      {"new avatar",
       [&] { post("ExecuteFunction", {{"FunctionName", "UpdatePlayerProfile"}, {"FunctionParameter", QJsonObject{{"AvatarUrl", "42"}}}}, b.ticket); },
       [&] { return b.id; }, "AvatarUrl", [] { return QStringLiteral("42"); }},
      {"login",
       [&] {
         clock += 3 * 3600 * 1000;
         b = login("Row2");
       },
       [&] { return b.id; }, "LastLogin", [&] { return isoTime(clock); }},
      {"first game of a new player",
       [&] {
         d = registerPlayer("Row4");
         postPoints(d, 250);
       },
       [&] { return d.id; }, "DisplayName", [] { return QStringLiteral("Row4"); }},
      {"deleted account", [&] { ASSERT_TRUE(backend->deleteAccount(d.id)); }, [&] { return d.id; }, nullptr, nullptr},
  };
  for (const Step& step : steps) {
    step.change();
    const QList<QJsonArray> live = reads(*backend);
    Backend fresh(store, settings, options);
    auto text = [](const QList<QJsonArray>& boards) {
      std::string out;
      for (const QJsonArray& rows : boards) out += QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString() + "\n";
      return out;
    };
    EXPECT_EQ(text(live), text(reads(fresh))) << step.what;
    for (const QJsonArray& rows : live) {
      ASSERT_FALSE(rows.isEmpty()) << step.what;
      const QJsonObject row = rowOf(rows, step.who());
      if (!step.field) {
        EXPECT_TRUE(row.isEmpty()) << step.what;
        continue;
      }
      EXPECT_EQ(row.value("Profile").toObject().value(QLatin1String(step.field)).toString(), step.shown()) << step.what;
    }
  }
}

TEST_P(BackendTest, SessionsForTheRelay) {
  const Who a = registerPlayer("Relay1");
  const Who b = registerPlayer("Relay2");
  auto v = backend->verify(a.id, a.ticket);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->displayName, "Relay1");
  EXPECT_FALSE(backend->verify(b.id, a.ticket)) << "a ticket speaks for its own player only";
  EXPECT_FALSE(backend->verify(a.id, "not-a-ticket"));
  QString why;
  ASSERT_TRUE(backend->ban(a.id, "Spam", 0, &why));
  EXPECT_FALSE(backend->verify(a.id, a.ticket)) << "banned";
  ASSERT_TRUE(backend->unban(a.id, &why));
  EXPECT_TRUE(backend->verify(a.id, a.ticket));
  clock += 25LL * 3600 * 1000;
  EXPECT_FALSE(backend->verify(a.id, a.ticket)) << "expired";
  EXPECT_EQ(post("GetUserData", {}, a.ticket).status, 401);
}

// The profile read checks the session in its own statement: every refusal of the ordinary
// check holds there too, and a banned caller sees no profile data.
TEST_P(BackendTest, ProfileReadChecksTheSessionOnEveryCall) {
  const Who a = registerPlayer("Look1");
  const Who b = registerPlayer("Look2");
  auto read = [&](const QString& ticket, const QString& target) {
    return post("ExecuteFunction", {{"FunctionName", "GetPlayerInfoAndRelations"},
                                    {"FunctionParameter", QJsonObject{{"targetBackendId", target}}}}, ticket);
  };
  auto profile = [&](const Reply& r) {
    return data(r).value("FunctionResult").toObject().value("data").toObject();
  };
  Reply r = read(a.ticket, b.id);
  ASSERT_EQ(r.status, 200) << r.body.constData();
  EXPECT_EQ(profile(r).value("displayName").toString(), "Look2");
  EXPECT_EQ(data(r).value("FunctionName").toString(), "GetPlayerInfoAndRelations");
  r = read(a.ticket, "0000000000000000");
  ASSERT_EQ(r.status, 200);
  EXPECT_FALSE(data(r).value("FunctionResult").toObject().contains("data")) << "unknown player";
  EXPECT_EQ(read("not-a-ticket", b.id).status, 401);
  EXPECT_EQ(read(b.ticket.left(b.ticket.size() - 1), b.id).status, 401);

  QString why;
  ASSERT_TRUE(backend->ban(a.id, "Spam", 0, &why));
  r = read(a.ticket, b.id);
  EXPECT_EQ(r.status, 403) << "banned";
  EXPECT_FALSE(r.body.contains("Look2")) << r.body.constData();
  EXPECT_EQ(read(b.ticket, a.id).status, 200) << "others may still look at the banned player";
  ASSERT_TRUE(backend->unban(a.id, &why));
  EXPECT_EQ(read(a.ticket, b.id).status, 200);
  // A timed ban that has run out counts as none.
  ASSERT_TRUE(backend->ban(a.id, "Spam", clock + 1000, &why));
  EXPECT_EQ(read(a.ticket, b.id).status, 403);
  clock += 2000;
  EXPECT_EQ(read(a.ticket, b.id).status, 200);

  // A malformed call still answers as the ordinary path does: 401 first without a session.
  EXPECT_EQ(post("ExecuteFunction", {{"FunctionName", "GetPlayerInfoAndRelations"},
                                     {"FunctionParameter", QJsonObject{{"targetBackendId", 5}}}}, "nope").status, 401);
  EXPECT_EQ(post("ExecuteFunction", {{"FunctionName", "GetPlayerInfoAndRelations"},
                                     {"FunctionParameter", QJsonObject{{"targetBackendId", 5}}}}, a.ticket).status, 400);

  clock += 25LL * 3600 * 1000;
  EXPECT_EQ(read(a.ticket, b.id).status, 401) << "expired";
}

// Clans stored before names were compared with white space collapsed are found under any
// spacing once the services start again; of two that would now share a key, neither is lost.
TEST_P(BackendTest, OlderClanKeysAreBroughtToTheCollapsedForm) {
  struct Row {
    const char* id;
    const char* name;
    const char* oldKey;
  } rows[] = {{"00000000000000A1", "Night  Owls", "night  owls"},
              {"00000000000000A2", "Card\tSharks", "card\tsharks"},
              {"00000000000000A3", "Card Sharks ", "card sharks"}};
  for (const Row& r : rows)
    ASSERT_TRUE(store.run("INSERT INTO clans (group_id, name, name_key, details, created) VALUES (?, ?, ?, '{}', 0)",
                          {r.id, r.name, r.oldKey}));
  restart();
  auto found = backend->clanByName("night owls");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "00000000000000A1");
  EXPECT_EQ(backend->clanByName(" NIGHT\tOWLS")->id, "00000000000000A1");
  // "Card Sharks " already held the collapsed key; the tab spelling keeps its own.
  EXPECT_EQ(backend->clanByName("card sharks")->id, "00000000000000A3");
  EXPECT_TRUE(backend->clanById("00000000000000A2").has_value());
  EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM clans").toInt(), 3);
}

TEST_P(BackendTest, ChatHistoryKeepsTheNewestPerChannelInOrder) {
  auto record = [](int n) {
    QCborMap m;
    m.insert(QStringLiteral("code"), 102);
    m.insert(QStringLiteral("n"), n);
    return m;
  };
  // On the writer's own connection and thread (as the services run it), and on the caller's.
  for (const bool withWriter : {true, false}) {
    SCOPED_TRACE(withWriter ? "writer thread" : "caller's thread");
    const QString app = withWriter ? "app" : "app2";
    corvane::store::ChatHistoryStore history(store, 5);
    QString why;
    if (withWriter) {
      ASSERT_TRUE(history.startWriter(dir.path(), url, &why)) << why.toStdString();
    }
    // Each batch answers later on this thread, in the order they were given.
    QList<int> answered;
    for (int batch = 0; batch < 4; ++batch)
      history.keep({{app, "Global", record(2 * batch)}, {app, "Global", record(2 * batch + 1)}},
                   [&answered, batch](bool ok) { answered.append(ok ? batch : -1); });
    history.keep({{app, "Limers", record(100)}, {"other-" + app, "Global", record(100)}},
                 [&answered](bool ok) { answered.append(ok ? 4 : -1); });
    EXPECT_TRUE(withWriter || answered.isEmpty()) << "not inside keep()";
    for (int i = 0; i < 1000 && answered.size() < 5; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    EXPECT_EQ(answered, (QList<int>{0, 1, 2, 3, 4}));

    const QList<QCborMap> last3 = history.last(app, "Global", 3);
    ASSERT_EQ(last3.size(), 3);
    EXPECT_EQ(last3[0].value(QStringLiteral("n")).toInteger(), 5);
    EXPECT_EQ(last3[2].value(QStringLiteral("n")).toInteger(), 7);
    EXPECT_EQ(last3[2].value(QStringLiteral("code")).toInteger(), 102);
    EXPECT_EQ(history.last(app, "Global", 50).size(), 5) << "only the newest five are kept";
    EXPECT_EQ(history.last(app, "Limers", 50).size(), 1);
    EXPECT_TRUE(history.last(app, "Nobody", 5).isEmpty());
    EXPECT_TRUE(history.last(app, "Global", 5, QDateTime::currentMSecsSinceEpoch() + 60000).isEmpty())
        << "nothing kept before the time asked for";
  }
}

TEST_P(BackendTest, ChatHistoryForgetsChannelsOfClansThatAreGone) {
  ASSERT_TRUE(store.run("INSERT INTO clans (group_id, name, name_key, details, created) VALUES ('g1', 'Live Clan', "
                        "'live clan', '{}', 0)"));
  corvane::store::ChatHistoryStore history(store);
  QString why;
  ASSERT_TRUE(history.startWriter(dir.path(), url, &why)) << why.toStdString();
  bool kept = false;
  QList<corvane::services::ChatHistory::Record> records;
  for (const char* channel : {"Global", "Pros Only", "Live Clan", "Gone Clan"}) records.append({"app", channel, QCborMap()});
  history.keep(records, [&kept](bool ok) { kept = ok; });
  for (int i = 0; i < 1000 && !kept; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_TRUE(kept);
  history.forgetAllBut({"Global", "Limers", "Pros Only"});
  // The prune runs on the writer's thread before anything queued after it.
  kept = false;
  history.keep({{"app", "Limers", QCborMap()}}, [&kept](bool ok) { kept = ok; });
  for (int i = 0; i < 1000 && !kept; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  for (const char* channel : {"Global", "Pros Only", "Live Clan", "Limers"})
    EXPECT_EQ(history.last("app", channel, 5).size(), 1) << channel;
  EXPECT_TRUE(history.last("app", "Gone Clan", 5).isEmpty());
}

TEST(Crypto, PasswordHashesAreArgon2idWithTheMinimumCost) {
  ASSERT_TRUE(crypto::init());
  const QString h = crypto::hashPassword("secret123");
  EXPECT_TRUE(h.startsWith("$argon2id$")) << h.toStdString();
  EXPECT_TRUE(h.contains("m=19456,t=2")) << h.toStdString();
  EXPECT_TRUE(crypto::verifyPassword(h, "secret123"));
  EXPECT_FALSE(crypto::verifyPassword(h, "secret124"));
  EXPECT_NE(crypto::hashPassword("secret123"), h) << "salted";
  // An unknown e-mail's login is checked against a decoy of the same cost.
  auto cost = [](const QString& hash) { return hash.section('$', 1, 3); };
  EXPECT_EQ(cost(crypto::decoyHash()), cost(h)) << crypto::decoyHash().toStdString();
  EXPECT_FALSE(crypto::verifyPassword(crypto::decoyHash(), "secret123"));
  EXPECT_NE(crypto::randomTicket(), crypto::randomTicket());
  EXPECT_EQ(QByteArray::fromBase64(crypto::randomTicket().toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
}
