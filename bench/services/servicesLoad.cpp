// services_load [--database URL] [--players N] [--seconds S] [--connections C] [--core K] [--read-connections R]
// Seeds a fresh store (SQLite, or the PostgreSQL database given), starts corvane-services pinned
// to one core, and drives it over keep-alive HTTP connections from other threads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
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
  bool open(quint16 port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
  ~Conn() {
    if (fd >= 0) ::close(fd);
  }
};

std::string post(const char* path, const QByteArray& body, const QString& ticket) {
  std::string r = "POST ";
  r += path;
  r += " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-SessionTicket: ";
  r += ticket.toStdString();
  r += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  r += body.toStdString();
  return r;
}

struct Result {
  double rps, p50, p99;
  long errors;
};

// Runs `make(i)` requests on `connections` threads for `seconds`; latencies in ms.
template <typename Make>
Result drive(quint16 port, int connections, double seconds, Make make) {
  std::atomic<bool> stop{false};
  std::atomic<long> errors{0};
  std::vector<std::vector<double>> lat(connections);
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
        const std::string req = make(i++);
        const auto t0 = Clock::now();
        const int status = conn.request(req);
        lat[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (status != 200) ++errors;
        if (status < 0) return;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))]; };
  return {all.size() / elapsed, pct(0.50), pct(0.99), errors.load()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString database, readConnections;
  int players = 10000, connections = 8, core = 0;
  double seconds = 5;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--database") database = args[i + 1];
    else if (args[i] == "--players") players = args[i + 1].toInt();
    else if (args[i] == "--seconds") seconds = args[i + 1].toDouble();
    else if (args[i] == "--connections") connections = args[i + 1].toInt();
    else if (args[i] == "--core") core = args[i + 1].toInt();
    else if (args[i] == "--read-connections") readConnections = args[i + 1];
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
  QStringList sargs{"--data", data, "--backend-port", "0", "--functions-port", "0", "--name-server-port", "0", "--port-file", portFile,
                    "--settings", CORVANE_SETTINGS_FILE};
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
  std::printf("server pinned to core %d; %d connections, %.0f s per run\n\n", core, connections, seconds);

  const QByteArray boardBody = R"({"StatisticName":"High Score","MaxResultsCount":100})";
  Result r = drive(port, connections, seconds, [&](long i) {
    return post("/api/GetLeaderboard", boardBody, tickets[size_t(i) % tickets.size()]);
  });
  std::printf("GetLeaderboard (100 rows)          %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms   errors %ld\n", r.rps, r.p50, r.p99, r.errors);

  const QByteArray smallBoard = R"({"StatisticName":"High Score","MaxResultsCount":10})";
  r = drive(port, connections, seconds, [&](long i) {
    return post("/api/GetLeaderboard", smallBoard, tickets[size_t(i) % tickets.size()]);
  });
  std::printf("GetLeaderboard (10 rows)           %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms   errors %ld\n", r.rps, r.p50, r.p99, r.errors);

  r = drive(port, connections, seconds, [&](long i) {
    const QByteArray body = QJsonDocument(QJsonObject{{"FunctionName", "GetPlayerInfoAndRelations"},
                                                      {"FunctionParameter", QJsonObject{{"targetBackendId", ids[size_t(i * 7919) % ids.size()]}}}})
                                .toJson(QJsonDocument::Compact);
    return post("/api/ExecuteFunction", body, tickets[size_t(i) % tickets.size()]);
  });
  std::printf("GetPlayerInfoAndRelations          %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms   errors %ld\n", r.rps, r.p50, r.p99, r.errors);

  // One login at a time: the cost of argon2id plus the session write.
  {
    Conn c;
    c.open(port);
    std::vector<double> lat;
    for (int i = 0; i < 30; ++i) {
      const QByteArray body = QJsonDocument(QJsonObject{{"Email", QStringLiteral("p%1@example.com").arg(i)}, {"Password", "secret123"},
                                                        {"TitleId", settings.backendAppId}}).toJson(QJsonDocument::Compact);
      const auto t0 = Clock::now();
      if (c.request(post("/api/LoginWithEmail", body, {})) != 200) std::printf("login failed\n");
      lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(lat.begin(), lat.end());
    std::printf("LoginWithEmail (one at a time)     %8.1f req/s   p50 %6.2f ms\n", 1000.0 / lat[lat.size() / 2], lat[lat.size() / 2]);
  }
  server.kill();
  server.waitForFinished();
  return 0;
}
