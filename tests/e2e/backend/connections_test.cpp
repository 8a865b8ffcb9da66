// One connection, many requests: replies come back in request order even while reads are out on
// the read connections, and clients that leave with reads under way do not upset the server.
#include <QJsonDocument>
#include <QTcpSocket>

#include "harness.h"

using namespace e2e;

namespace {

QByteArray request(const QByteArray& path, const QByteArray& body, const QString& ticket) {
  QByteArray r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.isEmpty()) r += "X-SessionTicket: " + ticket.toUtf8() + "\r\n";
  return r + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QByteArray profileRead(const QString& target) {
  return json({{"FunctionName", "GetPlayerInfoAndRelations"}, {"FunctionParameter", QJsonObject{{"targetBackendId", target}}}});
}

// Reads `count` whole responses (status and JSON body) off the socket.
QList<HttpResult> readResponses(QTcpSocket& socket, int count) {
  QList<HttpResult> out;
  QByteArray buffer;
  while (out.size() < count) {
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
      const QByteArray head = buffer.left(headEnd);
      const int at = head.toLower().indexOf("content-length:");
      const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
      if (buffer.size() >= headEnd + 4 + length) {
        HttpResult r;
        r.status = head.mid(9, 3).toInt();
        r.body = buffer.mid(headEnd + 4, length);
        r.json = QJsonDocument::fromJson(r.body).object();
        out.append(r);
        buffer.remove(0, headEnd + 4 + length);
        continue;
      }
    }
    if (!socket.waitForReadyRead(10000)) break;
    buffer += socket.readAll();
  }
  return out;
}

qint64 highScoreIn(const HttpResult& r) {
  return r.data().value("FunctionResult").toObject().value("data").toObject().value("statistics").toObject().value("High Score").toInteger(-1);
}

}  // namespace

class Connections : public ServicesTest {};
CORVANE_ENGINES(Connections);

TEST_P(Connections, PipelinedRequestsAreAnsweredInOrderAndSeeEarlierWrites) {
  const Account a = s->registerPlayer("Piper1");
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", s->backendPort);
  ASSERT_TRUE(socket.waitForConnected(5000));
  const QJsonObject stats{{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", 321}}}}};
  // Reads that wait on the database, a reply given at once, a write, and a read that must see it.
  socket.write(request("/api/ExecuteFunction", profileRead(a.backendId), a.ticket) +
               request("/api/GetUserData", "{not json", a.ticket) +
               request("/api/UpdateStatistics", json(stats), a.ticket) +
               request("/api/ExecuteFunction", profileRead(a.backendId), a.ticket) +
               request("/api/GetLeaderboard", json({{"StatisticName", "High Score"}}), a.ticket) +
               request("/api/GetUserData", "{}", "no-such-ticket"));
  const QList<HttpResult> replies = readResponses(socket, 6);
  ASSERT_EQ(replies.size(), 6);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(highScoreIn(replies[0]), -1) << "no statistics before the write";
  EXPECT_EQ(replies[1].status, 400);
  EXPECT_EQ(replies[2].status, 200);
  EXPECT_EQ(highScoreIn(replies[3]), 321);
  EXPECT_EQ(replies[4].data().value("Leaderboard").toArray().at(0).toObject().value("StatValue").toInt(), 321);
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
    for (int k = 0; k < 5; ++k) burst += request("/api/ExecuteFunction", profileRead(a.backendId), a.ticket);
    socket.write(burst);
    socket.waitForBytesWritten(1000);
    socket.abort();
  }
  const HttpResult after = s->call(a, "GetPlayerInfoAndRelations", {{"targetBackendId", a.backendId}});
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.data().value("FunctionResult").toObject().value("data").toObject().value("displayName").toString(), "Leaver1");
}
