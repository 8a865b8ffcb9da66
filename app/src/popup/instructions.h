#pragma once
// The page viewer: one of the app's own HTML pages over the whole screen, with "Close".
// A platform web view shows it where one exists (Android, iOS); elsewhere Qt's rich-text
// view does. Links to our own pages open in the viewer, links to outside addresses in the
// system browser. No panel, no entrance, no sound, no callback.
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace instructions {

// The pages: "instructions.html" (default), "coc.html", "privatePolicy.html", "partnerSigns.html".
void show(QQuickItem* view, std::optional<QString> page = std::nullopt);
// Closes the viewer; leaves the status bar as it is.
void remove();
QQuickItem* group();

// Opens an outside address in the system browser (QDesktopServices::openUrl by default).
using UrlOpener = popupKit::UrlOpener;
void setUrlOpener(UrlOpener opener);
// Shows (true) or hides (false) the device's status bar; nothing on desktops by default.
using StatusBar = std::function<void(bool visible)>;
void setStatusBar(StatusBar statusBar);

// The text of one of our pages from the resources, or an empty text (and a console
// message) when `page` is not one of them.
QString pageText(const QString& page);

class ViewerController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString page READ page NOTIFY pageChanged)
  Q_PROPERTY(QString html READ html NOTIFY pageChanged)
  Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageChanged)
  Q_PROPERTY(bool useWebView READ useWebView CONSTANT)
 public:
  explicit ViewerController(QString page);
  QString page() const { return page_; }
  QString html() const { return html_; }
  QUrl pageUrl() const;
  bool useWebView() const;

  Q_INVOKABLE void closePressed();
  // A link of the page was followed. Answers true when the viewer handled it (opened our
  // page, or handed an outside address to the browser), false when it was ignored.
  Q_INVOKABLE bool linkActivated(const QString& link);

 signals:
  void pageChanged();

 private:
  void load(const QString& page);
  QString page_;
  QString html_;
};

}  // namespace instructions
