#include "servicesProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include "src/appState.h"

namespace e2e {

QCoreApplication* qtApp() {
  static int argc = 1;
  static char name[] = "backend_client_e2e_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return a;
}

namespace {
QString servicesBin() {
  return qEnvironmentVariableIsSet("CORVANE_SERVICES_BIN") ? qEnvironmentVariable("CORVANE_SERVICES_BIN")
                                                            : QStringLiteral(CORVANE_SERVICES_BIN);
}
}  // namespace

ServicesProcess::ServicesProcess() {
  qtApp();
  launch();
}

bool ServicesProcess::restart() {
  proc_->kill();
  proc_->waitForFinished(5000);
  QFile::remove(dir_.path() + "/ports.json");
  launch();
  return ok_;
}

void ServicesProcess::launch() {
  ok_ = false;
  const QString portFile = dir_.path() + "/ports.json";
  proc_ = std::make_unique<QProcess>();
  proc_->setProcessChannelMode(QProcess::MergedChannels);
  proc_->start(servicesBin(), {"--data", dataDir(), "--backend-port", "0", "--functions-port", "0",
                               "--name-server-port", "0", "--port-file", portFile, "--stats-interval", "0"});
  if (!proc_->waitForStarted(10000)) {
    error = "cannot start corvane-services: " + proc_->errorString();
    return;
  }
  // The program writes the port file once its servers listen.
  for (int i = 0; i < 1000 && !QFile::exists(portFile) && proc_->state() == QProcess::Running; ++i)
    QThread::msleep(10);
  QFile f(portFile);
  if (!f.open(QIODevice::ReadOnly)) {
    proc_->waitForFinished(100);
    error = "corvane-services did not come up: " + QString::fromUtf8(proc_->readAll());
    return;
  }
  const QJsonObject ports = QJsonDocument::fromJson(f.readAll()).object();
  backendPort_ = quint16(ports.value("backend").toInt());
  functionsPort_ = quint16(ports.value("functions").toInt());
  nameServerPort_ = quint16(ports.value("nameServer").toInt());
  ok_ = backendPort_ && functionsPort_ && nameServerPort_;
  if (!ok_) error = "the port file names no ports";
}

ServicesProcess::~ServicesProcess() {
  if (proc_) {
    proc_->kill();
    proc_->waitForFinished(5000);
  }
}

QUrl ServicesProcess::backendUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(backendPort_)); }
QString ServicesProcess::nameServer() const { return QStringLiteral("ws://127.0.0.1:%1").arg(nameServerPort_); }
QUrl ServicesProcess::functionsUrl() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(functionsPort_));
}

int ServicesProcess::admin(const QStringList& args, QString* out) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(servicesBin(), QStringList{"--data", dataDir(), "admin"} << args);
  p.waitForFinished(30000);
  if (out) *out = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool runUntil(const std::function<bool()>& done, int guardMs) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  bool expired = false;
  QObject::connect(&guard, &QTimer::timeout, &loop, [&] { expired = true; loop.quit(); });
  guard.start(guardMs);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] { if (done()) loop.quit(); });
  poll.start(1);
  if (!done()) loop.exec();
  return !expired || done();
}

void BackendClientTest::SetUp() {
  qtApp();
  services = std::make_unique<ServicesProcess>();
  ASSERT_TRUE(services->ok()) << services->error.toStdString();
  client = newClient();
}

std::unique_ptr<backend::BackendClient> BackendClientTest::newClient() {
  auto c = std::make_unique<backend::BackendClient>();
  c->setTitleId(corvane::AppState::backendAppId());
  c->setBackendUrl(services->backendUrl());
  c->setFunctionsUrl(services->functionsUrl());
  return c;
}

QJsonObject BackendClientTest::registerPlayer(backend::BackendClient& c, const QString& name,
                                              const QString& password) {
  Catch k;
  c.registerAccount(name, name.toLower() + "@example.com", password, k.data(), k.failure());
  const Outcome& o = k.wait();
  EXPECT_TRUE(o.succeeded) << name.toStdString() << ": " << o.error.errorCode << " "
                           << o.error.errorMessage.toStdString();
  return o.data;
}

}  // namespace e2e
