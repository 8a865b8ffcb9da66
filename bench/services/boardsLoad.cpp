// services_boards [--database URL] [--players N] [--seconds S] [--connections C] [--core K]
//                 [--write-share P]
// The leaderboard reads with many players on the board (100,000 by default): the top 100 rows
// of "High Score", and the ten rows around a player drawn at random from the whole board (the
// leaderboards' "Around You"). Each read runs alone and with P % game posts among the reads
// (default 10): a post changes the board, so a read after it cannot be served from what the
// server kept of the last one. The server is pinned to one core; the load comes from
// keep-alive connections whose threads keep off it. The first reads, which sort the board
// into memory, are timed on their own before the runs.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "crypto.h"
#include "loadKit.h"

using namespace loadKit;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString database;
  int players = 100000, connections = 8, core = 0, writeShare = 10;
  double seconds = 5;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--database") database = args[i + 1];
    else if (args[i] == "--players") players = std::max(10, args[i + 1].toInt());
    else if (args[i] == "--seconds") seconds = args[i + 1].toDouble();
    else if (args[i] == "--connections") connections = args[i + 1].toInt();
    else if (args[i] == "--core") core = args[i + 1].toInt();
    else if (args[i] == "--write-share") writeShare = std::clamp(args[i + 1].toInt(), 0, 100);
  }
  if (!corvane::services::crypto::init()) return 1;
  QTemporaryDir dir;
  const QString data = dir.path() + "/data";
  std::printf("seeding %d players on %s...\n", players, database.isEmpty() ? "SQLite" : "PostgreSQL");
  std::vector<QString> ids, tickets;
  if (!seedPlayers(data, database, players, 256, &ids, &tickets)) return 1;

  QProcess server;
  const quint16 port = startPinned(server, data, database, core, dir.path() + "/ports.json", CORVANE_SETTINGS_FILE);
  if (!port) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  avoidCore(core);
  std::printf("server pinned to core %d, load off it; %d connections, %.0f s per run\n\n", core, connections, seconds);

  const QByteArray top = R"({"StatisticName":"High Score","StartPosition":0,"MaxResultsCount":100})";
  auto around = [&](long i) {
    const QString& player = ids[size_t(i * 7919) % ids.size()];
    return QJsonDocument(QJsonObject{{"StatisticName", "High Score"}, {"PlayerId", player}, {"MaxResultsCount", 10}})
        .toJson(QJsonDocument::Compact);
  };
  {
    // The first reads sort the whole board into memory: each is timed alone, outside the runs.
    Conn first;
    const bool open = first.open(port);
    for (const auto& [what, path, body] : {std::tuple{"top 100", "/api/GetLeaderboard", top},
                                           std::tuple{"around a player", "/api/GetLeaderboardAroundPlayer", around(1)}}) {
      const auto t0 = Clock::now();
      const int status = open ? first.request(post(path, body, tickets[0])) : -1;
      std::printf("first read after the start, %s: %.0f ms, status %d\n", what,
                  std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), status);
    }
    std::printf("\n");
  }
  // Reads, with `share` % game posts among them from the sessions' players.
  auto reads = [&](const char* path, const std::function<QByteArray(long)>& body, int share) {
    return [&, path, body, share](long i) {
      const QString& ticket = tickets[size_t(i) % tickets.size()];
      if (share > 0 && (i * 7) % 100 < share) return Request{post("/api/UpdateStatistics", gamePost(100 + i % 2000), ticket), 1};
      return Request{post(path, body(i), ticket), 0};
    };
  };
  struct Run {
    const char* what;
    const char* path;
    std::function<QByteArray(long)> body;
  };
  const Run runs[] = {
      {"GetLeaderboard, 100 rows", "/api/GetLeaderboard", [&](long) { return top; }},
      {"GetLeaderboardAroundPlayer, 10 rows", "/api/GetLeaderboardAroundPlayer", around},
  };
  for (const Run& run : runs) {
    const Result alone = drive(port, connections, seconds, reads(run.path, run.body, 0));
    std::printf("%s\n", run.what);
    print("  reads alone", alone.all, alone.errors);
    if (writeShare > 0) {
      const Result mixed = drive(port, connections, seconds, reads(run.path, run.body, writeShare));
      std::printf("  with %d %% game posts: %.0f req/s, errors %ld\n", writeShare, mixed.all.rps, mixed.errors);
      print("    board reads", mixed.kind[0]);
      print("    game posts (UpdateStatistics)", mixed.kind[1]);
    }
  }
  server.kill();
  server.waitForFinished();
  return 0;
}
