#pragma once
// "Clan Search": the clan directory, a page at a time. The player lists every clan,
// narrows the list by a status word and a tag or searches it by name, loads more, and
// opens a clan ("show" with its name) or starts a new one ("create").
#include <QAbstractListModel>
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/cloud/getGroupsDB.h"
#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanSearch {

void show(QQuickItem* view, clan::OnClose onClose);
// Destroys the popup without a callback.
void remove();
QQuickItem* group();

inline const QStringList kStatuses{QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Closed"),
                                   QStringLiteral("Not Full"), QStringLiteral("Full")};

// One result as a row draws it: {id, reportName (the name as received), name, description,
// shield, tags (chips), members, membersFull, score, scoreText, scoreColor, closed}.
QVariantMap rowOf(const QJsonObject& result);

// The rows on show; appended page by page, so that the list keeps its place.
class RowModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { RowRole = Qt::UserRole + 1 };
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void append(const QVariantMap& row);
  void clear();
  const QVariantMap& at(int i) const { return rows_.at(i); }
  int size() const { return int(rows_.size()); }

 private:
  QList<QVariantMap> rows_;
};

class SearchController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
  Q_PROPERTY(int rowCount READ rowCount NOTIFY listChanged)
  Q_PROPERTY(bool loadMoreVisible READ loadMoreVisible NOTIFY listChanged)
  Q_PROPERTY(bool emptyVisible READ emptyVisible NOTIFY listChanged)
  Q_PROPERTY(QString filterLabel READ filterLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY labelsChanged)
  Q_PROPERTY(bool inClan READ inClan CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit SearchController(clan::OnClose onClose);
  QObject* rowsObject() { return &rows_; }
  const RowModel& rows() const { return rows_; }
  int rowCount() const { return rows_.size(); }
  bool loadMoreVisible() const { return loadMore_; }
  bool emptyVisible() const { return empty_; }
  QString filterLabel() const { return filterLabel_; }
  QString statusLabel() const { return QStringLiteral("Status: ") + status_; }
  // The player is in a clan: the home button shows instead of the add button.
  bool inClan() const { return !ownClan_.isEmpty(); }
  bool busy() const { return busy_; }
  // The query that produced the rows on show, and the ids of those rows.
  const getGroupsDB::ClanSearchQuery& listingQuery() const { return listing_; }
  QStringList visited() const { return visited_; }

  // Sends the listing query (the first query at opening).
  void query(bool withVisited);
  Q_INVOKABLE void homePressed();
  Q_INVOKABLE void addPressed();
  Q_INVOKABLE void closePressed();
  Q_INVOKABLE void searchPressed();
  Q_INVOKABLE void tagFilterPressed();
  Q_INVOKABLE void statusPressed();
  Q_INVOKABLE void loadMorePressed();
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);

  // What the pickers and the name entry hand back.
  void statusPicked(std::optional<QString> status);
  void tagPicked(std::optional<QString> tag);
  void nameEntered(std::optional<QString> name);

 signals:
  void listChanged();
  void labelsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void replied(const std::optional<QJsonObject>& reply);
  void failed();
  void addClanRow(const std::optional<QJsonObject>& result, qint64 total);
  void clearClanRows();
  void searchError();
  void setBusy(bool b);
  void closeThenReport(const clan::Report& report);
  void reportThenClose();
  getGroupsDB::ClanSearchQuery listingFromFilters() const;

  clan::OnClose onClose_;
  QString ownClan_;
  RowModel rows_;
  QStringList visited_;
  getGroupsDB::ClanSearchQuery listing_;
  QString status_ = QStringLiteral("All");
  std::optional<QString> tag_;
  QString filterLabel_ = QStringLiteral("Showing All Clans");
  bool loadMore_ = false;
  bool empty_ = false;
  bool busy_ = false;
};

}  // namespace clanSearch
