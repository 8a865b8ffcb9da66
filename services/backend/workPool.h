#pragma once
// A few threads for work that would hold the event loop (password hashing), at a lower priority
// than the loop so that a storm of it never delays other requests on a shared core.
#include <QObject>
#include <QVariant>
#include <functional>
#include <thread>
#include <vector>

#include "jobQueue.h"

namespace corvane::services {

class WorkPool {
 public:
  WorkPool(int threads, int maxQueued);
  // Threads for a pool beside the event loop: the cores this process may use but one, at least
  // one and at most `most`.
  static int sparedCores(int most);
  ~WorkPool() { stop(); }
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `work` on a worker; `done` then gets its result on the thread of `context`. False (and
  // nothing runs) when the queue is full. The pool must be stopped before `context` is destroyed.
  bool submit(std::function<QVariant()> work, QObject* context, std::function<void(const QVariant&)> done);
  // Waits for the work under way and drops the queued work.
  void stop();
  int queued() const;

 private:
  struct Job {
    std::function<QVariant()> work;
    QObject* context = nullptr;
    std::function<void(const QVariant&)> done;
  };
  void run();

  const int maxQueued_;
  store::JobQueue<Job> jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace corvane::services
