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
  return jobs_.push(Job{std::move(work), context, std::move(done)}, std::size_t(maxQueued_));
}

void WorkPool::stop() {
  jobs_.stop();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

int WorkPool::queued() const { return int(jobs_.size()); }

void WorkPool::run() {
  // Below the event loop: where they share a core, the loop's requests go first (batch threads
  // never preempt it on waking). Not idle-only: on a machine kept busy by others the work would
  // wait without end.
  sched_param normal{};
  sched_setscheduler(0, SCHED_BATCH, &normal);
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
  while (std::optional<Job> job = jobs_.take()) {
    QVariant result = job->work();
    QMetaObject::invokeMethod(
        job->context, [done = std::move(job->done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
  }
}

}  // namespace corvane::services
