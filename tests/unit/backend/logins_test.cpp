// Failed logins on a moved clock: the holds grow, the refusal comes and ends with the window, an
// account's success clears its count (an address's does not), and recovery mails go out at most
// one a minute per account, each in a file of its own.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "backendFixture.h"
#include "loginThrottle.h"

using namespace corvane::services;
using backendtest::BackendTest;

TEST(LoginThrottle, HoldsGrowThenRefuseUntilTheWindowHasPassed) {
  LoginThrottle t({3, 6, 1000, 4000, 60000, 1, true});
  const QString key = "ace@example.com";
  qint64 now = 0;
  // failures before the attempt -> its hold (from the last failure), or refused
  const struct {
    int failures;
    qint64 hold;
    bool refused;
  } steps[] = {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 1000, false}, {4, 2000, false}, {5, 4000, false}, {6, 0, true}};
  for (const auto& s : steps) {
    ASSERT_EQ(t.failures(key, now), s.failures);
    const auto v = t.admit(key, now);
    EXPECT_EQ(!v.go, s.refused) << s.failures;
    if (!v.go) {
      EXPECT_FALSE(v.busy);
      EXPECT_EQ(v.retryAfterMs, 60000) << "the window, from the last failure";
      break;
    }
    EXPECT_EQ(v.holdMs, s.hold) << s.failures;
    // A second attempt while this one is under way is refused as busy.
    const auto second = t.admit(key, now);
    EXPECT_FALSE(second.go);
    EXPECT_TRUE(second.busy);
    now += v.holdMs + 10;
    t.done(key, now, true, true);
  }
  EXPECT_FALSE(t.admit(key, now + 59000).go);
  // The window has passed: the count starts afresh, and a success clears it.
  now += 60000;
  auto v = t.admit(key, now);
  ASSERT_TRUE(v.go);
  EXPECT_EQ(v.holdMs, 0);
  t.done(key, now, true, false);
  EXPECT_EQ(t.failures(key, now), 0);
  // An attempt that was never checked counts nothing.
  v = t.admit(key, now);
  t.done(key, now, false, true);
  EXPECT_EQ(t.failures(key, now), 0);
  // Keys are counted apart.
  for (int i = 0; i < 6; ++i) {
    t.admit("a", now);
    t.done("a", now, true, true);
  }
  EXPECT_FALSE(t.admit("a", now).go);
  EXPECT_TRUE(t.admit("b", now).go);
}

TEST(LoginThrottle, AnAddressKeepsItsCountThroughSuccesses) {
  LoginThrottle t({2, 4, 100, 100, 60000, 8, false});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t.admit("10.0.0.1", 0).go);
    t.done("10.0.0.1", 0, true, true);
    // One's own account in between does not wipe the address's failures.
    ASSERT_TRUE(t.admit("10.0.0.1", 0).go);
    t.done("10.0.0.1", 0, true, false);
  }
  EXPECT_EQ(t.failures("10.0.0.1", 0), 3);
  // Eight at once are allowed from one address, the ninth is not.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.admit("10.0.0.2", 0).go);
  EXPECT_TRUE(t.admit("10.0.0.2", 0).busy);
}

// The backend holds a login back after failures of the same account, whatever the address, and
// the same for unknown e-mails, so the holds do not tell who has an account.
TEST_P(BackendTest, FailedLoginsHoldBackLaterOnesForKnownAndUnknownAddressesAlike) {
  registerPlayer("Held1");
  auto attempt = [&](const QString& email, const QString& password, const QString& peer) {
    Request r;
    r.path = "/api/LoginWithEmail";
    r.peer = peer;
    r.body = QJsonDocument(QJsonObject{{"Email", email}, {"Password", password}, {"TitleId", settings.backendAppId}}).toJson();
    Routed routed = backend->route(r);
    auto* work = std::get_if<DeferredWork>(&routed);
    if (!work) return std::make_pair(qint64(-1), std::get<Reply>(routed));
    return std::make_pair(work->holdMs, work->finish(work->work()));
  };
  auto code = [](const Reply& r) { return QJsonDocument::fromJson(r.body).object().value("errorCode").toInt(); };
  for (const QString email : {"held1@example.com", "nobody@example.com"}) {
    std::vector<qint64> holds;
    for (int i = 0; i < 6; ++i) {
      // A new address each time: the account's count holds it back all the same.
      const auto [hold, reply] = attempt(email, "wrongpass1", QStringLiteral("10.0.0.%1").arg(i));
      EXPECT_EQ(code(reply), 1003) << email.toStdString();
      holds.push_back(hold);
    }
    EXPECT_EQ(holds, (std::vector<qint64>{0, 0, 0, 1000, 2000, 4000})) << email.toStdString();
  }
  // Ten failures: refused at once, without a check, until the window has passed.
  for (int i = 0; i < 4; ++i) attempt("held1@example.com", "wrongpass1", "10.0.1.1");
  auto [hold, reply] = attempt("held1@example.com", "secret123", "10.0.1.1");
  EXPECT_EQ(hold, -1);
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(code(reply), 1020);
  clock += options.loginWindowMs;
  std::tie(hold, reply) = attempt("held1@example.com", "secret123", "10.0.1.1");
  EXPECT_EQ(hold, 0);
  EXPECT_EQ(reply.status, 200) << reply.body.constData();
}

TEST_P(BackendTest, RecoveryMailsGoAtMostOneAMinutePerAccountEachInItsOwnFile) {
  registerPlayer("Mail1");
  registerPlayer("Mail2");
  auto send = [&](const char* email) {
    return post("SendRecoveryMail", {{"Email", email}, {"TitleId", settings.backendAppId}});
  };
  const QDir outbox(dir.path() + "/outbox");
  auto mails = [&] { return outbox.entryList({"*.eml"}, QDir::Files, QDir::Name); };
  ASSERT_EQ(send("mail1@example.com").status, 200);
  // Within the minute: refused with its code, and no mail; another account is not held up.
  Reply r = send("MAIL1@example.com");
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("errorCode").toInt(), 1021);
  ASSERT_EQ(send("mail2@example.com").status, 200);
  EXPECT_EQ(mails().size(), 2);
  clock += 59999;
  EXPECT_EQ(send("mail1@example.com").status, 429);
  clock += 1;
  ASSERT_EQ(send("mail1@example.com").status, 200);
  // Every mail is kept in a file of its own, also two of one account in the same millisecond
  // (the last link forgotten, as a minute later).
  ASSERT_TRUE(store.run("DELETE FROM recovery"));
  ASSERT_EQ(send("mail1@example.com").status, 200);
  ASSERT_EQ(mails().size(), 4);
  QSet<QString> tokens;
  for (const QString& name : mails()) {
    QFile f(outbox.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    tokens.insert(QRegularExpression("token=(\\S+)").match(QString::fromUtf8(f.readAll())).captured(1));
  }
  EXPECT_EQ(tokens.size(), 4);
}
