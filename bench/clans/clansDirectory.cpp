// clans_directory [--database URL] [--clans N] [--seconds S] [--core K] [--rate R]
// Seeds a fresh store (SQLite, or the PostgreSQL database given) with N clans (10,000) and
// their members, starts corvane-services pinned to core K, and searches the directory over
// keep-alive connections from threads kept off that core: each kind of search flat out
// (requests a second, p50, p99), then a mix of them at R requests a second (1,000), whose
// latencies count from the moment each request was due, so that a stalled server shows.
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
#include <string_view>
#include <thread>
#include <vector>

#include "backend.h"
#include "crypto.h"
#include "settings.h"
#include "store.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const QStringList kWords{"Night", "Owls", "Red", "Kings", "Silver", "Foxes", "Iron", "Wolves", "Lucky", "Jacks",
                         "Golden", "Aces", "Storm", "Riders", "Quiet", "Hall", "River", "Crows", "Blue", "Hearts"};
const QStringList kTags{"Casual", "Social",  "Active",      "Friendly",   "Serious",  "Chill",
                        "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};

// One keep-alive connection that sends a request and reads its whole reply.
class Link {
 public:
  explicit Link(quint16 port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Link() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  // The reply's status, or 0 when the connection failed.
  int exchange(const std::string& request) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return 0;
    for (;;) {
      const std::string_view in(pending_);
      const size_t head = in.find("\r\n\r\n");
      if (head != std::string_view::npos) {
        size_t length = 0;
        for (const std::string_view key : {"Content-Length:", "content-length:"})
          if (const size_t at = in.substr(0, head).find(key); at != std::string_view::npos)
            length = size_t(std::atol(pending_.c_str() + at + key.size()));
        if (in.size() >= head + 4 + length) {
          const int status = std::atoi(pending_.c_str() + 9);
          pending_.erase(0, head + 4 + length);
          return status;
        }
      }
      char chunk[32768];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return 0;
      pending_.append(chunk, size_t(n));
    }
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  std::string pending_;
};

// Keeps the calling thread off the server's core.
void avoidCore(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = int(std::thread::hardware_concurrency());
  for (int c = 0; c < cores; ++c)
    if (c != core) CPU_SET(c, &set);
  if (cores > 1) sched_setaffinity(0, sizeof set, &set);
}

struct Figures {
  double rps = 0, p50 = 0, p99 = 0;
  long errors = 0;
};

Figures summarise(std::vector<double> ms, double seconds, long errors) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
  return {double(ms.size()) / seconds, at(0.50), at(0.99), errors};
}

// `threads` connections, each sending the next request as soon as the last one is answered
// (rate 0), or each at its share of `rate` requests a second, on schedule.
template <typename Next>
Figures drive(quint16 port, int threads, double seconds, double rate, int core, Next next) {
  std::atomic<long> errors{0};
  std::vector<std::vector<double>> ms;
  ms.resize(size_t(threads));
  std::vector<std::thread> workers;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      avoidCore(core);
      Link link(port);
      if (!link.ok()) {
        ++errors;
        return;
      }
      const auto gap = rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(threads / rate))
                                : Clock::duration::zero();
      auto due = start + gap * t / threads;
      // A server that cannot keep up would leave a backlog for minutes: stop 10 s past the end.
      const auto giveUp = until + std::chrono::seconds(10);
      for (long i = t;; i += threads) {
        if (rate > 0) std::this_thread::sleep_until(due);
        const auto sent = rate > 0 ? due : Clock::now();
        if (sent >= until || Clock::now() > giveUp) break;
        const int status = link.exchange(next(i));
        ms[size_t(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (status != 200) ++errors;
        if (status == 0) return;
        due += gap;
      }
    });
  for (auto& w : workers) w.join();
  std::vector<double> all;
  for (const auto& v : ms) all.insert(all.end(), v.begin(), v.end());
  return summarise(std::move(all), seconds, errors.load());
}

std::string request(const QByteArray& body, const QString& ticket, const QString& key) {
  std::string r = "POST /api/groups HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-SessionTicket: ";
  r += ticket.toStdString();
  r += "\r\nx-functions-key: " + key.toStdString();
  r += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  r += body.toStdString();
  return r;
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

void print(const char* what, const Figures& f) {
  std::printf("%-34s %8.0f req/s   p50 %6.2f ms   p99 %6.2f ms   errors %ld\n", what, f.rps, f.p50, f.p99, f.errors);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString database;
  int clans = 10000, core = 0;
  double seconds = 5, rate = 1000;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--database") database = args[i + 1];
    else if (args[i] == "--clans") clans = args[i + 1].toInt();
    else if (args[i] == "--seconds") seconds = args[i + 1].toDouble();
    else if (args[i] == "--core") core = args[i + 1].toInt();
    else if (args[i] == "--rate") rate = args[i + 1].toDouble();
  }
  if (!services::crypto::init()) return 1;
  services::ServiceSettings settings;
  QString why;
  if (!services::ServiceSettings::load(CORVANE_SETTINGS_FILE, &settings, &why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  const QString key = settings.functionKeys.value("CLOUD_FUNCTION_KEY_GET_GROUPS");
  QTemporaryDir dir;
  const QString data = dir.path() + "/data";

  // Most clans are small, a few are full; every member is a title id of its own.
  std::printf("seeding %d clans on %s...\n", clans, database.isEmpty() ? "SQLite" : "PostgreSQL");
  std::fflush(stdout);
  QStringList tickets, ids;
  {
    store::Store st;
    if (!st.open(data, database, &why)) {
      std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(why));
      return 1;
    }
    auto* rng = QRandomGenerator::global();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    st.begin();
    const QString hash = services::crypto::hashPassword("secret123");
    for (int i = 0; i < 64; ++i) {
      const QString id = services::crypto::randomHex(8);
      const QString name = QStringLiteral("Searcher%1").arg(i);
      st.run("INSERT INTO players (backend_id, title_id, email, display_name, display_key, password_hash, created, last_login) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, services::crypto::randomHex(8), name.toLower() + "@example.com", name, name.toLower(), hash, now, now});
      const QString t = services::crypto::randomTicket();
      tickets << t;
      st.run("INSERT INTO sessions (ticket_hash, backend_id, created, expires) VALUES (?, ?, ?, ?)",
             {services::crypto::ticketHash(t), id, now, now + 86400000LL});
    }
    long members = 0;
    for (int i = 0; i < clans; ++i) {
      const QString id = services::crypto::randomHex(8);
      ids << id;
      const QString name = QStringLiteral("%1 %2 %3").arg(kWords[int(rng->bounded(kWords.size()))],
                                                           kWords[int(rng->bounded(kWords.size()))]).arg(i);
      QJsonArray tags;
      while (tags.size() < 3) {
        const QString t = kTags[int(rng->bounded(kTags.size()))];
        if (!tags.contains(t)) tags << t;
      }
      const QJsonObject details{{"status", rng->bounded(5) == 0 ? "Closed" : "Open"},
                                {"score", QJsonArray{0, 0, 0, 1000, 10000}[int(rng->bounded(5))]},
                                {"description", "A clan of the benchmark, as good as any other."},
                                {"tag", tags}, {"frame", 1 + int(rng->bounded(4))},
                                {"iconFrame", 1 + int(rng->bounded(6))}, {"sprite", 2 + int(rng->bounded(9))}};
      st.run("INSERT INTO clans (group_id, name, name_key, details, created) VALUES (?, ?, ?, ?, ?)",
             {id, name, services::Backend::clanNameKey(name), QString::fromUtf8(json(details)), now - clans + i});
      const int size = i % 50 == 0 ? 50 : i % 10 == 0 ? 10 + int(rng->bounded(40)) : 1 + int(rng->bounded(8));
      for (int m = 0; m < size; ++m, ++members)
        st.run("INSERT INTO clan_members (group_id, title_id, role, joined) VALUES (?, ?, ?, ?)",
               {id, services::crypto::randomHex(8), m == 0 ? "admins" : "members", now});
    }
    if (!st.commit()) return 1;
    std::printf("%d clans, %ld members\n", clans, members);
  }

  const QString portFile = dir.path() + "/ports.json";
  QProcess server;
  QStringList sargs{"--data", data, "--backend-port", "0", "--functions-port", "0", "--name-server-port", "0",
                    "--port-file", portFile, "--settings", CORVANE_SETTINGS_FILE};
  if (!database.isEmpty()) sargs << "--database" << database;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start("taskset", QStringList{"-c", QString::number(core), CORVANE_SERVICES_BIN} + sargs);
  for (int i = 0; i < 500 && !QFile::exists(portFile); ++i) QThread::msleep(20);
  QFile pf(portFile);
  if (!pf.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const auto port = quint16(QJsonDocument::fromJson(pf.readAll()).object().value("functions").toInt());
  std::printf("server pinned to core %d; %.0f s per run\n\n", core, seconds);

  // The searches a player makes: a part of a name, a tag, a status word, and a second page.
  std::vector<std::string> byName, byTag, byStatus, more;
  for (int i = 0; i < 64; ++i) {
    const QString ticket = tickets[i % tickets.size()];
    const QString word = kWords[i % kWords.size()].toLower();
    byName.push_back(request(json({{"name", word.mid(i % 2, 3 + i % 3)}}), ticket, key));
    byTag.push_back(request(json({{"status", "All"}, {"tag", kTags[i % kTags.size()]}}), ticket, key));
    byStatus.push_back(
        request(json({{"status", QStringList{"Open", "Closed", "Not Full", "Full"}[i % 4]}}), ticket, key));
    QJsonArray visited;
    for (int k = 0; k < 10; ++k) visited << ids[(i * 10 + k) % ids.size()];
    more.push_back(request(json({{"status", "All"}, {"visitedGroups", visited}}), ticket, key));
  }
  const std::vector<std::string>* kinds[] = {&byName, &byTag, &byStatus, &more};
  const char* names[] = {"directory: part of a name", "directory: a tag", "directory: a status word",
                         "directory: next page (10 visited)"};
  for (int k = 0; k < 4; ++k) {
    const auto& list = *kinds[k];
    print(names[k], drive(port, 4, seconds, 0, core, [&](long i) -> const std::string& { return list[size_t(i) % list.size()]; }));
  }
  char mixed[64];
  std::snprintf(mixed, sizeof mixed, "directory mix at %.0f req/s", rate);
  print(mixed, drive(port, 16, seconds, rate, core, [&](long i) -> const std::string& {
          const auto& list = *kinds[size_t(i) % 4];
          return list[size_t(i / 4) % list.size()];
        }));
  server.kill();
  server.waitForFinished();
  return 0;
}
