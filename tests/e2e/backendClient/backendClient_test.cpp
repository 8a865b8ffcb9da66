// The backend client against corvane-services: accounts, user data, statistics, boards,
// friends, search, reports, news, server functions and group objects.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>


#include "servicesProcess.h"
#include "src/appState.h"

using backend::BackendClient;
using backend::LoginInfo;
using namespace backend::errorCodes;

namespace e2e {
namespace {

// Two clients end up on one account here: the first registers it, the second logs in to it, so the
// test can compare ids and tickets across two sessions. The second client spells the address once
// as ACE1 and once as ace1, and both spellings have to be accepted.
TEST_F(BackendClientTest, RegistrationGivesBothIdsAndASessionThatLaterCallsCarry) {
  ASSERT_EQ(client->titleId(), corvane::AppState::backendAppId());
  const QJsonObject reg = registerPlayer(*client, "Ace1");
  const QString backendId = reg.value("BackendId").toString();
  EXPECT_EQ(backendId.size(), 16);
  // The second id sits three levels down, in EntityToken, Entity, Id. Later tests read the same
  // path when a clan or group call wants the title player id and not the BackendId.
  EXPECT_EQ(reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString().size(), 16);
  // The test body never hands the ticket to the client, so registration itself must leave it
  // there, equal to the one in the reply.
  EXPECT_EQ(client->sessionTicket(), reg.value("SessionTicket").toString());
  EXPECT_FALSE(client->sessionTicket().isEmpty());

  Catch contact;
  // No id or ticket is passed, so this call works only if the client adds the session it kept from
  // the registration. The address saved here is what the login's profile must show further down.
  client->setContactEmail("contact@example.com", contact.data(), contact.failure());
  EXPECT_TRUE(contact.wait().succeeded) << contact.o->error.errorMessage.toStdString();

  // The login asks for user data, statistics and profile in the same call.
  auto other = newClient();
  Catch login;
  other->loginWithEmail("ACE1@example.com", "secret123", LoginInfo::all(), login.data(), login.failure());
  const Outcome& o = login.wait();
  ASSERT_TRUE(o.succeeded) << o.error.errorMessage.toStdString();
  EXPECT_EQ(o.data.value("BackendId").toString(), backendId);
  // A second login gets a ticket of its own, although both clients stand for the same BackendId.
  EXPECT_NE(other->sessionTicket(), client->sessionTicket());
  const QJsonObject info = o.data.value("InfoResultPayload").toObject();
  const QJsonObject profile = info.value("PlayerProfile").toObject();
  EXPECT_EQ(profile.value("DisplayName").toString(), "Ace1");
  EXPECT_EQ(profile.value("ContactEmailAddresses").toArray().first().toObject().value("EmailAddress").toString(),
            "contact@example.com");
  EXPECT_TRUE(info.contains("PlayerStatistics"));
  EXPECT_TRUE(info.contains("UserData"));

  // Without extra results asked for, none come.
  Catch bare;
  other->loginWithEmail("ace1@example.com", "secret123", LoginInfo{}, bare.data(), bare.failure());
  ASSERT_TRUE(bare.wait().succeeded);
  EXPECT_FALSE(bare.o->data.contains("InfoResultPayload"));
}

// Three accounts set the stage: Taken1 is banned without an end, Timed1 is banned until a date,
// and Plain1 stays open to supply an e-mail and a name that are already in use. The table then
// runs one refusal per row, and the ban details are read separately afterwards.
TEST_F(BackendClientTest, RefusalsCarryTheCodesTheScreensMap) {
  registerPlayer(*client, "Taken1");
  // Without --until the ban has no end, which the client must later report as "Indefinite".
  ASSERT_EQ(services->admin({"ban", "Taken1", "--reason", "Cheating"}), 0);
  registerPlayer(*client, "Timed1");
  // The end lies far ahead so that the ban is still running whenever the test runs. The same text
  // has to come back unchanged as the expiry.
  ASSERT_EQ(services->admin({"ban", "Timed1", "--reason", "Spam", "--until", "2099-01-02T03:04:05Z"}), 0);
  registerPlayer(*client, "Plain1");

  // Each row starts its own call on the client it is given and reports into the Catch it is given.
  // The loop can therefore treat logins, registrations and recovery mails alike and compare just
  // the code.
  struct Case {
    const char* what;
    std::function<void(BackendClient&, const Catch&)> call;
    int code;
  };
  const Case cases[] = {
      {"wrong password",
       [](BackendClient& c, const Catch& k) {
         c.loginWithEmail("plain1@example.com", "wrong1234", LoginInfo::all(), k.data(), k.failure());
       },
       InvalidEmailOrPassword},
      {"unknown e-mail",
       [](BackendClient& c, const Catch& k) {
         // An unknown address gives the same code as a wrong password, so a screen cannot tell the
         // two apart by it.
         c.loginWithEmail("nobody@example.com", "secret123", LoginInfo::all(), k.data(), k.failure());
       },
       InvalidEmailOrPassword},
      {"e-mail in use (other case)",
       [](BackendClient& c, const Catch& k) {
         // Fresh1 is not registered in this test, so the e-mail is the part that collides: PLAIN1
         // and plain1 must count as one address.
         c.registerAccount("Fresh1", "PLAIN1@example.com", "secret123", k.data(), k.failure());
       },
       EmailAddressNotAvailable},
      {"name taken (other case)",
       [](BackendClient& c, const Catch& k) {
         // The reverse of the row above: the e-mail is new and the name collides, again in another
         // case.
         c.registerAccount("plain1", "fresh@example.com", "secret123", k.data(), k.failure());
       },
       NameNotAvailable},
      {"password without a digit",
       [](BackendClient& c, const Catch& k) {
         // Name and e-mail are both unused here, which leaves the missing digit as the reason for
         // the refusal.
         c.registerAccount("Fresh2", "fresh2@example.com", "secretsecret", k.data(), k.failure());
       },
       InvalidParams},
      {"recovery for an unknown e-mail",
       [](BackendClient& c, const Catch& k) { c.sendRecoveryMail("nobody@example.com", k.data(), k.failure()); },
       InvalidEmailAddress},
      {"banned account",
       [](BackendClient& c, const Catch& k) {
         // The password is the right one, so the ban has to be what stops this login.
         c.loginWithEmail("taken1@example.com", "secret123", LoginInfo::all(), k.data(), k.failure());
       },
       AccountBanned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new client for each row starts without a ticket. The shared one already holds a session
    // from the registrations above, and the empty-ticket check below would fail on it.
    auto fresh = newClient();
    Catch k;
    c.call(*fresh, k);
    const Outcome& o = k.wait();
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.error.errorCode, c.code) << o.error.error.toStdString();
    // One callback in total: a refusal must not also reach the data callback, nor report twice.
    EXPECT_EQ(o.calls, 1);
    // A refused login or registration must not leave a session behind in the client.
    EXPECT_TRUE(fresh->sessionTicket().isEmpty());
  }

  // The ban's reason and end come with the refusal.
  Catch permanent;
  client->loginWithEmail("taken1@example.com", "secret123", LoginInfo::all(), permanent.data(), permanent.failure());
  // The ban details are read from the error itself, so a screen can show them without a second
  // request.
  EXPECT_EQ(permanent.wait().error.banReason(), "Cheating");
  EXPECT_EQ(permanent.o->error.banExpiry(), "Indefinite");
  Catch timed;
  client->loginWithEmail("timed1@example.com", "secret123", LoginInfo::all(), timed.data(), timed.failure());
  EXPECT_EQ(timed.wait().error.banReason(), "Spam");
  EXPECT_EQ(timed.o->error.banExpiry(), "2099-01-02T03:04:05Z");
}

// The request comes from a client with no session, as from a player who cannot log in. The proof
// is the mail file in the services' data folder, since the reply does not show what was sent.
TEST_F(BackendClientTest, RecoveryMailLandsInTheOutbox) {
  // Kept because the name of the mail file must contain this id.
  const QString backendId = registerPlayer(*client, "Lost1").value("BackendId").toString();
  auto anonymous = newClient();
  Catch k;
  anonymous->sendRecoveryMail("LOST1@example.com", k.data(), k.failure());
  ASSERT_TRUE(k.wait().succeeded) << k.o->error.errorMessage.toStdString();
  const QStringList mails = QDir(services->dataDir() + "/outbox").entryList({"*.eml"}, QDir::Files);
  // Exactly one mail is expected, which holds only if the outbox was empty when the test began. A
  // second file would mean that one request sent two mails.
  ASSERT_EQ(mails.size(), 1);
  EXPECT_TRUE(mails.first().contains(backendId)) << mails.first().toStdString();
  QFile mail(services->dataDir() + "/outbox/" + mails.first());
  ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
  // The token differs from mail to mail, so the test looks just for the path and parameter that
  // lead up to it.
  EXPECT_TRUE(mail.readAll().contains("/reset?token="));
}

TEST_F(BackendClientTest, UserDataRoundTripAndTheLoginReadsIt) {
  registerPlayer(*client, "Keeper1");
  // The list is one string, with the ids joined by a comma. The service has to give it back
  // character for character, with no splitting or trimming.
  const QString blocked = "AAAAAAAAAAAAAAAA,BBBBBBBBBBBBBBBB";
  Catch save;
  client->saveUserData("blocked", blocked, save.data(), save.failure());
  ASSERT_TRUE(save.wait().succeeded) << save.o->error.errorMessage.toStdString();

  Catch get;
  // This reply keeps the text under Data, then the key, then Value. The login below uses the same
  // inner shape, but under UserData in its InfoResultPayload.
  client->getUserData({"blocked"}, get.data(), get.failure());
  ASSERT_TRUE(get.wait().succeeded);
  EXPECT_EQ(get.o->data.value("Data").toObject().value("blocked").toObject().value("Value").toString(), blocked);

  Catch login;
  // The save was waited for before this login starts, so the login must already see the new list.
  client->loginWithEmail("keeper1@example.com", "secret123", LoginInfo::all(), login.data(), login.failure());
  ASSERT_TRUE(login.wait().succeeded);
  EXPECT_EQ(login.o->data.value("InfoResultPayload").toObject().value("UserData").toObject().value("blocked")
                .toObject().value("Value").toString(),
            blocked);

  // Keys a player may not write are refused, and the empty text clears the list.
  Catch refused;
  client->saveUserData("shadowBan", "false", refused.data(), refused.failure());
  // The refusal depends on the key: the same client has just been allowed to write "blocked".
  EXPECT_EQ(refused.wait().error.errorCode, Forbidden);
  Catch clear;
  client->saveUserData("blocked", "", clear.data(), clear.failure());
  ASSERT_TRUE(clear.wait().succeeded);
  Catch after;
  // No key is named in this request, unlike the earlier read, and the reply must still be usable
  // for "blocked".
  client->getUserData({}, after.data(), after.failure());
  ASSERT_TRUE(after.wait().succeeded);
  // A missing key also reads as empty text through this chain of value() calls, so the check holds
  // whether the service keeps an empty entry or drops it.
  EXPECT_EQ(after.o->data.value("Data").toObject().value("blocked").toObject().value("Value").toString(), "");
}

// Low1 posts twice and High1 once, with scores chosen so that a sum, a maximum and a last value
// all differ. The same numbers are then followed through the login, the two boards and the board
// around a player.
TEST_F(BackendClientTest, StatisticsFeedTheLoginAndTheBoards) {
  const QString low = registerPlayer(*client, "Low1").value("BackendId").toString();
  auto high = newClient();
  const QString highId = registerPlayer(*high, "High1").value("BackendId").toString();

  // One score goes to both "High Score" and "Best Score", so a single post shows how differently
  // the two are combined. The wait inside keeps the posts in order.
  const auto post = [](BackendClient& c, qint64 score) {
    Catch k;
    c.postStatistics({{"High Score", score}, {"Best Score", score}, {"Games Played", 1}}, k.data(), k.failure());
    EXPECT_TRUE(k.wait().succeeded) << k.o->error.errorMessage.toStdString();
  };
  post(*client, 100);
  // The second score is lower on purpose. "High Score" must become 100 + 50 = 150, while "Best
  // Score" must stay at 100; keeping just the last value would give 50 for both.
  post(*client, 50);
  // One post of 400 puts High1 above Low1 on both boards: 400 against 150, and 400 against 100.
  post(*high, 400);

  // The next login reads the summed "High Score" first.
  Catch login;
  client->loginWithEmail("low1@example.com", "secret123", LoginInfo::all(), login.data(), login.failure());
  ASSERT_TRUE(login.wait().succeeded);
  const QJsonArray stats = login.o->data.value("InfoResultPayload").toObject().value("PlayerStatistics").toArray();
  // Stops the test before first() is called, because an empty array has no first element to read.
  ASSERT_FALSE(stats.isEmpty());
  EXPECT_EQ(stats.first().toObject().value("StatisticName").toString(), "High Score");
  EXPECT_EQ(stats.first().toObject().value("Value").toInteger(), 150);

  Catch board;
  client->fetchLeaderboard("High Score", 0, 100, board.data(), board.failure());
  ASSERT_TRUE(board.wait().succeeded);
  const QJsonArray rows = board.o->data.value("Leaderboard").toArray();
  ASSERT_EQ(rows.size(), 2);
  // The highest value comes first although High1 registered and posted last, and positions count
  // from 0.
  EXPECT_EQ(rows[0].toObject().value("BackendId").toString(), highId);
  EXPECT_EQ(rows[0].toObject().value("Position").toInt(), 0);
  EXPECT_EQ(rows[0].toObject().value("Profile").toObject().value("DisplayName").toString(), "High1");
  EXPECT_EQ(rows[1].toObject().value("StatValue").toInteger(), 150);
  // JSON numbers are doubles in Qt, so this checks that Version is present and is a number; a
  // missing value would be undefined and fail.
  EXPECT_TRUE(board.o->data.value("Version").isDouble());

  Catch best;
  client->fetchLeaderboard("Best Score", 0, 10, best.data(), best.failure());
  ASSERT_TRUE(best.wait().succeeded);
  // Row 1 is Low1, with the better of 100 and 50 and not their sum.
  EXPECT_EQ(best.o->data.value("Leaderboard").toArray()[1].toObject().value("StatValue").toInteger(), 100);

  Catch around;
  // The board is asked for around Low1. With two players it holds both, and Position must still be
  // the place on the whole board, so Low1 is at 1 and not at 0.
  client->fetchLeaderboardAround("High Score", low, 10, around.data(), around.failure());
  ASSERT_TRUE(around.wait().succeeded);
  const QJsonArray near = around.o->data.value("Leaderboard").toArray();
  ASSERT_EQ(near.size(), 2);
  EXPECT_EQ(near[1].toObject().value("BackendId").toString(), low);
  EXPECT_EQ(near[1].toObject().value("Position").toInt(), 1);
  EXPECT_TRUE(around.o->data.value("Version").isDouble());

  // The periodic boards carry their reset count as well.
  Catch weekly;
  client->fetchLeaderboard("Weekly Leaderboard", 0, 7, weekly.data(), weekly.failure());
  // Just the answer and its Version are checked here; what rows this board holds is left open.
  ASSERT_TRUE(weekly.wait().succeeded);
  EXPECT_TRUE(weekly.o->data.value("Version").isDouble());

  Catch noBoard;
  // "Games Played" was accepted as a statistic above, but it is not a board that can be fetched.
  client->fetchLeaderboard("Games Played", 0, 10, noBoard.data(), noBoard.failure());
  EXPECT_EQ(noBoard.wait().error.errorCode, InvalidParams);
  Catch badStat;
  client->postStatistics({{"Not A Statistic", 1}}, badStat.data(), badStat.failure());
  // Here the test fixes only that the post fails, not which code it fails with.
  EXPECT_FALSE(badStat.wait().succeeded);
}

// The steps build on each other, so each is waited for before the next starts: find, add, add
// again, list, remove, remove again. Repeating an add or a removal must give its own error and not
// pass quietly.
TEST_F(BackendClientTest, FriendsSearchAndReports) {
  registerPlayer(*client, "Pal1");
  auto other = newClient();
  const QString otherId = registerPlayer(*other, "Pal2").value("BackendId").toString();

  Catch found;
  // The search ignores case: PAL2 has to find Pal2. Its id is compared with the one from the
  // registration, not just the name.
  client->findPlayerByName("PAL2", found.data(), found.failure());
  ASSERT_TRUE(found.wait().succeeded);
  EXPECT_EQ(found.o->data.value("AccountInfo").toObject().value("BackendId").toString(), otherId);
  Catch missing;
  client->findPlayerByName("Nobody9", missing.data(), missing.failure());
  EXPECT_EQ(missing.wait().error.errorCode, AccountNotFound);

  Catch add;
  client->addToFriends(otherId, add.data(), add.failure());
  ASSERT_TRUE(add.wait().succeeded) << add.o->error.errorMessage.toStdString();
  Catch again;
  client->addToFriends(otherId, again.data(), again.failure());
  // The second add is refused, and the list below must still hold one entry, so the repeat left no
  // duplicate.
  EXPECT_EQ(again.wait().error.errorCode, UsersAlreadyFriends);

  Catch list;
  client->listFriends(list.data(), list.failure());
  ASSERT_TRUE(list.wait().succeeded);
  const QJsonArray friends = list.o->data.value("Friends").toArray();
  ASSERT_EQ(friends.size(), 1);
  // In a friend entry the id is called PlayerId and sits inside Profile, unlike the BackendId of
  // the search and board replies.
  EXPECT_EQ(friends[0].toObject().value("Profile").toObject().value("PlayerId").toString(), otherId);
  EXPECT_EQ(friends[0].toObject().value("Profile").toObject().value("DisplayName").toString(), "Pal2");

  Catch remove;
  client->removeFromFriends(otherId, remove.data(), remove.failure());
  ASSERT_TRUE(remove.wait().succeeded);
  Catch removeAgain;
  // This depends on the removal before it having finished; the friendship is gone, so removing it
  // again is an error.
  client->removeFromFriends(otherId, removeAgain.data(), removeAgain.failure());
  EXPECT_EQ(removeAgain.wait().error.errorCode, NotFriends);

  Catch report;
  client->sendPlayerReport(otherId, "Left every game early", "Time Wasting", report.data(), report.failure());
  EXPECT_TRUE(report.wait().succeeded) << report.o->error.errorMessage.toStdString();
  Catch shortReport;
  // A known player is reported with a text of five characters, which must be refused as a bad
  // parameter.
  client->sendPlayerReport(otherId, "short", "Other", shortReport.data(), shortReport.failure());
  EXPECT_EQ(shortReport.wait().error.errorCode, InvalidParams);
  Catch badReason;
  // The text is the one accepted in the first report, so the reason must be what is refused.
  client->sendPlayerReport(otherId, "Left every game early", "Display_Name", badReason.data(), badReason.failure());
  EXPECT_EQ(badReason.wait().error.errorCode, InvalidParams);
}

// The items are put in through the admin command, one after the other, and the reply has to list
// them in reverse.
TEST_F(BackendClientTest, NewsNewestFirst) {
  registerPlayer(*client, "Reader1");
  ASSERT_EQ(services->admin({"news", "add", "--title", "First", "--body", "One"}), 0);
  ASSERT_EQ(services->admin({"news", "add", "--title", "Second", "--body", "Two"}), 0);
  Catch news;
  client->fetchNews(10, news.data(), news.failure());
  ASSERT_TRUE(news.wait().succeeded);
  const QJsonArray items = news.o->data.value("News").toArray();
  // The exact count holds only if the services had no news before this test.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].toObject().value("Title").toString(), "Second");
  // The second item is checked by its body, so title and body are each covered and a mixed-up pair
  // would show.
  EXPECT_EQ(items[1].toObject().value("Body").toString(), "One");
  EXPECT_FALSE(items[0].toObject().value("NewsId").toString().isEmpty());
}

// One account goes through a write, a read of what was written, and a read of clan details, then
// through refusals for a bad value, an unknown function and a missing session. Each failure must
// have its own code.
TEST_F(BackendClientTest, ServerFunctionResultsAndRefusals) {
  const QJsonObject reg = registerPlayer(*client, "Caller1");
  const QString backendId = reg.value("BackendId").toString();
  const QString titleId = reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();

  Catch update;
  // Function calls use result() where plain requests use data(), because a function may succeed
  // and return nothing; hasResult records which of the two happened.
  client->callServerFunction("UpdatePlayerProfile", {{"status", "Out for a game"}}, update.result(), update.failure(),
                             {}, true);
  ASSERT_TRUE(update.wait().succeeded) << update.o->error.errorMessage.toStdString();
  EXPECT_TRUE(update.o->hasResult);

  Catch info;
  // The player asks about its own id, so the status written just before must be in the answer,
  // under data, customData, status, Value.
  client->callServerFunction("GetPlayerInfoAndRelations", {{"targetBackendId", backendId}}, info.result(),
                             info.failure());
  ASSERT_TRUE(info.wait().succeeded);
  EXPECT_EQ(info.o->data.value("data").toObject().value("customData").toObject().value("status").toObject()
                .value("Value").toString(),
            "Out for a game");

  Catch clan;
  client->callServerFunction("GetClientClanDetails", {{"clientEntityId", titleId}, {"backendId", backendId}},
                             clan.result(), clan.failure());
  ASSERT_TRUE(clan.wait().succeeded);
  // A player who is in no clan still gets a friends entry, while groupName is left out and not
  // sent empty.
  EXPECT_TRUE(clan.o->data.contains("friends"));
  EXPECT_FALSE(clan.o->data.contains("groupName"));

  Catch badValue;
  // The same function accepted a status above, so it is the value "9" that is refused, with a code
  // other than the one for an unknown function.
  client->callServerFunction("UpdatePlayerProfile", {{"avatarFrame", "9"}}, badValue.result(), badValue.failure());
  EXPECT_EQ(badValue.wait().error.errorCode, InvalidParams);
  Catch unknown;
  client->callServerFunction("NoSuchFunction", {}, unknown.result(), unknown.failure());
  EXPECT_EQ(unknown.wait().error.errorCode, NotFound);

  // A client without a session is refused.
  auto stranger = newClient();
  Catch noSession;
  stranger->callServerFunction("GetClientClanDetails", {}, noSession.result(), noSession.failure());
  EXPECT_EQ(noSession.wait().error.errorCode, NotAuthenticated);
}

// The indicator is followed through two situations: one request that shows it beside one that does
// not, and a request started from the callback of another.
TEST_F(BackendClientTest, ActivityIndicatorFromTheCallUntilTheFirstCallback) {
  registerPlayer(*client, "Busy1");
  int changes = 0;
  QObject::connect(client.get(), &BackendClient::busyChanged, [&] { ++changes; });
  // Starts as true so that the later check for false can pass only if a callback really ran and
  // stored the value.
  bool busyInCallback = true;
  bool answered = false;
  client->fetchNews(
      10, [&](const QJsonObject&) { busyInCallback = client->busy(); answered = true; },
      [&](const backend::Error&) { busyInCallback = client->busy(); answered = true; }, {.activity = true});
  // Read before the event loop has run, so the indicator must go up within the call itself.
  EXPECT_TRUE(client->busy());
  // Without the option nothing shows.
  Catch quiet;
  client->listFriends(quiet.data(), quiet.failure());
  // Waits just for the news answer. The friends request may still be open at this point, and it
  // must not hold the indicator up.
  ASSERT_TRUE(runUntil([&] { return answered; }));
  // The indicator is lowered before the callback runs, so a callback already sees the client as
  // idle.
  EXPECT_FALSE(busyInCallback);
  EXPECT_FALSE(client->busy());
  // Two changes: up when the news request starts and down when it is answered.
  EXPECT_EQ(changes, 2);
  quiet.wait();
  // The friends request has now ended as well, and the count must still be 2.
  EXPECT_EQ(changes, 2);

  // A chained request under the indicator (login, then the clan call) keeps it up.
  bool busyBetween = false;
  Catch chained;
  client->loginWithEmail(
      "busy1@example.com", "secret123", LoginInfo::all(),
      [&, k = chained](const QJsonObject&) {
        // By the check above, the login's own share of the indicator has ended when this callback
        // runs, so the value read next comes from the clan request. That is why busy() is read
        // after the call and not before it.
        client->callServerFunction("GetClientClanDetails", {}, k.result(), k.failure(), {.activity = true});
        busyBetween = client->busy();
      },
      chained.failure(), {.activity = true});
  // The login's success callback records nothing in the Catch, so this wait ends with the clan
  // answer, or with a failed login. The copy k has to report into the same outcome as chained for
  // that to work.
  chained.wait();
  EXPECT_TRUE(busyBetween);
  EXPECT_FALSE(client->busy());
}

// A request can be tied to an object through context. Once that object is gone its callbacks must
// not run, yet the client still has to finish its own bookkeeping for the request.
TEST_F(BackendClientTest, AnswerForAGoneCallerIsDropped) {
  registerPlayer(*client, "Gone1");
  auto owner = std::make_unique<QObject>();
  Catch dropped;
  client->fetchNews(10, dropped.data(), dropped.failure(), {.activity = true, .context = owner.get()});
  // Destroyed before the event loop gets a chance to deliver the answer, so the reply surely
  // arrives after its owner has gone.
  owner.reset();
  Catch later;
  client->fetchNews(10, later.data(), later.failure());
  later.wait();
  // The later answer alone does not prove that the first one has arrived, so the test waits until
  // no request is open before it checks that nothing was called.
  ASSERT_TRUE(runUntil([&] { return client->pendingRequests() == 0; }));
  EXPECT_FALSE(dropped.o->answered);
  // The dropped request had raised the indicator, and it must be lowered even though no callback
  // ran.
  EXPECT_FALSE(client->busy());
}

// The leader creates a group, writes a note, reads it back and removes it. In between, a second
// player tries the same kind of write and an unblock, to show that both depend on who is asking.
TEST_F(BackendClientTest, GroupObjectsAndUnblockThroughTheBackend) {
  // A clan to write into, made through the clan HTTP function.
  const QJsonObject leader = registerPlayer(*client, "Chief1");
  const QString leaderTitle = leader.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
  Catch made;
  // This goes to an HTTP function and not to the backend, so the access key, the ticket and the
  // player id are passed by hand.
  client->callHttpFunction(
      "/api/groups/create", corvane::AppState::cloudFunctionKeyCreateGroup(), client->sessionTicket(), leaderTitle,
      {{"titlePlayerId", leaderTitle},
       {"backendId", leader.value("BackendId").toString()},
       {"request", QJsonObject{{"name", "Night Owls"}, {"sprite", 2}, {"description", "We play late every night."},
                               {"tags", QJsonArray{}}, {"frame", 1}, {"status", "Open"}, {"score", 0},
                               {"iconFrame", 1}}}},
      made.result(), made.failure());
  ASSERT_TRUE(made.wait().succeeded) << made.o->error.errorMessage.toStdString();
  // An answered call is not enough here: the function reports its own success flag inside the
  // result. The whole reply is printed if the flag is not set.
  ASSERT_TRUE(made.o->data.value("success").toBool()) << QJsonDocument(made.o->data).toJson().constData();
  const QString groupId = made.o->data.value("group").toObject().value("id").toString();

  const QJsonObject note{{"title", "Welcome"},
                         {"body", "Be kind at the table and play every hand out."},
                         {"icon", 2},
                         {"created", "2026-03-05T07:08:09Z"}};
  Catch write;
  // Each entry is a name, a value and a delete flag; the removal further down sends the same name
  // with an empty value and true.
  client->saveEntityObjects(groupId, {{"note2", note, false}}, write.data(), write.failure());
  ASSERT_TRUE(write.wait().succeeded) << write.o->error.errorMessage.toStdString();

  Catch read;
  client->fetchEntityObjects(groupId, read.data(), read.failure());
  ASSERT_TRUE(read.wait().succeeded);
  const QJsonObject stored =
      read.o->data.value("Objects").toObject().value("note2").toObject().value("DataObject").toObject();
  EXPECT_EQ(stored.value("title").toString(), "Welcome");
  // The note was sent without a sender, so the service has to add it from the session that wrote
  // it.
  EXPECT_EQ(stored.value("sender").toString(), "Chief1");

  // A member who is not a leader may read but not write or unblock.
  auto member = newClient();
  const QJsonObject m = registerPlayer(*member, "Crew1");
  const QString memberTitle = m.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
  Catch notLeader;
  // This is the same note that the leader could save, so the content cannot be the reason for the
  // refusal.
  member->saveEntityObjects(groupId, {{"note1", note, false}}, notLeader.data(), notLeader.failure());
  EXPECT_EQ(notLeader.wait().error.errorCode, Forbidden);
  Catch notLeaderUnblock;
  member->unblockFromGroup(groupId, leaderTitle, notLeaderUnblock.data(), notLeaderUnblock.failure());
  EXPECT_EQ(notLeaderUnblock.wait().error.errorCode, Forbidden);
  Catch leaderUnblock;
  // Nothing in this test has blocked Crew1, and the leader's unblock is still expected to succeed.
  client->unblockFromGroup(groupId, memberTitle, leaderUnblock.data(), leaderUnblock.failure());
  EXPECT_TRUE(leaderUnblock.wait().succeeded) << leaderUnblock.o->error.errorMessage.toStdString();

  Catch remove;
  client->saveEntityObjects(groupId, {{"note2", {}, true}}, remove.data(), remove.failure());
  ASSERT_TRUE(remove.wait().succeeded);
  Catch empty;
  client->fetchEntityObjects(groupId, empty.data(), empty.failure());
  ASSERT_TRUE(empty.wait().succeeded);
  // After a delete the name itself must be gone, not left with an empty object.
  EXPECT_FALSE(empty.o->data.value("Objects").toObject().contains("note2"));

  Catch unknown;
  // The id looks like a real one but belongs to no group, so the error must be about the group and
  // not about the form of the id.
  client->fetchEntityObjects("0123456789ABCDEF", unknown.data(), unknown.failure());
  EXPECT_EQ(unknown.wait().error.errorCode, GroupNotFound);
}

}  // namespace
}  // namespace e2e
