/*
 * Prepares a server with seeded players and measures it under HTTP load on loopback. seedPlayers()
 * fills the store and hands back ids and session tickets, startPinned() runs the server on that
 * data and returns its port, and drive() then sends requests over one Conn per thread and
 * condenses the latencies into Figures. avoidCore() has to run before drive(), because new threads
 * inherit the caller's CPU mask. The load is closed-loop: a connection sends its next request only
 * after the last answer, so a slower server also receives fewer requests.
 */
#include "loadKit.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "crypto.h"
#include "store.h"

namespace loadKit {

// source is in host byte order, as INADDR_LOOPBACK is. The socket is bound to it before
// connecting, so the caller chooses the local address the connection comes from.
bool Conn::open(quint16 port, quint32 source) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  // Without this, Nagle's algorithm may hold back a small write until earlier data is
  // acknowledged, and that wait would show up as server latency.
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

// Sends one request and blocks until its whole response is in buf, so a connection carries one
// request at a time. Returns the HTTP status, or -1 when sending fails, receiving fails or the
// peer closes first.
int Conn::request(const std::string& req, std::string* body) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
  // would end the process.
  if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())) return -1;
  for (;;) {
    const size_t end = buf.find("\r\n\r\n");
    if (end != std::string::npos) {
      // Stays 0 when there is no length header, and the response then ends at its blank line.
      size_t len = 0;
      size_t cl = buf.find("Content-Length:");
      if (cl == std::string::npos) cl = buf.find("content-length:");
      // Both spellings are 15 characters long with the colon, so the number follows at cl + 15,
      // and stoul skips the space. The test against end keeps the same words in a body from being
      // taken for a header.
      if (cl != std::string::npos && cl < end) len = std::stoul(buf.substr(cl + 15));
      // Headers ending at 120 with a 50-byte body need 120 + 4 + 50 = 174 bytes; with fewer, the
      // loop reads more.
      if (buf.size() >= end + 4 + len) {
        // The status code starts after the nine characters of "HTTP/1.1 ".
        const int status = std::atoi(buf.c_str() + 9);
        if (body) *body = buf.substr(end + 4, len);
        // Removes just this response; bytes beyond it stay for the next call.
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

// May be called repeatedly. Clearing buf keeps leftovers of the old connection from being parsed
// as an answer on the next one.
void Conn::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  buf.clear();
}

// HTTP/1.1 keeps the connection open by default, so no header asks for it. An empty ticket leaves
// the session header out.
std::string post(const char* path, const QByteArray& body, const QString& ticket) {
  std::string r = "POST ";
  r += path;
  r += " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.isEmpty()) r += "X-SessionTicket: " + ticket.toStdString() + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  r += body.toStdString();
  return r;
}

// lat is a copy of its own to sort. 400 samples over 5 seconds give 80 requests a second, with p50
// at index 200; an empty list gives 0 for both percentiles.
Figures figures(std::vector<double> lat, double seconds) {
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(p * double(lat.size())))]; };
  return {double(lat.size()) / seconds, pct(0.50), pct(0.99), long(lat.size())};
}

// Thread c makes requests c, c + connections and so on: with 8 connections, thread 3 makes 3, 11,
// 19, so no number is used twice. make runs on all threads at once and must allow that; the kind
// it sets has to be 0 or 1, as it indexes lat.
Result drive(quint16 port, int connections, double seconds, const std::function<Request(long)>& make) {
  std::atomic<bool> stop{false};
  std::atomic<long> errors{0};
  std::vector<std::vector<double>> lat[2];
  // Sized before the threads start, so each appends to its own inner vector without a lock while
  // the outer ones never move.
  lat[0].resize(size_t(connections));
  lat[1].resize(size_t(connections));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      Conn conn;
      if (!conn.open(port)) {
        // A connection that cannot open counts as one error, and the run goes on with the others.
        ++errors;
        return;
      }
      long i = c;
      while (!stop.load(std::memory_order_relaxed)) {
        const Request req = make(i);
        i += connections;
        // Started after make(), so building the request is not measured.
        const auto t0 = Clock::now();
        const int status = conn.request(req.text);
        // Failed requests are recorded too, so the rates include them.
        lat[req.kind][size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (status != 200) ++errors;
        // A negative status means the connection is of no more use, so its thread ends; another
        // status than 200 is counted and the loop goes on.
        if (status < 0) return;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // Threads look at stop only between requests, so joining waits for the answers in flight. Only
  // after it may lat be read, and elapsed then covers those last answers too.
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Result r;
  std::vector<double> every;
  for (int k = 0; k < 2; ++k) {
    std::vector<double> one;
    for (auto& v : lat[k]) one.insert(one.end(), v.begin(), v.end());
    // Copied before one is moved into figures() below.
    every.insert(every.end(), one.begin(), one.end());
    r.kind[k] = figures(std::move(one), elapsed);
  }
  r.all = figures(std::move(every), elapsed);
  r.errors = errors.load();
  return r;
}

void print(const char* what, const Figures& f, long errors) {
  std::printf("%-40s %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms", what, f.rps, f.p50, f.p99);
  // A negative count means the caller has no error figure for this row.
  if (errors >= 0) std::printf("   errors %ld", errors);
  std::printf("\n");
}

bool seedPlayers(const QString& data, const QString& database, int players, int sessions, std::vector<QString>* ids,
                 std::vector<QString>* tickets) {
  using corvane::services::crypto::randomHex;
  namespace crypto = corvane::services::crypto;
  corvane::store::Store st;
  QString why;
  if (!st.open(data, database, &why)) {
    std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(why));
    return false;
  }
  // Hashed once and shared by all players, so seeding does not pay for a hash per row.
  const QString hash = crypto::hashPassword("secret123");
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  st.begin();
  for (int i = 0; i < players; ++i) {
    const QString id = randomHex(8);
    ids->push_back(id);
    const QString name = QStringLiteral("P%1").arg(i);
    st.run("INSERT INTO players (backend_id, title_id, email, display_name, display_key, password_hash, created, last_login) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {id, randomHex(8), name.toLower() + "@example.com", name, name.toLower(), hash, now, now});
    st.run("INSERT INTO stats (backend_id, name, value, version) VALUES (?, 'High Score', ?, 0)",
           {id, qint64(QRandomGenerator::global()->bounded(1000000))});
    // The first players get the sessions, so with vectors that start empty, tickets[i] belongs to
    // ids[i]. The caller receives the plain ticket while the store gets its hash, valid for 24
    // hours.
    if (i < sessions) {
      const QString t = crypto::randomTicket();
      tickets->push_back(t);
      st.run("INSERT INTO sessions (ticket_hash, backend_id, created, expires) VALUES (?, ?, ?, ?)",
             {crypto::ticketHash(t), id, now, now + 86400000LL});
    }
  }
  return st.commit();
}

// One game's statistics in a single post. points goes into the four score entries at the end; the
// rest are fixed.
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

void avoidCore(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread, so threads already running keep their mask.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  // On a single CPU the core stays in the set, because an empty mask would be refused.
  if (CPU_COUNT(&set) > 1) CPU_CLR(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Returns the backend port, or 0 when the server did not come up. Port 0 in the arguments leaves
// the choice to the system, so the port file is how the real number gets back here.
quint16 startPinned(QProcess& server, const QString& data, const QString& database, int core, const QString& portFile,
                    const QString& settingsFile, const QStringList& extra) {
  // The players post game after game: the interval is 0, its check still runs.
  QStringList args{"--data", data, "--backend-port", "0", "--functions-port", "0", "--name-server-port", "0", "--port-file", portFile,
                   "--settings", settingsFile, "--stats-interval", "0"};
  if (!database.isEmpty()) args << "--database" << database;
  args << extra;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // taskset sets the mask and then becomes the server, so every thread the server starts is bound
  // to that core.
  server.start("taskset", QStringList{"-c", QString::number(core), CORVANE_SERVICES_BIN} + args);
  // Waits at most 500 times 20 ms, ten seconds in all, for the file to appear.
  for (int i = 0; i < 500 && !QFile::exists(portFile); ++i) QThread::msleep(20);
  QFile pf(portFile);
  if (!pf.open(QIODevice::ReadOnly)) return 0;
  return quint16(QJsonDocument::fromJson(pf.readAll()).object().value("backend").toInt());
}

}  // namespace loadKit
