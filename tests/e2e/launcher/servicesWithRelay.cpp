/*
 * Runs the services binary as a child process on a temporary data folder and learns its ports from
 * a JSON file that the process writes. The constructor blocks until that file appears or the start
 * has failed; callers check ok() before using the addresses. Operator commands run as separate
 * short processes on the same folder.
 */
#include "servicesWithRelay.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace launcherE2e {

ServicesWithRelay::ServicesWithRelay() : proc_(std::make_unique<QProcess>()) {
  const QString portFile = dir_.path() + "/ports.json";
  proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  proc_->start(QStringLiteral(CORVANE_SERVICES_BIN),
               {"--data", dataDir(), "--backend-port", "0", "--functions-port", "0", "--name-server-port", "0",
                "--port-file", portFile});
  if (!proc_->waitForStarted(10000)) {
    error = "corvane-services did not start";
    return;
  }
  // Waits at most 1000 × 10 ms, about 10 seconds, and stops early if the process exits.
  for (int i = 0; i < 1000 && !QFile::exists(portFile) && proc_->state() == QProcess::Running; ++i) QThread::msleep(10);
  QFile f(portFile);
  if (!f.open(QIODevice::ReadOnly)) {
    error = "no port file";
    return;
  }
  const QJsonObject ports = QJsonDocument::fromJson(f.readAll()).object();
  backend_ = quint16(ports.value("backend").toInt());
  functions_ = quint16(ports.value("functions").toInt());
  nameServer_ = quint16(ports.value("nameServer").toInt());
  // A missing port reads as 0. Only the backend and functions ports are required; without a name
  // server port, nameServer() returns an empty string.
  ok_ = backend_ && functions_;
  if (!ok_) error = "the port file names no ports";
}

// Asks the process to end, then kills it after 5 seconds, so it is stopped before the temporary
// folder is removed.
ServicesWithRelay::~ServicesWithRelay() {
  if (proc_->state() != QProcess::NotRunning) {
    proc_->terminate();
    if (!proc_->waitForFinished(5000)) proc_->kill();
    proc_->waitForFinished(2000);
  }
}

QUrl ServicesWithRelay::backendUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(backend_)); }
QUrl ServicesWithRelay::functionsUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(functions_)); }
QString ServicesWithRelay::nameServer() const {
  return nameServer_ ? QStringLiteral("ws://127.0.0.1:%1").arg(nameServer_) : QString();
}

int ServicesWithRelay::admin(const QStringList& args, QString* out) {
  QProcess p;
  p.start(QStringLiteral(CORVANE_SERVICES_BIN), QStringList{"--data", dataDir(), "admin"} << args);
  p.waitForFinished(20000);
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitCode();
}

}  // namespace launcherE2e
