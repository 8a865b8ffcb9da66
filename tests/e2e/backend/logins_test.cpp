// Password guessing against the real program: failed logins are held back and then refused per
// account and per address, the owner gets in once the window has passed, and players beside the
// attack log in and are answered as before. The attackers come from loopback addresses of their
// own (127.0.0.2 and up), the players from 127.0.0.1.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <iostream>

#include "harness.h"

using namespace e2e;

namespace {

// One login on a connection of its own from `source`.
HttpResult loginFrom(const QString& source, quint16 port, const QString& email, const QString& password, const QString& title) {
  QTcpSocket socket;
  EXPECT_TRUE(socket.bind(QHostAddress(source))) << "cannot send from " << source.toStdString();
  socket.connectToHost("127.0.0.1", port);
  if (!socket.waitForConnected(5000)) return {};
  const QByteArray body = QJsonDocument(QJsonObject{{"Email", email}, {"Password", password}, {"TitleId", title}}).toJson();
  socket.write(rawPost("/api/LoginWithEmail", body));
  return readReplies(socket, 1, 30000).value(0);
}

class Logins : public ::testing::TestWithParam<std::string> {};
CORVANE_ENGINES(Logins);

}  // namespace

TEST_P(Logins, GuessesAtOneAccountAreHeldBackThenRefusedAndTheOwnerGetsInAfterTheWindow) {
  Services s(GetParam(), {"--login-window-seconds", "4"});
  ASSERT_TRUE(s.ok()) << s.error.toStdString();
  const QString title = s.key("BACKEND_APP_ID");
  const Account victim = s.registerPlayer("Victim1");
  const Account other = s.registerPlayer("Other1");
  auto guess = [&](const QString& pw) { return loginFrom("127.0.0.2", s.backendPort, victim.email, pw, title); };

  // Three wrong passwords are answered as wrong at once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guess(QStringLiteral("wrong%1pass").arg(i)).errorCode(), 1003);
  // From now on each guess is held back; two sent together gain nothing: one of them is refused.
  QTcpSocket one, two;
  for (QTcpSocket* c : {&one, &two}) {
    ASSERT_TRUE(c->bind(QHostAddress("127.0.0.2")));
    c->connectToHost("127.0.0.1", s.backendPort);
    ASSERT_TRUE(c->waitForConnected(5000));
    c->write(rawPost("/api/LoginWithEmail",
                     QJsonDocument(QJsonObject{{"Email", victim.email}, {"Password", "wrong9pass"}, {"TitleId", title}}).toJson()));
    c->flush();
  }
  const int codes = readReplies(one, 1, 30000).value(0).errorCode() + readReplies(two, 1, 30000).value(0).errorCode();
  EXPECT_EQ(codes, 1003 + 1020) << "one guess checked, one refused as under way";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(guess(QStringLiteral("again%1pass").arg(i)).errorCode(), 1003) << i;
  // Ten failures: the account is held, for the right password too, with a code and a clear message.
  HttpResult r = guess("another1");
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.errorCode(), 1020);
  EXPECT_TRUE(r.json.value("errorMessage").toString().contains("for this account")) << r.body.constData();
  EXPECT_GE(r.json.value("errorDetails").toObject().value("retryAfterSeconds").toInt(), 1);
  EXPECT_EQ(s.login(victim.email, victim.password).errorCode(), 1020);

  // The other player, from the same address as the owner, logs in and is answered meanwhile.
  const HttpResult theirs = s.login(other.email, other.password);
  ASSERT_EQ(theirs.status, 200);
  EXPECT_EQ(s.post("/api/GetUserData", {}, theirs.data().value("SessionTicket").toString()).status, 200);

  // Once the window has passed since the last failure, the owner's password works.
  QThread::msleep(4200);
  r = s.login(victim.email, victim.password);
  EXPECT_EQ(r.status, 200) << r.body.constData();
  EXPECT_EQ(r.data().value("BackendId").toString(), victim.backendId);
  // A success starts the count afresh.
  EXPECT_EQ(guess("wrongagain1").errorCode(), 1003);
  EXPECT_EQ(s.login(victim.email, victim.password).status, 200);
}

// One address tries many accounts, known and unknown, eight at a time: it is held back and then
// refused, while a player on another address logs in and has every read answered.
TEST_P(Logins, AStormFromOneAddressIsRefusedAndHoldsUpNobodyElse) {
  Services s(GetParam(), {"--login-window-seconds", "4"});
  ASSERT_TRUE(s.ok()) << s.error.toStdString();
  const QString title = s.key("BACKEND_APP_ID");
  const Account player = s.registerPlayer("Steady1");
  QList<Account> known;
  for (int i = 0; i < 3; ++i) known.append(s.registerPlayer(QStringLiteral("Known%1").arg(i)));

  struct Attacker {
    QTcpSocket socket;
    int sent = 0;
    bool waiting = false;
  };
  std::vector<std::unique_ptr<Attacker>> storm;
  for (int i = 0; i < 8; ++i) {
    auto a = std::make_unique<Attacker>();
    ASSERT_TRUE(a->socket.bind(QHostAddress("127.0.0.3")));
    a->socket.connectToHost("127.0.0.1", s.backendPort);
    ASSERT_TRUE(a->socket.waitForConnected(5000));
    storm.push_back(std::move(a));
  }
  const HttpResult in = s.login(player.email, player.password);
  ASSERT_EQ(in.status, 200);
  const QString ticket = in.data().value("SessionTicket").toString();
  QTcpSocket reads;
  reads.connectToHost("127.0.0.1", s.backendPort);
  ASSERT_TRUE(reads.waitForConnected(5000));

  int checked = 0, refusedForAddress = 0, asked = 0, answered = 0;
  qint64 slowest = 0;
  QByteArray buffers[8];
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 15000 && refusedForAddress < 8) {
    for (int i = 0; i < 8; ++i) {
      Attacker& a = *storm[size_t(i)];
      if (!a.waiting) {
        // Unknown e-mails mostly, a known account now and then: the address counts them all.
        const QString email = a.sent % 5 == 0 ? known[a.sent % 3].email : QStringLiteral("nobody%1x%2@example.com").arg(i).arg(a.sent);
        a.socket.write(rawPost("/api/LoginWithEmail",
                               QJsonDocument(QJsonObject{{"Email", email}, {"Password", "guess1234"}, {"TitleId", title}}).toJson()));
        ++a.sent;
        a.waiting = true;
      }
      a.socket.waitForReadyRead(1);
      buffers[i] += a.socket.readAll();
      if (buffers[i].contains("\r\n\r\n") && buffers[i].endsWith("}")) {
        const QJsonObject reply = QJsonDocument::fromJson(buffers[i].mid(buffers[i].indexOf("\r\n\r\n") + 4)).object();
        buffers[i].clear();
        a.waiting = false;
        if (reply.value("errorCode").toInt() == 1003) ++checked;
        if (reply.value("errorCode").toInt() == 1020 && reply.value("errorMessage").toString().contains("from this address"))
          ++refusedForAddress;
      }
    }
    QElapsedTimer one;
    one.start();
    reads.write(rawPost("/api/GetUserData", "{}", ticket));
    const HttpResult r = readReplies(reads, 1, 5000).value(0);
    slowest = std::max(slowest, one.elapsed());
    ++asked;
    answered += r.status == 200;
  }
  EXPECT_GT(refusedForAddress, 0) << "the address was never refused";
  EXPECT_LE(checked, 50 + 8) << "guesses checked from one address";
  EXPECT_GT(asked, 10);
  EXPECT_EQ(answered, asked);
  std::cout << checked << " guesses checked before the address was refused; the slowest of " << asked
            << " reads beside them took " << slowest << " ms" << std::endl;
  // Once the guesses under way are answered, the player logs in again, and the owners of the
  // known accounts still get in.
  for (int i = 0; i < 8; ++i) {
    QElapsedTimer wait;
    wait.start();
    while (storm[size_t(i)]->waiting && !buffers[i].endsWith("}") && wait.elapsed() < 30000) {
      storm[size_t(i)]->socket.waitForReadyRead(100);
      buffers[i] += storm[size_t(i)]->socket.readAll();
    }
  }
  EXPECT_EQ(s.login(player.email, player.password).status, 200);
  for (const Account& k : known) EXPECT_EQ(s.login(k.email, k.password).status, 200) << k.name.toStdString();
  // The address is free again once the window has passed.
  QThread::msleep(4200);
  EXPECT_EQ(loginFrom("127.0.0.3", s.backendPort, known[0].email, known[0].password, title).status, 200);
}
