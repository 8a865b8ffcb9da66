/*
 * Edits a working copy of the player's choices beside the stored ones and sends the server only
 * the difference between them. The pickers and the text field change just the working copy;
 * submitPressed ends the text edit, builds the changes, lets refusal check them and hands them to
 * send. A successful answer updates the device first, then closes the popup and passes the changes
 * to onDone. Pickers, messages and requests answer later, so their callbacks hold a QPointer and
 * do nothing to a controller that has gone.
 */
#include "src/popup/profile/playerEdit.h"

#include <QJsonDocument>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerFrame.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace playerEdit {
namespace {
// One slot shared by show, remove and group, created on first use.
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

Choices storedChoices(const QJsonObject& info) {
  // The time of 0 can only affect the last-login text, which is not used here.
  const player::ProfileView v = player::readProfile(info, 0);
  return Choices{v.avatarNumber, v.avatarFrame, v.playerFrame};
}

// An avatar is included even when none was stored before. With stored avatar none and frames 1 and
// 1, picking avatar 3 and player frame 2 gives AvatarUrl "3" and playerFrame "2", with no
// avatarFrame. The about text is not compared with a stored one: its presence alone includes it.
QJsonObject changes(const Choices& stored, const Choices& now, const std::optional<QString>& about) {
  QJsonObject c;
  if (now.avatar && now.avatar != stored.avatar) c.insert(QStringLiteral("AvatarUrl"), QString::number(*now.avatar));
  if (about) c.insert(QStringLiteral("status"), *about);
  if (now.avatarFrame != stored.avatarFrame) c.insert(QStringLiteral("avatarFrame"), QString::number(now.avatarFrame));
  if (now.playerFrame != stored.playerFrame) c.insert(QStringLiteral("playerFrame"), QString::number(now.playerFrame));
  return c;
}

std::optional<Refusal> refusal(const QJsonObject& c) {
  if (c.isEmpty())
    return Refusal{QStringLiteral("No changes to made to your profile. Please make a change before submitting again.")};
  // Only the text needs checking further; picked numbers pass as they are.
  if (!c.contains(QStringLiteral("status"))) return std::nullopt;
  const QString about = c.value(QStringLiteral("status")).toString();
  if (!profanity::check(about))
    return Refusal{QStringLiteral("Player Status Unavailable. Please choose a different player status."), true};
  // The length counts UTF-16 units, so a character outside the basic plane counts as two. Both 3
  // and 128 are accepted.
  if (!isTextOnly(about) || about.size() < kAboutMin || about.size() > kAboutMax)
    return Refusal{QStringLiteral("Player About Me Issue. Please choose a different player about me that is between %1 and %2 "
                                  "characters. No special characters allowed.")
                       .arg(kAboutMin)
                       .arg(kAboutMax)};
  return std::nullopt;
}

void applyOnDevice(const QJsonObject& c) {
  const QJsonValue avatar = c.value(QStringLiteral("AvatarUrl"));
  // A change of text or frames alone leaves the device untouched.
  if (!avatar.isString()) return;
  const int n = avatar.toString().toInt();
  saveTable::saveTable(avatar.toString(), stored::kAvatar);
  if (player::links().setActorAvatar) player::links().setActorAvatar(n);
}

EditController::EditController(const QJsonObject& info, OnDone onDone)
    : stored_(storedChoices(info)), now_(stored_), onDone_(std::move(onDone)) {}

// The typed text counts only once marked. The mark is never taken back, so a field emptied after
// an earlier edit yields an empty status, which refusal turns down as too short.
QJsonObject EditController::pending() const {
  return changes(stored_, now_, aboutMarked_ ? std::optional<QString>(typed_) : std::nullopt);
}

// Hides the fields while a picker is up; the picker's callback must show them again, whether or
// not something was picked.
void EditController::openPicker() {
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  setFieldsVisible(false);
}

void EditController::playerFrameReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesInput() || !inside || popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  openPicker();
  QPointer<EditController> self(this);
  playerFrame::show(instance(), [self](std::optional<int> n) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    if (n) self->playerFramePicked(*n);
  });
}

void EditController::avatarReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesInput() || !inside || popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  openPicker();
  QPointer<EditController> self(this);
  // Before "::" the name avatar means the namespace, while avatar() is the member, which gives 1
  // when no avatar is set. The picker starts from the unsaved choices.
  avatar::show(instance(), avatar(), now_.avatarFrame, [self](std::optional<avatar::Pick> pick) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    if (pick) self->avatarPicked(pick->avatar, pick->avatarFrame);
  });
}

void EditController::avatarPicked(int n, int frame) {
  now_.avatar = n;
  now_.avatarFrame = frame;
  emit choicesChanged();
}

void EditController::playerFramePicked(int n) {
  now_.playerFrame = n;
  emit choicesChanged();
}

void EditController::aboutEdited(const QString& text) { typed_ = text; }

void EditController::aboutEditEnded(const QString& text) {
  typed_ = text;
  if (!text.isEmpty()) aboutMarked_ = true;
}

void EditController::submitPressed(const QString& fieldText) {
  if (!takesInput()) return;
  sfx::play(QStringLiteral("button"));
  // Submit dismisses the keyboard, which ends an edit still under way.
  emit keyboardHidden();
  // Must come before pending(), so that text still being typed is part of what is checked and
  // sent.
  aboutEditEnded(fieldText);
  const QJsonObject c = pending();
  if (const auto r = refusal(c)) {
    QPointer<EditController> self(this);
    const bool focus = r->focusField;
    tell(QStringLiteral("Error"), r->text, instance(), [self, focus] {
      if (self && focus) emit self->focusRequested();
    });
    return;
  }
  send(c);
}

void EditController::send(const QJsonObject& c) {
  setFieldsVisible(false);
  setBusy(true);
  QPointer<EditController> self(this);
  player::backendClient().callServerFunction(
      QStringLiteral("UpdatePlayerProfile"), c,
      [self, c](const std::optional<QJsonObject>& result) {
        // What the backend stored reaches the device even when the editor has gone meanwhile.
        if (result) {
          qInfo("profile stored: %s", QJsonDocument(c).toJson(QJsonDocument::Compact).constData());
          applyOnDevice(c);
        }
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        if (!result) {
          self->tell(QStringLiteral("Error"), QStringLiteral("Failed to update profile. Please try again."), self->instance());
          return;
        }
        // The callback is taken out before closing, so reportCancel finds nothing left to call and
        // onDone cannot also report a cancel. The local copy also stays valid if closing destroys
        // the controller.
        const OnDone callback = std::exchange(self->onDone_, {});
        self->closeInstance();
        if (callback) callback(c);
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->tell(QStringLiteral("Error"), QStringLiteral("Failed to update profile. Please try again."), self->instance());
      },
      backend::RequestOptions{true, nullptr}, true);
}

QRectF EditController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  // Centred a third of the way down: in a 640 by 960 item the centre is (320, 320), so the area
  // spans x 60 to 580 and y 0 to 640.
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 3), 520, 640);
}

void EditController::reportCancel() {
  // Emptying onDone_ first means it is called at most once, even if this runs again.
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(std::nullopt);
}

void show(QQuickItem* view, const QJsonObject& playerInfo, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/profile/PlayerEdit.qml"), new EditController(playerInfo, std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace playerEdit
