#pragma once
#include "serviceHooks.h"
#include "store.h"

namespace corvane::store {

// Chat history kept in the store, per application id and channel.
class ChatHistoryStore : public corvane::services::ChatHistory {
 public:
  // keepPerChannel: older messages beyond this many are dropped as new ones arrive.
  explicit ChatHistoryStore(Store& store, int keepPerChannel = 200) : store_(store), keep_(keepPerChannel) {}
  bool append(const QString& appId, const QString& channel, const QCborMap& message) override;
  QList<QCborMap> last(const QString& appId, const QString& channel, int count) override;

 private:
  Store& store_;
  int keep_;
};

}  // namespace corvane::store
