// Clients that break the HTTP rules, or hold connections and memory, against the real program:
// each attack fails and a normal client beside it is still answered on its kept-alive connection.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>

#include "harness.h"

using namespace e2e;

namespace {

bool open(QTcpSocket& socket, quint16 port) {
  socket.connectToHost("127.0.0.1", port);
  return socket.waitForConnected(5000);
}

// True once the server has closed the connection, within `ms`.
bool closedWithin(QTcpSocket& socket, int ms) {
  QElapsedTimer t;
  t.start();
  while (socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
    socket.waitForReadyRead(100);
    socket.readAll();
  }
  return socket.state() != QAbstractSocket::ConnectedState;
}

QByteArray head(const QByteArray& path, const QString& ticket, const QByteArray& framing) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-SessionTicket: " +
         ticket.toUtf8() + "\r\n" + framing + "\r\n";
}

// The one reply that comes on `socket`, with `status` and `code`, and then the server's close.
void expectRefusedAndClosed(QTcpSocket& socket, int status, int code) {
  const QList<HttpResult> r = readReplies(socket, 1, 5000);
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].status, status);
  EXPECT_EQ(r[0].errorCode(), code);
  EXPECT_TRUE(closedWithin(socket, 10000));
}

// A well-behaved player on one kept-alive connection: each ask must be answered.
class Neighbour {
 public:
  Neighbour(quint16 port, Account who) : who_(std::move(who)) { ok_ = open(socket_, port); }
  bool ask() {
    if (!ok_) return false;
    socket_.write(rawPost("/api/GetUserData", "{}", who_.ticket));
    const QList<HttpResult> r = readReplies(socket_, 1, 5000);
    ++asked_;
    const bool fine = r.size() == 1 && r[0].status == 200;
    answered_ += fine;
    return fine;
  }
  int asked() const { return asked_; }
  int answered() const { return answered_; }

 private:
  Account who_;
  QTcpSocket socket_;
  bool ok_ = false;
  int asked_ = 0, answered_ = 0;
};

class HttpLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<Services>("sqlite");
    ASSERT_TRUE(s->ok()) << s->error.toStdString();
    a = s->registerPlayer("Plain1");
    attacker = s->registerPlayer("Rough1");
  }
  std::unique_ptr<Services> s;
  Account a, attacker;
};

}  // namespace

TEST_F(HttpLimits, ADeclaredBodyOverTheCapIsRefusedBeforeItIsSent) {
  Neighbour n(s->backendPort, a);
  ASSERT_TRUE(n.ask());
  QTcpSocket big;
  ASSERT_TRUE(open(big, s->backendPort));
  big.write(head("/api/UpdateStatistics", attacker.ticket, "Content-Length: 134217728\r\n"));
  // Not a byte of the body has been sent: the refusal comes all the same. Whatever follows is not
  // read as requests, and the connection ends.
  ASSERT_TRUE(big.waitForReadyRead(5000)) << "no refusal before the body";
  EXPECT_TRUE(n.ask());
  big.write(QByteArray(1 << 20, 'x'));
  expectRefusedAndClosed(big, 413, 1009);
  // A body right at the cap is read and answered.
  QByteArray body = R"({"Statistics": [], "pad": ")";
  body += QByteArray(65536 - body.size() - 2, 'x') + "\"}";
  ASSERT_EQ(body.size(), 65536);
  EXPECT_EQ(s->postRaw("/api/UpdateStatistics", body, {{"X-SessionTicket", a.ticket.toUtf8()}}).status, 200);
  EXPECT_TRUE(n.ask());
  EXPECT_EQ(n.answered(), n.asked());
}

TEST_F(HttpLimits, AChunkedBodyIsCutOffAtTheCap) {
  Neighbour n(s->backendPort, a);
  ASSERT_TRUE(n.ask());
  QTcpSocket chunked;
  ASSERT_TRUE(open(chunked, s->backendPort));
  chunked.write(head("/api/UpdateStatistics", attacker.ticket, "Transfer-Encoding: chunked\r\n"));
  for (int i = 0; i < 3; ++i) chunked.write("4000\r\n" + QByteArray(0x4000, ' ') + "\r\n");
  // 48 KiB so far; the next chunk would pass 64 KiB: refused at its size line, before its bytes.
  chunked.write("5000\r\n");
  expectRefusedAndClosed(chunked, 413, 1009);
  EXPECT_TRUE(n.ask());
  // A chunked body within the cap is read whole, on a connection that stays open.
  QTcpSocket fine;
  ASSERT_TRUE(open(fine, s->backendPort));
  for (int i = 0; i < 2; ++i) {
    fine.write(head("/api/GetUserData", a.ticket, "Transfer-Encoding: chunked\r\n") + "5\r\n{\"Key\r\n" + "6;x=y\r\ns\": []\r\n" +
               "1\r\n}\r\n0\r\nX-Trailer: 1\r\n\r\n");
    const QList<HttpResult> ok = readReplies(fine, 1, 5000);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0].status, 200) << ok[0].body.constData();
  }
  EXPECT_EQ(n.answered(), n.asked());
}

TEST_F(HttpLimits, HalfSentHeadersAndSilentConnectionsAreClosedWithinSeconds) {
  Neighbour n(s->backendPort, a);
  QTcpSocket slow, silent, garbage;
  ASSERT_TRUE(open(slow, s->backendPort));
  ASSERT_TRUE(open(silent, s->backendPort));
  ASSERT_TRUE(open(garbage, s->backendPort));
  slow.write("POST /api/GetUserData HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  // A request line that is no HTTP: answered 400 and closed.
  garbage.write("HELLO THERE\r\n\r\n");
  expectRefusedAndClosed(garbage, 400, 1000);
  QElapsedTimer t;
  t.start();
  // One more header byte every half second keeps a connection busy, never complete.
  while (t.elapsed() < 15000 && (slow.state() == QAbstractSocket::ConnectedState || silent.state() == QAbstractSocket::ConnectedState)) {
    if (slow.state() == QAbstractSocket::ConnectedState) slow.write("X");
    slow.waitForBytesWritten(100);
    EXPECT_TRUE(n.ask());
    QThread::msleep(400);
    for (QTcpSocket* c : {&slow, &silent}) {
      c->waitForReadyRead(10);
      c->readAll();
    }
  }
  EXPECT_NE(slow.state(), QAbstractSocket::ConnectedState) << "half-sent headers held the connection";
  EXPECT_NE(silent.state(), QAbstractSocket::ConnectedState) << "a connection that sent nothing was kept";
  EXPECT_GT(n.asked(), 5);
  EXPECT_EQ(n.answered(), n.asked());
}

TEST(HttpKeepAlive, IdleConnectionsTimeOutBusyOnesStay) {
  Services s("sqlite", {"--http-idle-seconds", "2"});
  ASSERT_TRUE(s.ok()) << s.error.toStdString();
  const Account a = s.registerPlayer("Idle1");
  QTcpSocket idle, busy;
  ASSERT_TRUE(open(idle, s.backendPort));
  ASSERT_TRUE(open(busy, s.backendPort));
  idle.write(rawPost("/api/GetUserData", "{}", a.ticket));
  ASSERT_EQ(readReplies(idle, 1).value(0).status, 200);
  // The busy connection asks every 300 ms for 3 s: always answered, never closed.
  QElapsedTimer t;
  t.start();
  int answered = 0, asked = 0;
  while (t.elapsed() < 3000) {
    busy.write(rawPost("/api/GetUserData", "{}", a.ticket));
    ++asked;
    answered += readReplies(busy, 1, 5000).value(0).status == 200;
    QThread::msleep(300);
    idle.waitForReadyRead(1);
  }
  EXPECT_EQ(answered, asked);
  EXPECT_EQ(busy.state(), QAbstractSocket::ConnectedState);
  EXPECT_TRUE(closedWithin(idle, 8000)) << "an idle kept-alive connection was kept";
  // A client that comes back later simply connects again.
  EXPECT_EQ(s.post("/api/GetUserData", {}, a.ticket).status, 200);
}

// Ten clients pipeline requests for large replies and never read them: each is closed once its
// unread replies pass the bound, and the server's memory stays far below what they asked for.
TEST_F(HttpLimits, ClientsThatDoNotReadAreClosedAndTheirRepliesDropped) {
  const QString longBody(7900, QLatin1Char('n'));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(s->admin({"news", "add", "--title", QStringLiteral("News %1").arg(i), "--body", longBody}), 0);
  Neighbour n(s->backendPort, a);
  ASSERT_TRUE(n.ask());
  const qint64 before = s->residentKb();
  ASSERT_GT(before, 0);
  const QByteArray one = rawPost("/api/GetTitleNews", R"({"Count": 100})", attacker.ticket);
  // 400 replies of some 160 kB each: 64 MB per client, were they all kept.
  QByteArray burst;
  for (int i = 0; i < 400; ++i) burst += one;
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(s->backendPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_EQ(::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL), burst.size());
    fds.push_back(fd);
  }
  // The server lets each of them go (a reset or an end is all they see), and serves on.
  QElapsedTimer t;
  t.start();
  int closed = 0;
  qint64 peak = before;
  while (t.elapsed() < 20000) {
    closed = 0;
    for (int fd : fds) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 0);
      closed += (p.revents & (POLLHUP | POLLERR)) != 0;
    }
    peak = std::max(peak, s->residentKb());
    EXPECT_TRUE(n.ask());
    if (closed == int(fds.size())) break;
    QThread::msleep(100);
  }
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(closed, 10) << "clients that never read were kept";
  EXPECT_LT(peak - before, 100 * 1024) << "kB held for clients that do not read (they asked for 640 MB)";
  std::cout << "resident before " << before << " kB, at most " << peak << " kB while ten clients did not read" << std::endl;
  EXPECT_EQ(n.answered(), n.asked());
  EXPECT_EQ(s->post("/api/GetTitleNews", {{"Count", 1}}, a.ticket).data().value("News").toArray().size(), 1);
}
