#pragma once
// A corvane-services of the test's own: free loopback ports, a fresh data folder, and the
// app's backend client pointed at it. Waits on the event loop for the client's callbacks.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "platform/backend/backendClient.h"

namespace e2e {

QCoreApplication* qtApp();

class ServicesProcess {
 public:
  ServicesProcess();
  ~ServicesProcess();
  bool ok() const { return ok_; }
  QString error;
  QUrl backendUrl() const;
  QUrl functionsUrl() const;
  QString nameServer() const;  // the relay's region lookup, ws://host:port
  // Stops the program and starts it again on the same data folder (new ports).
  bool restart();
  QString dataDir() const { return dir_.path() + "/data"; }
  // `corvane-services admin ...` on the same store; its exit code.
  int admin(const QStringList& args, QString* out = nullptr);

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> proc_;
  void launch();
  quint16 backendPort_ = 0, functionsPort_ = 0, nameServerPort_ = 0;
  bool ok_ = false;
};

// Runs the event loop until done() is true; false when the guard ran out first (a hang).
bool runUntil(const std::function<bool()>& done, int guardMs = 60000);

// What one call answered.
struct Outcome {
  bool answered = false;
  bool succeeded = false;
  QJsonObject data;                     // success data (or the function result / reply)
  bool hasResult = false;               // server and HTTP functions: a result/reply came
  backend::Error error;
  int calls = 0;                        // how many callbacks ran in total
};

// Callbacks that fill an Outcome.
struct Catch {
  std::shared_ptr<Outcome> o = std::make_shared<Outcome>();
  backend::DataCallback data() const {
    auto p = o;
    return [p](const QJsonObject& d) { p->answered = p->succeeded = true; p->data = d; ++p->calls; };
  }
  backend::FunctionCallback result() const {
    auto p = o;
    return [p](const std::optional<QJsonObject>& r) {
      p->answered = p->succeeded = true;
      p->hasResult = r.has_value();
      if (r) p->data = *r;
      ++p->calls;
    };
  }
  backend::FailureCallback failure() const {
    auto p = o;
    return [p](const backend::Error& e) { p->answered = true; p->succeeded = false; p->error = e; ++p->calls; };
  }
  // Waits for the answer; the outcome.
  const Outcome& wait() const {
    auto p = o;
    EXPECT_TRUE(runUntil([p] { return p->answered; })) << "no callback";
    return *o;
  }
};

// A fixture with a running services program and a client for it.
class BackendClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A client of its own for a second player.
  std::unique_ptr<backend::BackendClient> newClient();
  // Registers through `c`; the reply data (asserts success).
  QJsonObject registerPlayer(backend::BackendClient& c, const QString& name, const QString& password = "secret123");

  std::unique_ptr<ServicesProcess> services;
  std::unique_ptr<backend::BackendClient> client;
};

}  // namespace e2e
