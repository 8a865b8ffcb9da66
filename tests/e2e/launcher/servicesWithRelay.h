#pragma once
// corvane-services started for one test: a fresh data folder, every server on a free
// loopback port (the relay's region lookup included), and its operator commands.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace launcherE2e {

class ServicesWithRelay {
 public:
  ServicesWithRelay();
  ~ServicesWithRelay();
  bool ok() const { return ok_; }
  QString error;
  QUrl backendUrl() const;
  QUrl functionsUrl() const;
  // "ws://127.0.0.1:<port>" of the region lookup, or empty when the build has no relay.
  QString nameServer() const;
  QString dataDir() const { return dir_.path() + "/data"; }
  int admin(const QStringList& args, QString* out = nullptr);

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> proc_;
  quint16 backend_ = 0, functions_ = 0, nameServer_ = 0;
  bool ok_ = false;
};

}  // namespace launcherE2e
