#pragma once
// The clan directory in memory: one entry per clan, kept in the directory's order (busiest
// first, then oldest), so that a search is one pass over small records instead of a read of
// every clan with its members. It is loaded on first use and follows the clan writes of this
// process: after each, the routes refresh the clans they touched.
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace corvane::store {
class Store;
}

namespace corvane::services {

class ClanDirectory {
 public:
  explicit ClanDirectory(store::Store& store) : store_(store) {}

  struct Query {
    QString name;    // a part of the name, any case; empty: any
    QString status;  // "All", "Open", "Closed", "Not Full", "Full"; empty: any
    QString tag;     // any case; empty: any
    QSet<QString> visited;
  };
  // Every match counts in `total`; `results` holds the first `pageSize` not visited.
  // False when the store failed.
  bool search(const Query& query, int pageSize, QJsonArray* results, qsizetype* total);
  // Reads one clan again: a changed record or member count, a new clan, or a clan gone.
  void refresh(const QString& groupId);
  // Reads everything again on the next search.
  void forget() { loaded_ = false; }

 private:
  struct Entry {
    QString id;
    std::string nameKey;  // lower case, UTF-8
    bool open = true;
    int members = 0;
    qint64 created = 0;
    quint16 tags = 0;           // one bit per clan tag
    QStringList otherTags;      // lower case, for texts outside the twelve
    QJsonObject result;         // the entry as a search result
  };
  static Entry make(const QString& id, const QString& name, const QString& details, qint64 created, int members);
  static bool before(const Entry& a, const Entry& b);
  bool load();
  void place(Entry entry);
  // The entries whose name holds `needle`, by position: one pass over all names at once.
  std::vector<char> namesHolding(const std::string& needle);

  store::Store& store_;
  std::vector<Entry> entries_;
  bool loaded_ = false;
  // What the filters read, packed small in entry order so that a pass over 10,000 clans stays
  // in the cache: the tag bits, the open flag, the member count (see clanDirectory.cpp). And
  // every name key in entry order, each followed by a 0 byte, with where each begins. Both are
  // rebuilt on the first search after a change.
  void index();
  std::vector<quint32> packed_;
  std::string names_;
  std::vector<size_t> starts_;
  bool stale_ = true;
};

}  // namespace corvane::services
