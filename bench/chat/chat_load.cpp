// Load generator for the chat service: real WebSocket clients over loopback.
//
//   chat_load one [--subscribers N] [--rate R] [--seconds S] [--workers W] [--core K]
//       N subscribers on "Global" (default 10,000) and R texts a second (default 20) from
//       publishers of their own, each keeping the one-text-per-2-s rule.
//   chat_load channels [--channels C] [--per P] [--rate R] [...]
//       C clan channels of P members each (default 1,000 of 10); every member publishes,
//       R texts a second in all (default one per channel per 2 s).
//   --runs N repeats the run and reports each figure's median; --no-history runs the
//   server without its store (what the commits cost); --ping-after MS pings quiet
//   connections after MS instead of the relay's 1.5 s (what the keep-alive costs).
//
// The chat server runs in a child process (--serve) on the relay's epoll loop, pinned with
// all its threads (the history's writer included) to core K, with its history in a SQLite
// store of its own: every text is committed before it goes out, as in corvane-services.
// The clients run in W worker processes (--worker) kept off core K. A delivery's latency is
// from the publisher's send to its arrival at a subscriber, on the monotonic clock the
// processes share; texts sent in the first second are not measured, and deliveries that
// come after the run's end are waited for and counted. Internal modes: --serve, --worker.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCborArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "../relay/tableActors.h"
#include "chat/chatServer.h"
#include "chatHistoryStore.h"
#include "relay/epollDispatcher.h"
#include "relay/wire.h"

namespace {

using namespace corvane::bench;
using corvane::relay::decodeFrame;
using corvane::relay::encodeFrame;

// Both ends use this id: serve gives it to the ChatServer and each client sends it as "app" when
// signing in.
const QString kChat = QStringLiteral("5d0b8f6e-2c41-4a7e-b3d9-7e1f0a6c4b22");

// Users are "u<channel>-<member>" (clan channel "c<channel>") or "p<n>" (publishers on "Global").
class BenchAuthority : public corvane::services::SessionAuthority {
 public:
  std::optional<corvane::services::VerifiedUser> verify(const QString& u, const QString& t) override {
    // The ticket is the user's name behind a fixed prefix: "u12-3" signs in with "bench-u12-3",
    // which worker builds the same way.
    if (t != QStringLiteral("bench-") + u) return std::nullopt;
    return corvane::services::VerifiedUser{u, u};
  }
};

// Answers from the names alone, with no stored clans, so the scheme here must agree with the users
// and channels that worker makes up.
class BenchDirectory : public corvane::services::ChatDirectory {
 public:
  static QString clanOf(const QString& user) {
    // Takes what stands between the "u" and the first "-": "u12-3" gives "12". A subscriber of the
    // one mode, "u-7", gives an empty string, and a publisher a null one.
    return user.startsWith('u') ? user.mid(1, user.indexOf('-') - 1) : QString();
  }
  std::optional<corvane::services::ChatStanding> standing(const QString& userId) override {
    return corvane::services::ChatStanding{userId, 0, false, clanOf(userId)};
  }
  bool clanOfChannel(const QString& channel, std::optional<corvane::services::ClanOfChannel>* clan) override {
    // "c12" belongs to clan "12"; "Global" takes the other branch, which clears the result.
    if (channel.startsWith('c')) *clan = corvane::services::ClanOfChannel{channel.mid(1), 0};
    else clan->reset();
    return true;
  }
  std::optional<QSet<QString>> clanMembers(const QString& clanId) override {
    // With members at 10, clan "12" holds u12-0 to u12-9, the names worker gives the clients of
    // "c12".
    QSet<QString> m;
    for (int i = 0; i < members; ++i) m.insert(QStringLiteral("u%1-%2").arg(clanId).arg(i));
    return m;
  }
  int members = 0;
};

// Binds the calling thread to the core, or to the online cores except it. With 4 cores and core 3,
// onIt true gives {3} and false gives {0, 1, 2}. Threads started later inherit the mask; those
// already running keep theirs.
void pin(int core, bool onIt) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = int(sysconf(_SC_NPROCESSORS_ONLN));
  for (int c = 0; c < n; ++c)
    if ((c == core) == onIt) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

// The server: prints its port, then once a second its CPU time (all threads) and resident size.
int serve(int core, int members, bool keep, int pingAfterMs) {
  raiseFdLimit();
  // Has to come before the store and its writer start, so that threads they create inherit the
  // pin.
  pin(core, true);
  QTemporaryDir dir;
  corvane::store::Store store;
  QString error;
  if (!store.open(dir.path(), QString(), &error)) {
    fprintf(stderr, "store: %s\n", qPrintable(error));
    return 1;
  }
  corvane::store::ChatHistoryStore history(store);
  if (!history.startWriter(dir.path(), QString(), &error)) {
    fprintf(stderr, "writer: %s\n", qPrintable(error));
    return 1;
  }
  BenchAuthority authority;
  BenchDirectory directory;
  directory.members = members;
  // Without history the store and its writer still start; only the pointer given to the chat
  // server is null.
  corvane::chat::ChatServer chat(kChat, &authority, keep ? &history : nullptr, &directory, nullptr);
  if (!chat.listen(QHostAddress::LocalHost, 0, &error)) {
    fprintf(stderr, "chat: %s\n", qPrintable(error));
    return 1;
  }
  if (pingAfterMs > 0) chat.setKeepalive({pingAfterMs, 3 * pingAfterMs});
  // The system picked the port, and run waits for this line before it starts the workers. Stdout
  // is a pipe here and fully buffered, so without the flush the line would stay behind and the
  // parent would go on waiting.
  printf("port %d\n", chat.port());
  fflush(stdout);
  QTimer report;
  QObject::connect(&report, &QTimer::timeout, [&] {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    const qint64 cpuUs = qint64(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
      // The second number of statm is the resident set in pages. With 4096-byte pages, 25,600 of
      // them print as 25,600 * 4 = 102,400 kB.
      if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      fclose(f);
    }
    printf("stat %lld %ld %d %d\n", cpuUs, resident * (sysconf(_SC_PAGESIZE) / 1024), chat.peerCount(), chat.channelCount());
    fflush(stdout);
  });
  // Four readings a second, so the one run holds at either edge of its window is only about a
  // quarter second old while the server keeps up.
  report.start(250);
  return QCoreApplication::exec();
}

// One connection's state. The vector holds it by unique_ptr because the socket's handlers keep its
// raw address, which must not move as the vector grows.
struct Client {
  QString user, channel;
  std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
  bool authed = false;
  bool subscribed = false;
  bool talks = false;
  qint64 periodNs = 0;  // 0: not yet
  qint64 due = 0;
  // Texts sent inside the measured window, from which run works out the expected deliveries.
  int sentMeasured = 0;
  int refused = 0;
};

// One worker: clients [first, first + count) of the layout, plus `publishers` on "Global".
// `talkers` publishing connections in the whole run share the rate.
int worker(int core, quint16 port, const QString& mode, int first, int count, int perChannel, int publishers,
           int talkers, double rate, int seconds, const QString& out) {
  // Each client's socket takes a file descriptor, and thousands in one process can pass the usual
  // soft limit.
  raiseFdLimit();
  pin(core, false);
  std::vector<std::unique_ptr<Client>> clients;
  const bool one = mode == QLatin1String("one");
  for (int i = first; i < first + count; ++i) {
    auto c = std::make_unique<Client>();
    // With 10 per channel, client 123 is member 3 of channel 12: user "u12-3" in "c12". The index
    // counts over the whole run, so names do not collide between workers.
    c->user = one ? QStringLiteral("u-%1").arg(i) : QStringLiteral("u%1-%2").arg(i / perChannel).arg(i % perChannel);
    c->channel = one ? QStringLiteral("Global") : QStringLiteral("c%1").arg(i / perChannel);
    c->talks = !one;
    clients.push_back(std::move(c));
  }
  for (int p = 0; p < publishers; ++p) {
    auto c = std::make_unique<Client>();
    c->user = QStringLiteral("p%1").arg(p);
    c->channel = QStringLiteral("Global");
    c->talks = true;
    clients.push_back(std::move(c));
  }
  // Latencies in microseconds, one per measured delivery; 32 bits hold about 71 minutes.
  std::vector<quint32> samples;
  qint64 startNs = 0, measureFrom = 0, endNs = 0;
  int ready = 0;
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(port));
  for (auto& cp : clients) {
    Client* c = cp.get();
    // Runs again after a reconnect, so each attempt starts with a fresh sign-in; the subscription
    // waits for "authOk".
    QObject::connect(c->socket.get(), &QWebSocket::connected, [c] {
      QCborMap a;
      a.insert(QStringLiteral("app"), kChat);
      a.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
      a.insert(QStringLiteral("user"), c->user);
      a.insert(QStringLiteral("ticket"), QStringLiteral("bench-") + c->user);
      c->socket->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), a));
    });
    QObject::connect(c->socket.get(), &QWebSocket::binaryMessageReceived, [&, c](const QByteArray& bytes) {
      // Taken before decoding, so that the client's own work on a large frame does not count as
      // latency. The texts of one frame share this arrival time.
      const qint64 now = monoNs();
      auto f = decodeFrame(bytes);
      if (!f) return;
      if (f->kind == QLatin1String("msgs")) {
        for (const QCborValue m : f->body.value(QStringLiteral("msgs")).toArray()) {
          const qint64 sent = m.toMap().value(QStringLiteral("content")).toMap().value(QStringLiteral("ns")).toInteger();
          // Tests the sending time, not the arrival, with the same bounds as sentMeasured, so a
          // late delivery still counts for its text. Until "go" comes measureFrom is 0 and nothing
          // is recorded.
          if (sent >= measureFrom && sent <= endNs && measureFrom > 0) samples.push_back(quint32((now - sent) / 1000));
        }
      } else if (f->kind == QLatin1String("authOk")) {
        c->authed = true;
        QCborMap b;
        b.insert(QStringLiteral("channels"), QCborArray{c->channel});
        c->socket->sendBinaryMessage(encodeFrame(QStringLiteral("sub"), b));
      } else if (f->kind == QLatin1String("subscribed")) {
        c->subscribed = true;
        // Reached when the last of this worker's clients is in; run holds "go" back until each
        // worker has reported.
        if (++ready == int(clients.size())) {
          printf("ready\n");
          fflush(stdout);
        }
      } else if (f->kind == QLatin1String("refused") || f->kind == QLatin1String("err")) {
        ++c->refused;
      }
    });
  }
  // A connection refused while thousands come in (a full listen queue) tries again.
  for (auto& cp : clients) {
    Client* c = cp.get();
    QObject::connect(c->socket.get(), &QWebSocket::disconnected, [c, url] {
      // Only for a client that has not yet subscribed; one that drops later stays away, and the
      // deliveries it misses count as lost. The socket is the timer's context, so a pending retry
      // ends with it.
      if (!c->subscribed) QTimer::singleShot(200, c->socket.get(), [c, url] { c->socket->open(url); });
    });
  }
  size_t opened = 0;
  QTimer ramp;
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    // Four per 10 ms tick make 400 connections a second: 1,250 clients take 313 ticks, a little
    // over 3 s.
    for (int k = 0; k < 4 && opened < clients.size(); ++k, ++opened) clients[opened]->socket->open(url);
    if (opened == clients.size()) ramp.stop();
  });
  // Gently: a listen queue that overflows costs the client a second per try.
  ramp.start(10);
  QTimer progress;
  QObject::connect(&progress, &QTimer::timeout, [&] {
    if (ready >= int(clients.size())) return;
    int open = 0, authed = 0;
    for (auto& c : clients) {
      open += c->socket->state() == QAbstractSocket::ConnectedState;
      authed += c->authed;
    }
    // Goes to stderr because stdout carries the lines that run parses.
    fprintf(stderr, "worker %d: %d of %zu subscribed (%d open, %d signed in)\n", first, ready, clients.size(), open, authed);
  });
  progress.start(10000);
  // "go <startNs>" on stdin starts the texts.
  QTimer tick;
  QSocketNotifier go(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&go, &QSocketNotifier::activated, [&] {
    char line[64] = {0};
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    // One command is enough. At end of file the descriptor stays readable, and the notifier would
    // keep firing if left on.
    go.setEnabled(false);
    if (n <= 0) return;
    startNs = QByteArray(line).mid(3).trimmed().toLongLong();
    measureFrom = startNs + 1000000000LL;
    endNs = startNs + qint64(seconds) * 1000000000LL;
    // The talkers of all workers share the rate, so each sends every talkers / rate seconds: 50 at
    // 20 a second give 2.5 s, 10,000 at 500 a second give 20 s.
    const qint64 period = qint64(double(talkers) / rate * 1e9);
    for (auto& c : clients) {
      if (!c->talks) continue;
      c->periodNs = period;
      // A random phase within the first period spreads the talkers out; otherwise they would all
      // send at startNs in one burst.
      c->due = startNs + qint64(QRandomGenerator::global()->bounded(quint32(period / 1000000))) * 1000000LL;
    }
    tick.start(1);
  });
  int seq = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = monoNs();
    // Leaves three seconds for deliveries still on their way; what comes later is not sampled and
    // counts as lost.
    if (now > endNs + 3000000000LL) {
      QFile f(out);
      if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(quint32)));
      int sent = 0, refused = 0;
      for (auto& c : clients) {
        sent += c->sentMeasured;
        refused += c->refused;
      }
      printf("done %d %d\n", sent, refused);
      fflush(stdout);
      QCoreApplication::quit();
      return;
    }
    if (now > endNs) return;
    for (auto& c : clients) {
      if (!c->periodNs || now < c->due) continue;
      // Advances from the planned time, not from now, so a late tick does not lower the rate: the
      // client catches up by one text per tick.
      c->due += c->periodNs;
      // Stamped anew for each text, since a pass over many clients takes time that the tick's own
      // stamp would add to the latency. The new stamp may lie past the end, hence the second
      // check.
      const qint64 ns = monoNs();
      if (ns > endNs) continue;
      QCborMap content;
      content.insert(QStringLiteral("code"), 102);
      content.insert(QStringLiteral("username"), c->user);
      content.insert(QStringLiteral("avatar"), 7);
      content.insert(QStringLiteral("content"), QStringLiteral("Good game everyone, see you at the next table!"));
      // The counter runs over all clients of this worker and user names are unique in the run, so
      // no id repeats.
      content.insert(QStringLiteral("id"), QStringLiteral("%1-%2").arg(c->user).arg(++seq));
      content.insert(QStringLiteral("ns"), ns);
      QCborMap b;
      b.insert(QStringLiteral("channel"), c->channel);
      b.insert(QStringLiteral("content"), content);
      c->socket->sendBinaryMessage(encodeFrame(QStringLiteral("pub"), b));
      if (ns >= measureFrom) ++c->sentMeasured;
    }
  });
  return QCoreApplication::exec();
}

// The server's latest "stat" line, overwritten as each new one is read.
struct Stat {
  qint64 cpuUs = 0, rssKb = 0;
  int peers = 0, channels = 0;
};

// One run's results: latencies in milliseconds, cpu in percent of one core, lost in deliveries.
struct Figures {
  double p50 = 0, p99 = 0, max = 0, cpu = 0;
  qint64 lost = 0;
};

// Starts the server, then the workers, gives them a common start time once all are ready, and
// merges their sample files at the end. Output of the children is taken in only while events are
// processed, so the waits before the end have to keep the event loop turning.
Figures run(const QString& self, const QString& mode, int subscribers, int perChannel, int publishers, double rate,
            int seconds, int workers, int core) {
  QProcess server;
  quint16 port = 0;
  Stat stat;
  QObject::connect(&server, &QProcess::readyReadStandardOutput, [&] {
    while (server.canReadLine()) {
      const QList<QByteArray> w = server.readLine().trimmed().split(' ');
      if (w.value(0) == "port") port = quint16(w.value(1).toInt());
      if (w.value(0) == "stat") stat = Stat{w.value(1).toLongLong(), w.value(2).toLongLong(), w.value(3).toInt(), w.value(4).toInt()};
    }
  });
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Main does not pass these two server options down; they are looked up here in the program's own
  // arguments. Without --ping-after a 0 goes over, on which serve leaves the keep-alive as it is.
  const QStringList args = QCoreApplication::arguments();
  const int ping = int(args.indexOf(QStringLiteral("--ping-after")));
  server.start(self, {QStringLiteral("--serve"), QString::number(core), QString::number(perChannel),
                      args.contains(QStringLiteral("--no-history")) ? "memory" : "store", ping >= 0 ? args.value(ping + 1) : "0"});
  while (port == 0 && server.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!port) return {};

  QTemporaryDir dir;
  struct Worker {
    std::unique_ptr<QProcess> proc = std::make_unique<QProcess>();
    bool ready = false, done = false;
    int sent = 0, refused = 0;
  };
  // Sized once and not grown afterwards, as the handlers below keep references to its elements.
  std::vector<Worker> ws(static_cast<size_t>(workers));
  // Whole channels per worker.
  const bool one = mode == QLatin1String("one");
  // Rounded up, so the last worker may get fewer: 100 subscribers over 8 workers make 13 each and
  // 9 for the last. Otherwise whole channels are dealt out: 1,000 over 8 are 125 channels, or
  // 1,250 clients.
  const int perWorker = one ? (subscribers + workers - 1) / workers
                            : ((subscribers / perChannel + workers - 1) / workers) * perChannel;
  const int talkers = one ? publishers : subscribers;
  for (int w = 0, first = 0; w < workers; ++w, first += perWorker) {
    Worker& wk = ws[size_t(w)];
    QProcess* p = wk.proc.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, [p, &wk] {
      while (p->canReadLine()) {
        const QList<QByteArray> l = p->readLine().trimmed().split(' ');
        if (l.value(0) == "ready") wk.ready = true;
        if (l.value(0) == "done") {
          wk.done = true;
          wk.sent = l.value(1).toInt();
          wk.refused = l.value(2).toInt();
        }
      }
    });
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int count = std::max(0, std::min(perWorker, subscribers - first));
    // The publishers all go to worker 0, on top of its share of subscribers.
    p->start(self, {QStringLiteral("--worker"), QString::number(core), QString::number(port), mode, QString::number(first),
                    QString::number(count), QString::number(perChannel), QString::number(w == 0 ? publishers : 0),
                    QString::number(talkers), QString::number(rate), QString::number(seconds), dir.filePath(QStringLiteral("w%1").arg(w))});
  }
  auto all = [&](bool Worker::*flag) {
    return std::all_of(ws.begin(), ws.end(), [flag](const Worker& w) { return w.*flag; });
  };
  while (!all(&Worker::ready)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Half a second ahead, so that the workers can read the command and set their due times before
  // the first text falls due.
  const qint64 startNs = monoNs() + 500000000LL;
  for (Worker& w : ws) w.proc->write(QByteArray("go ") + QByteArray::number(startNs) + '\n');
  auto spinUntilNs = [](qint64 t) {
    while (monoNs() < t) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  spinUntilNs(startNs + 1000000000LL);
  // The CPU window opens one second in, with the latency window, and closes when sending ends, so
  // it lasts about seconds - 1.
  const Stat s0 = stat;
  const qint64 t0 = monoNs();
  spinUntilNs(startNs + qint64(seconds) * 1000000000LL);
  const Stat s1 = stat;
  const double window = double(monoNs() - t0) / 1e9;
  while (!all(&Worker::done)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // A worker's sample file is closed only after it has printed "done", so its exit, not that line,
  // tells that the file is complete.
  for (Worker& w : ws) w.proc->waitForFinished(-1);

  std::vector<quint32> samples;
  int sent = 0, refused = 0;
  for (size_t w = 0; w < ws.size(); ++w) {
    sent += ws[w].sent;
    refused += ws[w].refused;
    QFile f(dir.filePath(QStringLiteral("w%1").arg(w)));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray b = f.readAll();
    const auto* v = reinterpret_cast<const quint32*>(b.constData());
    samples.insert(samples.end(), v, v + b.size() / sizeof(quint32));
  }
  std::sort(samples.begin(), samples.end());
  // Publishers are subscribed too and get their own texts back: 380 texts to 10,000 subscribers
  // and 50 publishers expect 380 * 10,050 = 3,819,000 deliveries.
  const qint64 expected = qint64(sent) * (one ? subscribers + publishers : perChannel);
  // Microseconds over 1e4 and over the window's seconds give percent: 9,500,000 in 19 s are 950 /
  // 19 = 50 %.
  Figures out{percentileMs(samples, 0.5), percentileMs(samples, 0.99), percentileMs(samples, 1.0),
              double(s1.cpuUs - s0.cpuUs) / 1e4 / window, expected - qint64(samples.size())};
  printf("%s: subscribers %d channels %d texts-measured %d (%.1f/s) deliveries %zu of %lld refused %d "
         "connections %d then %d  p50 %.2f ms p99 %.2f ms max %.2f ms  server-cpu %.0f %% rss %lld kB\n",
         qPrintable(mode), subscribers, s1.channels, sent, double(sent) / (seconds - 1), samples.size(), expected, refused,
         s0.peers, s1.peers, out.p50, out.p99, out.max, out.cpu, s1.rssKb);
  fflush(stdout);
  // The server's event loop has no end of its own.
  server.kill();
  server.waitForFinished();
  return out;
}

// Each figure's median over the runs.
int report(const std::vector<Figures>& runs) {
  // A single run has already printed its figures.
  if (runs.size() < 2) return runs.empty() ? 1 : 0;
  auto median = [&](double Figures::*f) {
    std::vector<double> v;
    for (const Figures& r : runs) v.push_back(r.*f);
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the middle two: with 4 runs, the third smallest. Each
    // figure is sorted by itself, so the medians may come from different runs.
    return v[v.size() / 2];
  };
  qint64 lost = 0;
  for (const Figures& r : runs) lost += r.lost;
  printf("median of %zu runs: p50 %.2f ms p99 %.2f ms max %.2f ms server-cpu %.0f %%, deliveries lost in all %lld\n",
         runs.size(), median(&Figures::p50), median(&Figures::p99), median(&Figures::max), median(&Figures::cpu), lost);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Read from argv because this must happen before the application object exists: Qt accepts a
  // custom dispatcher for the main thread only until then.
  if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) corvane::relay::installEpollDispatcher();
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString self = app.applicationFilePath();
  auto opt = [&](const QString& name, double fallback) {
    // An option that stands last, without a value, gets the fallback; a value that is not a number
    // becomes 0.
    const int i = int(a.indexOf(name));
    return i >= 0 && i + 1 < a.size() ? a[i + 1].toDouble() : fallback;
  };
  const int cores = int(sysconf(_SC_NPROCESSORS_ONLN));
  // Both internal modes take their arguments by position, in the order run lists them when it
  // starts a child; the two places must change together.
  if (a.value(1) == QLatin1String("--serve"))
    return serve(a.value(2).toInt(), a.value(3).toInt(), a.value(4) != "memory", a.value(5).toInt());
  if (a.value(1) == QLatin1String("--worker"))
    return worker(a.value(2).toInt(), quint16(a.value(3).toInt()), a.value(4), a.value(5).toInt(), a.value(6).toInt(),
                  a.value(7).toInt(), a.value(8).toInt(), a.value(9).toInt(), a.value(10).toDouble(), a.value(11).toInt(),
                  a.value(12));
  const int seconds = int(opt(QStringLiteral("--seconds"), 20));
  const int workers = int(opt(QStringLiteral("--workers"), 8));
  const int core = int(opt(QStringLiteral("--core"), cores - 1));
  const int repeat = std::max(1, int(opt(QStringLiteral("--runs"), 1)));
  if (a.value(1) == QLatin1String("one")) {
    const int n = int(opt(QStringLiteral("--subscribers"), 10000));
    // At 20 a second the line below gives int(50.5) = 50 publishers; a very low rate still keeps
    // one.
    const double rate = opt(QStringLiteral("--rate"), 20);
    // Each publisher keeps to one text per 2.5 s, under the service's rule.
    const int publishers = std::max(1, int(rate * 2.5 + 0.5));
    std::vector<Figures> runs;
    for (int r = 0; r < repeat; ++r) runs.push_back(run(self, a.value(1), n, n, publishers, rate, seconds, workers, core));
    return report(runs);
  }
  if (a.value(1) == QLatin1String("channels")) {
    const int channels = int(opt(QStringLiteral("--channels"), 1000));
    const int per = int(opt(QStringLiteral("--per"), 10));
    // By default 1,000 channels give 500 texts a second, one per channel every 2 s.
    const double rate = opt(QStringLiteral("--rate"), channels / 2.0);
    std::vector<Figures> runs;
    for (int r = 0; r < repeat; ++r) runs.push_back(run(self, a.value(1), channels * per, per, 0, rate, seconds, workers, core));
    return report(runs);
  }
  fprintf(stderr,
          "usage: chat_load one [--subscribers N] [--rate R] | chat_load channels [--channels C] [--per P] [--rate R]\n"
          "       [--seconds S] [--workers W] [--core K] [--runs N] [--no-history] [--ping-after MS]\n");
  return 2;
}
