#pragma once
// The Game Center: the lobby's online rooms, one row each, with the joining rules (open,
// visible, not full, the required score, the password), and the ways on to Create Game and
// Quick Play. The home scene feeds it every change of the lobby's room list while it is
// shown. Rows are only ever added; a room that goes keeps its row, marked as gone.
#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QQuickItem>
#include <functional>
#include <vector>

#include "src/popup/kit/popupKit.h"
#include "src/scripts/roomSettings.h"

namespace gameModes {

using corvane::platform::realtime::RoomListEntry;
using corvane::platform::realtime::RoomMap;

// What the player chose: "create", "quickPlay", "search" (with the room's name and, for a
// room with a password, the typed password in lower case), or an empty action when closed.
struct Result {
  QString action;
  QString roomName;
  QString password;
};
using OnDone = std::function<void(const Result&)>;

// Opens the Game Center inside `parent` (null: the top level), replacing an earlier one.
void show(QQuickItem* parent, OnDone onDone);
// The room list's changes; nothing while the Game Center is not shown.
void addRoom(const QString& name, const RoomListEntry& entry);
void updateRoom(const QString& name, const RoomListEntry& entry);
void removeRoom(const QString& name, const RoomListEntry& entry);
bool isShown();
// Closes it without calling onDone.
void remove();
QQuickItem* group();

// Where the Game Center reads the lobby when it opens (the app's room client by default).
struct Links {
  std::function<bool()> isConnectedToMatchmaking;
  std::function<RoomMap()> roomList;
  static Links defaults();
};
void setLinks(Links links);

// The rows of the list, in the order they were added.
class RoomRows : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    NameRole = Qt::UserRole + 1,
    HostRole,
    AvatarRole,
    PlayersRole,
    AvailableRole,
    RuleLabelRole,
    ScoreRole,
    ScoreFillRole,
    LockedRole,
  };
  struct Row {
    roomSettings::RoomView room;
    QString playersText;
    bool available = true;
    bool gone = false;
  };

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A row for a room that may be listed (a name and a host); a room listed already is
  // refreshed in its place. True when a row was appended.
  bool add(const RoomListEntry& entry);
  // The first row of the name: seats from property `playerMax`, availability from the
  // count and the open and visible flags.
  void update(const QString& name, const RoomListEntry& entry);
  // The first row of the name: unavailable, "Game no longer available".
  void markGone(const QString& name);
  // Fills an empty model at once (on opening).
  void fill(const RoomMap& rooms);

  const Row* at(int index) const;
  int count() const { return int(rows_.size()); }
  int indexOf(const QString& name) const { return byName_.value(name, -1); }

 private:
  static Row rowFor(const RoomListEntry& entry);
  void changed(int index);

 signals:
  void countChanged();

 private:
  std::vector<Row> rows_;
  QHash<QString, int> byName_;
};

class GameCenterController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(gameModes::RoomRows* rows READ rows CONSTANT)
  // Where the view lays the panel out (its list gives way on short screens); the tap-outside test
  // needs it.
  Q_PROPERTY(QRectF panelRect READ panelRect WRITE setPanelRect NOTIFY panelRectChanged)
 public:
  explicit GameCenterController(OnDone onDone);
  RoomRows* rows() { return &rows_; }
  QRectF panelRect() const { return panelRect_; }
  void setPanelRect(const QRectF& r);

  Q_INVOKABLE void joinPressed(int index);
  Q_INVOKABLE void rulesPressed(int index);
  Q_INVOKABLE void infoPressed();
  Q_INVOKABLE void quickPlayReleased(bool inside);
  Q_INVOKABLE void createReleased(bool inside);
  Q_INVOKABLE void closePressed();

  void addRoom(const RoomListEntry& entry);
  void updateRoom(const QString& name, const RoomListEntry& entry) { rows_.update(name, entry); }
  void removeRoom(const QString& name) { rows_.markGone(name); }

 signals:
  // A row was appended: the view scrolls to the end unless the player holds the list.
  void rowAdded();
  void panelRectChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void finish(const Result& result);
  RoomRows rows_;
  OnDone onDone_;
  QRectF panelRect_;
};

}  // namespace gameModes
