#pragma once
// The blocked-players list: loads the blocked profiles from the backend, lists them by
// name and unblocks a tapped one (the whole list is written back as user data "blocked").
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace playerBlocked {
using OnClose = std::function<void()>;  // optional
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();

// The stored form of a block list: the ids joined with ",".
QString joined(const QStringList& ids);
// The block list as the app keeps it: each id once, in the order first seen, without
// empty pieces and without the player's own id (blocking oneself would hide one's own
// chat). Every writer of _BlockList goes through it.
QStringList kept(const QStringList& ids, const QString& ownId);
// A stored "blocked" value as a block list.
QStringList fromStored(const QString& value, const QString& ownId);

class BlockedController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY rowsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit BlockedController(OnClose onClose) : onClose_(std::move(onClose)) {}
  QVariantList rows() const { return rows_; }
  // Rows were drawn (after a successful load); a failed load draws none, not even the empty line.
  bool loaded() const { return loaded_; }
  bool busy() const { return busy_; }
  void load();
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();
  void unblockPlayer(const QString& id, const QString& name);

 signals:
  void rowsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void loadFailed();
  void setBusy(bool b);
  void close();
  OnClose onClose_;
  QVariantList rows_;
  bool loaded_ = false;
  bool busy_ = false;
};
}  // namespace playerBlocked
