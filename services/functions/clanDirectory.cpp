/*
 * Answers clan searches from a vector of entries kept sorted by size and age. The store is read in
 * full by load and one clan at a time by refresh, and both mark the derived arrays stale. The next
 * search rebuilds those arrays, which run parallel to the entries, so position i is the same clan
 * in each. The search then filters on the packed numbers and turns to the full entries for
 * unlisted tags, visited ids and results.
 */
#include "clanDirectory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>

#include "store.h"

namespace corvane::services {

namespace {
constexpr int kMemberCap = 50;
// The packed filter fields of an entry.
constexpr quint32 kTagBits = 0xFFF;
// An open clan of 20 members tagged casual and active packs to 0x00141005: tag bits 1 and 4, the
// open flag 0x1000, and 20 (0x14) from bit 16 up.
constexpr quint32 kOpen = 1u << 12;
constexpr quint32 kOtherTags = 1u << 13;
constexpr int kMembersShift = 16;  // the member count, capped at 255

// A tag's position here is its bit number, so active, at position 2, has the value 4. Bit 12 is
// the open flag, so a thirteenth key would collide with it.
const QStringList& tagKeys() {
  static const QStringList t{"casual", "social", "active", "friendly", "serious", "chill",
                             "all ages", "mature", "competitive", "tournament", "beginner", "hardcore"};
  return t;
}
}  // namespace

ClanDirectory::Entry ClanDirectory::make(const QString& id, const QString& name, const QString& detailsText,
                                         qint64 created, int members) {
  const QJsonObject details = QJsonDocument::fromJson(detailsText.toUtf8()).object();
  Entry e;
  e.id = id;
  e.nameKey = name.toLower().toStdString();
  e.open = details.value("status").toString().compare("open", Qt::CaseInsensitive) == 0;
  e.members = members;
  e.created = created;
  for (const auto& t : details.value("tag").toArray()) {
    const QString key = t.toString().toLower();
    const int bit = int(tagKeys().indexOf(key));
    if (bit >= 0)
      e.tags |= quint16(1u << bit);
    else
      e.otherTags << key;
  }
  e.result = QJsonObject{{"id", id},
                         {"name", name},
                         {"description", details.value("description")},
                         {"clanIcon", details.value("sprite").toInt(1)},
                         {"tag", details.value("tag").toArray()},
                         {"playerCount", members},
                         {"score", details.value("score").toInt(0)},
                         {"status", details.value("status").toString("Open")}};
  return e;
}

// The id breaks the last tie, so the sort in load and the binary search in place agree on one
// order. Of two clans with 12 members, the one created at 500 precedes the one created at 900.
bool ClanDirectory::before(const Entry& a, const Entry& b) {
  if (a.members != b.members) return a.members > b.members;
  if (a.created != b.created) return a.created < b.created;
  return a.id < b.id;
}

bool ClanDirectory::load() {
  // The LEFT JOIN keeps clans without members, and counting title_id skips their null, giving 0.
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT c.group_id, c.name, c.details, c.created, COUNT(m.title_id) FROM clans c "
      "LEFT JOIN clan_members m ON m.group_id = c.group_id GROUP BY c.group_id, c.name, c.details, c.created"));
  if (!store_.exec(q)) return false;
  std::vector<Entry> entries;
  while (q.next())
    entries.push_back(make(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong(),
                           q.value(4).toInt()));
  q.finish();
  std::sort(entries.begin(), entries.end(), before);
  entries_ = std::move(entries);
  loaded_ = true;
  stale_ = true;
  return true;
}

void ClanDirectory::place(Entry entry) {
  // std::move is only a cast here: the entry is moved from inside insert, after lower_bound has
  // read it.
  entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), entry, before), std::move(entry));
}

void ClanDirectory::index() {
  packed_.clear();
  names_.clear();
  starts_.clear();
  for (const Entry& e : entries_) {
    packed_.push_back(quint32(e.tags) | (e.open ? kOpen : 0) | (e.otherTags.isEmpty() ? 0 : kOtherTags) |
                      (quint32(std::min(e.members, 255)) << kMembersShift));
    // Taken before the name is appended: the names ab and cde give starts 0 and 3.
    starts_.push_back(names_.size());
    names_ += e.nameKey;
    names_ += '\0';
  }
  stale_ = false;
}

std::vector<char> ClanDirectory::namesHolding(const std::string& needle) {
  std::vector<char> holds(entries_.size(), 0);
  // A 0 byte separates the names, so a needle holding one could match across two of them.
  if (needle.find('\0') != std::string::npos) return holds;
  const char* base = names_.data();
  size_t from = 0;
  while (from < names_.size()) {
    const void* hit = memmem(base + from, names_.size() - from, needle.data(), needle.size());
    if (!hit) break;
    const size_t at = size_t(static_cast<const char*>(hit) - base);
    // The last start at or before the hit owns it: with starts 0 and 3, a hit at 4 gives
    // upper_bound 2, less 1 is entry 1.
    const size_t entry = size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    holds[entry] = 1;
    // On to the next name: one hit per name is enough.
    from = entry + 1 < starts_.size() ? starts_[entry + 1] : names_.size();
  }
  return holds;
}

void ClanDirectory::refresh(const QString& groupId) {
  if (!loaded_ || groupId.isEmpty()) return;
  stale_ = true;
  // Taken out first because a new member count can change its position; a clan gone from the store
  // stays out.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == groupId; }),
                 entries_.end());
  QSqlQuery& q = store_.prepare(QStringLiteral(
      "SELECT c.name, c.details, c.created, (SELECT COUNT(*) FROM clan_members m WHERE m.group_id = c.group_id) "
      "FROM clans c WHERE c.group_id = ?"));
  q.bindValue(0, groupId);
  if (!store_.exec(q)) {
    // Unsure what the store holds: read it all on the next search.
    loaded_ = false;
    return;
  }
  if (q.next()) place(make(groupId, q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toInt()));
  q.finish();
}

bool ClanDirectory::search(const Query& query, int pageSize, QJsonArray* results, qsizetype* total) {
  if (!loaded_ && !load()) return false;
  const std::string needle = query.name.trimmed().toLower().toStdString();
  const QString tag = query.tag.toLower();
  const int bit = int(tagKeys().indexOf(tag));
  // 0 both for an empty tag and for one outside the twelve; the loop tells them apart by the text.
  const quint16 tagMask = bit >= 0 ? quint16(1u << bit) : 0;
  const QString& s = query.status;
  const bool onlyOpen = s == QLatin1String("Open"), onlyClosed = s == QLatin1String("Closed");
  const bool onlyFull = s == QLatin1String("Full"), onlyNotFull = s == QLatin1String("Not Full");
  if (stale_) index();
  const std::vector<char> named = needle.empty() ? std::vector<char>() : namesHolding(needle);
  qsizetype matches = 0;
  int onPage = 0;
  // Runs on after the page is full, since the total counts every match: with 25 matches, 10 of
  // them visited, the total is 25 and the page draws on the other 15.
  for (size_t i = 0; i < packed_.size(); ++i) {
    const quint32 k = packed_[i];
    const bool open = k & kOpen;
    const int members = int(k >> kMembersShift);
    if ((onlyOpen && !open) || (onlyClosed && open)) continue;
    if ((onlyFull && members < kMemberCap) || (onlyNotFull && members >= kMemberCap)) continue;
    if (!tag.isEmpty() && !(k & tagMask & kTagBits)) {
      // A tag outside the twelve can only be one of an entry's other texts.
      if (tagMask || !(k & kOtherTags) || !entries_[i].otherTags.contains(tag)) continue;
    }
    if (!needle.empty() && !named[i]) continue;
    ++matches;
    if (onPage < pageSize && !query.visited.contains(entries_[i].id)) {
      results->append(entries_[i].result);
      ++onPage;
    }
  }
  *total = matches;
  return true;
}

}  // namespace corvane::services
