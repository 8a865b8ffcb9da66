#include "readPool.h"

#include <QMetaObject>
#include <future>

namespace corvane::store {

bool ReadPool::start(const QString& dataDir, const QString& databaseUrl, int connections, QString* error) {
  stop();
  jobs_.restart();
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
  jobs_.stop();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void ReadPool::select(QString sql, QVariantList values, QObject* context, std::function<void(const Rows&)> done) {
  if (!threads_.empty() && jobs_.push(Job{std::move(sql), std::move(values), context, done})) return;
  // No readers: the read fails on the caller's loop, as a failed statement would.
  QMetaObject::invokeMethod(context, [done = std::move(done)] { done(Rows{}); }, Qt::QueuedConnection);
}

void ReadPool::run(Store& store) {
  while (std::optional<Job> job = jobs_.take()) {
    Rows rows = store.select(job->sql, job->values);
    QMetaObject::invokeMethod(
        job->context, [done = std::move(job->done), rows = std::move(rows)] { done(rows); }, Qt::QueuedConnection);
  }
}

}  // namespace corvane::store
