// services_load [--database URL] [--players N] [--seconds S] [--connections C] [--core K]
//               [--read-connections R] [--write-share P]
// Seeds a fresh store (SQLite, or the PostgreSQL database given), starts corvane-services pinned
// to one core, and drives it over keep-alive HTTP connections from threads kept off that core.
// The leaderboard figures mix P % game posts (default 10) into the reads: every post changes the
// boards, so the reads are not the reply cache's alone. The last figures are the cost of one login
// (known and unknown e-mail) and the reads' latency while a login storm from many addresses runs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "crypto.h"
#include "settings.h"
#include "store.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

struct Conn {
  int fd = -1;
  std::string buf;
  // Connects from `source` (a loopback address), or from 127.0.0.1.
  bool open(quint16 port, quint32 source = INADDR_LOOPBACK) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // One request, waits for the whole reply; the status code or -1.
  int request(const std::string& req) {
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())) return -1;
    for (;;) {
      const size_t end = buf.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t len = 0;
        size_t cl = buf.find("Content-Length:");
        if (cl == std::string::npos) cl = buf.find("content-length:");
        if (cl != std::string::npos && cl < end) len = std::stoul(buf.substr(cl + 15));
        if (buf.size() >= end + 4 + len) {
          const int status = std::atoi(buf.c_str() + 9);
          buf.erase(0, end + 4 + len);
          return status;
        }
      }
      char tmp[65536];
      const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return -1;
      buf.append(tmp, size_t(n));
    }
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    buf.clear();
  }
  ~Conn() { close(); }
};

std::string post(const char* path, const QByteArray& body, const QString& ticket) {
  std::string r = "POST ";
  r += path;
  r += " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.isEmpty()) r += "X-SessionTicket: " + ticket.toStdString() + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  r += body.toStdString();
  return r;
}

struct Figures {
  double rps = 0, p50 = 0, p99 = 0;
  long count = 0;
};
Figures figures(std::vector<double> lat, double seconds) {
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(p * double(lat.size())))]; };
  return {double(lat.size()) / seconds, pct(0.50), pct(0.99), long(lat.size())};
}

struct Result {
  Figures all, kind[2];  // kind 0: reads, 1: writes
  long errors = 0;
};

struct Request {
  std::string text;
  int kind = 0;
};

// Runs `make(i)` requests on `connections` threads for `seconds`; latencies in ms.
template <typename Make>
Result drive(quint16 port, int connections, double seconds, Make make) {
  std::atomic<bool> stop{false};
  std::atomic<long> errors{0};
  std::vector<std::vector<double>> lat[2];
  lat[0].resize(size_t(connections));
  lat[1].resize(size_t(connections));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      Conn conn;
      if (!conn.open(port)) {
        ++errors;
        return;
      }
      long i = c;
      while (!stop.load(std::memory_order_relaxed)) {
        const Request req = make(i);
        i += connections;
        const auto t0 = Clock::now();
        const int status = conn.request(req.text);
        lat[req.kind][size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (status != 200) ++errors;
        if (status < 0) return;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Result r;
  std::vector<double> every;
  for (int k = 0; k < 2; ++k) {
    std::vector<double> one;
    for (auto& v : lat[k]) one.insert(one.end(), v.begin(), v.end());
    every.insert(every.end(), one.begin(), one.end());
    r.kind[k] = figures(std::move(one), elapsed);
  }
  r.all = figures(std::move(every), elapsed);
  r.errors = errors.load();
  return r;
}

void print(const char* what, const Figures& f, long errors = -1) {
  std::printf("%-40s %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms", what, f.rps, f.p50, f.p99);
  if (errors >= 0) std::printf("   errors %ld", errors);
  std::printf("\n");
}

// The twenty statistics of one game, as the app posts them.
QByteArray gamePost(qint64 points) {
  QJsonArray list;
  const std::pair<const char*, qint64> game[] = {
      {"Games Played", 1}, {"Games Won", 1},   {"Games Lost", 0},    {"Aces Kicked", 1},   {"Jacks Kicked", 0},
      {"Six Kicked", 0},   {"Game Points", 2}, {"High Cards", 2},    {"Low Card", 1},      {"Jack Hanged", 0},
      {"Jack Card", 1},    {"Jack Lost", 0},   {"Beg", 1},           {"Cards Played", 30}, {"Cards Dealt", 48},
      {"Rounds", 5},       {"High Score", points}, {"Weekly Leaderboard", points}, {"Daily Leaderboard", points},
      {"Best Score", points}};
  for (const auto& [name, value] : game) list.append(QJsonObject{{"StatisticName", name}, {"Value", value}});
  return QJsonDocument(QJsonObject{{"Statistics", list}}).toJson(QJsonDocument::Compact);
}

// Keeps this process's threads off the server's core.
void avoidCore(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  if (CPU_COUNT(&set) > 1) CPU_CLR(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString database, readConnections;
  int players = 10000, connections = 8, core = 0, writeShare = 10;
  double seconds = 5;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--database") database = args[i + 1];
    else if (args[i] == "--players") players = args[i + 1].toInt();
    else if (args[i] == "--seconds") seconds = args[i + 1].toDouble();
    else if (args[i] == "--connections") connections = args[i + 1].toInt();
    else if (args[i] == "--core") core = args[i + 1].toInt();
    else if (args[i] == "--read-connections") readConnections = args[i + 1];
    else if (args[i] == "--write-share") writeShare = std::clamp(args[i + 1].toInt(), 0, 100);
  }
  if (!services::crypto::init()) return 1;
  services::ServiceSettings settings;
  QString settingsError;
  if (!services::ServiceSettings::load(CORVANE_SETTINGS_FILE, &settings, &settingsError)) {
    std::fprintf(stderr, "%s\n", qPrintable(settingsError));
    return 1;
  }
  QTemporaryDir dir;
  const QString data = dir.path() + "/data";

  // Seed: every player shares one password hash (hashing 10,000 of them would take minutes).
  std::printf("seeding %d players on %s...\n", players, database.isEmpty() ? "SQLite" : "PostgreSQL");
  std::vector<QString> ids, tickets;
  {
    store::Store st;
    QString why;
    if (!st.open(data, database, &why)) {
      std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(why));
      return 1;
    }
    const QString hash = services::crypto::hashPassword("secret123");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    st.begin();
    for (int i = 0; i < players; ++i) {
      const QString id = services::crypto::randomHex(8);
      ids.push_back(id);
      const QString name = QStringLiteral("P%1").arg(i);
      st.run("INSERT INTO players (backend_id, title_id, email, display_name, display_key, password_hash, created, last_login) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, services::crypto::randomHex(8), name.toLower() + "@example.com", name, name.toLower(), hash, now, now});
      st.run("INSERT INTO stats (backend_id, name, value, version) VALUES (?, 'High Score', ?, 0)",
             {id, qint64(QRandomGenerator::global()->bounded(1000000))});
      if (i < 256) {
        const QString t = services::crypto::randomTicket();
        tickets.push_back(t);
        st.run("INSERT INTO sessions (ticket_hash, backend_id, created, expires) VALUES (?, ?, ?, ?)",
               {services::crypto::ticketHash(t), id, now, now + 86400000LL});
      }
    }
    if (!st.commit()) return 1;
  }

  const QString portFile = dir.path() + "/ports.json";
  QProcess server;
  // The sessions' players post game after game: the interval is 0, its check still runs.
  QStringList sargs{"--data", data, "--backend-port", "0", "--functions-port", "0", "--name-server-port", "0", "--port-file", portFile,
                    "--settings", CORVANE_SETTINGS_FILE, "--stats-interval", "0"};
  if (!database.isEmpty()) sargs << "--database" << database;
  if (!readConnections.isEmpty()) sargs << "--read-connections" << readConnections;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start("taskset", QStringList{"-c", QString::number(core), CORVANE_SERVICES_BIN} + sargs);
  for (int i = 0; i < 500 && !QFile::exists(portFile); ++i) QThread::msleep(20);
  QFile pf(portFile);
  if (!pf.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const quint16 port = quint16(QJsonDocument::fromJson(pf.readAll()).object().value("backend").toInt());
  avoidCore(core);
  std::printf("server pinned to core %d, load off it; %d connections, %.0f s per run, %d %% game posts among the board reads\n\n",
              core, connections, seconds, writeShare);

  // Board reads with game posts among them; the posts' players are spread over the sessions.
  auto mixed = [&](const QByteArray& boardBody) {
    return [&, boardBody](long i) {
      const QString& ticket = tickets[size_t(i) % tickets.size()];
      if (writeShare > 0 && (i * 7) % 100 < writeShare)
        return Request{post("/api/UpdateStatistics", gamePost(100 + i % 2000), ticket), 1};
      return Request{post("/api/GetLeaderboard", boardBody, ticket), 0};
    };
  };
  for (const auto& [rows, label] : {std::pair{100, "100 rows"}, std::pair{10, "10 rows"}}) {
    const QByteArray body = QStringLiteral(R"({"StatisticName":"High Score","MaxResultsCount":%1})").arg(rows).toUtf8();
    const Result r = drive(port, connections, seconds, mixed(body));
    std::printf("GetLeaderboard (%s) with game posts: %.0f req/s, errors %ld\n", label, r.all.rps, r.errors);
    print("  board reads", r.kind[0]);
    print("  game posts (UpdateStatistics)", r.kind[1]);
  }

  Result r = drive(port, connections, seconds, [&](long i) {
    const QByteArray body = QJsonDocument(QJsonObject{{"FunctionName", "GetPlayerInfoAndRelations"},
                                                      {"FunctionParameter", QJsonObject{{"targetBackendId", ids[size_t(i * 7919) % ids.size()]}}}})
                                .toJson(QJsonDocument::Compact);
    return Request{post("/api/ExecuteFunction", body, tickets[size_t(i) % tickets.size()]), 0};
  });
  print("GetPlayerInfoAndRelations", r.all, r.errors);

  // One login at a time: the cost of argon2id (plus the session write when it succeeds). A wrong
  // password costs the same for an unknown e-mail as for a known one. Each attempt comes from an
  // address of its own, so that no address is held back for the failures.
  const struct {
    const char* what;
    bool known, right;
  } logins[] = {{"right password", true, true}, {"wrong password", true, false}, {"unknown e-mail", false, false}};
  for (int kind = 0; kind < 3; ++kind) {
    const auto& l = logins[kind];
    std::vector<double> lat;
    for (int i = 0; i < 30; ++i) {
      Conn c;
      c.open(port, (127u << 24) + (quint32(kind + 2) << 16) + quint32(i) + 1);
      const QString email = l.known ? QStringLiteral("p%1@example.com").arg(i + 30 * kind) : QStringLiteral("nobody%1@example.com").arg(i);
      const QByteArray body = QJsonDocument(QJsonObject{{"Email", email}, {"Password", l.right ? "secret123" : "wrong1234"},
                                                        {"TitleId", settings.backendAppId}}).toJson(QJsonDocument::Compact);
      const auto t0 = Clock::now();
      if (c.request(post("/api/LoginWithEmail", body, {})) != (l.right ? 200 : 401)) std::printf("login: unexpected reply\n");
      lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const Figures f = figures(lat, 1);
    std::printf("LoginWithEmail, %-15s (one at a time)   p50 %6.2f ms\n", l.what, f.p50);
  }

  // A login storm from many addresses (each address a few guesses, so none is held back) beside
  // the board reads: the reads' latency with and without it.
  const QByteArray smallBoard = R"({"StatisticName":"High Score","MaxResultsCount":10})";
  auto reads = [&](long i) { return Request{post("/api/GetLeaderboard", smallBoard, tickets[size_t(i) % tickets.size()]), 0}; };
  const Result quiet = drive(port, 2, seconds, reads);
  std::atomic<bool> storming{true};
  std::atomic<long> guesses{0};
  std::vector<std::thread> storm;
  for (int s = 0; s < 8; ++s)
    storm.emplace_back([&, s] {
      for (quint32 n = 0; storming.load(std::memory_order_relaxed); ++n) {
        Conn c;
        if (!c.open(port, (127u << 24) + (1u << 16) + quint32(s) * 4096 + n % 4096)) continue;
        for (int k = 0; k < 4 && storming.load(std::memory_order_relaxed); ++k) {
          const QByteArray body = QJsonDocument(QJsonObject{{"Email", QStringLiteral("x%1y%2@example.com").arg(s).arg(n * 4 + quint32(k))},
                                                            {"Password", "guess1234"}, {"TitleId", settings.backendAppId}})
                                      .toJson(QJsonDocument::Compact);
          if (c.request(post("/api/LoginWithEmail", body, {})) < 0) break;
          ++guesses;
        }
      }
    });
  const Result busy = drive(port, 2, seconds, reads);
  storming = false;
  for (auto& t : storm) t.join();
  print("GetLeaderboard (10 rows), no storm", quiet.all, quiet.errors);
  print("GetLeaderboard (10 rows), login storm", busy.all, busy.errors);
  std::printf("  the storm: %.0f failed logins/s from 8 connections\n", double(guesses.load()) / seconds);
  server.kill();
  server.waitForFinished();
  return 0;
}
