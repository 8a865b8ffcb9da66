#pragma once
// What the relay's load programs share beyond the table actors: the relay they start in a
// child process with the bench's own session check, the authentication frame of a bench
// user, and what they read of the relay process (CPU, memory).
#include <sched.h>

#include <QCborMap>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "relay/epollDispatcher.h"
#include "relay/relayServer.h"
#include "tableActors.h"

namespace corvane::bench {

inline const QString kBenchApp = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c01");
inline const QString kBenchChat = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c02");

// The bench's own check: the ticket of a user is "bench-" + its id.
class BenchAuthority : public corvane::services::SessionAuthority {
 public:
  std::optional<corvane::services::VerifiedUser> verify(const QString& u, const QString& t) override {
    if (t != QStringLiteral("bench-") + u) return std::nullopt;
    return corvane::services::VerifiedUser{u, QString()};
  }
};

// The relay process: prints its ports, then every second how many connections it holds.
// With `cpu` >= 0 it runs on that one processor only.
inline int serveRelay(int cpu = -1) {
  raiseFdLimit();
  if (cpu >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::fprintf(stderr, "relay: cannot keep to cpu %d\n", cpu);
  }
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
  QObject::connect(&report, &QTimer::timeout, [&] {
    std::printf("held %d\n", server.connectionCount());
    std::fflush(stdout);
  });
  report.start(1000);
  return QCoreApplication::exec();
}

inline QCborMap authFrame(const QString& user) {
  QCborMap a;
  a.insert(QStringLiteral("app"), kBenchApp);
  a.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
  a.insert(QStringLiteral("user"), user);
  a.insert(QStringLiteral("ticket"), QStringLiteral("bench-") + user);
  return a;
}

// utime + stime of a process, in clock ticks.
inline qint64 cpuTicks(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
  return parts.value(11).toLongLong() + parts.value(12).toLongLong();
}

inline qint64 rssKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

inline void waitEvents(int ms);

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

// The relay in a child process of this program (started with --serve and `extra`).
struct Relay {
  QProcess proc;
  quint16 mm = 0, rooms = 0;
  int held = 0;
  bool start(const QString& self, const QStringList& extra = {}) {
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
    proc.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    proc.start(self, QStringList{QStringLiteral("--serve")} + extra);
    while (rooms == 0 && proc.state() != QProcess::NotRunning) waitEvents(20);
    return rooms != 0;
  }
};

// Runs the event loop for about `ms` milliseconds without spinning on the processor (the
// load programs share the machine with the relay they measure).
inline void waitEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Latency samples in microseconds, handed from a worker process to the parent in a file.
inline void writeSamples(const QString& path, const std::vector<quint32>& samples) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(quint32)));
}
// Every worker's samples (the files "w0" .. "w<workers - 1>" in `dir`), sorted.
inline std::vector<quint32> readSortedSamples(const QString& dir, std::size_t workers) {
  std::vector<quint32> all;
  for (std::size_t w = 0; w < workers; ++w) {
    QFile f(dir + QStringLiteral("/w%1").arg(w));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray b = f.readAll();
    const auto* v = reinterpret_cast<const quint32*>(b.constData());
    all.insert(all.end(), v, v + b.size() / sizeof(quint32));
  }
  std::sort(all.begin(), all.end());
  return all;
}

inline void spin(qint64 untilNs) {
  for (qint64 left = untilNs - monoNs(); left > 0; left = untilNs - monoNs())
    waitEvents(int(std::min<qint64>(left / 1000000 + 1, 20)));
}

}  // namespace corvane::bench
