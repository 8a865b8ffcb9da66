#pragma once
// The ban notice: the e-mail, the reason and the end of the ban, and a link to the code
// of conduct on the web site. onClose(false) after a tap outside; the close control calls
// nothing.
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace banned {

using OnClose = std::function<void(bool)>;

void show(QQuickItem* view, const QString& email, const QString& reason, const QString& expiry, OnClose onClose);
void remove();
QQuickItem* group();

// The line under the reason: the permanent text, or the end in local time.
QString expiryLine(const QString& expiry);

// Opens a web address in the device's browser (QDesktopServices by default).
using UrlOpener = popupKit::UrlOpener;
void setUrlOpener(UrlOpener opener);

class BannedController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString emailLine READ emailLine CONSTANT)
  Q_PROPERTY(QString reasonLine READ reasonLine CONSTANT)
  Q_PROPERTY(QString expiryLine READ expiryText CONSTANT)
  Q_PROPERTY(QString linkText READ linkText CONSTANT)
 public:
  BannedController(QString email, QString reason, QString expiry, OnClose onClose);
  QString emailLine() const;
  QString reasonLine() const;
  QString expiryText() const { return banned::expiryLine(expiry_); }
  QString linkText() const;
  Q_INVOKABLE void linkPressed();
  Q_INVOKABLE void closePressed();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  QString email_, reason_, expiry_;
  OnClose onClose_;
};

}  // namespace banned
