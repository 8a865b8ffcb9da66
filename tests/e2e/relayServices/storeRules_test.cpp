// The relay and chat of a running corvane-services, on SQLite and on PostgreSQL, where
// what the store says reaches the relay: bans, password resets and deleted accounts end
// live connections (also when another process made the change), a room's required score is
// the player's High Score in the store, and the names others see are the store's.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrlQuery>

#include "harness.h"
#include "relayKit.h"
#include "src/keys.h"
#include "src/scripts/client.h"

using namespace corvane;
using corvane::testkit::RawClient;
using corvane::testkit::spinUntil;
namespace code = corvane::relay::code;
namespace rt = corvane::platform::realtime;

namespace {

class StoreRules : public e2e::ServicesTest {
 protected:
  quint16 port(const char* role) const { return quint16(s->ports.value(QLatin1String(role)).toInt()); }
  QString relayApp() const { return QString::fromUtf8(keys::RELAY_APP_ID); }
  QString chatApp() const { return QString::fromUtf8(keys::CHAT_APP_ID); }

  std::unique_ptr<RoomClient> inLobby(const e2e::Account& a) {
    auto c = std::make_unique<RoomClient>(RealtimeAppInfo{QStringLiteral("ws://127.0.0.1:%1").arg(port("nameServer")),
                                                          relayApp(), QString::fromUtf8(multiplayerVersion)});
    c->setUserId(a.backendId);
    c->setSessionTicket(a.ticket);
    c->setLocalActorName(a.name);
    c->setLocalActorProperty(QStringLiteral("id"), a.backendId);
    c->connectToRegion(QString::fromUtf8(relayRegion));
    EXPECT_TRUE(spinUntil([&] { return c->isInLobby(); }, 15000));
    return c;
  }

  // A raw connection of `a` in a room of its own, and one subscribed to a chat channel.
  struct Live {
    std::unique_ptr<RawClient> room, chat;
  };
  Live live(const e2e::Account& a) {
    Live l;
    l.room = std::make_unique<RawClient>(port("roomServer"), a.backendId, a.ticket, QString::fromUtf8(multiplayerVersion), relayApp());
    l.chat = std::make_unique<RawClient>(port("chat"), a.backendId, a.ticket, QString::fromUtf8(multiplayerVersion), chatApp());
    EXPECT_TRUE(spinUntil([&] { return l.room->authenticated() && l.chat->authenticated(); }, 15000));
    QCborMap create;
    create.insert(QStringLiteral("req"), 1);
    create.insert(QStringLiteral("name"), QStringLiteral("room of ") + a.name);
    create.insert(QStringLiteral("max"), 4);
    l.room->send(QStringLiteral("create"), create);
    QCborMap sub;
    sub.insert(QStringLiteral("channels"), QCborArray{QStringLiteral("Global")});
    l.chat->send(QStringLiteral("sub"), sub);
    EXPECT_TRUE(spinUntil([&] {
      return l.room->count(QStringLiteral("joined")) == 1 && l.chat->count(QStringLiteral("subscribed")) == 1;
    }, 15000));
    return l;
  }

  // Both connections end with `expected`; how long it took from now.
  void expectEnded(Live& l, int expected, const char* what) {
    QElapsedTimer t;
    t.start();
    // Within a second, by the services' own poll; the bound here only catches "never".
    ASSERT_TRUE(spinUntil([&] { return l.room->closed && l.chat->closed; }, 10000)) << what;
    std::printf("%s: live connections ended after %lld ms\n", what, t.elapsed());
    EXPECT_EQ(l.room->lastCode(QStringLiteral("err")), expected) << what;
    EXPECT_EQ(l.chat->lastCode(QStringLiteral("err")), expected) << what;
  }
};

TEST_P(StoreRules, ABanAPasswordResetAndADeletionEndTheirLiveConnectionsWhileOthersPlayOn) {
  const e2e::Account norma = s->registerPlayer("Norma"), ned = s->registerPlayer("Ned");
  const e2e::Account banned = s->registerPlayer("Banned1"), reset = s->registerPlayer("Reset1"),
                     gone = s->registerPlayer("Gone1");
  // Two normal players at one table, exchanging events throughout.
  auto host = inLobby(norma), guest = inLobby(ned);
  QList<int> heard;
  guest->onEvent = [&](int, const QVariantMap& content, int) { heard.append(content.value("seq").toInt()); };
  bool joined = false;
  host->onRoomJoined = [&](bool) { joined = true; };
  host->createRoom(QString(), rt::CreateRoomOptions{4, {}, 0, 0});
  ASSERT_TRUE(spinUntil([&] { return joined; }, 15000));
  bool guestIn = false;
  guest->onRoomJoined = [&](bool) { guestIn = true; };
  guest->joinRoom(host->joinedRoom().name);
  ASSERT_TRUE(spinUntil([&] { return guestIn; }, 15000));
  int sent = 0;
  auto play = [&](int n) {
    for (int i = 0; i < n; ++i) host->sendEvent(110, {{"seq", sent++}});
  };

  Live a = live(banned), b = live(reset), c = live(gone);
  play(10);
  // A ban by the operator's command, another process on the same store.
  ASSERT_EQ(s->admin({"ban", banned.backendId, "--reason", "Cheating"}), 0);
  expectEnded(a, code::AccountBanned, "ban");
  play(10);

  // A password reset through the mail's link.
  const QString title = s->key("BACKEND_APP_ID");
  ASSERT_EQ(s->post("/api/SendRecoveryMail", {{"Email", reset.email}, {"TitleId", title}}).status, 200);
  const QStringList mails = QDir(s->dataDir() + "/outbox").entryList({"*.eml"}, QDir::Files);
  ASSERT_EQ(mails.size(), 1);
  QFile mail(s->dataDir() + "/outbox/" + mails[0]);
  ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
  const auto m = QRegularExpression("http://\\S+/reset\\?token=(\\S+)").match(QString::fromUtf8(mail.readAll()));
  ASSERT_TRUE(m.hasMatch());
  QUrlQuery form;
  form.addQueryItem("token", m.captured(1));
  form.addQueryItem("password", "brandnew42");
  ASSERT_EQ(s->postRaw("/reset", form.toString(QUrl::FullyEncoded).toUtf8(),
                       {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            200);
  expectEnded(b, code::SessionEnded, "password reset");
  play(10);

  // The account deleted through its HTTP function.
  ASSERT_EQ(s->fn("/api/account/delete", "CLOUD_FUNCTION_DELETE_ACCOUNT_KEY", {{"backendId", gone.backendId}}, gone).status,
            200);
  expectEnded(c, code::SessionEnded, "deletion");
  play(10);

  // None of it touched the normal table: every event arrived, in order.
  ASSERT_TRUE(spinUntil([&] { return heard.size() == sent; }, 15000));
  for (int i = 0; i < sent; ++i) EXPECT_EQ(heard[i], i);
  EXPECT_TRUE(host->isInRoom());
  EXPECT_TRUE(guest->isInRoom());
  // And the banned account does not get back in.
  RawClient again(port("roomServer"), banned.backendId, banned.ticket, QString::fromUtf8(multiplayerVersion), relayApp());
  ASSERT_TRUE(spinUntil([&] { return again.closed; }, 15000));
  EXPECT_EQ(again.lastCode(QStringLiteral("err")), code::AuthFailed);
}

TEST_P(StoreRules, TheRequiredScoreIsTheStoresHighScoreAndTheNamesAreTheStores) {
  const e2e::Account hosta = s->registerPlayer("Hosta"), low = s->registerPlayer("Lowa"), high = s->registerPlayer("Higha");
  auto stats = [&](const e2e::Account& a, int value) {
    return s->post("/api/UpdateStatistics",
                   {{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", value}}}}}, a.ticket);
  };
  ASSERT_EQ(stats(low, 300).status, 200);
  ASSERT_EQ(stats(high, 600).status, 200);
  auto host = inLobby(hosta);
  bool created = false;
  host->onRoomJoined = [&](bool) { created = true; };
  // The creator writes someone else's name as the host; the lobby shows the creator's own.
  host->createRoom(QString(), rt::CreateRoomOptions{4, {{"minScore", 500}, {"host", "Lowa"}, {"creator", "Lowa"}}, 0, 0});
  ASSERT_TRUE(spinUntil([&] { return created; }, 15000));
  const QString room = host->joinedRoom().name;

  auto lowClient = inLobby(low);
  ASSERT_TRUE(lowClient->roomList.contains(room));
  EXPECT_EQ(lowClient->roomList.value(room).customProperties.value("host").toString(), "Hosta");
  EXPECT_EQ(lowClient->roomList.value(room).customProperties.value("creator").toString(), "Hosta");
  QList<int> refused;
  lowClient->onRequestResult = [&](int code, const QString&, int, const QVariantMap&) { refused.append(code); };
  lowClient->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return !refused.isEmpty(); }, 15000));
  EXPECT_EQ(refused.last(), code::ScoreTooLow);
  EXPECT_FALSE(lowClient->isInRoom());

  // The one who meets it joins, under its own name whatever name its client sends.
  auto highClient = inLobby(high);
  highClient->setLocalActorName(QStringLiteral("Hosta"));
  bool in = false;
  highClient->onRoomJoined = [&](bool) { in = true; };
  highClient->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return in; }, 15000));
  ASSERT_TRUE(spinUntil([&] { return host->roomActors().size() == 2; }, 15000));
  EXPECT_EQ(host->roomActors().value(highClient->localActorNr()).name, "Higha");
  EXPECT_EQ(host->roomActors().value(host->localActorNr()).name, "Hosta");
}

CORVANE_ENGINES(StoreRules);

}  // namespace
