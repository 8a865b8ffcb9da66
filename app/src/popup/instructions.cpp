#include "src/popup/instructions.h"

#include <QFile>
#include <QRegularExpression>

#include <QBuffer>

#include "src/keys.h"
#include "src/popup/kit/spriteImages.h"

namespace instructions {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

popupKit::UrlHandOff browser;

StatusBar& statusBar() {
  static StatusBar s = [](bool) {};
  return s;
}

// Our pages are plain file names in html/; anything else (folders, "..") is not a page.
bool isPageName(const QString& page) {
  static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+\\.html$"));
  return name.match(page).hasMatch();
}

// The web view cannot reach the app's sprite images: their frames go into the page itself.
QString inlineSprites(QString html) {
  static const QRegularExpression sprite(QStringLiteral("image://sprite/([A-Za-z]+)/(\\d+)"));
  QString out;
  qsizetype last = 0;
  for (auto it = sprite.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    popupKit::sheetImage(m.captured(1), m.captured(2)).save(&buffer, "PNG");
    out += html.mid(last, m.capturedStart() - last);
    out += QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    last = m.capturedEnd();
  }
  return out + html.mid(last);
}

}  // namespace

void setUrlOpener(UrlOpener o) { browser.set(std::move(o)); }
void setStatusBar(StatusBar s) { statusBar() = s ? std::move(s) : StatusBar([](bool) {}); }

QString pageText(const QString& page) {
  if (!isPageName(page)) {
    qWarning("page viewer: \"%s\" is not a page of the app", qPrintable(page));
    return {};
  }
  QFile file(QStringLiteral(":/html/") + page);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("page viewer: page html/%s is missing", qPrintable(page));
    return {};
  }
  // Addresses are settings, not page text: the pages name them by placeholder.
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QStringLiteral("{{WEB_SITE_HOST}}"), QString::fromUtf8(keys::WEB_SITE_HOST));
  text.replace(QStringLiteral("{{SUPPORT_MAIL}}"), QString::fromUtf8(keys::SUPPORT_MAIL));
  return text;
}

ViewerController::ViewerController(QString page) { load(page); }

void ViewerController::load(const QString& page) {
  page_ = page;
  html_ = pageText(page);
  if (useWebView()) html_ = inlineSprites(html_);
  emit pageChanged();
}

QUrl ViewerController::pageUrl() const { return QUrl(QStringLiteral("qrc:/html/") + page_); }

bool ViewerController::useWebView() const {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
  return true;
#else
  return false;
#endif
}

void ViewerController::closePressed() {
  auto* item = qobject_cast<QQuickItem*>(parent());
  if (!item || slot().group() != item) return;
  const bool tall = item->width() > 0 && item->height() / item->width() >= 2.0;
  remove();
  // Start-up hides the status bar on mid-height screens for good; only tall ones get it back.
  if (tall) statusBar()(true);
}

bool ViewerController::linkActivated(const QString& link) {
  const QUrl url(link);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
    browser.open(url);
    return true;
  }
  // Our own pages link to each other by file name.
  if (url.isRelative() && url.host().isEmpty()) {
    const QString name = url.path();
    if (isPageName(name) && QFile::exists(QStringLiteral(":/html/") + name)) {
      load(name);
      return true;
    }
  }
  qWarning("page viewer: link %s ignored", qPrintable(link));
  return false;
}

void show(QQuickItem* view, std::optional<QString> page) {
  auto* controller = new ViewerController(page.value_or(QStringLiteral("instructions.html")));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/Instructions.qml"), controller)) statusBar()(false);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace instructions
