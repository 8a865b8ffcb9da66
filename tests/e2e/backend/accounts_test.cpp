// Accounts, sessions, bad input, bans, recovery and account deletion over HTTP.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "harness.h"

using namespace e2e;

class Accounts : public ServicesTest {};
CORVANE_ENGINES(Accounts);

TEST_P(Accounts, RegisterThenLoginGivesTheSameIdsAndTheExtras) {
  const Account a = s->registerPlayer("Robin7");
  ASSERT_FALSE(a.backendId.isEmpty());
  EXPECT_FALSE(a.titleId.isEmpty());
  EXPECT_GE(a.ticket.size(), 43);  // 256 bits in base64
  EXPECT_EQ(s->post("/api/SetContactEmail", {{"EmailAddress", a.email}}, a.ticket).status, 200);

  const HttpResult r = s->login(a.email.toUpper(), a.password);
  ASSERT_EQ(r.status, 200) << r.body.constData();
  const QJsonObject d = r.data();
  EXPECT_EQ(d.value("BackendId").toString(), a.backendId);
  EXPECT_EQ(d.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString(), a.titleId);
  EXPECT_NE(d.value("SessionTicket").toString(), a.ticket);
  const QJsonObject info = d.value("InfoResultPayload").toObject();
  const QJsonObject profile = info.value("PlayerProfile").toObject();
  EXPECT_EQ(profile.value("DisplayName").toString(), "Robin7");
  EXPECT_FALSE(profile.value("Created").toString().isEmpty());
  EXPECT_EQ(profile.value("ContactEmailAddresses").toArray().at(0).toObject().value("EmailAddress").toString(), a.email);
  EXPECT_TRUE(info.value("UserData").isObject());
  EXPECT_TRUE(info.value("PlayerStatistics").isArray());
  // Both tickets are live sessions of the same player.
  for (const QString& t : {a.ticket, d.value("SessionTicket").toString()})
    EXPECT_EQ(s->post("/api/GetUserData", {}, t).status, 200);
}

TEST_P(Accounts, RegistrationRefusals) {
  s->registerPlayer("Taken1");
  const QString title = s->key("BACKEND_APP_ID");
  struct Case {
    QJsonObject body;
    int status, code;
  } cases[] = {
      {{{"DisplayName", "Other1"}, {"Email", "TAKEN1@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 409, 1006},
      {{{"DisplayName", "taken1"}, {"Email", "new1@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 409, 1058},
      {{{"DisplayName", "Sh1tty"}, {"Email", "new2@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 409, 1058},
      {{{"DisplayName", "ab"}, {"Email", "new3@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 400, 1008},
      {{{"DisplayName", "Bad_Name"}, {"Email", "new4@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 400, 1008},
      {{{"DisplayName", "Fine1"}, {"Email", "no-at-sign.com"}, {"Password", "secret123"}, {"TitleId", title}}, 400, 1008},
      {{{"DisplayName", "Fine2"}, {"Email", "new5@example.com"}, {"Password", "nodigits"}, {"TitleId", title}}, 400, 1008},
      {{{"DisplayName", "Fine3"}, {"Email", "new6@example.com"}, {"Password", "secret123"}, {"TitleId", "FFFF"}}, 400, 1000},
      {{{"DisplayName", "Fine4"}, {"Email", "new7@example.com"}, {"TitleId", title}}, 400, 1000},
      {{{"DisplayName", 12345}, {"Email", "new8@example.com"}, {"Password", "secret123"}, {"TitleId", title}}, 400, 1000},
  };
  for (const Case& c : cases) {
    const HttpResult r = s->post("/api/RegisterAccount", c.body);
    EXPECT_EQ(r.status, c.status) << r.body.constData();
    EXPECT_EQ(r.errorCode(), c.code) << r.body.constData();
  }
  // None of the refused registrations left an account behind.
  QString out;
  ASSERT_EQ(s->admin({"players"}, &out), 0);
  EXPECT_EQ(out.count("@example.com"), 1) << out.toStdString();
}

TEST_P(Accounts, LoginAndSessionRefusals) {
  const Account a = s->registerPlayer("Kit22");
  EXPECT_EQ(s->login(a.email, "wrongpass1").errorCode(), 1003);
  EXPECT_EQ(s->login("nobody@example.com", "secret123").errorCode(), 1003);
  for (const QString& ticket : {QString(), QString("forged-ticket"), a.ticket + "x"}) {
    const HttpResult r = s->post("/api/GetUserData", {}, ticket);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.errorCode(), 1074);
  }
}

TEST_P(Accounts, BadInputGetsAClearErrorAndWritesNothing) {
  const Account a = s->registerPlayer("Jo333");
  struct Case {
    QByteArray body;
    int status;
  } cases[] = {
      {"{\"Statistics\": [", 400},
      {"[1, 2, 3]", 400},
      {"{\"Statistics\": \"High Score\"}", 400},
      {"{\"Statistics\": [{\"StatisticName\": \"High Score\", \"Value\": 5}, {\"StatisticName\": \"High Score\", \"Value\": \"9\"}]}", 400},
      {"{\"Statistics\": [{\"StatisticName\": \"High Score\", \"Value\": 5}, {\"StatisticName\": \"No Such\", \"Value\": 1}]}", 400},
      {"{\"Statistics\": [{\"StatisticName\": \"High Score\", \"Value\": 2.5}]}", 400},
      {QByteArray("{\"Statistics\": [], \"pad\": \"") + QByteArray(70000, 'x') + "\"}", 413},
  };
  for (const Case& c : cases) {
    const HttpResult r = s->postRaw("/api/UpdateStatistics", c.body, {{"X-SessionTicket", a.ticket.toUtf8()}});
    EXPECT_EQ(r.status, c.status) << c.body.left(80).constData();
    EXPECT_NE(r.errorCode(), 0) << r.body.constData();
    EXPECT_FALSE(r.json.value("errorMessage").toString().isEmpty());
  }
  // The valid first entries of the refused lists were not applied.
  const HttpResult login = s->login(a.email, a.password);
  EXPECT_TRUE(login.data().value("InfoResultPayload").toObject().value("PlayerStatistics").toArray().isEmpty());
  EXPECT_EQ(s->post("/api/NoSuchOperation", {}, a.ticket).status, 404);
}

TEST_P(Accounts, BansFromTheOperatorCommands) {
  const Account a = s->registerPlayer("Rowdy1");
  ASSERT_EQ(s->admin({"ban", "rowdy1", "--reason", "Cheating"}), 0);  // by display name, any case
  HttpResult r = s->login(a.email, a.password);
  EXPECT_EQ(r.errorCode(), 1002);
  EXPECT_EQ(r.json.value("errorDetails").toObject().value("Cheating").toArray().at(0).toString(), "Indefinite");
  // A session from before the ban stops working too, with the same code.
  EXPECT_EQ(s->post("/api/GetUserData", {}, a.ticket).errorCode(), 1002);
  // A wrong password does not reveal the ban.
  EXPECT_EQ(s->login(a.email, "wrongpass1").errorCode(), 1003);

  ASSERT_EQ(s->admin({"ban", a.backendId, "--reason", "Spam", "--until", "2099-01-02T03:04:05Z"}), 0);
  r = s->login(a.email, a.password);
  EXPECT_EQ(r.json.value("errorDetails").toObject().value("Spam").toArray().at(0).toString(), "2099-01-02T03:04:05Z");
  ASSERT_EQ(s->admin({"ban", a.email, "--reason", "Old", "--until", "2001-01-01T00:00:00Z"}), 0);
  EXPECT_EQ(s->login(a.email, a.password).status, 200);  // expired
  ASSERT_EQ(s->admin({"ban", a.email, "--reason", "Again"}), 0);
  ASSERT_EQ(s->admin({"unban", a.email}), 0);
  EXPECT_EQ(s->login(a.email, a.password).status, 200);

  EXPECT_NE(s->admin({"ban", "nobody", "--reason", "x"}), 0);
  EXPECT_NE(s->admin({"ban", a.email}), 0);  // no reason
  QString out;
  ASSERT_EQ(s->admin({"players"}, &out), 0);
  EXPECT_TRUE(out.contains(a.backendId) && out.contains("Rowdy1"));
  EXPECT_FALSE(out.contains("argon2")) << "no password hash in the listing";
}

TEST_P(Accounts, ShadowBanIsTheOperatorsNotThePlayers) {
  const Account a = s->registerPlayer("Quiet1");
  HttpResult r = s->post("/api/UpdateUserData", {{"Data", QJsonObject{{"shadowBan", "false"}}}}, a.ticket);
  EXPECT_EQ(r.status, 403);
  ASSERT_EQ(s->admin({"shadowban", a.email, "on"}), 0);
  r = s->login(a.email, a.password);
  EXPECT_EQ(r.data().value("InfoResultPayload").toObject().value("UserData").toObject().value("shadowBan").toObject().value("Value").toString(),
            "true");
  ASSERT_EQ(s->admin({"shadowban", a.email, "off"}), 0);
  r = s->login(a.email, a.password);
  EXPECT_FALSE(r.data().value("InfoResultPayload").toObject().value("UserData").toObject().contains("shadowBan"));
}

TEST_P(Accounts, PasswordRecoveryThroughTheOutboxAndTheResetForm) {
  const Account a = s->registerPlayer("Forgot1");
  const QString title = s->key("BACKEND_APP_ID");
  EXPECT_EQ(s->post("/api/SendRecoveryMail", {{"Email", "nobody@example.com"}, {"TitleId", title}}).errorCode(), 1005);
  ASSERT_EQ(s->post("/api/SendRecoveryMail", {{"Email", a.email}, {"TitleId", title}}).status, 200);

  const QStringList mails = QDir(s->dataDir() + "/outbox").entryList({"*.eml"}, QDir::Files);
  ASSERT_EQ(mails.size(), 1);
  QFile f(s->dataDir() + "/outbox/" + mails[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString mail = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(mail.contains("To: " + a.email));
  const auto m = QRegularExpression("http://\\S+/reset\\?token=(\\S+)").match(mail);
  ASSERT_TRUE(m.hasMatch()) << mail.toStdString();
  const QString token = m.captured(1);

  const HttpResult form = s->get("/reset?token=" + token);
  EXPECT_EQ(form.status, 200);
  EXPECT_TRUE(form.body.contains("<form"));
  auto submit = [&](const QString& password) {
    QUrlQuery q;
    q.addQueryItem("token", token);
    q.addQueryItem("password", password);
    return s->postRaw("/reset", q.toString(QUrl::FullyEncoded).toUtf8(),
                      {{"Content-Type", "application/x-www-form-urlencoded"}});
  };
  EXPECT_EQ(submit("short").status, 400);
  EXPECT_EQ(submit("brandnew42").status, 200);
  EXPECT_EQ(submit("another42").status, 400) << "the link works once";
  EXPECT_EQ(s->login(a.email, a.password).errorCode(), 1003);
  EXPECT_EQ(s->login(a.email, "brandnew42").status, 200);
  EXPECT_EQ(s->post("/api/GetUserData", {}, a.ticket).status, 401) << "old sessions end with the reset";
  EXPECT_EQ(s->get("/reset?token=%3Cscript%3E").body.contains("<script>"), false);
}

TEST_P(Accounts, AccountDeletionOnlyForTheSessionsOwnAccount) {
  const Account a = s->registerPlayer("Leaver1");
  const Account b = s->registerPlayer("Stayer1");
  ASSERT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", a.backendId}}, b.ticket).status, 200);
  const char* key = "CLOUD_FUNCTION_DELETE_ACCOUNT_KEY";
  // Someone else's id with one's own ticket, or a wrong key: nothing is deleted.
  HttpResult r = s->fn("/api/account/delete", key, {{"backendId", a.backendId}}, b);
  EXPECT_EQ(r.status, 403);
  r = s->fn("/api/account/delete", "CLOUD_FUNCTION_KEY_GET_GROUPS", {{"backendId", a.backendId}}, a);
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(s->login(a.email, a.password).status, 200);

  r = s->fn("/api/account/delete", key, {{"backendId", a.backendId}}, a);
  ASSERT_EQ(r.status, 200) << r.body.constData();
  EXPECT_TRUE(r.json.value("success").toBool());
  EXPECT_EQ(s->login(a.email, a.password).errorCode(), 1003);
  EXPECT_EQ(s->post("/api/GetUserData", {}, a.ticket).status, 401);
  r = s->post("/api/GetFriendsList", {}, b.ticket);
  EXPECT_TRUE(r.data().value("Friends").toArray().isEmpty());
  // The name and address are free again.
  s->registerPlayer("Leaver1");
}
