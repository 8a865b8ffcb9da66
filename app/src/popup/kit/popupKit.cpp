/*
 * Builds, tracks and closes popups, judges their touches, cuts texts by bytes and reads sprite
 * frame tables. Slot::open() builds the view, ties the controller to it and remembers the item.
 * Closing hides and marks that item at once but leaves its deletion to the event loop, so group()
 * and isLive() test the mark as well as the pointer. The frame tables are loaded on first use and
 * kept.
 */
#include "src/popup/kit/popupKit.h"

#include "src/popup/kit/clearOfBanner.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scenes/sceneManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <cmath>

namespace popupKit {
namespace {

// Marks an instance that has been closed but whose deletion waits for the event loop
// (it may be closing from inside one of its own touch handlers).
constexpr char kClosing[] = "_corvanePopupClosing";

QQmlEngine* sharedEngine() {
  // Goes null when the engine is deleted, so the exit routine cannot delete it a second time.
  static QPointer<QQmlEngine> engine;
  if (!engine) {
    engine = new QQmlEngine(QCoreApplication::instance());
    installSpriteImages(engine);
    // Gone while the application still delivers events: once it is being destroyed, the
    // engine's image reader thread can no longer be stopped and the process hangs at exit.
    qAddPostRoutine([] { delete engine.data(); });
  }
  return engine;
}

// Looks at the ancestors too: a popup opened inside another one goes when the outer one closes.
bool isClosing(QQuickItem* item) {
  for (QQuickItem* it = item; it; it = it->parentItem())
    if (it->property(kClosing).toBool()) return true;
  return false;
}

}  // namespace

// The nearest ancestor with an engine wins; items made in C++ may have none.
QQmlEngine* engineFor(QQuickItem* view) {
  for (QQuickItem* it = view; it; it = it->parentItem())
    if (QQmlEngine* engine = qmlEngine(it)) return engine;
  return sharedEngine();
}

QQuickItem* Slot::open(QQuickItem* view, const QString& qmlUrl, QObject* controller,
                       QVariantMap properties) {
  // The old popup goes first, even if the new one then fails to build. From here on the controller
  // belongs to this method: each failure deletes it, so a caller must not use it after a null
  // result.
  close();
  // A popup that no caller inserts stays at the top level, above every scene.
  if (!view) view = corvane::SceneManager::instance().topLayer();
  if (!view) {
    qWarning("popup %s: no view to open in", qPrintable(qmlUrl));
    delete controller;
    return nullptr;
  }
  QQmlEngine* engine = engineFor(view);
  QQmlComponent component(engine, QUrl(qmlUrl));
  if (component.isError()) {
    qWarning("popup %s: %s", qPrintable(qmlUrl), qPrintable(component.errorString()));
    delete controller;
    return nullptr;
  }
  // Creation is split in two so that the parent and `ctl` are in place before completeCreate()
  // evaluates the bindings.
  QObject* object = component.beginCreate(engine->rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    qWarning("popup %s: %s", qPrintable(qmlUrl), qPrintable(component.errorString()));
    delete object;
    delete controller;
    return nullptr;
  }
  // Without this the QML engine's garbage collector could claim the item; its parent `view` is to
  // delete it.
  QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
  item->setParent(view);
  item->setParentItem(view);
  if (controller) {
    // Lets closeInstance() empty the slot along with closing the item.
    if (auto* pc = qobject_cast<PopupController*>(controller)) pc->slot_ = this;
    controller->setParent(item);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    properties.insert(QStringLiteral("ctl"), QVariant::fromValue(controller));
  }
  component.setInitialProperties(item, properties);
  component.completeCreate();
  if (component.isError()) qWarning("popup %s: %s", qPrintable(qmlUrl), qPrintable(component.errorString()));
  // Set last, so code run while the view completes does not yet find it through group().
  group_ = item;
  return item;
}

void Slot::close() {
  QQuickItem* item = group_;
  // Cleared before anything else, so the slot is free although the item lives on until the event
  // loop deletes it.
  group_.clear();
  if (!item || item->property(kClosing).toBool()) return;
  item->setProperty(kClosing, true);
  item->setVisible(false);
  item->setEnabled(false);
  item->deleteLater();
}

QQuickItem* Slot::group() const {
  QQuickItem* item = group_;
  if (!item || isClosing(item)) return nullptr;
  return item;
}

QRectF centredRect(QPointF centre, qreal width, qreal height) {
  return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

bool isTapOutside(QPointF start, QPointF end, const QRectF& area) {
  // A move of 4.9 units still counts as a tap, one of 5 does not. Only the end point is held
  // against the area.
  if (std::abs(end.x() - start.x()) >= 5 || std::abs(end.y() - start.y()) >= 5) return false;
  return end.x() < area.left() || end.x() > area.right() || end.y() < area.top() ||
         end.y() > area.bottom();
}

// A move of exactly 5 stays with the item, although isTapOutside() no longer takes it as a tap.
bool isHandedToList(QPointF start, QPointF end) {
  return std::abs(end.x() - start.x()) > 5 || std::abs(end.y() - start.y()) > 5;
}

int byteLength(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

QString cutToBytes(const QString& text, int maxBytes) {
  const QByteArray utf8 = text.toUtf8();
  if (utf8.size() <= maxBytes) return text;
  // "aé" is three bytes; cut to 2 it would end inside "é", so the cut steps back to 1 and leaves
  // "a".
  int cut = qMax(0, maxBytes);
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return QString::fromUtf8(utf8.left(cut));
}

// The dots come on top of the limit, so the result may take up to maxBytes + 3 bytes.
QString shorten(const QString& text, int maxBytes) {
  if (byteLength(text) <= maxBytes) return text;
  return cutToBytes(text, maxBytes) + QStringLiteral("...");
}

void UrlHandOff::open(const QUrl& url) const {
  if (opener_) opener_(url);
  else QDesktopServices::openUrl(url);
}

}  // namespace popupKit

namespace popupKit {

bool PopupController::isLive() const {
  QQuickItem* item = instance();
  return item && !isClosing(item);
}

void PopupController::closeInstance() {
  QQuickItem* item = instance();
  if (!item) return;
  // The slot may hold a newer popup by now; it is closed through the slot only if it still holds
  // this one.
  if (slot_ && slot_->group_ == item) {
    slot_->close();
    return;
  }
  if (item->property(kClosing).toBool()) return;
  item->setProperty(kClosing, true);
  item->setVisible(false);
  item->deleteLater();
}

void PopupController::setPanelFit(ClearOfBanner* fit) { panelFit_ = fit; }

void PopupController::backdropReleased(qreal startX, qreal startY, qreal endX, qreal endY) {
  if (!isLive()) return;
  QRectF area = tapOutsideArea();
  if (area.isNull()) return;
  // Without a fit, or once the transform is destroyed, the rectangle is used as the subclass gave
  // it.
  if (panelFit_) area = panelFit_->drawnRect(area);
  if (isTapOutside(QPointF(startX, startY), QPointF(endX, endY), area)) tappedOutside();
}

}  // namespace popupKit

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <map>

namespace popupKit {
namespace {

QRectF rectFrom(const QJsonValue& v) {
  // A frame is [x, y, w, h] or {x, y, width|w, height|h}.
  if (v.isArray()) {
    const QJsonArray a = v.toArray();
    if (a.size() >= 4) return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return {};
  }
  const QJsonObject o = v.toObject();
  const double w = o.contains("width") ? o["width"].toDouble() : o["w"].toDouble();
  const double h = o.contains("height") ? o["height"].toDouble() : o["h"].toDouble();
  // A value that is neither array nor object also ends here, since its sizes read as 0.
  if (w <= 0 || h <= 0) return {};
  return QRectF(o["x"].toDouble(), o["y"].toDouble(), w, h);
}

struct Table {
  QList<QRectF> frames;
  QSizeF content;
};

Table loadTable(const QString& sheet) {
  QFile file(QStringLiteral(":/") + sheet + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("sprite sheet %s: frame table missing", qPrintable(sheet));
    return {};
  }
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
  if (err.error != QJsonParseError::NoError) {
    qWarning("sprite sheet %s: frame table is not valid JSON (%s)", qPrintable(sheet), qPrintable(err.errorString()));
    return {};
  }
  const QJsonArray frames = doc.isArray() ? doc.array() : doc.object().value("frames").toArray();
  Table out;
  // An unreadable frame is still added as a null rectangle, so the frames after it keep their
  // numbers.
  for (const QJsonValue& f : frames) out.frames << rectFrom(f);
  const QJsonObject o = doc.object();
  out.content = QSizeF(o.value("contentFrameWidth").toDouble(), o.value("contentFrameHeight").toDouble());
  // A table that is a bare array has no content size: a first frame of 200 x 100 then gives 100 x
  // 50.
  if (out.content.isEmpty() && !out.frames.isEmpty()) out.content = out.frames.first().size() / 2;
  return out;
}

// The image loader's thread reads the tables too; std::map keeps entries in place.
const Table& table(const QString& sheet) {
  static QMutex lock;
  static std::map<QString, Table> cache;
  // Held while loading too, so two threads asking for one sheet do not both read it.
  QMutexLocker hold(&lock);
  auto it = cache.find(sheet);
  // A failed load is kept as an empty table: it warns once and is not tried again.
  if (it == cache.end()) it = cache.emplace(sheet, loadTable(sheet)).first;
  return it->second;
}

}  // namespace

QRectF sheetFrame(const QString& sheet, int number) {
  const Table& t = table(sheet);
  // Frame 1 is the list's first entry; 0 and numbers past the end give a null rectangle.
  if (number < 1 || number > t.frames.size()) return {};
  return t.frames.at(number - 1);
}

int sheetFrameCount(const QString& sheet) { return int(table(sheet).frames.size()); }

QSizeF sheetFrameSize(const QString& sheet) { return table(sheet).content; }

}  // namespace popupKit
