#pragma once
// The friends list: the logged-in player's friends from the backend, each with its presence
// from the relay (the most recently seen first), and a search for any player by display
// name. A tapped friend or a found player goes back to the opener as ("search", backend
// player id); the list never opens a profile itself.
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <optional>

#include "platform/realtime/roomPeer.h"
#include "src/popup/kit/popupKit.h"
#include "src/popup/profile/player.h"

namespace friendList {

using OnAction = player::OnAction;
using corvane::platform::realtime::PresenceEntry;

// onAction runs once, when the popup closes: ("search", id) for a tapped friend or a player
// found by the search, an empty action for the close button, a tap outside, or a search
// that found the player's own name.
void show(QQuickItem* view, OnAction onAction);
// Also empties the room client's presence slot when this list filled it.
void remove();
QQuickItem* group();

// Names from other players are capped at this many bytes of UTF-8 before drawing.
inline constexpr int kNameMaxBytes = 32;
// A backend player id longer than this names no one.
inline constexpr int kIdMaxBytes = 64;

// The offline line for a last login `secondsAgo` seconds back: days and hours each rounded
// to the nearest whole number, halves up, the days first.
QString offlineText(qint64 secondsAgo);
// "Chat Lobby" (online, in no room), "In Game" (online, in a room), or empty (offline).
QString presenceText(const PresenceEntry& entry);

struct Friend {
  QString playerId;  // empty: the reply named no one; drawn, but it opens nothing
  QString name = QStringLiteral("Friend");
  int avatar = 1;
  std::optional<qint64> lastLogin;  // seconds since the epoch
  QString status;                   // the presence text; empty when offline or unknown
};
// The reply's friends, the most recently seen first; friends without a readable last
// login come last. Each element is read for what it can give.
QList<Friend> readFriends(const QJsonArray& friends, qint64 nowSeconds);
// The _FriendList entries of the reply, in reply order: {BackendId, TitleDisplayName}.
QVariantList friendEntries(const QJsonArray& friends);
// A row's second line: the presence text, else the offline text ("Offline" without a
// readable last login).
QString secondLine(const Friend& f, qint64 nowSeconds);

class FriendListController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  // The rows, or the "No Friends Found" line, are drawn.
  Q_PROPERTY(bool drawn READ drawn NOTIFY rowsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit FriendListController(OnAction onAction) : onAction_(std::move(onAction)) {}
  ~FriendListController() override;

  QVariantList rows() const { return rows_; }
  bool drawn() const { return drawn_; }
  bool busy() const { return busy_; }
  const QList<Friend>& friends() const { return friends_; }

  void load();
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void searchPressed();
  Q_INVOKABLE void closePressed();
  // A name typed into the search prompt.
  void search(const QString& name);
  // The relay's answer to the presence question.
  void presenceAnswered(int errorCode, const QMap<QString, PresenceEntry>& result);
  // Empties the room client's presence slot when it still holds this list's handler.
  void releasePresence();

 signals:
  void rowsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void loaded(const QJsonObject& reply);
  void askPresence(const QStringList& ids);
  void draw();
  void finish(const player::ProfileAction& action);
  void message(const QString& text);

  OnAction onAction_;
  QList<Friend> friends_;
  QVariantList rows_;
  bool drawn_ = false;
  bool busy_ = false;
  QPointer<corvane::platform::realtime::RoomPeer> asked_;
};

}  // namespace friendList
