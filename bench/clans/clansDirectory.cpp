// clans_directory [--database URL] [--clans N] [--seconds S] [--core K] [--rate R]
// Seeds a fresh store (SQLite, or the PostgreSQL database given) with N clans (10,000) and
// their members, starts corvane-services pinned to core K, and searches the directory over
// keep-alive connections from threads kept off that core: each kind of search flat out, then a
// mix of them at R requests a second (1,000), each timed from the moment it was due, so that a
// server falling behind shows in the figures.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>

#include "backend.h"
#include "crypto.h"
#include "loadKit.h"
#include "settings.h"
#include "store.h"

using namespace loadKit;

namespace {

const QStringList kWords{"Night", "Owls", "Red", "Kings", "Silver", "Foxes", "Iron", "Wolves", "Lucky", "Jacks",
                         "Golden", "Aces", "Storm", "Riders", "Quiet", "Hall", "River", "Crows", "Blue", "Hearts"};
const QStringList kTags{"Casual", "Social",  "Active",      "Friendly",   "Serious",  "Chill",
                        "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};

// Most clans are small, every tenth bigger, every fiftieth full; the ids in creation order.
bool seedClans(const QString& data, const QString& database, int clans, QStringList* ids) {
  corvane::store::Store st;
  QString why;
  if (!st.open(data, database, &why)) {
    std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(why));
    return false;
  }
  auto* rng = QRandomGenerator::global();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  long members = 0;
  st.begin();
  for (int i = 0; i < clans; ++i) {
    const QString id = corvane::services::crypto::randomHex(8);
    *ids << id;
    const QString name =
        QStringLiteral("%1 %2 %3").arg(kWords[int(rng->bounded(kWords.size()))], kWords[int(rng->bounded(kWords.size()))]).arg(i);
    QJsonArray tags;
    while (tags.size() < 3) {
      const QString t = kTags[int(rng->bounded(kTags.size()))];
      if (!tags.contains(t)) tags << t;
    }
    const QJsonObject details{{"status", rng->bounded(5) == 0 ? "Closed" : "Open"},
                              {"score", QJsonArray{0, 0, 0, 1000, 10000}[int(rng->bounded(5))]},
                              {"description", "A clan of the load program, as good as any other."},
                              {"tag", tags},
                              {"frame", 1 + int(rng->bounded(4))},
                              {"iconFrame", 1 + int(rng->bounded(6))},
                              {"sprite", 2 + int(rng->bounded(9))}};
    st.run("INSERT INTO clans (group_id, name, name_key, details, created) VALUES (?, ?, ?, ?, ?)",
           {id, name, corvane::services::Backend::clanNameKey(name),
            QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)), now - clans + i});
    const int size = i % 50 == 0 ? 50 : i % 10 == 0 ? 10 + int(rng->bounded(40)) : 1 + int(rng->bounded(8));
    for (int m = 0; m < size; ++m, ++members)
      st.run("INSERT INTO clan_members (group_id, title_id, role, joined) VALUES (?, ?, ?, ?)",
             {id, corvane::services::crypto::randomHex(8), m == 0 ? "admins" : "members", now});
  }
  if (!st.commit()) return false;
  std::printf("%d clans, %ld members\n", clans, members);
  return true;
}

std::string search(const QJsonObject& body, const QString& ticket, const QString& key) {
  const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
  return "POST /api/groups HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-SessionTicket: " +
         ticket.toStdString() + "\r\nx-functions-key: " + key.toStdString() +
         "\r\nContent-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json.toStdString();
}

// `threads` connections, each sending its share of `rate` requests a second on schedule; a
// request's latency counts from when it was due, so time spent queued behind a slow one shows.
Result paced(quint16 port, int threads, double seconds, double rate, const std::function<const std::string&(long)>& next) {
  std::atomic<long> errors{0};
  std::vector<std::vector<double>> ms;
  ms.resize(size_t(threads));
  std::vector<std::thread> workers;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // A server that cannot keep up would leave a backlog for minutes: give up 10 s past the end.
  const auto giveUp = until + std::chrono::seconds(10);
  const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(threads / rate));
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      Conn conn;
      if (!conn.open(port)) {
        ++errors;
        return;
      }
      auto due = start + gap * t / threads;
      for (long i = t; due < until && Clock::now() < giveUp; i += threads, due += gap) {
        std::this_thread::sleep_until(due);
        const int status = conn.request(next(i));
        ms[size_t(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        if (status != 200) ++errors;
        if (status < 0) return;
      }
    });
  for (auto& w : workers) w.join();
  std::vector<double> all;
  for (const auto& v : ms) all.insert(all.end(), v.begin(), v.end());
  Result r;
  r.all = figures(std::move(all), seconds);
  r.errors = errors.load();
  return r;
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
    else if (args[i] == "--clans") clans = std::max(10, args[i + 1].toInt());
    else if (args[i] == "--seconds") seconds = args[i + 1].toDouble();
    else if (args[i] == "--core") core = args[i + 1].toInt();
    else if (args[i] == "--rate") rate = std::max(1.0, args[i + 1].toDouble());
  }
  if (!corvane::services::crypto::init()) return 1;
  corvane::services::ServiceSettings settings;
  QString why;
  if (!corvane::services::ServiceSettings::load(CORVANE_SETTINGS_FILE, &settings, &why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  const QString key = settings.functionKeys.value("CLOUD_FUNCTION_KEY_GET_GROUPS");
  QTemporaryDir dir;
  const QString data = dir.path() + "/data";
  std::printf("seeding %d clans on %s...\n", clans, database.isEmpty() ? "SQLite" : "PostgreSQL");
  std::vector<QString> players, tickets;
  QStringList ids;
  if (!seedPlayers(data, database, 64, 64, &players, &tickets) || !seedClans(data, database, clans, &ids)) return 1;

  QProcess server;
  const QString portFile = dir.path() + "/ports.json";
  if (!startPinned(server, data, database, core, portFile, CORVANE_SETTINGS_FILE)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  QFile pf(portFile);
  pf.open(QIODevice::ReadOnly);
  const auto port = quint16(QJsonDocument::fromJson(pf.readAll()).object().value("functions").toInt());
  avoidCore(core);
  std::printf("server pinned to core %d, load off it; %.0f s per run\n\n", core, seconds);

  // The searches a player makes: a part of a name, a tag, a status word, and a second page.
  std::vector<std::string> kinds[4];
  for (int i = 0; i < 64; ++i) {
    const QString& ticket = tickets[size_t(i) % tickets.size()];
    kinds[0].push_back(search({{"name", kWords[i % kWords.size()].toLower().mid(i % 2, 3 + i % 3)}}, ticket, key));
    kinds[1].push_back(search({{"status", "All"}, {"tag", kTags[i % kTags.size()]}}, ticket, key));
    kinds[2].push_back(search({{"status", QStringList{"Open", "Closed", "Not Full", "Full"}[i % 4]}}, ticket, key));
    QJsonArray visited;
    for (int k = 0; k < 10; ++k) visited << ids[(i * 10 + k) % ids.size()];
    kinds[3].push_back(search({{"status", "All"}, {"visitedGroups", visited}}, ticket, key));
  }
  const char* names[] = {"directory: part of a name", "directory: a tag", "directory: a status word",
                         "directory: next page (10 visited)"};
  for (int k = 0; k < 4; ++k) {
    const Result r = drive(port, 4, seconds, [&](long i) { return Request{kinds[k][size_t(i) % kinds[k].size()], 0}; });
    print(names[k], r.all, r.errors);
  }
  const Result mix = paced(port, 16, seconds, rate, [&](long i) -> const std::string& {
    const auto& list = kinds[size_t(i) % 4];
    return list[size_t(i / 4) % list.size()];
  });
  const QByteArray what = QStringLiteral("directory mix at %1 req/s").arg(rate).toUtf8();
  print(what.constData(), mix.all, mix.errors);
  server.kill();
  server.waitForFinished();
  return 0;
}
