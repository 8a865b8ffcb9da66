#include "readPool.h"

#include <QMetaObject>
#include <future>

namespace corvane::store {

bool ReadPool::start(const QString& dataDir, const QString& databaseUrl, int connections, QString* error) {
  stop();
  stopping_ = false;
  for (int i = 0; i < connections; ++i) {
    std::promise<QString> opened;
    auto result = opened.get_future();
    // A connection belongs to the thread that opens it.
    threads_.emplace_back([this, dataDir, databaseUrl, &opened] {
      Store store;
      QString why;
      const bool ok = store.open(dataDir, databaseUrl, &why, Store::Use::Reader);
      opened.set_value(ok ? QString() : (why.isEmpty() ? QStringLiteral("cannot open a read connection") : why));
      if (ok) run(store);
    });
    const QString why = result.get();
    if (!why.isEmpty()) {
      if (error) *error = why;
      stop();
      return false;
    }
  }
  return true;
}

void ReadPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void ReadPool::select(QString sql, QVariantList values, QObject* context, std::function<void(const Rows&)> done) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_ && !threads_.empty()) {
      jobs_.push_back(Job{std::move(sql), std::move(values), context, std::move(done)});
      wake_.notify_one();
      return;
    }
  }
  // No readers: the read fails on the caller's loop, as a failed statement would.
  QMetaObject::invokeMethod(context, [done = std::move(done)] { done(Rows{}); }, Qt::QueuedConnection);
}

void ReadPool::run(Store& store) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Rows rows = store.select(job.sql, job.values);
    QMetaObject::invokeMethod(
        job.context, [done = std::move(job.done), rows = std::move(rows)] { done(rows); }, Qt::QueuedConnection);
  }
}

}  // namespace corvane::store
