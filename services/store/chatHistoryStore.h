#pragma once
// What the chat service keeps in and reads from the store: the history of the channels
// (written on a thread of its own, so that no publish waits on a commit on the event
// loop) and players' standing for the channels' rules (read only).
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "serviceHooks.h"
#include "store.h"

namespace corvane::store {

class ChatHistoryStore : public corvane::services::ChatHistory {
 public:
  // keepPerChannel: older messages beyond this many are dropped as new ones arrive.
  explicit ChatHistoryStore(Store& store, int keepPerChannel = 100);
  ~ChatHistoryStore() override;
  // Opens the writer's own connection to the same store and starts its thread. Until then
  // (or when it fails) the records are written through `store` on the caller's thread.
  bool startWriter(const QString& dataDir, const QString& databaseUrl, QString* error);

  void keep(QList<Record> records, std::function<void(bool)> done) override;
  QList<QCborMap> last(const QString& appId, const QString& channel, int count, qint64 sinceMs = 0) override;
  void forgetAllBut(const QStringList& channels) override;

 private:
  struct Job {
    QList<Record> records;
    std::function<void(bool)> done;
    QStringList forgetAllBut;  // a prune instead of records, when `done` is empty
  };
  void run(QString dataDir, QString databaseUrl);
  // One transaction for every record of the jobs; the prunes run on their own.
  bool write(Store& store, const std::deque<Job>& jobs);

  Store& store_;
  int keep_;
  QObject home_;  // lives on the caller's thread: the writer's answers are delivered through it
  std::thread writer_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  bool started_ = false;
};

// Players' standing and clans as the chat's channel rules need them. `clanKey` is the form in
// which clan names are compared (the backend's).
class ChatDirectoryStore : public corvane::services::ChatDirectory {
 public:
  ChatDirectoryStore(Store& store, std::function<QString(const QString&)> clanKey)
      : store_(store), clanKey_(std::move(clanKey)) {}
  std::optional<services::ChatStanding> standing(const QString& userId) override;
  bool clanOfChannel(const QString& channel, std::optional<services::ClanOfChannel>* clan) override;
  std::optional<QSet<QString>> clanMembers(const QString& clanId) override;

 private:
  Store& store_;
  std::function<QString(const QString&)> clanKey_;
};

}  // namespace corvane::store
