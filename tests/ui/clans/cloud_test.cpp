// The clan requests: route, access key, session and body as the services read them, and
// what comes back for each kind of answer.
#include <QJsonArray>

#include "clanFixture.h"
#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/cloud/createBackendGroup.h"
#include "src/cloud/editBackendGroup.h"
#include "src/cloud/getGroupsDB.h"
#include "src/cloud/groupRequest.h"
#include "src/cloud/joinBackendGroup.h"
#include "src/cloud/leaveBackendGroup.h"
#include "src/cloud/promotePlayerBackend.h"
#include "src/cloud/removePlayerBackend.h"

using namespace clanTest;
using corvane::AppState;

namespace {

// Counts rather than flags, so a test can tell that a request settled exactly once and in one way.
// After a success an empty `reply` means that the answer had no body; `error` has meaning only
// once `failures` is above 0.
struct Answer {
  int successes = 0, failures = 0;
  std::optional<QJsonObject> reply;
  backend::Error error;
};

// Each test prepares an answer in `backend`, sends a request with callbacks bound to a local
// Answer, runs the event loop through answered() and then compares what the backend recorded. The
// helpers are public because the case tables call them through a ClanRequests pointer, which
// protected access would refuse inside a test's own class.
class ClanRequests : public ClanFixture {
 public:
  // The callbacks of one request, recording into `a`.
  auto onSuccess(Answer& a) {
    // Captures the Answer by reference: it has to outlive the request, so the tests keep it in the
    // scope in which they wait.
    return [&a](const std::optional<QJsonObject>& r) {
      ++a.successes;
      a.reply = r;
    };
  }
  auto onError(Answer& a) {
    return [&a](const backend::Error& e) {
      ++a.failures;
      a.error = e;
    };
  }
  bool answered(const Answer& a) {
    // Either callback ends the wait, so a request that settles the wrong way shows up in the
    // counts at once instead of running into the limit.
    return h->waitFor([&] { return a.successes + a.failures > 0; }, 10000);
  }
};

// One row of the route table: how to send the request, and what the service must have received for
// it. The body is compared whole, so a field too many fails the row just like a missing one.
struct Sent {
  const char* name;
  const char* operation;
  QString key;
  QString playerId;  // X-PlayerId, empty when none goes
  QJsonObject body;
  // Gets the fixture and the Answer as arguments, because the rows are built before the loop makes
  // an Answer for each of them.
  std::function<void(ClanRequests*, Answer&)> send;
};

TEST_F(ClanRequests, EachRequestGoesToItsRouteWithItsKeyTheSessionAndItsFields) {
  createBackendGroup::ClanCreateRequest create;
  // Sprite 7, frame 3 and iconFrame 5 all differ, so two image numbers that change places on the
  // way into the body fail the comparison.
  create.name = "Night Owls";
  create.sprite = 7;
  create.description = "We play every evening, all welcome.";
  create.tags = {"Casual", "Chill", "Mature"};
  create.frame = 3;
  create.status = "Closed";
  create.score = 10000;
  create.iconFrame = 5;
  editBackendGroup::ClanEditRequest edit;
  edit.name = "Night Owls";
  edit.sprite = 2;
  edit.description = "A new description of sixteen.";
  edit.frame = 4;
  edit.status = "Open";
  // A score of 0 is a value, not a missing one: the expected body still holds it.
  edit.score = 0;
  edit.iconFrame = 6;
  // An edit carries its list under `tag`, a create under `tags`; the expected bodies below pin
  // both spellings.
  edit.tag = {"Serious", "Social", "Active"};
  const Sent cases[] = {
      {"directory", "groups", AppState::cloudFunctionKeyGetGroups(), "",
       QJsonObject{{"status", "Open"}, {"tag", "All Ages"}, {"visitedGroups", QJsonArray{"G1", "G2"}}},
       [](ClanRequests* t, Answer& a) {
         getGroupsDB::ClanSearchQuery q;
         q.status = "Open";
         q.tag = "All Ages";
         q.visitedGroups = QStringList{"G1", "G2"};
         // The return value says whether a request was started; without a ticket the same call
         // returns false.
         EXPECT_TRUE(getGroupsDB::getBackendGroups({kTicket, q}, t->onSuccess(a), t->onError(a)));
       }},
      {"join", "groups/join", AppState::cloudFunctionKeyJoinGroup(), kMe,
       QJsonObject{{"titlePlayerId", kMe}, {"backendId", kMeBackend}, {"groupName", "Night Owls"}},
       [](ClanRequests* t, Answer& a) {
         joinBackendGroup::JoinGroup({kMe, kTicket, kMeBackend, "Night Owls"}, t->onSuccess(a), t->onError(a));
       }},
      {"leave", "groups/leave", AppState::cloudFunctionKeyLeaveGroup(), kMe,
       QJsonObject{{"titlePlayerId", kMe}, {"groupName", "Night Owls"}},
       [](ClanRequests* t, Answer& a) {
         leaveBackendGroup::LeaveGroup({kMe, kTicket, "Night Owls"}, t->onSuccess(a), t->onError(a));
       }},
      {"create", "groups/create", AppState::cloudFunctionKeyCreateGroup(), kMe,
       QJsonObject{{"titlePlayerId", kMe},
                   {"backendId", kMeBackend},
                   {"request", QJsonObject{{"name", "Night Owls"}, {"sprite", 7},
                                           {"description", "We play every evening, all welcome."},
                                           {"tags", QJsonArray{"Casual", "Chill", "Mature"}}, {"frame", 3},
                                           {"status", "Closed"}, {"score", 10000}, {"iconFrame", 5}}}},
       [create](ClanRequests* t, Answer& a) {
         createBackendGroup::CreateGroup(kMe, kTicket, kMeBackend, create, t->onSuccess(a), t->onError(a));
       }},
      {"edit", "groups/edit", AppState::cloudFunctionKeyEditGroup(), kMe,
       QJsonObject{{"titlePlayerId", kMe},
                   {"backendId", kMeBackend},
                   {"groupId", "G7"},
                   {"request", QJsonObject{{"name", "Night Owls"}, {"sprite", 2},
                                           {"description", "A new description of sixteen."}, {"frame", 4},
                                           {"status", "Open"}, {"score", 0}, {"iconFrame", 6},
                                           {"tag", QJsonArray{"Serious", "Social", "Active"}}}}},
       [edit](ClanRequests* t, Answer& a) {
         editBackendGroup::editGroup(kMe, kTicket, kMeBackend, "G7", edit, t->onSuccess(a), t->onError(a));
       }},
      {"remove", "groups/remove", AppState::cloudFunctionKeyRemovePlayer(), kMe,
       QJsonObject{{"adminPlayerId", kMe}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}},
       [](ClanRequests* t, Answer& a) {
         // With the block flag false the body has no `isBlock` at all. The block row below uses
         // the same route and key, and differs only by the field that a true flag adds.
         removePlayerBackend::RemovePlayer({kMe, "T2", false, kTicket, "Night Owls"}, t->onSuccess(a), t->onError(a));
       }},
      {"block", "groups/remove", AppState::cloudFunctionKeyRemovePlayer(), kMe,
       QJsonObject{{"adminPlayerId", kMe}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}, {"isBlock", true}},
       [](ClanRequests* t, Answer& a) {
         removePlayerBackend::RemovePlayer({kMe, "T2", true, kTicket, "Night Owls"}, t->onSuccess(a), t->onError(a));
       }},
      {"promote", "groups/promote", AppState::cloudFunctionKeyPromotePlayer(), kMe,
       QJsonObject{{"adminPlayerId", kMe}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}},
       [](ClanRequests* t, Answer& a) {
         promotePlayerBackend::PromotePlayer({kMe, "T2", kTicket, "Night Owls"}, t->onSuccess(a), t->onError(a));
       }},
  };
  for (const Sent& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name travels in the reply, so the echo check at the end proves that the answer
    // belongs to this request and not to an earlier row.
    backend->groups(c.operation, QJsonObject{{"success", true}, {"echo", c.name}});
    // The recorded requests pile up over the rows, so the check is for one more than before, which
    // also catches a request sent twice.
    const int before = int(backend->requests.size());
    Answer a;
    c.send(this, a);
    ASSERT_TRUE(answered(a));
    ASSERT_EQ(backend->requests.size(), before + 1);
    EXPECT_EQ(backend->requests.last().operation, c.operation);
    EXPECT_EQ(backend->requests.last().body, c.body);
    const auto& headers = backend->groupHeaders.last();
    EXPECT_EQ(headers.value("x-functions-key"), c.key.toUtf8());
    // Without this, a key missing on both sides would compare equal above and pass.
    EXPECT_FALSE(c.key.isEmpty());
    EXPECT_EQ(headers.value("x-sessionticket"), kTicket.toUtf8());
    // A row with an empty playerId stands for a request without that header, as the directory row
    // does.
    EXPECT_EQ(headers.value("x-playerid"), c.playerId.toUtf8());
    EXPECT_TRUE(headers.value("content-type").startsWith("application/json"));
    EXPECT_EQ(a.successes, 1);
    EXPECT_EQ(a.failures, 0);
    ASSERT_TRUE(a.reply.has_value());
    EXPECT_EQ(a.reply->value("echo").toString(), c.name);
  }
}

TEST_F(ClanRequests, TheDirectoryLeavesOutEveryFieldWithoutAValue) {
  struct Case {
    const char* name;
    getGroupsDB::ClanSearchQuery query;
    QJsonObject body;
  };
  // Each query sets only the fields its row expects; the rest stay as a new query has them.
  getGroupsDB::ClanSearchQuery first, byName, more;
  first.status = "All";
  byName.name = "owl";
  more.status = "Full";
  more.tag = "Chill";
  more.visitedGroups = QStringList{"A", "B"};
  const Case cases[] = {{"opening", first, {{"status", "All"}}},
                        {"a name search", byName, {{"name", "owl"}}},
                        {"a name search closed without a name", {}, {}},
                        {"load more", more, {{"status", "Full"}, {"tag", "Chill"}, {"visitedGroups", QJsonArray{"A", "B"}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needs no backend, since only the body is compared. A field written as null would fail too,
    // because an object with a null member differs from one without that member.
    EXPECT_EQ(c.query.toJson(), c.body);
  }
}

TEST_F(ClanRequests, AMissingTicketOrIdSendsNothingAndFailsWithTheMissingParamsText) {
  struct Case {
    const char* name;
    std::function<void(ClanRequests*, Answer&)> send;
  };
  // Each row leaves out one value its request can't do without and fills in others, so the refusal
  // comes from that gap.
  const Case cases[] = {
      {"directory without a ticket",
       [](ClanRequests* t, Answer& a) {
         // The false is returned at once, while the error callback still follows, so a caller gets
         // both signs of the refusal.
         EXPECT_FALSE(getGroupsDB::getBackendGroups({QString(), {}}, t->onSuccess(a), t->onError(a)));
       }},
      {"join without a ticket",
       [](ClanRequests* t, Answer& a) { joinBackendGroup::JoinGroup({kMe, "", kMeBackend, "X"}, t->onSuccess(a), t->onError(a)); }},
      {"leave without a title player id",
       [](ClanRequests* t, Answer& a) { leaveBackendGroup::LeaveGroup({"", kTicket, "X"}, t->onSuccess(a), t->onError(a)); }},
      {"create without a ticket",
       [](ClanRequests* t, Answer& a) { createBackendGroup::CreateGroup(kMe, "", kMeBackend, {}, t->onSuccess(a), t->onError(a)); }},
      {"edit without a clan id",
       [](ClanRequests* t, Answer& a) {
         editBackendGroup::editGroup(kMe, kTicket, kMeBackend, "", {}, t->onSuccess(a), t->onError(a));
       }},
      {"remove without a target",
       [](ClanRequests* t, Answer& a) {
         removePlayerBackend::RemovePlayer({kMe, "", true, kTicket, "X"}, t->onSuccess(a), t->onError(a));
       }},
      {"promote without a ticket",
       [](ClanRequests* t, Answer& a) {
         promotePlayerBackend::PromotePlayer({kMe, "T2", "", "X"}, t->onSuccess(a), t->onError(a));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer a;
    c.send(this, a);
    // Checked before any event is processed: a failure reported from inside the call would already
    // count here, and would reach a caller that hasn't finished its own set-up.
    EXPECT_EQ(a.failures, 0) << "the failure comes later, from the event loop";
    ASSERT_TRUE(answered(a));
    EXPECT_EQ(a.failures, 1);
    EXPECT_EQ(a.error.errorMessage, groupRequest::kMissingParams);
  }
  // Checked once after the loop, so it covers all seven refusals together.
  EXPECT_TRUE(backend->requests.isEmpty());
}

TEST_F(ClanRequests, AnEmptyBodyAnotherStatusAndALateAnswer) {
  // HTTP 200 without a body: success with nothing.
  backend->groups("groups/join", [](const QJsonObject&) -> std::optional<QJsonObject> { return std::nullopt; });
  Answer empty;
  joinBackendGroup::JoinGroup({kMe, kTicket, kMeBackend, "X"}, onSuccess(empty), onError(empty));
  ASSERT_TRUE(answered(empty));
  EXPECT_EQ(empty.successes, 1);
  // No body is told apart from an empty object: the callback gets no value rather than an object
  // without members.
  EXPECT_FALSE(empty.reply.has_value());

  // Any other status: the failure, with the body's text.
  backend->groups("groups", QJsonObject{{"why", "down"}}, 500);
  Answer down;
  getGroupsDB::getBackendGroups({kTicket, {}}, onSuccess(down), onError(down));
  ASSERT_TRUE(answered(down));
  EXPECT_EQ(down.failures, 1);
  // The error keeps both the status and the raw body, so a caller can tell a refusal by the
  // service from a request that was never sent.
  EXPECT_EQ(down.error.httpStatus, 500);
  EXPECT_TRUE(down.error.body.contains("down"));

  // A request whose asker is gone when the answer comes is dropped, and the indicator goes off.
  backend->groups("groups", QJsonObject{{"success", true}});
  Answer late;
  // Has no parent and is deleted by hand below, since its lifetime is what this part tests.
  auto* asker = new QObject;
  getGroupsDB::getBackendGroups({kTicket, {}}, onSuccess(late), onError(late), {.activity = true, .context = asker});
  EXPECT_TRUE(backend::BackendClient::instance().busy());
  // No event has been processed since the send, so the asker is gone before its answer can be
  // delivered.
  delete asker;
  // Two, because the request answered with 500 above already counts as the first on this route.
  ASSERT_TRUE(waitRequests("groups", 2));
  // The backend counts a request when it arrives, which is before its answer is back, and a
  // dropped answer gives no sign to wait for. This pause gives it time to come in.
  h->wait(50);
  EXPECT_EQ(late.successes + late.failures, 0);
  // The indicator has to go off even though neither callback ran; tied to the callbacks, it would
  // stay on for good.
  EXPECT_FALSE(backend::BackendClient::instance().busy());
}

}  // namespace
