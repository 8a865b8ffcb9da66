/*
 * Searches for clans page by page, turns each result into a row map and hands the user's choice
 * back to the caller. listing_ holds the query on show: a new filter or name replaces it, clears
 * the rows and visited_ and calls query(false), while loading more sends it again with the ids
 * seen so far. Answers pass through replied or failed to addClanRow, which settles the rows,
 * empty_ and loadMore_ together. busy_ keeps the buttons from acting during a request, and
 * onClose_ is emptied before it is called, so it reports at most once.
 */
#include "src/popup/clan/clanSearch.h"

#include <QJsonArray>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace clanSearch {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
// Upper bound for the reply's total, applied while it is still a double, because converting a
// double beyond the range of qint64 is undefined.
constexpr qint64 kMostResults = 1000000000;

QStringList tagTexts() {
  QStringList out;
  for (const corvane::ClanTag& t : corvane::clanTags()) out << t.txt;
  return out;
}
}  // namespace

// Every field has a fallback, so a result with missing or mistyped values still gives a complete
// row. `reportName` keeps the name as textOf gave it, while `name` may be the placeholder "Unnamed
// Clan"; the two must stay apart, because the first is what gets reported when the row is chosen.
QVariantMap rowOf(const QJsonObject& r) {
  const QString received = clan::textOf(r.value(QStringLiteral("name")), clan::kNameMaxBytes).value_or(QString());
  const QString description =
      clan::textOf(r.value(QStringLiteral("description")), clan::kTextMaxBytes).value_or(QStringLiteral("No Description"));
  QStringList tags;
  for (const QJsonValue& t : r.value(QStringLiteral("tag")).toArray()) {
    // Entries beyond the third are ignored. One that gives no text is added as an empty string and
    // still uses up a place.
    if (tags.size() == 3) break;
    tags << clan::textOf(t, 32).value_or(QString());
  }
  const int members = int(clan::clampedWhole(r.value(QStringLiteral("playerCount")), 0, clan::kMemberCap, 1));
  const int score = int(clan::clampedWhole(r.value(QStringLiteral("score")), 0, clan::kTopScore, 0));
  const QString status = clan::textOf(r.value(QStringLiteral("status")), 16).value_or(QStringLiteral("Open"));
  return {{QStringLiteral("id"), clan::textOf(r.value(QStringLiteral("id")), 64).value_or(QString())},
          {QStringLiteral("reportName"), received},
          {QStringLiteral("name"), r.value(QStringLiteral("name")).isString() ? received : QStringLiteral("Unnamed Clan")},
          {QStringLiteral("description"), popupKit::shorten(description, clan::kRowDescriptionBytes)},
          {QStringLiteral("shield"), popupKit::clampFrame(QStringLiteral("shield"), r.value(QStringLiteral("clanIcon")).toVariant())},
          {QStringLiteral("tags"), clan::tagChips(clan::shownTags(tags))},
          {QStringLiteral("members"), members},
          {QStringLiteral("membersFull"), members >= clan::kMemberCap},
          {QStringLiteral("score"), score},
          {QStringLiteral("scoreText"), comma_value(score)},
          {QStringLiteral("scoreColor"), clan::scoreBadgeColor(score)},
          {QStringLiteral("closed"), status.compare(QLatin1String("Closed"), Qt::CaseInsensitive) == 0}};
}

// --- rows ---

int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
// The whole row map travels under the single role "row"; a foreign role or an index out of range
// gives an invalid QVariant.
QVariant RowModel::data(const QModelIndex& index, int role) const {
  if (role != RowRole || index.row() < 0 || index.row() >= rows_.size()) return {};
  return rows_.at(index.row());
}
QHash<int, QByteArray> RowModel::roleNames() const { return {{RowRole, "row"}}; }
void RowModel::append(const QVariantMap& row) {
  // The new row's first and last index are both the old size, so the announcement must come before
  // the append changes that size.
  beginInsertRows({}, int(rows_.size()), int(rows_.size()));
  rows_.append(row);
  endInsertRows();
}
void RowModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// --- the popup ---

SearchController::SearchController(clan::OnClose onClose) : onClose_(std::move(onClose)) {
  const QVariantMap own = corvane::AppState::instance().clan();
  ownClan_ = own.value(QStringLiteral("Name")).toString();
  // The first query runs before any filter is picked, so the listing takes over the initial status
  // here.
  listing_.status = status_;
}

void SearchController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void SearchController::query(bool withVisited) {
  // The visited ids go into a copy, so listing_ itself stays free of them and the next
  // query(false) starts from the top.
  getGroupsDB::ClanSearchQuery body = listing_;
  if (withVisited) body.visitedGroups = visited_;
  setBusy(true);
  QPointer<SearchController> self(this);
  getGroupsDB::getBackendGroups(
      {corvane::AppState::instance().sessionTicket(), body},
      [self](const std::optional<QJsonObject>& reply) {
        if (self && self->isLive()) self->replied(reply);
      },
      [self](const backend::Error&) {
        if (self && self->isLive()) self->failed();
      },
      backend::RequestOptions{true, this}, &clan::backendClient());
}

void SearchController::replied(const std::optional<QJsonObject>& reply) {
  setBusy(false);
  // Only the JSON value true passes; a missing key, the number 1 or the text "true" is treated as
  // a refusal.
  if (!reply || reply->value(QStringLiteral("success")) != QJsonValue(true)) {
    // The rows and the button stay, so that "Load More Clans" can be tried again.
    searchError();
    return;
  }
  const QJsonArray results = reply->value(QStringLiteral("results")).toArray();
  const qint64 total = qint64(std::clamp(reply->value(QStringLiteral("totalResults")).toDouble(0), 0.0, double(kMostResults)));
  // A successful reply without results still goes through addClanRow, which ends loading more and
  // marks the list empty if it has no rows.
  if (results.isEmpty()) {
    addClanRow(std::nullopt, total);
    return;
  }
  for (const QJsonValue& r : results) {
    const QJsonObject o = r.toObject();
    // Ids are gathered across pages until a new filter or name clears them, so a third page is
    // asked for with the ids of the first two.
    visited_ << clan::textOf(o.value(QStringLiteral("id")), 64).value_or(QString());
    addClanRow(o, total);
  }
}

void SearchController::failed() {
  setBusy(false);
  // Adding no row turns loadMore_ off here and sets empty_ when the list has no rows, whereas a
  // refused reply leaves both as they were.
  addClanRow(std::nullopt, 0);
  searchError();
}

void SearchController::addClanRow(const std::optional<QJsonObject>& result, qint64 total) {
  loadMore_ = false;
  if (!result) {
    if (rows_.size() == 0) empty_ = true;
    emit listChanged();
    return;
  }
  rows_.append(rowOf(*result));
  empty_ = false;
  // More can be loaded while fewer rows are held than the total: with 10 rows of 25 this is true,
  // at 25 it is false. It is worked out anew for each row, so the last row of a page decides.
  loadMore_ = rows_.size() < total;
  emit listChanged();
}

void SearchController::clearClanRows() {
  rows_.clear();
  empty_ = false;
  loadMore_ = false;
  emit listChanged();
}

void SearchController::searchError() {
  alertMessage::show(instance(), QStringLiteral("Error"), QStringLiteral("Unable to search for Clans, please try again later."),
                     QStringLiteral("Okay"));
}

// The name is left unset, so picking a filter ends a name search, while status and tag apply
// together.
getGroupsDB::ClanSearchQuery SearchController::listingFromFilters() const {
  getGroupsDB::ClanSearchQuery q;
  q.status = status_;
  q.tag = tag_;
  return q;
}

void SearchController::statusPicked(std::optional<QString> status) {
  const QString before = status_;
  // No pick counts as "All", so it lifts a different status chosen earlier and starts a new
  // listing.
  status_ = status.value_or(QStringLiteral("All"));
  if (status_ != before) filterLabel_ = tag_ ? QStringLiteral("Filter: ") + *tag_ : QStringLiteral("Showing All Clans");
  emit labelsChanged();
  // An unchanged status keeps the loaded rows and sends nothing.
  if (status_ == before) return;
  visited_.clear();
  clearClanRows();
  // listing_ must be rebuilt before query, which copies it; otherwise the old filter would be sent
  // again.
  listing_ = listingFromFilters();
  query(false);
}

void SearchController::tagPicked(std::optional<QString> tag) {
  const std::optional<QString> before = tag_;
  // No pick removes the tag, and the listing is then narrowed by status alone.
  tag_ = tag;
  filterLabel_ = tag_ ? QStringLiteral("Filter: ") + *tag_ : QStringLiteral("Showing All Clans");
  emit labelsChanged();
  if (tag_ == before) return;
  visited_.clear();
  clearClanRows();
  listing_ = listingFromFilters();
  query(false);
}

void SearchController::nameEntered(std::optional<QString> name) {
  filterLabel_ = QStringLiteral("Search: ") + popupKit::shorten(name.value_or(QString()), 10);
  emit labelsChanged();
  visited_.clear();
  clearClanRows();
  // A name search starts from a default query and so leaves out the chosen status and tag. status_
  // and tag_ keep their values and count again at the next change of filter.
  listing_ = {};
  if (name) listing_.name = *name;
  query(false);
}

void SearchController::statusPressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  QPointer<SearchController> self(this);
  pickerScroll::show(instance(), QStringLiteral("Select Status"), kStatuses, [self](std::optional<QString> pick) {
    if (self && self->isLive()) self->statusPicked(pick);
  });
}

void SearchController::tagFilterPressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  QPointer<SearchController> self(this);
  pickerScroll::show(instance(), QStringLiteral("Select Tag"), tagTexts(), [self](std::optional<QString> pick) {
    if (self && self->isLive()) self->tagPicked(pick);
  });
}

void SearchController::searchPressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  QPointer<SearchController> self(this);
  textEntry::show(
      instance(), QStringLiteral("Enter a name to search for matching Clans."), 1, 20,
      [self](std::optional<QString> name) {
        if (self && self->isLive()) self->nameEntered(name);
      },
      QStringLiteral("Search Clans"));
}

void SearchController::loadMorePressed() {
  // loadMore_ is tested here as well, so a press that comes after the last page sends nothing.
  if (!isLive() || busy_ || !loadMore_) return;
  sfx::play(QStringLiteral("button"));
  query(true);
}

void SearchController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // The index comes from the view, so it is checked against the rows before rows_.at reads one.
  if (!isLive() || busy_ || !inside || index < 0 || index >= rows_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  closeThenReport({QStringLiteral("show"), rows_.at(index).value(QStringLiteral("reportName"))});
}

void SearchController::homePressed() {
  // This needs a clan of one's own and addPressed needs none, so just one of the two acts at a
  // time.
  if (!isLive() || busy_ || !inClan()) return;
  sfx::play(QStringLiteral("button"));
  closeThenReport({QStringLiteral("show"), ownClan_});
}

void SearchController::addPressed() {
  if (!isLive() || busy_ || inClan()) return;
  sfx::play(QStringLiteral("button"));
  closeThenReport({QStringLiteral("create"), {}});
}

void SearchController::closePressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  reportThenClose();
}

// The popup is closed before the caller hears of the choice, so whatever the caller opens next
// does not meet this one. The callback is held in a local, because closing may destroy the
// controller.
void SearchController::closeThenReport(const clan::Report& report) {
  const clan::OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback(report);
}

// Leaving without a choice sends an empty report, and here the caller is told while the popup is
// still open. onClose_ is already empty by then, so a callback that closes the popup itself cannot
// cause a second report.
void SearchController::reportThenClose() {
  const clan::OnClose callback = std::exchange(onClose_, {});
  if (callback) callback({});
  closeInstance();
}

QRectF SearchController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 600, 900);
}

void SearchController::tappedOutside() {
  if (!busy_) reportThenClose();
}

void show(QQuickItem* view, clan::OnClose onClose) {
  auto* c = new SearchController(std::move(onClose));
  // The first listing is requested only once the popup is open, because an error message needs its
  // instance.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanSearch.qml"), c)) c->query(false);
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanSearch
