// Account deletion through the app's HTTP function, and requests that never get an answer.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "servicesProcess.h"
#include "src/appState.h"
#include "src/cloud/cloudRequest.h"
#include "src/cloud/deleteBackendMasterAccount.h"
#include "src/com/saveTable.h"
#include "src/keys.h"

using backend::BackendClient;
using backend::LoginInfo;
using namespace backend::errorCodes;
namespace dbma = deleteBackendMasterAccount;

namespace e2e {
namespace {

// Gives each deletion test its own folder for saved values, so the id and ticket that a request
// reads from there are the ones the test stored, or none at all.
class AccountDeletionTest : public BackendClientTest {
 protected:
  void SetUp() override {
    // The base class goes first, as it prepares the client and services the tests use.
    BackendClientTest::SetUp();
    ASSERT_TRUE(store.isValid());
    saveTable::setFolder(store.path());
  }
  // Resets the folder while the temporary one still exists; the directory is removed later, when
  // the fixture is destroyed.
  void TearDown() override { saveTable::setFolder({}); }
  QTemporaryDir store;
};

// The account is deleted with its own id and ticket, and then checked from both sides: its login
// must fail, and the friend who had added it must no longer list it.
TEST_F(AccountDeletionTest, DeletesTheStoredAccountWithItsOwnSession) {
  const QJsonObject reg = registerPlayer(*client, "Leaving1");
  const QString backendId = reg.value("BackendId").toString();
  auto friendClient = newClient();
  registerPlayer(*friendClient, "Staying1");
  Catch befriend;
  // Creates a link that points at the account from outside, so the deletion has something to clean
  // up in another player's data.
  friendClient->addToFriends(backendId, befriend.data(), befriend.failure());
  ASSERT_TRUE(befriend.wait().succeeded);

  // What the login stores is what the request reads at the moment it is sent.
  ASSERT_TRUE(saveTable::saveTable(backendId, "bkId.json"));
  ASSERT_TRUE(saveTable::saveTable(reg.value("SessionTicket").toString(), "sessionTicket.json"));
  // Built from the two files just saved, with no argument, so their names must match what this
  // function reads.
  const dbma::DeleteAccountRequest req = dbma::currentRequest();
  EXPECT_EQ(req.backendId, backendId);
  EXPECT_EQ(req.sessionTicket, reg.value("SessionTicket").toString());

  Catch del;
  dbma::DeleteAccount(req, del.result(), del.failure(), {.activity = true}, client.get());
  // The indicator is up before the event loop runs; it is checked again after the answer, when it
  // must be down.
  EXPECT_TRUE(client->busy());
  const Outcome& o = del.wait();
  ASSERT_TRUE(o.succeeded) << o.error.errorCode << " " << o.error.errorMessage.toStdString();
  ASSERT_TRUE(o.hasResult);
  EXPECT_TRUE(o.data.value("success").toBool());
  EXPECT_FALSE(client->busy());

  Catch login;
  client->loginWithEmail("leaving1@example.com", "secret123", LoginInfo{}, login.data(), login.failure());
  // A deleted account answers like one that never existed, with the same code as an unknown
  // e-mail.
  EXPECT_EQ(login.wait().error.errorCode, InvalidEmailOrPassword);
  Catch list;
  friendClient->listFriends(list.data(), list.failure());
  ASSERT_TRUE(list.wait().succeeded);
  EXPECT_TRUE(list.o->data.value("Friends").toArray().isEmpty());
}

// The victim's account must outlive each of these requests, which the login at the end proves.
TEST_F(AccountDeletionTest, RefusedRequestsDeleteNothing) {
  const QJsonObject victim = registerPlayer(*client, "Victim1");
  auto attacker = newClient();
  const QJsonObject other = registerPlayer(*attacker, "Other1");
  const QString victimId = victim.value("BackendId").toString();

  struct Case {
    const char* what;
    dbma::DeleteAccountRequest request;
  };
  // Each row spoils one half of the pair and leaves the other as it belongs to the victim, so a
  // service that checks just one of them would be caught.
  const Case cases[] = {
      {"someone else's ticket", {victimId, other.value("SessionTicket").toString()}},
      {"an unknown ticket", {victimId, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}},
      {"no ticket", {victimId, {}}},
      {"no player id", {{}, victim.value("SessionTicket").toString()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Catch del;
    dbma::DeleteAccount(c.request, del.result(), del.failure(), {}, attacker.get());
    const Outcome& o = del.wait();
    // A refusal may arrive as an error or as a result without success, and both are accepted; a
    // reported success is not.
    EXPECT_FALSE(o.succeeded && o.data.value("success").toBool());
    EXPECT_EQ(o.calls, 1);
  }
  // Nothing stored: nothing to send.
  Catch none;
  // The folder is new for this test and nothing was saved in it, so the request has neither id nor
  // ticket and must fail as not authenticated.
  dbma::DeleteAccount(dbma::currentRequest(), none.result(), none.failure(), {}, client.get());
  EXPECT_FALSE(none.wait().succeeded);
  EXPECT_EQ(none.o->error.errorCode, NotAuthenticated);

  // A wrong access key is refused before anything else.
  Catch wrongKey;
  // Calls the lower layer directly, because DeleteAccount takes no key as an argument. Ticket and
  // id are the victim's own, which leaves the key as the one wrong part.
  cloud::request(dbma::route, "not-the-key", victim.value("SessionTicket").toString(), victimId,
                 {{"backendId", victimId}}, wrongKey.result(), wrongKey.failure(), {}, client.get());
  EXPECT_EQ(wrongKey.wait().error.errorCode, InvalidFunctionKey);
  EXPECT_EQ(wrongKey.o->error.httpStatus, 401);

  Catch login;
  client->loginWithEmail("victim1@example.com", "secret123", LoginInfo{}, login.data(), login.failure());
  EXPECT_TRUE(login.wait().succeeded);
}

// A server that takes connections and never says a word.
class SilentServer {
 public:
  // Takes connections from the queue but attaches no reader, so a client connects and then waits
  // for a reply that does not come.
  SilentServer() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server.nextPendingConnection()) held.append(s);
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
  QTcpServer server;
  // Keeps the accepted sockets, so a test can see that a connection was really made.
  QList<QTcpSocket*> held;
};

// Sends one request to the backend address and one to the functions address, and both must end by
// the client's own timeout.
TEST(BackendClientTimeout, AnUnansweredRequestFailsAfterOurTimeout) {
  qtApp();
  SilentServer silent;
  ASSERT_TRUE(silent.server.isListening());
  BackendClient c;
  EXPECT_EQ(c.timeoutMs(), BackendClient::defaultTimeoutMs);
  // Set after the default has been checked, and short enough to keep the test quick.
  c.setTimeoutMs(200);
  c.setBackendUrl(silent.url());
  c.setFunctionsUrl(silent.url());

  Catch login;
  c.loginWithEmail("a@example.com", "secret123", LoginInfo::all(), login.data(), login.failure(), {.activity = true});
  Catch del;
  dbma::DeleteAccount({"0123456789ABCDEF", "ticket"}, del.result(), del.failure(), {.activity = true}, &c);
  EXPECT_TRUE(c.busy());
  for (const Catch* k : {&login, &del}) {
    const Outcome& o = k->wait();
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.error.errorCode, ConnectionError);
    // A timeout shares its code with a refused connection; the error name tells them apart. The
    // status stays 0 because no HTTP answer came.
    EXPECT_EQ(o.error.error, "RequestTimeout");
    EXPECT_EQ(o.error.httpStatus, 0);
  }
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(c.pendingRequests(), 0);
  // At least one connection was accepted, so the failures come from the silence and not from an
  // address nobody listens on.
  EXPECT_FALSE(silent.held.isEmpty());
  // The aborted replies call nothing more.
  QCoreApplication::processEvents();
  EXPECT_EQ(login.o->calls, 1);
  EXPECT_EQ(del.o->calls, 1);
}

TEST(BackendClientTimeout, NoServiceListeningIsAConnectionFailure) {
  qtApp();
  quint16 port = 0;
  {
    // Listening for a moment finds a port that is free; leaving the block closes it, so connecting
    // there is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }  // closed again: nothing listens there now
  BackendClient c;
  c.setBackendUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
  Catch k;
  c.fetchNews(10, k.data(), k.failure());
  const Outcome& o = k.wait();
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(o.error.errorCode, ConnectionError);
  // The counterpart of the timeout test: same code, but the name is "ConnectionError".
  EXPECT_EQ(o.error.error, "ConnectionError");
}

TEST(BackendClientSettings, AddressesComeFromTheSettingsOrTheEnvironment) {
  qtApp();
  // A variable set where the tests run would hide the built-in addresses, so both are cleared
  // first.
  qunsetenv("CORVANE_BACKEND_URL");
  qunsetenv("CORVANE_FUNCTIONS_URL");
  {
    BackendClient c;
    EXPECT_EQ(c.backendUrl(), QUrl(QString::fromUtf8(keys::BACKEND_URL)));
    EXPECT_EQ(c.functionsUrl(), QUrl(QString::fromUtf8(keys::FUNCTIONS_URL)));
  }
  qputenv("CORVANE_BACKEND_URL", "http://127.0.0.1:1234");
  qputenv("CORVANE_FUNCTIONS_URL", "http://127.0.0.1:1235/prefix/");
  // The addresses are read when the client is built, so the variables can be unset right after it
  // and the client keeps what it read.
  BackendClient c;
  qunsetenv("CORVANE_BACKEND_URL");
  qunsetenv("CORVANE_FUNCTIONS_URL");
  EXPECT_EQ(c.backendUrl(), QUrl("http://127.0.0.1:1234"));
  // The path and its closing slash must be kept, not cut down to host and port.
  EXPECT_EQ(c.functionsUrl(), QUrl("http://127.0.0.1:1235/prefix/"));
  EXPECT_EQ(BackendClient::instance().titleId(), corvane::AppState::backendAppId());
}

}  // namespace
}  // namespace e2e
