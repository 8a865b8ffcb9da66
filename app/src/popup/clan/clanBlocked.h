#pragma once
// The clan's blocked list ("Blocked"), for its leader: the players a leader blocked, by
// name; tapping one asks, lifts the block on the clan's group and reads the list again.
#include <QJsonObject>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <functional>

#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanBlocked {

using OnClose = std::function<void()>;

// Only the view's `id` is read. onClose runs when the list closes (its X or a tap outside).
void show(QQuickItem* view, const clan::ClanView& clan, OnClose onClose);
void remove();
QQuickItem* group();

inline const QString kLoadFailed = QStringLiteral("Unable load Blocked Players list.");
inline const QString kUnblockFailed = QStringLiteral("Unable to unblock player, please try again later.");

struct BlockedPlayer {
  QString id;    // title player id
  QString name;  // "Player" when the profile has none
};
// The rows of a GetBlockedProfiles result, in its order (no `Profiles`: none).
QList<BlockedPlayer> readBlocked(const QJsonObject& result);

class ClanBlockedController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY rowsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  ClanBlockedController(QString groupId, OnClose onClose) : groupId_(std::move(groupId)), onClose_(std::move(onClose)) {}
  // {DisplayName, Id} of each row.
  QVariantList rows() const;
  // The first load has answered: its rows, or "No Players Found", are drawn.
  bool loaded() const { return loaded_; }
  bool busy() const { return busy_; }
  const QList<BlockedPlayer>& players() const { return players_; }

  void load();
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void rowsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void unblock(const BlockedPlayer& player);
  void setBusy(bool b);
  void message(const QString& text);
  void close();
  QString groupId_;
  OnClose onClose_;
  QList<BlockedPlayer> players_;
  bool loaded_ = false;
  bool busy_ = false;
};

}  // namespace clanBlocked
