#pragma once
// What every popup module shares: the one live instance of a module, the touch tests of
// the backdrop and the lists, the byte cut of long texts, and the engine popups are built in.
//
// A popup module is a namespace with show(view, ...), remove() and group(), backed by one
// static Slot. show() makes a controller (a PopupController holding the arguments and
// the one callback), and Slot::open() builds the module's QML view inside `view` with
// the controller as `ctl`. The view is layout only: it forwards touches to ctl, which
// plays the sounds, decides, closes its own instance with closeInstance() and calls
// back. QML pieces for views: kit/Backdrop.qml (dims, swallows touches, reports the end
// of a touch for the tap-outside test), kit/Panel.qml (the standard panel with title,
// close button and the entrance animation), kit/Pill.qml, kit/ImageButton.qml.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QQmlEngine;

namespace popupKit {

class PopupController;
class ClearOfBanner;

// The live instance of one popup module. The instance is created inside the caller's
// view item and owned by it, so destroying the view destroys the popup too; group()
// then answers null, as it does after close().
class Slot {
 public:
  // Closes a live instance (no callback), then builds `qmlUrl` inside `view` (null: the
  // top level above every scene) with the
  // given controller (exposed to the view as `ctl`, owned by the instance) and initial
  // properties. Returns the new group, or null when the view cannot be built.
  QQuickItem* open(QQuickItem* view, const QString& qmlUrl, QObject* controller,
                   QVariantMap properties = {});
  // Destroys the live instance, if any, without calling anything.
  void close();
  // The live instance's group, or null when none is open or it went with its view.
  QQuickItem* group() const;

 private:
  friend class PopupController;
  QPointer<QQuickItem> group_;
};

// The engine a popup is built in: the one that built `view` or one of its ancestors,
// else a shared engine of the kit.
QQmlEngine* engineFor(QQuickItem* view);

// A tap outside: the touch ended less than 5 units from its start along each axis, and
// outside the test rectangle `area` (on its edge counts as inside).
bool isTapOutside(QPointF start, QPointF end, const QRectF& area);
// The rectangle of `width` x `height` centred on `centre`.
QRectF centredRect(QPointF centre, qreal width, qreal height);

// A touch on an item of a scrolling list that moved more than 5 units along either axis
// belongs to the list, which scrolls; it selects nothing.
bool isHandedToList(QPointF start, QPointF end);

// Cuts `text` to at most `maxBytes` bytes of UTF-8 without splitting a character.
QString cutToBytes(const QString& text, int maxBytes);
// A text longer than `maxBytes` bytes becomes its first `maxBytes` bytes and "...".
QString shorten(const QString& text, int maxBytes);

// Byte length of the text as UTF-8.
int byteLength(const QString& text);

// Where a popup hands an outside address (a web page, a mail to write): the device's
// browser or mail composer, unless a test put a recorder in their place.
using UrlOpener = std::function<void(const QUrl&)>;
class UrlHandOff {
 public:
  void open(const QUrl& url) const;
  // An empty opener gives the address to the device again.
  void set(UrlOpener opener) { opener_ = std::move(opener); }

 private:
  UrlOpener opener_;
};

}  // namespace popupKit

namespace popupKit {

// The C++ side of a popup's view: the view calls it on touches, it decides what happens.
// Subclasses name their test rectangle for the tap outside (a null rectangle: none).
class PopupController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The end of a touch on the backdrop, in the popup's coordinates (content units).
  Q_INVOKABLE void backdropReleased(qreal startX, qreal startY, qreal endX, qreal endY);

  // The instance this controller belongs to (its parent), or null.
  QQuickItem* instance() const { return qobject_cast<QQuickItem*>(parent()); }
  // True while the instance is open: not closed, not going with a closed parent popup.
  bool isLive() const;
  // The rule that draws this popup's panel clear of the banner (kit/clearOfBanner.h); the
  // tap-outside test maps its rectangle through it, so that the test follows the drawn panel.
  void setPanelFit(ClearOfBanner* fit);

 protected:
  // Closes this controller's own instance (never another one of the same module).
  void closeInstance();
  virtual QRectF tapOutsideArea() const { return {}; }
  virtual void tappedOutside() {}

 private:
  friend class Slot;
  Slot* slot_ = nullptr;
  QPointer<ClearOfBanner> panelFit_;
};

}  // namespace popupKit

namespace popupKit {

// Rectangle of frame `number` (1-based) of a sprite sheet, from its frame table
// "<sheet>.json" in the resources (sheet as "sprites/avatars"); a null rectangle when the
// table or the frame is missing.
QRectF sheetFrame(const QString& sheet, int number);
// How many frames the sheet's frame table lists (0 without a table).
int sheetFrameCount(const QString& sheet);
// The size in content units of one frame of the sheet (its table's content frame size,
// else half its pixel size: the art is drawn at two pixels per unit).
QSizeF sheetFrameSize(const QString& sheet);

}  // namespace popupKit
