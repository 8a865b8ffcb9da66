// The relay and its chat inside a real corvane-services, pinned to one core, under a long
// mixed load, and under attack.
//
//   relay_soak soak [--rooms N] [--chat C] [--channels H] [--texts T] [--seconds S] [--warmup W] [--core K[,K2...]]
//                   [--services-bin PATH]
//       N rooms of four actors at 2 events a second each (default 1,000), and C chat
//       subscribers on H channels (default 1,000 on 3, the channels whose history is kept)
//       that 2T of them publish to, a text every 2 s each (T texts a second, default 20), for S
//       seconds (default 600). Reports, after W seconds of warm-up (default 60): events and
//       texts sent and arrived (lost, duplicated, out of order), the delivery latency of both,
//       the services' CPU and resident memory after the warm-up and at the end.
//   relay_soak attack [the same options; default 60 s, 10 s of warm-up] [--flood events|texts|both]
//       The same load while one client floods its room with events and a chat channel with
//       texts as fast as it can, and four connections run a login storm of wrong passwords
//       against the backend. Reports the normal rooms' and subscribers' figures, how many
//       of them were dropped, and what the attackers got through.
//
// Both take --rx-cores K1,K2: the loopback's receive work goes to those cores for the run
// (see ReceiveSteering), the load keeps off them.
//
// The store is seeded with one account per client (their sessions too), so every connection
// is checked against the backend as the app's are. Internal modes: --rooms-worker,
// --chat-worker, --flood-worker.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCborArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "crypto.h"
#include "roomLoad.h"
#include "settings.h"
#include "store.h"

namespace {

using namespace corvane;
using namespace corvane::bench;

struct Options {
  int rooms = 1000, chat = 1000, channels = 3, texts = 20, seconds = 600, warmup = 60;
  std::vector<int> cores;  // corvane-services runs on these; the load on the others
  bool attack = false;
  QString flood = QStringLiteral("both");  // events, texts or both
  QString services = QStringLiteral(CORVANE_SERVICES_BIN);  // another build's, to compare
};

// The channels the chat keeps a history of (the chat accounts are seeded with the High Score
// "Pros Only" asks for); any more are channels of passing names. With
// CORVANE_SOAK_PASSING_CHANNELS set (the workers inherit it) every channel is one of passing
// names, so that no text waits for the store: the chat's fan-out without its commits.
QString channelName(int c) {
  static const char* const kept[] = {"Global", "Limers", "Pros Only"};
  static const bool passing = qEnvironmentVariableIsSet("CORVANE_SOAK_PASSING_CHANNELS");
  return c < 3 && !passing ? QString::fromLatin1(kept[c]) : QStringLiteral("soak-%1").arg(c);
}

// One player sends a text at most every 2 s: the texts a second come from twice as many publishers.
constexpr int kTextEveryMs = 2000;

// ------------------------------------------------------------------- chat subscribers

// Subscribers [first, first + count), subscriber g on channel g % channels; the first
// `publishers` of all publish a text every 2 s (the app's and the chat's pace for one
// player), each at its own phase.
int chatWorker(quint16 port, const QString& appId, const std::vector<Account>& accounts, int first, int count,
               int channels, int publishers, qint64 startNs, qint64 measureFrom, qint64 measureTo, const QString& out) {
  raiseFdLimit();
  RawLoop loop(quint32(first) + 99);
  struct Sub {
    RawConn* conn = nullptr;
    int channel = 0;
    bool ready = false, publishes = false;
    qint64 due = 0, nextSeq = 0;
    QHash<int, qint64> last;  // publisher -> last number heard
  };
  std::vector<Sub> subs(static_cast<size_t>(count));
  QHash<int, qint64> sent;                 // publisher -> texts sent in the window
  QHash<QPair<int, int>, qint64> got;      // (channel, publisher) -> arrivals of texts from the window
  std::vector<quint32> latency;
  qint64 duplicated = 0, outOfOrder = 0, closed = 0, late = 0, ready = 0, lastArrival = 0, refused = 0;
  for (int i = 0; i < count; ++i) {
    Sub& s = subs[size_t(i)];
    const int g = first + i;
    s.channel = g % channels;
    s.publishes = g < publishers;
    s.conn = loop.connect(port, monoNs);
    const Account a = accounts[size_t(g)];
    s.conn->onOpen = [&loop, appId, a](RawConn& c) { loop.send(&c, QStringLiteral("auth"), authFrame(appId, a)); };
    s.conn->onFrame = [&, i](RawConn& c, const relay::Frame& f) {
      Sub& me = subs[size_t(i)];
      if (f.kind == QLatin1String("authOk")) {
        QCborMap sub;
        sub.insert(QStringLiteral("channels"), QCborArray{channelName(me.channel)});
        loop.send(&c, QStringLiteral("sub"), sub);
      } else if (f.kind == QLatin1String("subscribed")) {
        if (!me.ready) ++ready;
        me.ready = true;
      } else if (f.kind == QLatin1String("refused")) {
        ++refused;
      } else if (f.kind == QLatin1String("msgs")) {
        const qint64 now = monoNs();
        lastArrival = now;
        for (const QCborValue v : f.body.value(QStringLiteral("msgs")).toArray()) {
          const QCborMap content = v.toMap().value(QStringLiteral("content")).toMap();
          const int pub = int(content.value(QStringLiteral("pub")).toInteger(-1));
          if (pub < 0) continue;  // not one of ours
          const qint64 seq = content.value(QStringLiteral("seq")).toInteger();
          const qint64 ns = content.value(QStringLiteral("ns")).toInteger();
          auto it = me.last.find(pub);
          if (it != me.last.end() && seq == *it) ++duplicated;
          else if (it != me.last.end() && seq < *it) ++outOfOrder;
          else me.last.insert(pub, seq);
          if (ns < measureFrom || ns > measureTo) continue;
          ++got[{me.channel, pub}];
          if (now > measureTo) ++late;
          latency.push_back(quint32(std::min<qint64>((now - ns) / 1000, 0xffffffffLL)));
        }
      }
    };
    s.conn->onClosed = [&, i](RawConn&) {
      if (subs[size_t(i)].ready) ++closed;
    };
  }
  const qint64 drainUntil = measureTo + 5000000000LL;
  bool phased = false;
  for (;;) {
    loop.poll(1);
    const qint64 now = monoNs();
    if (now < startNs) continue;
    if (!phased) {
      phased = true;
      for (Sub& s : subs) s.due = startNs + QRandomGenerator::global()->bounded(kTextEveryMs) * 1000000LL;
    }
    if (now <= measureTo) {
      for (size_t i = 0; i < subs.size(); ++i) {
        Sub& s = subs[i];
        if (!s.publishes || !s.ready || now < s.due) continue;
        s.due += kTextEveryMs * 1000000LL;
        const qint64 ns = monoNs();
        const int g = first + int(i);
        QCborMap content;
        content.insert(QStringLiteral("code"), 102);
        content.insert(QStringLiteral("content"), QStringLiteral("a text of the soak"));
        content.insert(QStringLiteral("id"), QStringLiteral("%1-%2").arg(g).arg(s.nextSeq));
        content.insert(QStringLiteral("pub"), g);
        content.insert(QStringLiteral("seq"), s.nextSeq++);
        content.insert(QStringLiteral("ns"), ns);
        QCborMap pub;
        pub.insert(QStringLiteral("channel"), channelName(s.channel));
        pub.insert(QStringLiteral("content"), content);
        loop.send(s.conn, QStringLiteral("pub"), pub);
        if (ns >= measureFrom && ns <= measureTo) ++sent[g];
      }
      continue;
    }
    // Texts of publishers in other workers may still be on their way: every worker waits the
    // same while, and stops earlier only when nothing has arrived for a second.
    if (now < drainUntil && now - lastArrival < 1000000000LL) continue;
    break;
  }
  writeLatencies(out + QStringLiteral(".lat"), latency);
  QFile txt(out + QStringLiteral(".txt"));
  if (!txt.open(QIODevice::WriteOnly)) return 1;
  QHash<int, int> subsOf;
  for (const Sub& s : subs) ++subsOf[s.channel];
  for (auto it = subsOf.begin(); it != subsOf.end(); ++it) txt.write(QStringLiteral("subs %1 %2\n").arg(it.key()).arg(*it).toLatin1());
  for (auto it = sent.begin(); it != sent.end(); ++it)
    txt.write(QStringLiteral("pub %1 %2 %3\n").arg(it.key()).arg(it.key() % channels).arg(*it).toLatin1());
  for (auto it = got.begin(); it != got.end(); ++it)
    txt.write(QStringLiteral("got %1 %2 %3\n").arg(it.key().first).arg(it.key().second).arg(*it).toLatin1());
  txt.write(QStringLiteral("misc %1 %2 %3 %4 %5 %6 %7\n")
                .arg(duplicated)
                .arg(outOfOrder)
                .arg(closed)
                .arg(late)
                .arg(ready)
                .arg(count)
                .arg(refused)
                .toLatin1());
  return 0;
}

struct ChatFigures {
  QHash<int, qint64> subs, sentBy, channelOf;
  QHash<QPair<int, int>, qint64> got;
  qint64 duplicated = 0, outOfOrder = 0, closed = 0, late = 0, ready = 0, subscribers = 0, refused = 0;
  std::vector<quint32> latencyUs;
  void add(const QString& out) {
    for (const QByteArray& line : readWorkerFigures(out, &latencyUs).split('\n')) {
      const QList<QByteArray> w = line.split(' ');
      if (w[0] == "subs") subs[w.value(1).toInt()] += w.value(2).toLongLong();
      if (w[0] == "pub") {
        sentBy[w.value(1).toInt()] += w.value(3).toLongLong();
        channelOf[w.value(1).toInt()] = w.value(2).toInt();
      }
      if (w[0] == "got") got[{w.value(1).toInt(), w.value(2).toInt()}] += w.value(3).toLongLong();
      if (w[0] == "misc") {
        duplicated += w.value(1).toLongLong();
        outOfOrder += w.value(2).toLongLong();
        closed += w.value(3).toLongLong();
        late += w.value(4).toLongLong();
        ready += w.value(5).toLongLong();
        subscribers += w.value(6).toLongLong();
        refused += w.value(7).toLongLong();
      }
    }
  }
  void print() {
    qint64 sent = 0, expected = 0, arrived = 0;
    for (auto it = sentBy.begin(); it != sentBy.end(); ++it) {
      sent += *it;
      expected += *it * subs.value(channelOf.value(it.key()));
      arrived += got.value({channelOf.value(it.key()), it.key()});
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    printf("  chat: texts sent %lld, deliveries expected %lld arrived %lld (late %lld) lost %lld duplicated %lld "
           "out-of-order %lld; subscribers %lld (ready %lld), closed %lld; refusals heard %lld\n",
           sent, expected, arrived, late, expected - arrived, duplicated, outOfOrder, subscribers, ready, closed, refused);
    printf("  chat: latency p50 %.3f ms p99 %.3f ms max %.3f ms\n", percentileMs(latencyUs, 0.5),
           percentileMs(latencyUs, 0.99), percentileMs(latencyUs, 1.0));
  }
};

// ------------------------------------------------------------------- the attackers

// One client in a room of its own that sends events as fast as its socket takes them, and
// one chat connection that publishes to the first soak channel as fast as it can.
int floodWorker(quint16 roomPort, quint16 chatPort, const QString& roomApp, const QString& chatApp, const Account& a,
                const Account& b, qint64 startNs, qint64 endNs, bool events, bool texts) {
  RawLoop loop(4242);
  RawConn* room = loop.connect(roomPort, monoNs);
  RawConn* chat = loop.connect(chatPort, monoNs);
  bool inRoom = false, chatReady = false;
  qint64 sentEvents = 0, sentTexts = 0, refusals = 0, otherAnswers = 0;
  room->onOpen = [&](RawConn& c) { loop.send(&c, QStringLiteral("auth"), authFrame(roomApp, a)); };
  room->onFrame = [&](RawConn& c, const relay::Frame& f) {
    if (f.kind == QLatin1String("authOk")) {
      QCborMap b2;
      b2.insert(QStringLiteral("req"), 1);
      b2.insert(QStringLiteral("name"), QStringLiteral("flood"));
      b2.insert(QStringLiteral("max"), 4);
      loop.send(&c, QStringLiteral("create"), b2);
    } else if (f.kind == QLatin1String("joined")) {
      inRoom = true;
    } else if (f.kind == QLatin1String("res") && f.body.value(QStringLiteral("code")).toInteger() != 0) {
      ++refusals;
    }
  };
  chat->onOpen = [&](RawConn& c) { loop.send(&c, QStringLiteral("auth"), authFrame(chatApp, b)); };
  chat->onFrame = [&](RawConn&, const relay::Frame& f) {
    if (f.kind == QLatin1String("authOk")) chatReady = true;
    else ++otherAnswers;
  };
  for (;;) {
    loop.poll(0);
    const qint64 now = monoNs();
    if (now > endNs) break;
    if (now < startNs) {
      loop.poll(1);
      continue;
    }
    for (int k = 0; k < 64 && events && inRoom && loop.backlog(room) < 65536; ++k, ++sentEvents) {
      QCborMap ev;
      ev.insert(QStringLiteral("code"), 110);
      ev.insert(QStringLiteral("data"), QCborMap{{QStringLiteral("n"), sentEvents}});
      loop.send(room, QStringLiteral("ev"), ev);
    }
    for (int k = 0; k < 64 && texts && chatReady && loop.backlog(chat) < 65536; ++k, ++sentTexts) {
      QCborMap pub;
      pub.insert(QStringLiteral("channel"), channelName(0));
      pub.insert(QStringLiteral("content"), QCborMap{{QStringLiteral("code"), 102}, {QStringLiteral("content"), QStringLiteral("flood")}});
      loop.send(chat, QStringLiteral("pub"), pub);
    }
  }
  printf("  flood: %lld events sent (%lld refusals heard), %lld texts sent (%lld answers heard); room link %s, chat link %s\n",
         sentEvents, refusals, sentTexts, otherAnswers, room->stage == RawConn::Stage::Open ? "open" : "closed",
         chat->stage == RawConn::Stage::Open ? "open" : "closed");
  fflush(stdout);
  return 0;
}

// Wrong passwords for one account as fast as one keep-alive connection gets answers.
struct LoginStorm {
  std::atomic<bool> stop{false};
  std::atomic<qint64> answered{0}, refused{0}, slowest{0};
  std::vector<std::thread> threads;
  void start(quint16 port, const QString& titleId, const QString& email, int connections) {
    const QByteArray body = QJsonDocument(QJsonObject{{"Email", email}, {"Password", "wrong-password-1"}, {"TitleId", titleId}})
                                .toJson(QJsonDocument::Compact);
    const std::string req = "POST /api/LoginWithEmail HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.toStdString();
    for (int i = 0; i < connections; ++i)
      threads.emplace_back([this, port, req] {
        while (!stop) {
          const int fd = socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_port = htons(port);
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            QThread::msleep(10);
            continue;
          }
          timeval tv{1, 0};
          setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
          std::string buf;
          while (!stop) {
            const qint64 t0 = monoNs();
            if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())) break;
            // One whole answer: its headers and the body they announce.
            bool whole = false;
            while (!stop && !whole) {
              char chunk[4096];
              const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
              if (n <= 0) {
                if (n < 0 && errno == EAGAIN) continue;
                break;
              }
              buf.append(chunk, size_t(n));
              const size_t end = buf.find("\r\n\r\n");
              if (end == std::string::npos) continue;
              size_t len = 0;
              for (const char* h : {"Content-Length:", "content-length:"}) {
                const size_t at = buf.find(h);
                if (at != std::string::npos && at < end) len = std::stoul(buf.substr(at + 15));
              }
              if (buf.size() < end + 4 + len) continue;
              const int status = std::atoi(buf.c_str() + 9);
              buf.erase(0, end + 4 + len);
              ++answered;
              if (status != 200) ++refused;
              const qint64 took = monoNs() - t0;
              qint64 was = slowest.load();
              while (took > was && !slowest.compare_exchange_weak(was, took)) {
              }
              whole = true;
            }
            if (!whole) break;
          }
          close(fd);
        }
      });
  }
  void finish() {
    stop = true;
    for (auto& t : threads) t.join();
  }
};

// ------------------------------------------------------------------- the coordinator

int run(const QString& self, const Options& o) {
  pinTo(allBut(o.cores));
  if (!raisePriority()) fprintf(stderr, "relay_soak: running at normal priority beside the machine's other work\n");
  services::ServiceSettings settings;
  QString error;
  if (!services::ServiceSettings::load(QStringLiteral(CORVANE_SETTINGS_FILE), &settings, &error)) {
    fprintf(stderr, "settings: %s\n", qPrintable(error));
    return 1;
  }
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  // One account per client, all with one password hash (hashing thousands would take minutes).
  const int accounts = o.rooms * 4 + o.chat + 2;
  {
    store::Store st;
    if (!st.open(data, QString(), &error)) {
      fprintf(stderr, "store: %s\n", qPrintable(error));
      return 1;
    }
    const QString hash = services::crypto::hashPassword(QStringLiteral("secret123"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QFile list(dir.filePath(QStringLiteral("accounts")));
    if (!list.open(QIODevice::WriteOnly) || !st.begin()) return 1;
    for (int i = 0; i < accounts; ++i) {
      const QString id = QStringLiteral("soak%1").arg(i);
      const QString ticket = services::crypto::randomTicket();
      st.run(QStringLiteral("INSERT INTO players (backend_id, title_id, email, display_name, display_key, password_hash, "
                            "created) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, QStringLiteral("T%1").arg(i), id + QStringLiteral("@example.com"), QStringLiteral("Soak%1").arg(i),
              QStringLiteral("soak%1").arg(i), hash, now});
      st.run(QStringLiteral("INSERT INTO sessions (ticket_hash, backend_id, created, expires) VALUES (?, ?, ?, ?)"),
             {services::crypto::ticketHash(ticket), id, now, now + 86400000LL});
      if (i >= o.rooms * 4)
        st.run(QStringLiteral("INSERT INTO stats (backend_id, name, value, version) VALUES (?, 'High Score', 200000, 0)"), {id});
      list.write((id + QChar(' ') + ticket + QChar('\n')).toUtf8());
    }
    if (!st.commit()) return 1;
  }
  const QString portFile = dir.filePath(QStringLiteral("ports.json"));
  QProcess services;
  services.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const QStringList args{QStringLiteral("--data"), data, QStringLiteral("--backend-port"), QStringLiteral("0"),
                         QStringLiteral("--functions-port"), QStringLiteral("0"), QStringLiteral("--name-server-port"),
                         QStringLiteral("0"), QStringLiteral("--port-file"), portFile, QStringLiteral("--settings"),
                         QStringLiteral(CORVANE_SETTINGS_FILE)};
  services.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), coreList(o.cores), o.services} + args);
  if (!waitFor([&] { return QFile::exists(portFile) || services.state() == QProcess::NotRunning; }, 30000) ||
      !QFile::exists(portFile)) {
    fprintf(stderr, "corvane-services did not start\n");
    return 1;
  }
  QThread::msleep(50);
  QFile pf(portFile);
  pf.open(QIODevice::ReadOnly);
  const QJsonObject ports = QJsonDocument::fromJson(pf.readAll()).object();
  const qint64 pid = services.processId();

  const qint64 rampNs = qint64(5 + o.rooms / 300 + o.chat / 500) * 1000000000LL;
  const qint64 startNs = monoNs() + rampNs;
  const qint64 measureFrom = startNs + qint64(o.warmup) * 1000000000LL;
  const qint64 measureTo = startNs + qint64(o.seconds) * 1000000000LL;
  const QString accountsFile = dir.filePath(QStringLiteral("accounts"));
  auto ns = [](qint64 v) { return QString::number(v); };
  std::vector<std::unique_ptr<QProcess>> procs;
  QStringList roomOuts, chatOuts;
  for (int first = 0, w = 0; first < o.rooms; first += 250, ++w) {
    roomOuts << dir.filePath(QStringLiteral("r%1").arg(w));
    procs.push_back(startProcess(self, {QStringLiteral("--rooms-worker"), ns(ports.value("roomServer").toInt()), settings.relayAppId,
                                        accountsFile, ns(first), ns(std::min(250, o.rooms - first)), ns(startNs),
                                        ns(measureFrom), ns(measureTo), roomOuts.last()}));
  }
  for (int first = 0, w = 0; first < o.chat; first += 500, ++w) {
    chatOuts << dir.filePath(QStringLiteral("c%1").arg(w));
    procs.push_back(startProcess(self, {QStringLiteral("--chat-worker"), ns(ports.value("chat").toInt()), settings.chatAppId,
                                        accountsFile, ns(o.rooms * 4), ns(first), ns(std::min(500, o.chat - first)),
                                        ns(o.channels), ns(o.texts * kTextEveryMs / 1000), ns(startNs), ns(measureFrom),
                                        ns(measureTo),
                                        chatOuts.last()}));
  }
  std::unique_ptr<QProcess> flood;
  LoginStorm storm;
  if (o.attack) {
    flood = startProcess(self, {QStringLiteral("--flood-worker"), ns(ports.value("roomServer").toInt()),
                                ns(ports.value("chat").toInt()), settings.relayAppId, settings.chatAppId, accountsFile,
                                ns(accounts - 2), ns(measureFrom), ns(measureTo), o.flood});
  }
  waitUntil(measureFrom);
  if (o.attack) storm.start(quint16(ports.value("backend").toInt()), settings.backendAppId, QStringLiteral("soak0@example.com"), 4);
  const qint64 rssWarm = rssKb(pid);
  StealMeter steal(o.cores);
  steal.start();
  const double cpu0 = cpuSeconds(pid);
  const qint64 t0 = monoNs();
  waitUntil(measureTo);
  const double cpu = (cpuSeconds(pid) - cpu0) / (double(monoNs() - t0) / 1e9) * 100.0;
  steal.stop();
  const qint64 rssEnd = rssKb(pid);
  if (o.attack) storm.finish();
  waitFor([&] { return allFinished(procs) && (!flood || flood->state() == QProcess::NotRunning); }, 120000);
  RoomFigures rooms;
  for (const QString& out : std::as_const(roomOuts)) rooms.add(out);
  ChatFigures chat;
  for (const QString& out : std::as_const(chatOuts)) chat.add(out);
  printf("%s: %d rooms (%d clients), %d chat subscribers on %d channels at %d texts/s, %d s (%d s warm-up), "
         "corvane-services on core %s\n",
         o.attack ? "attack" : "soak", o.rooms, o.rooms * 4, o.chat, o.channels, o.texts, o.seconds, o.warmup,
         qPrintable(coreList(o.cores)));
  rooms.print("rooms");
  chat.print();
  printf("  services cpu %.1f %% of a core; rss after warm-up %lld kB, at the end %lld kB (%+.1f %%)\n", cpu,
         rssWarm, rssEnd, rssWarm > 0 ? 100.0 * double(rssEnd - rssWarm) / double(rssWarm) : 0.0);
  if (o.attack)
    printf("  login storm: %lld answers (%lld refusals), slowest %.1f ms\n", storm.answered.load(), storm.refused.load(),
           double(storm.slowest.load()) / 1e6);
  steal.print();
  services.kill();
  services.waitForFinished();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  auto n = [&](int i) { return a.value(i).toLongLong(); };
  if (a.value(1) == QLatin1String("--rooms-worker")) {
    const std::vector<Account> accounts = readAccounts(a.value(4));
    RoomWork w;
    w.port = quint16(n(2));
    w.appId = a.value(3);
    w.first = int(n(5));
    w.count = int(n(6));
    w.startNs = n(7);
    w.measureFrom = n(8);
    w.measureTo = n(9);
    w.out = a.value(10);
    w.account = [&accounts](int room, int seat) { return accounts[size_t(room * 4 + seat)]; };
    return runRooms(w);
  }
  if (a.value(1) == QLatin1String("--chat-worker")) {
    std::vector<Account> accounts = readAccounts(a.value(4));
    accounts.erase(accounts.begin(), accounts.begin() + n(5));
    return chatWorker(quint16(n(2)), a.value(3), accounts, int(n(6)), int(n(7)), int(n(8)), int(n(9)), n(10), n(11), n(12),
                      a.value(13));
  }
  if (a.value(1) == QLatin1String("--flood-worker")) {
    const std::vector<Account> accounts = readAccounts(a.value(6));
    const size_t at = size_t(n(7));
    return floodWorker(quint16(n(2)), quint16(n(3)), a.value(4), a.value(5), accounts[at], accounts[at + 1], n(8), n(9),
                       a.value(10) != QLatin1String("texts"), a.value(10) != QLatin1String("events"));
  }
  Options o;
  o.attack = a.value(1) == QLatin1String("attack");
  if (!o.attack && a.value(1) != QLatin1String("soak")) {
    fprintf(stderr,
            "usage: relay_soak soak|attack [--rooms N] [--chat C] [--channels H] [--texts T] [--seconds S] [--warmup W] "
            "[--core K] [--rx-cores K1,K2] [--services-bin PATH] [--flood events|texts|both]\n");
    return 2;
  }
  if (o.attack) {
    o.seconds = 60;
    o.warmup = 10;
  }
  auto opt = [&](const QString& name, int* v) {
    const int i = int(a.indexOf(name));
    if (i >= 0 && i + 1 < a.size()) *v = a[i + 1].toInt();
  };
  opt(QStringLiteral("--rooms"), &o.rooms);
  opt(QStringLiteral("--chat"), &o.chat);
  opt(QStringLiteral("--channels"), &o.channels);
  opt(QStringLiteral("--texts"), &o.texts);
  opt(QStringLiteral("--seconds"), &o.seconds);
  opt(QStringLiteral("--warmup"), &o.warmup);
  const std::vector<int> cpus = allowedCpus();
  // --core K, or a list K1,K2: the cores corvane-services may use.
  const int coreAt = int(a.indexOf(QStringLiteral("--core")));
  if (coreAt > 0 && coreAt + 1 < a.size())
    for (const QString& c : a[coreAt + 1].split(QChar(','))) o.cores.push_back(c.toInt());
  if (o.cores.empty()) o.cores.push_back(cpus.empty() ? 0 : cpus.back());
  if (const int i = int(a.indexOf(QStringLiteral("--services-bin"))); i > 0 && i + 1 < a.size()) o.services = a[i + 1];
  if (const int i = int(a.indexOf(QStringLiteral("--flood"))); i > 0 && i + 1 < a.size()) o.flood = a[i + 1];
  ReceiveSteering steering;
  if (!steerReceive(steering, a, o.cores)) return 2;
  return run(app.applicationFilePath(), o);
}
