/*
 * Keeps the list of online rooms on screen and turns the player's choice into one Result. A new
 * controller copies the lobby's rooms through links(); later changes come in through addRoom(),
 * updateRoom() and removeRoom(), which drop them unless shown() finds a live controller. RoomRows
 * pairs the rows with a hash from name to index. Rows are not erased or reordered while the list
 * is open, so those indexes, and the ones the view passes back, stay right. The player's ways out
 * meet in finish().
 */
#include "src/popup/gameModes.h"

#include <QPointer>

#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/customRules.h"
#include "src/popup/instructions.h"
#include "src/popup/textEntry.h"
#include "src/scripts/client.h"
#include "src/scripts/sfx.h"

namespace gameModes {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
Links& links() {
  static Links l = Links::defaults();
  return l;
}
QPointer<GameCenterController>& live() {
  static QPointer<GameCenterController> c;
  return c;
}
// The QPointer turns null once the controller is destroyed; isLive() also rules out one that still
// exists but is no longer live.
GameCenterController* shown() {
  GameCenterController* c = live();
  return c && c->isLive() ? c : nullptr;
}

QString playersText(int count, int max) { return QStringLiteral("Players: %1/%2").arg(count).arg(max); }
}  // namespace

// The client is asked when a link is called, not when it is built, so each opening reads the
// current state. The room list comes back as a copy.
Links Links::defaults() {
  return Links{[] { return corvane::client::instance().isConnectedToMatchmaking(); },
               [] { return corvane::client::instance().roomList; }};
}
// An empty link falls back to its default, so the controller can call both without a test, and
// setLinks({}) restores the defaults. A change counts from the next opening on.
void setLinks(Links l) {
  const Links d = Links::defaults();
  if (!l.isConnectedToMatchmaking) l.isConnectedToMatchmaking = d.isConnectedToMatchmaking;
  if (!l.roomList) l.roomList = d.roomList;
  links() = std::move(l);
}

// ------------------------------------------------------------------ rows

int RoomRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QHash<int, QByteArray> RoomRows::roleNames() const {
  return {{NameRole, "name"},           {HostRole, "host"},   {AvatarRole, "avatar"},
          {PlayersRole, "players"},     {AvailableRole, "available"}, {RuleLabelRole, "ruleLabel"},
          {ScoreRole, "score"},         {ScoreFillRole, "scoreFill"}, {LockedRole, "locked"}};
}

QVariant RoomRows::data(const QModelIndex& index, int role) const {
  const Row* row = at(index.row());
  if (!row || index.column() != 0) return {};
  const roomSettings::RoomView& r = row->room;
  switch (role) {
    case NameRole:
      return r.name;
    case HostRole:
      return r.host;
    case AvatarRole:
      return r.avatar;
    // Read from the row, not built from the room: markGone() replaces this text while the room's
    // own data stays.
    case PlayersRole:
      return row->playersText;
    case AvailableRole:
      return row->available;
    case RuleLabelRole:
      return r.ruleLabel();
    case ScoreRole:
      return QString::number(r.minScore);
    case ScoreFillRole:
      return roomSettings::tierFill(roomSettings::scoreTier(r.minScore), QColor::fromRgbF(0, 0, 0, 0.2f));
    case LockedRole:
      return r.hasPassword;
    default:
      return {};
  }
}

// Null for an index out of range, such as the -1 of an invalid model index. The pointer leads into
// rows_, so a later add() or fill() can leave it dangling; use it at once.
const RoomRows::Row* RoomRows::at(int index) const {
  return index >= 0 && index < int(rows_.size()) ? &rows_[std::size_t(index)] : nullptr;
}

RoomRows::Row RoomRows::rowFor(const RoomListEntry& entry) {
  Row row;
  row.room = roomSettings::RoomView::from(entry);
  row.playersText = playersText(row.room.playerCount, row.room.maxPlayers);
  row.available = row.room.available();
  return row;
}

// No roles are named, which tells the views to read the whole row again.
void RoomRows::changed(int index) {
  const QModelIndex i = this->index(index);
  emit dataChanged(i, i);
}

bool RoomRows::add(const RoomListEntry& entry) {
  Row row = rowFor(entry);
  // An entry that fails this test changes nothing, even when its room already has a row.
  if (!row.room.listable()) return false;
  const int existing = indexOf(row.room.name);
  if (existing >= 0) {
    // Listed again (after a relay reconnect, or back in the lobby): one row, refreshed.
    rows_[std::size_t(existing)] = std::move(row);
    changed(existing);
    return false;
  }
  const int at = int(rows_.size());
  beginInsertRows({}, at, at);
  // The name has to be stored before the row is moved from on the next line.
  byName_.insert(row.room.name, at);
  rows_.push_back(std::move(row));
  endInsertRows();
  emit countChanged();
  return true;
}

void RoomRows::fill(const RoomMap& rooms) {
  beginResetModel();
  rows_.clear();
  byName_.clear();
  rows_.reserve(std::size_t(rooms.size()));
  for (const RoomListEntry& e : rooms) {
    Row row = rowFor(e);
    if (!row.room.listable()) continue;
    // A name met twice keeps its first place and its last data: A, B, A gives two rows, the second
    // A at 0 and B at 1.
    const int existing = byName_.value(row.room.name, -1);
    if (existing >= 0) {
      rows_[std::size_t(existing)] = std::move(row);
      continue;
    }
    byName_.insert(row.room.name, int(rows_.size()));
    rows_.push_back(std::move(row));
  }
  endResetModel();
  emit countChanged();
}

// Refreshes only what changes while a room waits; host, rules, score and password flag keep the
// values they were listed with, and an unknown name adds no row. With 3 players, a playerMax of 4
// and both flags set, the row reads "Players: 3/4" and can be joined; a fourth player makes it
// unavailable.
void RoomRows::update(const QString& name, const RoomListEntry& entry) {
  const int i = indexOf(name);
  if (i < 0) return;
  Row& row = rows_[std::size_t(i)];
  const roomSettings::RoomView now = roomSettings::RoomView::from(entry);
  row.room.playerCount = now.playerCount;
  row.room.isOpen = now.isOpen;
  row.room.isVisible = now.isVisible;
  row.playersText = playersText(now.playerCount, now.playerMax);
  row.available = now.playerCount < now.playerMax && now.isOpen && now.isVisible;
  // An update after markGone() brings the row back.
  row.gone = false;
  changed(i);
}

// The row stays so that the indexes after it do not shift. Its room data stays too, so the rules
// of a gone room can still be opened, while joinPressed() refuses it.
void RoomRows::markGone(const QString& name) {
  const int i = indexOf(name);
  if (i < 0) return;
  Row& row = rows_[std::size_t(i)];
  row.available = false;
  row.gone = true;
  row.playersText = QStringLiteral("Game no longer available");
  changed(i);
}

// ------------------------------------------------------------------ controller

GameCenterController::GameCenterController(OnDone onDone) : onDone_(std::move(onDone)) {
  // Without a connection the list opens empty and fills through addRoom().
  if (links().isConnectedToMatchmaking()) rows_.fill(links().roomList());
}

void GameCenterController::addRoom(const RoomListEntry& entry) {
  if (rows_.add(entry)) emit rowAdded();
}

// Emptying onDone_ first makes a second call harmless. The result is read after closeInstance(),
// so it must not refer to anything the controller owns.
void GameCenterController::finish(const Result& result) {
  const OnDone callback = std::exchange(onDone_, {});
  closeInstance();
  if (callback) callback(result);
}

void GameCenterController::joinPressed(int index) {
  const RoomRows::Row* row = rows_.at(index);
  if (!isLive() || !row || !row->available) return;
  sfx::play(QStringLiteral("button"));
  // The checks hold for the room as it is now; the prompt's answer is not checked again.
  const QString name = row->room.name;
  const qint64 required = row->room.minScore;
  const qint64 high = corvane::AppState::instance().highScore();
  if (!roomSettings::meetsScore(high, required)) {
    alertMessage::show(instance(), QStringLiteral("Cannot Join"), roomSettings::scoreTooLowText(high, required),
                       QStringLiteral("Okay"));
    return;
  }
  if (!row->room.hasPassword) {
    finish(Result{QStringLiteral("search"), name, QString()});
    return;
  }
  // The relay keeps the password and checks it on the join; the typed text goes with it.
  QPointer<GameCenterController> self(this);
  textEntry::show(
      instance(), QStringLiteral("This game is password protected. Enter password to join game."), 0, 32,
      [self, name](std::optional<QString> text) {
        // By the time of the answer the Game Center may be destroyed or closed, or the prompt may
        // have ended without text. An empty text is still an answer and is passed on.
        if (!self || !self->isLive() || !text) return;
        self->finish(Result{QStringLiteral("search"), name, text->toLower()});
      },
      QStringLiteral("Password Required"));
}

void GameCenterController::rulesPressed(int index) {
  const RoomRows::Row* row = rows_.at(index);
  if (!isLive() || !row) return;
  sfx::play(QStringLiteral("button"));
  // The window gets its own copy of the rules, so a refresh of the row cannot change them
  // underneath it.
  customRules::show(instance(), QStringLiteral("Game Rules"), roomSettings::ruleOptions(),
                    std::make_shared<roomSettings::GameRules>(row->room.rules), {}, true);
}

void GameCenterController::infoPressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  instructions::show(instance());
}

void GameCenterController::quickPlayReleased(bool inside) {
  if (!isLive() || !inside) return;
  sfx::play(QStringLiteral("button"));
  finish(Result{QStringLiteral("quickPlay"), {}, {}});
}

void GameCenterController::createReleased(bool inside) {
  if (!isLive() || !inside) return;
  sfx::play(QStringLiteral("button"));
  finish(Result{QStringLiteral("create"), {}, {}});
}

void GameCenterController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish(Result{});
}

// The test keeps a layout that reports the same rectangle again from signalling a change.
void GameCenterController::setPanelRect(const QRectF& r) {
  if (r == panelRect_) return;
  panelRect_ = r;
  emit panelRectChanged();
}

QRectF GameCenterController::tapOutsideArea() const { return panelRect_; }

void GameCenterController::tappedOutside() { finish(Result{}); }

// ------------------------------------------------------------------ module

void show(QQuickItem* parent, OnDone onDone) {
  auto* c = new GameCenterController(std::move(onDone));
  // Set before open(), so room changes that arrive while the view loads can find the new
  // controller; a failed open clears it again.
  live() = c;
  if (!slot().open(parent, QStringLiteral("qrc:/src/popup/GameModes.qml"), c)) live().clear();
}

void addRoom(const QString&, const RoomListEntry& entry) {
  if (GameCenterController* c = shown()) c->addRoom(entry);
}
void updateRoom(const QString& name, const RoomListEntry& entry) {
  if (GameCenterController* c = shown()) c->updateRoom(name.isEmpty() ? entry.name : name, entry);
}
void removeRoom(const QString& name, const RoomListEntry& entry) {
  if (GameCenterController* c = shown()) c->removeRoom(name.isEmpty() ? entry.name : name);
}
bool isShown() { return shown() != nullptr; }
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace gameModes
