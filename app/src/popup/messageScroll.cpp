/*
 * Shows one note in a popup and reports how it ended through a callback that runs at most once.
 * show() hands a new controller to the single slot; once that opens, opened() puts up an error box
 * if the note lacks a title or a body. Closing and confirmed deletion both empty onClose_ before
 * calling it, so a second close finds nothing to report.
 */
#include "src/popup/messageScroll.h"

#include <QPointer>

#include "src/popup/alertMessage.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace messageScroll {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

std::optional<QString> textField(const QVariantMap& m, const char* key) {
  const QVariant v = m.value(QLatin1String(key));
  // A missing or null field stays without a value, but an empty string counts as present, so a
  // note with an empty body still passes the hasNote_ test.
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}
}  // namespace

NoteItem NoteItem::fromMap(const QVariantMap& m) {
  NoteItem n;
  n.title = textField(m, "title");
  n.body = textField(m, "body");
  bool ok = false;
  const int icon = m.value(QStringLiteral("icon")).toInt(&ok);
  // Without a number here the icon stays unset and iconSource() falls back to icon 1.
  if (ok) n.icon = icon;
  n.created = m.value(QStringLiteral("created"));
  n.sender = textField(m, "sender");
  return n;
}

ReaderController::ReaderController(QString title, std::optional<NoteItem> note, bool canDelete, OnClose onClose)
    : title_(std::move(title)),
      note_(note.value_or(NoteItem{})),
      hasNote_(note && note->title && note->body),
      canDelete_(canDelete),
      onClose_(std::move(onClose)) {}

QString ReaderController::iconSource() const {
  // Icons 1..6 exist; anything else shows the first.
  const int n = note_.icon.value_or(1);
  return QStringLiteral("qrc:/icons/noteIcon%1.png").arg(n >= 1 && n <= 6 ? n : 1);
}

QString ReaderController::date() const { return toLocalTime(note_.created); }

void ReaderController::opened() {
  if (hasNote_ || !isLive()) return;
  QPointer<ReaderController> self(this);
  // The close and delete handlers ignore touches without a complete note, so this box's answer
  // closes the reader. onClose_ is not called on this path.
  alertMessage::show(instance(), QStringLiteral("Error"), QStringLiteral("No content to display"),
                     QStringLiteral("Okay"), std::nullopt, [self](std::optional<QString>) {
                       if (self && self->isLive()) self->closeInstance();
                     });
}

void ReaderController::deletePressed() {
  if (!isLive() || !hasNote_ || !canDelete_) return;
  sfx::play(QStringLiteral("button"));
  QPointer<ReaderController> self(this);
  alertMessage::show(instance(), QStringLiteral("Delete Note"), QStringLiteral("Are you sure you want to delete this note?"),
                     QStringLiteral("Delete"), QStringLiteral("Cancel"), [self](std::optional<QString> label) {
                       // An answer without a label compares unequal to "Delete", so dismissing the
                       // question deletes nothing.
                       if (!self || !self->isLive() || label != QStringLiteral("Delete")) return;
                       // The copy lets the callback run after closeInstance() without touching the
                       // controller again.
                       const OnClose callback = self->onClose_;
                       self->onClose_ = {};
                       self->closeInstance();
                       if (callback) callback(true);
                     });
}

void ReaderController::closePressed() {
  if (!isLive() || !hasNote_) return;
  sfx::play(QStringLiteral("button"));
  const OnClose callback = onClose_;
  onClose_ = {};
  if (callback) callback(std::nullopt);
  closeInstance();
}

QRectF ReaderController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item || !hasNote_) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 480, 640);
}

void ReaderController::tappedOutside() {
  const OnClose callback = onClose_;
  onClose_ = {};
  if (callback) callback(std::nullopt);
  closeInstance();
}

void show(QQuickItem* view, std::optional<QString> title, std::optional<NoteItem> note, bool canDelete,
          OnClose onClose) {
  auto* controller = new ReaderController(title.value_or(QStringLiteral("No Title")), std::move(note), canDelete,
                                          std::move(onClose));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/MessageScroll.qml"), controller)) controller->opened();
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace messageScroll
