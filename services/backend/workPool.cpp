#include "workPool.h"

#include <QMetaObject>
#include <algorithm>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::services {

int WorkPool::sparedCores(int most) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(cores - 1, 1, most);
}

WorkPool::WorkPool(int threads, int maxQueued) : maxQueued_(maxQueued) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

bool WorkPool::submit(std::function<QVariant()> work, QObject* context, std::function<void(const QVariant&)> done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || int(jobs_.size()) >= maxQueued_) return false;
    jobs_.push_back(Job{std::move(work), context, std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void WorkPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

int WorkPool::queued() const {
  std::lock_guard lock(mutex_);
  return int(jobs_.size());
}

void WorkPool::run() {
  // Below the event loop: where they share a core, the loop's requests go first (batch threads
  // never preempt it on waking). Not idle-only: on a machine kept busy by others the work would
  // wait without end.
  sched_param normal{};
  sched_setscheduler(0, SCHED_BATCH, &normal);
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    QVariant result = job.work();
    QMetaObject::invokeMethod(
        job.context, [done = std::move(job.done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
  }
}

}  // namespace corvane::services
