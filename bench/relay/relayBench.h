#pragma once
// What the relay's load programs share beyond the table load: the relay they start in a
// child process with the bench's own session check, the accounts and authentication frame
// of a bench user, and the command-line helpers.
#include <QCborMap>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "relay/epollDispatcher.h"
#include "relay/relayServer.h"
#include "roomLoad.h"

namespace corvane::bench {

inline const QString kBenchApp = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c01");
inline const QString kBenchChat = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c02");

// The bench's own check: the ticket of a user is "bench-" + its id, its display name its id.
class BenchAuthority : public corvane::services::SessionAuthority {
 public:
  std::optional<corvane::services::VerifiedUser> verify(const QString& u, const QString& t) override {
    if (t != QStringLiteral("bench-") + u) return std::nullopt;
    return corvane::services::VerifiedUser{u, u};
  }
};

inline Account benchAccount(const QString& user) { return {user, QStringLiteral("bench-") + user}; }
inline QCborMap authFrame(const QString& user) { return authFrame(kBenchApp, benchAccount(user)); }

// The relay process: prints its ports, then how many connections it holds whenever that
// changes (looked at 10 times a second). With `cpu` >= 0 it runs on that one processor only.
inline int serveRelay(int cpu = -1) {
  if (cpu >= 0 && !pinTo({cpu})) std::fprintf(stderr, "relay: cannot keep to cpu %d\n", cpu);
  raiseFdLimit();
  BenchAuthority authority;
  corvane::services::RelayConfig config;
  config.nameServerPort = 0;
  config.relayAppId = kBenchApp;
  config.chatAppId = kBenchChat;
  corvane::relay::RelayServer server;
  QString error;
  if (!server.start(config, &authority, nullptr, &error)) {
    std::fprintf(stderr, "relay: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("ports %d %d\n", server.matchmakingPort(), server.roomServerPort());
  std::fflush(stdout);
  QTimer report;
  int last = -1;
  QObject::connect(&report, &QTimer::timeout, [&] {
    const int held = server.connectionCount();
    if (held == last) return;
    last = held;
    std::printf("held %d\n", held);
    std::fflush(stdout);
  });
  report.start(100);
  return QCoreApplication::exec();
}

// Before the QCoreApplication of a load program: its relay process (--serve) waits with
// epoll unless CORVANE_RELAY_STOCK_LOOP is set (to compare with the stock loop).
inline void prepareServe(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], "--serve") == 0 && !qEnvironmentVariableIsSet("CORVANE_RELAY_STOCK_LOOP"))
    corvane::relay::installEpollDispatcher();
}

// The whole number after `name` in the arguments, or `fallback`.
inline int intOption(const QStringList& args, const QString& name, int fallback) {
  const int i = int(args.indexOf(name));
  return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

// The relay in a child process: `program` (this program, or another build's, to compare)
// started with --serve and `extra`. It goes when this object does.
struct Relay {
  QProcess proc;
  quint16 mm = 0, rooms = 0;
  int held = 0;
  bool start(const QString& program, const QStringList& extra = {}) {
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] {
      while (proc.canReadLine()) {
        const QList<QByteArray> w = proc.readLine().trimmed().split(' ');
        if (w.value(0) == "ports") {
          mm = quint16(w.value(1).toInt());
          rooms = quint16(w.value(2).toInt());
        } else if (w.value(0) == "held") {
          held = w.value(1).toInt();
        }
      }
    });
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(program, QStringList{QStringLiteral("--serve")} + extra);
    waitFor([&] { return rooms != 0 || proc.state() == QProcess::NotRunning; }, 20000);
    return rooms != 0;
  }
  ~Relay() {
    proc.kill();
    proc.waitForFinished();
  }
};

// Runs the event loop for about `ms` milliseconds without spinning on the processor (the
// load programs share the machine with the relay they measure).
inline void waitEvents(int ms) { waitUntil(monoNs() + qint64(ms) * 1000000); }

}  // namespace corvane::bench
