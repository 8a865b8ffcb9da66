#pragma once
// Popups with native text fields. Native fields draw above every other display object, so
// a popup hides its fields while a message box stands over it, and shows them again when
// the box closes.
#include <QQuickItem>
#include <QString>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace popupKit {

// A refused entry or a failed request: plays "error", calls showFields(false) and opens
// the message box `title` / `text` with the single pill "Okay" inside `view` (null: the
// top level). When the box closes, by its pill or its close button, showFields(true)
// runs, provided `popup` is still open.
void refuseOverFields(PopupController* popup, QQuickItem* view, const QString& title, const QString& text,
                      std::function<void(bool shown)> showFields);
// The same box without a sound; after showFields(true), `closed` runs (popup still open).
void messageOverFields(PopupController* popup, QQuickItem* view, const QString& title, const QString& text,
                       std::function<void(bool shown)> showFields, std::function<void()> closed = {});

// An account popup of the launcher (login, registration, password recovery): its fields
// hide under its message boxes; while its request runs it is busy and takes no touches;
// the close button and a tap outside report a cancel through its one callback.
class AccountController : public PopupController {
  Q_OBJECT
  Q_PROPERTY(bool fieldsVisible READ fieldsVisible NOTIFY fieldsVisibleChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  bool fieldsVisible() const { return fieldsVisible_; }
  bool busy() const { return busy_; }
  // A text of the text table.
  Q_INVOKABLE QString text(const QString& key) const;
  // Plays "button", dismisses the keyboard, closes the popup and reports the cancel.
  Q_INVOKABLE void closePressed();

 signals:
  void fieldsVisibleChanged();
  void busyChanged();
  // No field keeps the keyboard focus, so the keyboard goes away.
  void keyboardHidden();

 protected:
  // Whether the close button reports the cancel after closing the popup or before.
  enum class CloseReports { AfterClosing, BeforeClosing };
  explicit AccountController(CloseReports closeReports = CloseReports::AfterClosing) : closeReports_(closeReports) {}

  // Open and not busy.
  bool takesTouches() const { return isLive() && !busy_; }
  // Open, not busy and the fields on show: what they hold may be submitted.
  bool takesInput() const { return takesTouches() && fieldsVisible_; }
  void setFieldsVisible(bool visible);
  void setBusy(bool busy);
  // refuseOverFields with this popup's fields; the box stands in `view`.
  void refuse(const QString& title, const QString& text, QQuickItem* view);
  // messageOverFields with this popup's fields.
  void tell(const QString& title, const QString& text, QQuickItem* view, std::function<void()> closed = {});

  // Calls the callback with its no-value outcome, unless it has run already.
  virtual void reportCancel() = 0;
  // Reports the cancel, dismisses the keyboard and closes; nothing while busy.
  void tappedOutside() override;

 private:
  CloseReports closeReports_;
  bool fieldsVisible_ = true;
  bool busy_ = false;
};

}  // namespace popupKit
