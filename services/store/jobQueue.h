#pragma once
// The queue between the event loop and a few threads of its own: jobs go in from the loop, the
// threads take them one at a time, and stopping wakes every thread and drops what is queued.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace corvane::store {

template <typename Job>
class JobQueue {
 public:
  // False when stopped or when `most` jobs are already waiting.
  bool push(Job job, std::size_t most = SIZE_MAX) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || jobs_.size() >= most) return false;
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
  }
  // The next job; nothing once stopped.
  std::optional<Job> take() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return std::nullopt;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
  }
  void restart() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  bool stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
};

}  // namespace corvane::store
