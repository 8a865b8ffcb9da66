#pragma once
// Read connections on threads of their own. A read that waits on the database would otherwise hold
// the event loop for the whole round trip; here the loop goes on serving while reads are out.
#include <QObject>
#include <functional>
#include <thread>
#include <vector>

#include "jobQueue.h"
#include "store.h"

namespace corvane::store {

class ReadPool {
 public:
  ReadPool() = default;
  ~ReadPool() { stop(); }
  ReadPool(const ReadPool&) = delete;
  ReadPool& operator=(const ReadPool&) = delete;

  // Opens `connections` readers on the store the owner opened with the same arguments.
  bool start(const QString& dataDir, const QString& databaseUrl, int connections, QString* error);
  // Waits for the reads under way, drops the queued ones, closes the connections.
  void stop();
  int size() const { return int(threads_.size()); }

  // Runs the statement on a free reader; `done` then runs on the thread of `context`. The pool
  // must be stopped before `context` is destroyed.
  void select(QString sql, QVariantList values, QObject* context, std::function<void(const Rows&)> done);

 private:
  struct Job {
    QString sql;
    QVariantList values;
    QObject* context = nullptr;
    std::function<void(const Rows&)> done;
  };
  void run(Store& store);

  JobQueue<Job> jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace corvane::store
