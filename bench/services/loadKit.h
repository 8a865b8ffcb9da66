#pragma once
// What the services' load programs share: keep-alive HTTP connections of raw sockets, the
// drive loop that runs requests from threads for a while and gathers their latencies, the
// figures, a game's statistics as the app posts them, and the server started on one core.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace loadKit {

using Clock = std::chrono::steady_clock;

struct Conn {
  int fd = -1;
  std::string buf;
  // Connects from `source` (a loopback address), or from 127.0.0.1.
  bool open(quint16 port, quint32 source = INADDR_LOOPBACK);
  // One request, waits for the whole reply; the status code or -1. The body in *body.
  int request(const std::string& req, std::string* body = nullptr);
  void close();
  ~Conn() { close(); }
};

// A POST with a JSON body, and the session header when a ticket is given.
std::string post(const char* path, const QByteArray& body, const QString& ticket);

struct Figures {
  double rps = 0, p50 = 0, p99 = 0;
  long count = 0;
};
Figures figures(std::vector<double> latenciesMs, double seconds);

struct Request {
  std::string text;
  int kind = 0;  // 0 or 1: the two kinds a run tells apart (reads and writes)
};
struct Result {
  Figures all, kind[2];
  long errors = 0;
};
// Runs make(i) requests on `connections` threads for `seconds`.
Result drive(quint16 port, int connections, double seconds, const std::function<Request(long)>& make);

void print(const char* what, const Figures& f, long errors = -1);

// A fresh store on `data` (or `database`) with `players` players "P<i>", each with a random
// "High Score" below 1,000,000, all with one password ("secret123": hashing each would take
// minutes), and live sessions for the first `sessions`; their ids and tickets in order.
bool seedPlayers(const QString& data, const QString& database, int players, int sessions, std::vector<QString>* ids,
                 std::vector<QString>* tickets);

// The twenty statistics of one game, as the app posts them.
QByteArray gamePost(qint64 points);

// Keeps this process's threads off the server's core.
void avoidCore(int core);

// corvane-services on `data` (and `database` when given) pinned to `core`, with the
// statistics interval 0 and `extra` options; the backend's port, 0 when it did not start.
quint16 startPinned(QProcess& server, const QString& data, const QString& database, int core, const QString& portFile,
                    const QString& settingsFile, const QStringList& extra = {});

}  // namespace loadKit
