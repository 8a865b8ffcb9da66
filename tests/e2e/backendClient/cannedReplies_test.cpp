// Replies the services program does not give on demand, from a local server with fixed
// answers: no function result, an HTTP function without a reply body, an unreadable answer.
#include <QTcpServer>
#include <QTcpSocket>

#include "servicesProcess.h"
#include "src/cloud/deleteBackendMasterAccount.h"

using backend::BackendClient;
using namespace backend::errorCodes;
namespace dbma = deleteBackendMasterAccount;

namespace e2e {
namespace {

// Answers every complete request with one fixed HTTP response, and keeps what it was sent.
class CannedServer {
 public:
  // Port 0 lets the system pick a free port, which url() reads back, so tests do not compete for a
  // fixed one.
  CannedServer() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      // Several connections may be waiting when the signal comes, so the loop takes them until
      // none is left.
      while (QTcpSocket* s = server.nextPendingConnection()) {
        // A request can arrive in pieces, so each socket has its own buffer that outlives a single
        // readyRead. It is freed when the socket is destroyed.
        auto* buffer = new QByteArray;
        QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          buffer->append(s->readAll());
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          // Header names may come in any case, so the lookup runs on a lower-case copy; the bytes
          // kept for the tests stay as they were sent.
          const QByteArray head = buffer->left(end).toLower();
          const qsizetype at = head.indexOf("content-length:");
          // 15 is the length of "content-length:". For "content-length: 34" the text after the
          // colon is trimmed and gives 34; without the header the length is 0 and the request ends
          // with its head.
          const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
          // The 4 counts the blank line after the head. With a head of 100 bytes and a length of
          // 34, nothing is answered until 138 bytes are there.
          if (buffer->size() < end + 4 + length) return;
          // Stored before the answer goes out, so a test that has its reply can already read the
          // request.
          requests.append(*buffer);
          buffer->clear();
          s->write(status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          // Qt sends what is still waiting to be written before it closes the connection, so the
          // reply is not cut off.
          s->disconnectFromHost();
        });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
  QTcpServer server;
  // Status and body are read when a request is answered, so a test can change them between two
  // calls.
  QByteArray status = "HTTP/1.1 200 OK";
  QByteArray body;
  QList<QByteArray> requests;
};

class CannedRepliesTest : public ::testing::Test {
 protected:
  // Backend and functions share one address here, so both kinds of call land in the same request
  // list. The ticket is set by hand because no login can take place.
  void SetUp() override {
    ASSERT_TRUE(canned.server.isListening());
    client.setBackendUrl(canned.url());
    client.setFunctionsUrl(canned.url());
    client.setSessionTicket("ticket-1");
  }
  // The Qt objects below need the application object first.
  const bool appReady = qtApp() != nullptr;
  // Members are destroyed in reverse order, so the client goes before the server it talks to.
  CannedServer canned;
  BackendClient client;
};

TEST_F(CannedRepliesTest, ServerFunctionWithoutAResultIsASuccessWithNothing) {
  // The envelope is complete, but its data names only the function and holds no result.
  canned.body = R"({"code":200,"status":"OK","data":{"FunctionName":"GetClientClanDetails"}})";
  Catch k;
  client.callServerFunction("GetClientClanDetails", {{"clientEntityId", "X"}}, k.result(), k.failure());
  const Outcome& o = k.wait();
  EXPECT_TRUE(o.succeeded);
  EXPECT_FALSE(o.hasResult);
  // One request also shows that the client did not try again because the result was missing.
  ASSERT_EQ(canned.requests.size(), 1);
  const QByteArray& sent = canned.requests.first();
  EXPECT_TRUE(sent.startsWith("POST /api/ExecuteFunction ")) << sent.constData();
  EXPECT_TRUE(sent.contains("X-SessionTicket: ticket-1")) << sent.constData();
  EXPECT_TRUE(sent.contains(R"("FunctionName":"GetClientClanDetails")"));
}

TEST_F(CannedRepliesTest, DeletionAnsweredWithoutAReplyBody) {
  Catch k;
  // The body is left empty, so the reply is a 200 with length 0. The request brings ticket-2 while
  // the client holds ticket-1, and the header must carry the one from the request.
  dbma::DeleteAccount({"0123456789ABCDEF", "ticket-2"}, k.result(), k.failure(), {.activity = true}, &client);
  const Outcome& o = k.wait();
  EXPECT_TRUE(o.succeeded);
  EXPECT_FALSE(o.hasResult);
  EXPECT_FALSE(client.busy());
  ASSERT_EQ(canned.requests.size(), 1);
  const QByteArray& sent = canned.requests.first();
  EXPECT_TRUE(sent.startsWith("POST /api/account/delete ")) << sent.constData();
  EXPECT_TRUE(sent.contains("X-SessionTicket: ticket-2"));
  EXPECT_TRUE(sent.contains("X-PlayerId: 0123456789ABCDEF"));
  EXPECT_TRUE(sent.contains("x-functions-key: "));
  // The id is sent twice, in a header and as the single field of the body.
  EXPECT_TRUE(sent.contains(R"({"backendId":"0123456789ABCDEF"})"));
}

TEST_F(CannedRepliesTest, AnswersThatAreNotTheServiceFormatFail) {
  struct Case {
    const char* what;
    QByteArray status, body;
    int code;
  };
  // A 200 alone does not make a success: the first two rows must fail as well. In the last row the
  // code has to come from the error envelope and not from the HTTP status.
  const Case cases[] = {
      {"200 without data", "HTTP/1.1 200 OK", R"({"code":200})", InvalidReply},
      {"200 that is not JSON", "HTTP/1.1 200 OK", "<html>hello</html>", InvalidReply},
      {"error page", "HTTP/1.1 502 Bad Gateway", "<html>bad gateway</html>", InvalidReply},
      {"error envelope", "HTTP/1.1 404 Not Found",
       R"({"code":404,"status":"Error","error":"AccountNotFound","errorCode":1001,"errorMessage":"no"})",
       AccountNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canned.status = c.status;
    canned.body = c.body;
    Catch k;
    client.fetchNews(10, k.data(), k.failure());
    const Outcome& o = k.wait();
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.error.errorCode, c.code);
    // The expected number is cut from the status line: "HTTP/1.1 502 Bad Gateway" split at the
    // spaces gives 502 as its second part.
    EXPECT_EQ(o.error.httpStatus, QByteArray(c.status).split(' ')[1].toInt());
    // The raw body is kept in the error, also when it could not be read as JSON.
    EXPECT_EQ(o.error.body, QString::fromUtf8(c.body));
  }
  // An HTTP function whose 200 body is not an object fails too.
  canned.status = "HTTP/1.1 200 OK";
  // Valid JSON, but an array, so it is the type that must be refused and not the syntax.
  canned.body = "[1,2]";
  Catch fn;
  dbma::DeleteAccount({"0123456789ABCDEF", "t"}, fn.result(), fn.failure(), {}, &client);
  EXPECT_EQ(fn.wait().error.errorCode, InvalidReply);
}

}  // namespace
}  // namespace e2e
