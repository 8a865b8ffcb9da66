/*
 * Puts message boxes over popups with native fields and gives account popups their common busy and
 * cancel rules. messageOverFields() hides the fields, opens the box and brings the fields back
 * from the box's callback; refuse() and tell() run an AccountController's own field visibility
 * through it. The close button and the tap outside both report a cancel, but in orders that can
 * differ.
 */
#include "src/popup/kit/fieldPopup.h"

#include <QPointer>

#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/scripts/sfx.h"

namespace popupKit {

void refuseOverFields(PopupController* popup, QQuickItem* view, const QString& title, const QString& text,
                      std::function<void(bool)> showFields) {
  sfx::play(QStringLiteral("error"));
  messageOverFields(popup, view, title, text, std::move(showFields));
}

void messageOverFields(PopupController* popup, QQuickItem* view, const QString& title, const QString& text,
                       std::function<void(bool)> showFields, std::function<void()> closed) {
  if (showFields) showFields(false);
  // The popup may be gone before the box closes. The guarded pointer covers deletion and isLive()
  // covers a popup closed but not yet deleted; the callbacks that capture the controller rely on
  // both.
  QPointer<PopupController> live(popup);
  alertMessage::show(view, title, text, QStringLiteral("Okay"), std::nullopt,
                     [live, showFields, closed](std::optional<QString>) {
                       if (!live || !live->isLive()) return;
                       if (showFields) showFields(true);
                       if (closed) closed();
                     });
}

QString AccountController::text(const QString& key) const { return corvane::AppState::instance().text(key); }

void AccountController::setFieldsVisible(bool visible) {
  if (visible == fieldsVisible_) return;
  fieldsVisible_ = visible;
  emit fieldsVisibleChanged();
}

void AccountController::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void AccountController::refuse(const QString& title, const QString& message, QQuickItem* view) {
  refuseOverFields(this, view, title, message, [this](bool shown) { setFieldsVisible(shown); });
}

void AccountController::tell(const QString& title, const QString& message, QQuickItem* view,
                             std::function<void()> closed) {
  messageOverFields(this, view, title, message, [this](bool shown) { setFieldsVisible(shown); }, std::move(closed));
}

void AccountController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  if (closeReports_ == CloseReports::BeforeClosing) {
    reportCancel();
    closeInstance();
  } else {
    // Closing only schedules the deletion, so this object can still report afterwards.
    closeInstance();
    reportCancel();
  }
}

void AccountController::tappedOutside() {
  // While the busy indicator shows the popup takes no touches.
  if (busy_) return;
  // Reports before closing whatever closeReports_ says, and without a sound.
  reportCancel();
  emit keyboardHidden();
  closeInstance();
}

}  // namespace popupKit
