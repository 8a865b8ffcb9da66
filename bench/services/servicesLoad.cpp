// services_load [--database URL] [--players N] [--seconds S] [--connections C] [--core K]
//               [--read-connections R] [--write-share P]
// Seeds a fresh store (SQLite, or the PostgreSQL database given), starts corvane-services pinned
// to one core, and drives it over keep-alive HTTP connections from threads kept off that core.
// The leaderboard figures mix P % game posts (default 10) into the reads: every post changes the
// boards, so the reads are not the reply cache's alone. The last figures are the cost of one login
// (known and unknown e-mail) and the reads' latency while a login storm from many addresses runs.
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
#include "loadKit.h"
#include "settings.h"
#include "store.h"

using namespace corvane;
using namespace loadKit;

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

  std::printf("seeding %d players on %s...\n", players, database.isEmpty() ? "SQLite" : "PostgreSQL");
  std::vector<QString> ids, tickets;
  if (!seedPlayers(data, database, players, 256, &ids, &tickets)) return 1;

  const QString portFile = dir.path() + "/ports.json";
  QProcess server;
  QStringList extra;
  if (!readConnections.isEmpty()) extra << "--read-connections" << readConnections;
  const quint16 port = startPinned(server, data, database, core, portFile, CORVANE_SETTINGS_FILE, extra);
  if (!port) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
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
