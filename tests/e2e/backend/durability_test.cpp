// A confirmed write survives a kill -9 of the server right after the reply.
#include "harness.h"

using namespace e2e;

class Durability : public ServicesTest {};
CORVANE_ENGINES(Durability);

// Each write must be answered with 200 before the kill, since only confirmed writes are promised
// to last. The checks afterwards go through a new process on the same store.
TEST_P(Durability, ConfirmedWritesSurviveKill9) {
  const Account a = s->registerPlayer("Sturdy1");
  const Account b = s->registerPlayer("Sturdy2");
  const QJsonObject stats{{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", 777}}}}};
  ASSERT_EQ(s->post("/api/UpdateStatistics", stats, a.ticket).status, 200);
  ASSERT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", b.backendId}}, a.ticket).status, 200);
  ASSERT_EQ(s->call(a, "UpdatePlayerProfile", {{"status", "Still here after a crash."}}).status, 200);
  s->kill9();

  // The restarted program may listen on other ports; `start` refreshes `backendPort`, which the
  // calls below use.
  ASSERT_TRUE(s->start()) << s->error.toStdString();
  // The session, the statistics, the friend and the profile are all there.
  EXPECT_EQ(s->post("/api/GetUserData", {}, a.ticket).status, 200);
  const HttpResult login = s->login(a.email, a.password);
  ASSERT_EQ(login.status, 200);
  EXPECT_EQ(login.data().value("InfoResultPayload").toObject().value("PlayerStatistics").toArray().at(0).toObject().value("Value").toInt(), 777);
  // Still uses the ticket from before the kill, even though a second login has happened in
  // between.
  EXPECT_EQ(s->post("/api/GetFriendsList", {}, a.ticket).data().value("Friends").toArray().size(), 1);
  // Player b asks for a's profile, so the status is checked as another player sees it.
  const QJsonObject info = s->call(b, "GetPlayerInfoAndRelations", {{"targetBackendId", a.backendId}})
                               .data().value("FunctionResult").toObject().value("data").toObject();
  EXPECT_EQ(info.value("customData").toObject().value("status").toObject().value("Value").toString(), "Still here after a crash.");
}
