// One connection, many requests: replies come back in request order even while reads are out on
// the read connections, and clients that leave with reads under way do not upset the server.
#include <QJsonDocument>
#include <QTcpSocket>

#include "harness.h"

using namespace e2e;

namespace {

// Compact output keeps each body on one line with no padding.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The function name travels in the body and the path stays `/api/ExecuteFunction`, so
// `highScoreIn` has to look for the answer under `FunctionResult`.
QByteArray profileRead(const QString& target) {
  return json({{"FunctionName", "GetPlayerInfoAndRelations"}, {"FunctionParameter", QJsonObject{{"targetBackendId", target}}}});
}

// A missing object at any level of the chain turns into an empty one, so an absent statistic ends
// as -1. That keeps "no score yet" apart from a real score of 0.
qint64 highScoreIn(const HttpResult& r) {
  return r.data().value("FunctionResult").toObject().value("data").toObject().value("statistics").toObject().value("High Score").toInteger(-1);
}

}  // namespace

class Connections : public ServicesTest {};
CORVANE_ENGINES(Connections);

// HTTP/1.1 replies carry no request id, so position is all that ties `replies[i]` to the i-th
// `rawPost`. Adding or moving a request means renumbering the checks below.
TEST_P(Connections, PipelinedRequestsAreAnsweredInOrderAndSeeEarlierWrites) {
  const Account a = s->registerPlayer("Piper1");
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", s->backendPort);
  ASSERT_TRUE(socket.waitForConnected(5000));
  const QJsonObject stats{{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", 321}}}}};
  // Reads that wait on the database, a reply given at once, a write, and a read that must see it.
  socket.write(rawPost("/api/ExecuteFunction", profileRead(a.backendId), a.ticket) +
               rawPost("/api/GetUserData", "{not json", a.ticket) +
               rawPost("/api/UpdateStatistics", json(stats), a.ticket) +
               rawPost("/api/ExecuteFunction", profileRead(a.backendId), a.ticket) +
               rawPost("/api/GetLeaderboard", json({{"StatisticName", "High Score"}}), a.ticket) +
               rawPost("/api/GetUserData", "{}", "no-such-ticket"));
  const QList<HttpResult> replies = readReplies(socket, 6);
  // Must be fatal: `readReplies` returns a shorter list on a close or a timeout, and the indexing
  // below would then run past its end.
  ASSERT_EQ(replies.size(), 6);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(highScoreIn(replies[0]), -1) << "no statistics before the write";
  EXPECT_EQ(replies[1].status, 400);
  EXPECT_EQ(replies[2].status, 200);
  // This read was sent without waiting for the reply to the write at index 2, so 321 shows that
  // the server ordered the two itself.
  EXPECT_EQ(highScoreIn(replies[3]), 321);
  EXPECT_EQ(replies[4].data().value("Leaderboard").toArray().at(0).toObject().value("StatValue").toInt(), 321);
  // The ticket is judged per request: the five before it on this connection carried a valid one,
  // and this one is still refused.
  EXPECT_EQ(replies[5].status, 401);
  EXPECT_EQ(replies[5].errorCode(), 1074);
}

TEST_P(Connections, ClientsThatLeaveWithReadsUnderWayLeaveTheServerServing) {
  const Account a = s->registerPlayer("Leaver1");
  for (int i = 0; i < 20; ++i) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", s->backendPort);
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray burst;
    // Twenty connections with five reads each put 100 requests in front of the server, with no
    // reply read by the client.
    for (int k = 0; k < 5; ++k) burst += rawPost("/api/ExecuteFunction", profileRead(a.backendId), a.ticket);
    socket.write(burst);
    // `write` only fills Qt's buffer and `abort` throws away what is still in it, so without this
    // wait the requests might never leave.
    socket.waitForBytesWritten(1000);
    socket.abort();
  }
  // Goes through the harness's own HTTP client, not one of the aborted sockets, to the same server
  // process.
  const HttpResult after = s->call(a, "GetPlayerInfoAndRelations", {{"targetBackendId", a.backendId}});
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.data().value("FunctionResult").toObject().value("data").toObject().value("displayName").toString(), "Leaver1");
}
