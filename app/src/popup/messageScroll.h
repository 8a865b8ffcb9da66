#pragma once
// The note reader: one clan note or news item in full, with an optional delete. onClose
// receives true once the user confirmed the deletion (the caller deletes), or no value
// when the reader is closed. The reader itself deletes nothing.
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace messageScroll {

using OnClose = std::function<void(std::optional<bool> deleted)>;

// What the reader shows; title and body are required.
struct NoteItem {
  std::optional<QString> title;
  std::optional<QString> body;
  std::optional<int> icon;   // note icon 1..6
  QVariant created;          // ISO 8601 time text, read as UTC
  std::optional<QString> sender;

  // From a record with the fields title, body, icon, created, sender.
  static NoteItem fromMap(const QVariantMap& m);
};

void show(QQuickItem* view, std::optional<QString> title, std::optional<NoteItem> note, bool canDelete,
          OnClose onClose);
void remove();
QQuickItem* group();

class ReaderController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool hasNote READ hasNote CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
  Q_PROPERTY(QString body READ body CONSTANT)
  Q_PROPERTY(QString iconSource READ iconSource CONSTANT)
  Q_PROPERTY(QString date READ date CONSTANT)
  Q_PROPERTY(QString senderLine READ senderLine CONSTANT)
  Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
 public:
  ReaderController(QString title, std::optional<NoteItem> note, bool canDelete, OnClose onClose);

  bool hasNote() const { return hasNote_; }
  QString title() const { return title_; }
  QString noteTitle() const { return note_.title.value_or(QString()); }
  QString body() const { return note_.body.value_or(QString()); }
  QString iconSource() const;
  QString date() const;
  QString senderLine() const { return QStringLiteral("- ") + note_.sender.value_or(QStringLiteral("Unknown")); }
  bool canDelete() const { return canDelete_; }

  Q_INVOKABLE void deletePressed();
  Q_INVOKABLE void closePressed();
  // Called once the view is built: an incomplete note opens the error box inside it.
  Q_INVOKABLE void opened();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  QString title_;
  NoteItem note_;
  bool hasNote_;
  bool canDelete_;
  OnClose onClose_;
};

}  // namespace messageScroll
