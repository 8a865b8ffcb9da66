#pragma once
// The Home Menu: sound switch, wallpaper, card decks, blocked players, support mail, the
// three pages, Logout and Delete Account. onClose(true) after Logout or a completed
// deletion, onClose(false) from the close button, onClose(nothing) from a tap outside.
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace settings {

using OnClose = std::function<void(std::optional<bool>)>;
void show(QQuickItem* view, const QString& displayName, OnClose onClose);
void remove();
QQuickItem* group();

// The support mail's address: a mailto: with subject and body.
QUrl supportMail(const QString& playerId);
// Opens a mailto: address in the platform's mail composer (QDesktopServices by default).
using MailOpener = popupKit::UrlOpener;
void setMailOpener(MailOpener opener);
// Logout and a completed deletion: the stored account files, then the slots.
void clearSignedIn();

class SettingsController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit SettingsController(OnClose onClose);
  QStringList items() const;
  bool busy() const { return busy_; }
  QString playerId() const { return playerId_; }
  // The end of a touch on item `index` (press and release in popup coordinates).
  Q_INVOKABLE void itemReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();
  void runItem(int index);

 signals:
  void itemsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void toggleSound();
  void logout();
  void deleteAccount();
  void sendDeletion();
  void deletionFailed();
  void endSignedIn();
  void setBusy(bool b);
  OnClose onClose_;
  QString playerId_;
  bool soundOn_ = true;
  bool busy_ = false;
};

}  // namespace settings
