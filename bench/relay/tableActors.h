#pragma once
// What the relay's load programs share: the monotonic clock that their processes agree
// on, the open-file limit, CPU pinning and the process figures read from /proc, and the
// table actors that go straight to a room server, sit in one room and send table-sized
// events stamped with their send time, their seat and a sequence number.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "relay/wire.h"

namespace corvane::bench {

inline qint64 monoNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void raiseFdLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// The CPUs this process may run on.
inline std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> out;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) out.push_back(c);
  return out;
}

// Runs this process (all its later threads too) on `cpus` only.
inline bool pinTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  return !cpus.empty() && sched_setaffinity(0, sizeof set, &set) == 0;
}

// On a machine shared with other work, the benchmark's processes (which inherit it) go
// before the neighbours' on the cores they run on, so that the figures are the relay's and
// not the neighbours'. Needs the right to raise priority; without it nothing changes.
inline bool raisePriority() { return setpriority(PRIO_PROCESS, 0, -10) == 0; }

// Every allowed CPU but `cores`: the load's side of a pinned benchmark.
inline std::vector<int> allBut(const std::vector<int>& cores) {
  std::vector<int> out;
  for (int c : allowedCpus())
    if (std::find(cores.begin(), cores.end(), c) == cores.end()) out.push_back(c);
  return out;
}
inline std::vector<int> allBut(int core) { return allBut(std::vector<int>{core}); }

// "12,13"
inline QString coreList(const std::vector<int>& cores) {
  QStringList out;
  for (int c : cores) out << QString::number(c);
  return out.join(QChar(','));
}

// On loopback the kernel runs the receiving half of every segment a process sends (the
// peer socket's TCP work and the wake-up of the peer) in the sender's context, so the
// measured core also pays for its clients' receiving, which over a network their own
// machines do. `--rx-cores K1,K2` steers the loopback's receive processing (the kernel's
// receive packet steering of lo) to those cores for the run and puts the old mask back
// afterwards, also when the run is interrupted. Needs root and a writable /sys.
class ReceiveSteering {
 public:
  static constexpr const char* kPath = "/sys/class/net/lo/queues/rx-0/rps_cpus";

  // `list` is "K1,K2,..."; empty steers nothing. False, with `error`, when it cannot be done.
  bool steer(const QString& list, const std::vector<int>& measured, QString* error) {
    if (list.isEmpty()) return true;
    std::vector<int> cores;
    for (const QString& c : list.split(QChar(','))) {
      bool ok = false;
      const int k = c.toInt(&ok);
      if (!ok || k < 0 || k >= 1024) return fail(error, QStringLiteral("--rx-cores: not a core number: ") + c);
      for (int m : measured)
        if (k == m) return fail(error, QStringLiteral("--rx-cores: %1 is a measured core").arg(k));
      cores.push_back(k);
    }
    QFile f(QString::fromLatin1(kPath));
    if (!f.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read %1").arg(kPath));
    const QByteArray old = f.readAll().trimmed();
    f.close();
    if (old.isEmpty() || size_t(old.size()) >= sizeof saved_) return fail(error, QStringLiteral("unexpected %1").arg(kPath));
    memcpy(saved_, old.constData(), size_t(old.size()));
    saved_[old.size()] = 0;
    if (!write(mask(cores))) return fail(error, QStringLiteral("cannot write %1 (needs root and a writable /sys)").arg(kPath));
    active_ = true;
    signal(SIGINT, restoreAndExit);
    signal(SIGTERM, restoreAndExit);
    steered() = cores;
    return true;
  }
  // The cores the receive work was steered to in this run: the load keeps off them too.
  static std::vector<int>& steered() {
    static std::vector<int> cores;
    return cores;
  }
  ~ReceiveSteering() {
    if (active_) restore();
  }
  // For the report's header.
  QString describe() const {
    return steered().empty() ? QStringLiteral("loopback receive in the sender's context (not steered)")
                             : QStringLiteral("loopback receive steered to cores ") + coreList(steered());
  }

 private:
  static bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
  }
  // The sysfs form: hex words of 32 CPUs, the highest first, joined by commas.
  static QByteArray mask(const std::vector<int>& cores) {
    int top = 0;
    for (int c : cores) top = std::max(top, c);
    std::vector<quint32> words(size_t(top / 32 + 1), 0);
    for (int c : cores) words[size_t(c / 32)] |= quint32(1) << (c % 32);
    QByteArray out;
    for (size_t i = words.size(); i-- > 0;) {
      if (!out.isEmpty()) out += ',';
      out += QByteArray::number(words[i], 16).rightJustified(out.isEmpty() ? 1 : 8, '0');
    }
    return out;
  }
  static bool write(const QByteArray& value) {
    const int fd = ::open(kPath, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, value.constData(), size_t(value.size())) == value.size();
    ::close(fd);
    return ok;
  }
  static void restore() {
    const int fd = ::open(kPath, O_WRONLY);
    if (fd < 0) return;
    ssize_t n = ::write(fd, saved_, strlen(saved_));
    (void)n;
    ::close(fd);
  }
  static void restoreAndExit(int sig) {
    restore();
    signal(sig, SIG_DFL);
    raise(sig);
  }
  static inline char saved_[256] = {};
  bool active_ = false;
};

// The `--rx-cores` option of a load program: steers as asked and prints which way the run
// goes; false (the run should stop) when the steering asked for cannot be done.
inline bool steerReceive(ReceiveSteering& steering, const QStringList& args, const std::vector<int>& measured) {
  const int i = int(args.indexOf(QStringLiteral("--rx-cores")));
  QString error;
  if (!steering.steer(i > 0 && i + 1 < args.size() ? args[i + 1] : QString(), measured, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  std::printf("%s\n", qPrintable(steering.describe()));
  std::fflush(stdout);
  // This process and the load it starts keep off the steered cores.
  if (!ReceiveSteering::steered().empty()) pinTo(allBut(ReceiveSteering::steered()));
  return true;
}

// Steal: time the hypervisor gave the host's other guests while one of our virtual CPUs
// had work (the "steal" column of /proc/stat). On a shared host it comes in bursts that
// delay whatever runs on that CPU, so a run's report says how much there was on the
// measured cores and on the receive cores.
class StealMeter {
 public:
  explicit StealMeter(std::vector<int> measured) : measured_(std::move(measured)), steered_(ReceiveSteering::steered()) {}
  void start() {
    t0_ = monoNs();
    m0_ = seconds(measured_);
    s0_ = seconds(steered_);
  }
  void stop() {
    window_ = double(monoNs() - t0_) / 1e9;
    m1_ = seconds(measured_);
    s1_ = seconds(steered_);
  }
  // "  host steal over the window: core 14 7.6 %; receive cores 12,13 15.1 % (of each core's time)"
  void print() const {
    auto pct = [&](const std::vector<int>& cores, double from, double to) {
      return cores.empty() || window_ <= 0 ? 0.0 : (to - from) / double(cores.size()) / window_ * 100.0;
    };
    std::printf("  host steal over the window: %s %s %.1f %%", measured_.size() == 1 ? "core" : "cores",
                qPrintable(coreList(measured_)), pct(measured_, m0_, m1_));
    if (!steered_.empty())
      std::printf("; receive cores %s %.1f %%", qPrintable(coreList(steered_)), pct(steered_, s0_, s1_));
    std::printf(" (of each core's time)\n");
  }

 private:
  // Steal of `cores`, summed, in seconds.
  static double seconds(const std::vector<int>& cores) {
    QFile f(QStringLiteral("/proc/stat"));
    if (cores.empty() || !f.open(QIODevice::ReadOnly)) return 0;
    double sum = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
      const QList<QByteArray> w = line.simplified().split(' ');
      if (w.size() < 9 || !w[0].startsWith("cpu") || w[0].size() == 3) continue;
      const int cpu = w[0].mid(3).toInt();
      if (std::find(cores.begin(), cores.end(), cpu) != cores.end()) sum += w[8].toDouble();
    }
    return sum / double(sysconf(_SC_CLK_TCK));
  }
  std::vector<int> measured_, steered_;
  qint64 t0_ = 0;
  double window_ = 0, m0_ = 0, m1_ = 0, s0_ = 0, s1_ = 0;
};

// utime + stime of a process (self when pid is 0), in seconds.
inline double cpuSeconds(qint64 pid = 0) {
  QFile f(pid ? QStringLiteral("/proc/%1/stat").arg(pid) : QStringLiteral("/proc/self/stat"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
  return double(parts.value(11).toLongLong() + parts.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

inline qint64 rssKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// One table event as it arrived: when it was sent, by which seat (0..3), its number.
struct TableEvent {
  qint64 sentNs = 0;
  int seat = 0;
  qint64 seq = 0;
};

// One actor on its own connection: it authenticates, then creates its room (seat 0,
// four seats) or joins it, and reports what comes back through its hooks.
struct TableActor {
  std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
  bool joined = false;
  int seat = 0;
  qint64 nextSeq = 0;
  QCborMap props;  // the room's custom properties, when it creates the room
  std::function<void(const TableEvent&)> onEvent;
  std::function<void()> onJoined;
  std::function<void(const QString& message)> onRefused;

  void open(const QUrl& roomServer, const QCborMap& auth, const QString& room, const QString& actorName,
            int seatInRoom) {
    using relay::encodeFrame;
    seat = seatInRoom;
    const bool creates = seat == 0;
    QObject::connect(socket.get(), &QWebSocket::connected,
                     [this, auth] { socket->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), auth)); });
    QObject::connect(socket.get(), &QWebSocket::binaryMessageReceived,
                     [this, room, actorName, creates](const QByteArray& bytes) {
                       auto f = relay::decodeFrame(bytes);
                       if (!f) return;
                       if (f->kind == QLatin1String("ev")) {
                         const QCborMap d = f->body.value(QStringLiteral("data")).toMap();
                         onEvent(TableEvent{d.value(QStringLiteral("ns")).toInteger(),
                                            int(d.value(QStringLiteral("player")).toInteger()) - 1,
                                            d.value(QStringLiteral("seq")).toInteger()});
                       } else if (f->kind == QLatin1String("authOk")) {
                         QCborMap b;
                         b.insert(QStringLiteral("req"), 1);
                         b.insert(QStringLiteral("name"), room);
                         b.insert(QStringLiteral("actorName"), actorName);
                         if (creates) b.insert(QStringLiteral("max"), 4);
                         if (creates && !props.isEmpty()) b.insert(QStringLiteral("props"), props);
                         socket->sendBinaryMessage(encodeFrame(creates ? QStringLiteral("create") : QStringLiteral("join"), b));
                       } else if (f->kind == QLatin1String("joined")) {
                         joined = true;
                         onJoined();
                       } else if (f->kind == QLatin1String("res") || f->kind == QLatin1String("err")) {
                         onRefused(f->body.value(QStringLiteral("msg")).toString());
                       }
                     });
    socket->open(roomServer);
  }

  // A played card as the table sends it, for this actor's seat, stamped with the time;
  // returns that time.
  qint64 sendEvent() {
    const qint64 ns = monoNs();
    QCborMap data;
    data.insert(QStringLiteral("ns"), ns);
    data.insert(QStringLiteral("seq"), nextSeq++);
    data.insert(QStringLiteral("card"), 23);
    data.insert(QStringLiteral("player"), seat + 1);
    QCborMap ev;
    ev.insert(QStringLiteral("code"), 106);
    ev.insert(QStringLiteral("data"), data);
    socket->sendBinaryMessage(relay::encodeFrame(QStringLiteral("ev"), ev));
    return ns;
  }
};

// What the actors of a set of rooms saw: every event sent in the measured window and
// every arrival of one, late ones (after the window) included.
struct DeliveryTally {
  qint64 measureFrom = 0, measureTo = 0;
  qint64 sent = 0, expected = 0, arrived = 0, late = 0, duplicated = 0, outOfOrder = 0;
  std::vector<quint32> samplesUs;
  // Per receiving actor, the last number heard from each seat of its room.
  std::vector<std::array<qint64, 4>> lastSeq;

  bool measured(qint64 sentNs) const { return sentNs >= measureFrom && sentNs <= measureTo; }
  void heard(size_t receiver, const TableEvent& e, qint64 nowNs) {
    if (receiver >= lastSeq.size()) lastSeq.resize(receiver + 1, {-1, -1, -1, -1});
    if (e.seat < 0 || e.seat > 3) return;
    qint64& last = lastSeq[receiver][size_t(e.seat)];
    if (e.seq == last) ++duplicated;
    else if (e.seq < last) ++outOfOrder;
    else last = e.seq;
    if (!measured(e.sentNs)) return;
    ++arrived;
    if (nowNs > measureTo) ++late;
    samplesUs.push_back(quint32(std::min<qint64>((nowNs - e.sentNs) / 1000, 0xffffffffLL)));
  }
};

// Every seated actor whose turn has come sends its event; the next is due half a second on.
inline void sendDueEvents(const std::vector<std::unique_ptr<TableActor>>& actors, std::vector<qint64>& due,
                          qint64 now, DeliveryTally* tally = nullptr) {
  // Actors opened after the phases were dealt have no due time, and wait.
  for (size_t i = 0; i < actors.size() && i < due.size(); ++i) {
    if (!actors[i]->joined || now < due[i]) continue;
    due[i] += 500000000LL;
    const qint64 sentNs = actors[i]->sendEvent();
    if (tally && tally->measured(sentNs)) ++tally->sent;
  }
}

// The p-th fraction of sorted latencies in microseconds, in milliseconds.
inline double percentileMs(const std::vector<quint32>& sortedUs, double p) {
  return sortedUs.empty() ? 0.0 : sortedUs[size_t(p * double(sortedUs.size() - 1))] / 1000.0;
}

}  // namespace corvane::bench
