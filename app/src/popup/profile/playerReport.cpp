/*
 * Collects a reason and a comment about one player, checks them locally and sends them to the
 * backend. The reason comes back from a picker and the comment arrives with each edit, so both are
 * already stored when Submit is pressed. A refused or failed report leaves the form and its
 * callback in place for another attempt. The callback is emptied when used, so success and cancel
 * cannot both report. Each asynchronous answer first checks that the popup still exists and is
 * live.
 */
#include "src/popup/profile/playerReport.h"

#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace playerReport {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// reasonPicked tests picks against this same list, so an entry added here is both offered and
// accepted.
const QStringList& reasons() {
  static const QStringList list{QStringLiteral("Time Wasting"), QStringLiteral("Harassment"), QStringLiteral("Obscene Language"),
                                QStringLiteral("Display Name"), QStringLiteral("Cheating"),   QStringLiteral("Other")};
  return list;
}

// The order decides which message the player sees: with no reason chosen the comment is not looked
// at, and an empty comment, at 0 bytes, already fails on length before the wording is checked.
std::optional<QString> refusal(const std::optional<QString>& reason, const QString& comment) {
  if (!reason) return QStringLiteral("Please select a reason for reporting this player.");
  const int bytes = popupKit::byteLength(comment);
  if (bytes < kCommentMinBytes || bytes > kCommentMaxBytes)
    return QStringLiteral("Please provide a more detailed reason for reporting this player. Report descriptions must be "
                          "more than 10 characters and less than 256 characters.");
  if (!profanity::check(comment)) return QStringLiteral("Please remove any inappropriate language from your report description.");
  if (!isTextOnly(comment)) return QStringLiteral("Please remove any special characters from your report description.");
  return std::nullopt;
}

ReportController::ReportController(QString playerId, QString displayName, const QVariant& avatarNumber,
                                   const QVariant& avatarFrame, OnDone onDone)
    : playerId_(std::move(playerId)),
      displayName_(popupKit::shorten(displayName, player::kNameMaxBytes)),
      avatar_(popupKit::clampFrame(QStringLiteral("sprites/avatars"), avatarNumber)),
      avatarFrame_(popupKit::clampIndex(avatarFrame, player::kAvatarFrames)),
      onDone_(std::move(onDone)) {
  // Tested after shortening, so the form has a name to show even when the profile gave an empty
  // one.
  if (displayName_.isEmpty()) displayName_ = QStringLiteral("Player");
}

QString ReportController::reasonLabel() const {
  return QStringLiteral("Report Reason: ") + reason_.value_or(QStringLiteral("Touch to Change"));
}

// submitPressed reads only this stored copy, so the page has to report each change before Submit.
void ReportController::commentEdited(const QString& text) { comment_ = text; }

// The input fields stay hidden while the picker is open and come back in its callback, before the
// pick is stored. If the popup has gone by then, the pick is dropped.
void ReportController::reasonPressed() {
  if (!takesInput()) return;
  setFieldsVisible(false);
  sfx::play(QStringLiteral("button"));
  QPointer<ReportController> self(this);
  pickerScroll::show(instance(), QStringLiteral("Reason"), reasons(), [self](std::optional<QString> reason) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    self->reasonPicked(reason);
  });
}

void ReportController::reasonPicked(std::optional<QString> reason) {
  // An unknown text is treated like no pick, and either one clears an earlier choice, so Submit
  // asks for a reason again.
  if (reason && !reasons().contains(*reason)) reason.reset();
  reason_ = reason;
  emit reasonChanged();
}

void ReportController::submitPressed() {
  if (!takesInput()) return;
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  // The checks run before any request. A refusal ends here with a notice whose callback asks for
  // the focus again, while the reason and comment stay as entered.
  if (const auto why = refusal(reason_, comment_)) {
    QPointer<ReportController> self(this);
    tell(QStringLiteral("Error"), *why, instance(), [self] {
      if (self) emit self->focusRequested();
    });
    return;
  }
  send();
}

// Call only after refusal returned nothing: reason_ is dereferenced without a test here, and that
// check is what guarantees it holds a value.
void ReportController::send() {
  setFieldsVisible(false);
  setBusy(true);
  QPointer<ReportController> self(this);
  player::backendClient().sendPlayerReport(
      playerId_, comment_, *reason_,
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // The popup closes and onDone(true) runs from the notice's own callback, not straight from
        // the backend's reply.
        self->tell(QStringLiteral("Thank You"),
                   QStringLiteral("Your report has been submitted. We will review it as soon as possible."), self->instance(),
                   [self] {
                     const OnDone callback = std::exchange(self->onDone_, {});
                     self->closeInstance();
                     if (callback) callback(true);
                   });
      },
      [self](const backend::Error&) {
        // onDone_ is left untouched on failure, so the player can submit again or still cancel.
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->tell(QStringLiteral("Error"), QStringLiteral("Failed to submit report. Please try again later."), self->instance());
      },
      backend::RequestOptions{true, this});
}

// The form sits around the upper third, not the middle: in a 640 by 1200 item the centre is (320,
// 400), giving x 60 to 580 and y 90 to 710.
QRectF ReportController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 3), 520, 620);
}

void ReportController::reportCancel() {
  // Empty once a sent report has taken the callback, in which case nothing is reported here.
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(std::nullopt);
}

void show(QQuickItem* view, const QString& playerId, const QString& displayName, const QVariant& avatarNumber,
          const QVariant& avatarFrame, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/profile/PlayerReport.qml"),
              new ReportController(playerId, displayName, avatarNumber, avatarFrame, std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace playerReport
