/*
 * Runs the home menu: a tap on a row switches the sound, opens another popup or a mail, or starts
 * one of the two ways out of the account. Logout needs one confirmation, deletion needs two and a
 * successful backend reply, and both end in endSignedIn. Rows are known by position alone, so the
 * labels, the enum and the switch must stay in step. While a deletion is being sent the busy flag
 * holds back rows, the close button and taps outside. The close callback is emptied on first use,
 * so the caller hears one result.
 */
#include "src/popup/settings.h"

#include <QPointer>
#include <QUrlQuery>

#include "src/keys.h"
#include "src/appState.h"
#include "src/cloud/deleteBackendMasterAccount.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/deck.h"
#include "src/popup/instructions.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/textEntry.h"
#include "src/popup/wallpaper.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace settings {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
popupKit::UrlHandOff mailer;
// The stored setting is read through the volume it leads to, so the label agrees with what is
// heard.
bool soundIsOff(const QVariant& stored) { return sfx::volumeFromSetting(stored) == 0; }
// The values are row positions: Sound is 0 and Delete is 9, matching the order in items(). Insert
// or move an entry in both places, or a tap will run a neighbour's action.
enum Item { Sound, Wallpaper, Decks, Blocked, Support, Rules, Policy, Conduct, Logout, Delete };
}  // namespace

void setMailOpener(MailOpener o) { mailer.set(std::move(o)); }

QUrl supportMail(const QString& playerId) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromUtf8(keys::SUPPORT_MAIL));
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("subject"),
                 QStringLiteral("Corvane Support - Version: ") + corvane::AppState::appVersion() +
                     QStringLiteral(", Platform:") + corvane::AppState::instance().platform() +
                     QStringLiteral(", User ID: ") + playerId);
  q.addQueryItem(QStringLiteral("body"), QStringLiteral("Corvane Support, \n"));
  // The query text is already percent-encoded, the line break in the body as %0A, so it can be
  // parsed strictly as it stands.
  url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return url;
}

// An invalid QVariant is written over each stored value. The password goes through saveCredential,
// unlike the other three. The sound setting is not an account value and survives, so the next
// player on this device keeps it.
void clearSignedIn() {
  saveTable::saveTable(QVariant(), stored::kUsername);
  saveTable::saveTable(QVariant(), stored::kEmail);
  saveTable::saveCredential(QVariant(), stored::kPassword);
  saveTable::saveTable(QVariant(), stored::kBkId);
  corvane::AppState::instance().clearAccount();
}

SettingsController::SettingsController(OnClose onClose) : onClose_(std::move(onClose)) {
  const QVariant id = saveTable::loadTable(stored::kBkId);
  // A missing id and an empty one both count as Guest, which is then the user id quoted in the
  // support mail.
  playerId_ = id.isValid() && !id.toString().isEmpty() ? id.toString() : QStringLiteral("Guest");
  soundOn_ = !soundIsOff(saveTable::loadTable(stored::kSoundOff));
}

QStringList SettingsController::items() const {
  return {soundOn_ ? QStringLiteral("Sound: On") : QStringLiteral("Sound: Off"),
          QStringLiteral("Wallpaper"),
          QStringLiteral("Card Decks"),
          QStringLiteral("Blocked"),
          QStringLiteral("Support"),
          QStringLiteral("Rules"),
          QStringLiteral("Private Policy"),
          QStringLiteral("Code of Conduct"),
          QStringLiteral("Logout"),
          QStringLiteral("Delete Account")};
}

// Signals only a real change, so the page is not updated for nothing.
void SettingsController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

// A touch counts as a tap only when it ends inside the row and popupKit does not hand the movement
// to the list. Both are settled before the sound plays, so scrolling stays silent and runs
// nothing.
void SettingsController::itemReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!isLive() || busy_ || !inside) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  runItem(index);
}

// Has no live or busy check of its own; itemReleased makes them first. An index outside the enum
// does nothing.
void SettingsController::runItem(int index) {
  QQuickItem* g = instance();
  switch (index) {
    case Sound: toggleSound(); break;
    case Wallpaper: wallpaper::show(g, [] {}); break;
    case Decks: deck::show(g, [] {}); break;
    case Blocked: playerBlocked::show(g, {}); break;
    case Support: mailer.open(supportMail(playerId_)); break;
    case Rules: instructions::show(g, std::nullopt); break;
    case Policy: instructions::show(g, QStringLiteral("privatePolicy.html")); break;
    case Conduct: instructions::show(g, QStringLiteral("coc.html")); break;
    case Logout: logout(); break;
    case Delete: deleteAccount(); break;
    default: break;
  }
}

void SettingsController::toggleSound() {
  // Starts from the stored value, not from soundOn_. The toggle yields both the volume to apply
  // now and the value to save, so the two cannot drift apart.
  const sfx::Toggle t = sfx::toggled(saveTable::loadTable(stored::kSoundOff));
  sfx::setVolume(t.volume);
  saveTable::saveTable(t.stored, stored::kSoundOff);
  soundOn_ = t.volume != 0;
  emit itemsChanged();
}

static QString askText(const QString& question) {
  return QStringLiteral("You are logged in as: ") + corvane::AppState::instance().username() + QStringLiteral(".\n") +
         question;
}

// The order matters: the callback is taken while the controller is certain to exist, the popup
// closes, the account is cleared, and the caller is told last. The caller therefore finds the
// account slots already empty when it receives true.
void SettingsController::endSignedIn() {
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  clearSignedIn();
  if (callback) callback(true);
}

void SettingsController::logout() {
  QPointer<SettingsController> self(this);
  alertMessage::show(instance(), QStringLiteral("Logout"),
                     askText(QStringLiteral("Do you want to log out and return to the start menu?")),
                     QStringLiteral("Cancel"), QStringLiteral("Logout"), [self](std::optional<QString> label) {
                       // Compared with the button's own text, so Cancel or an answer without a
                       // label leaves the player signed in. Change the label above and this text
                       // together.
                       if (self && self->isLive() && label == QStringLiteral("Logout")) self->endSignedIn();
                     });
}

// Two steps guard the deletion: first the Delete button, then the typed word. Nothing is sent
// before both are passed.
void SettingsController::deleteAccount() {
  QPointer<SettingsController> self(this);
  alertMessage::show(
      instance(), QStringLiteral("Delete Account"),
      askText(QStringLiteral("Do you want to permanently delete your account and all of your game data?")),
      QStringLiteral("Cancel"), QStringLiteral("Delete"), [self](std::optional<QString> label) {
        if (!self || !self->isLive() || label != QStringLiteral("Delete")) return;
        textEntry::show(self->instance(), QStringLiteral("Type Delete to permanently delete your account"), 6, 20,
                        [self](std::optional<QString> typed) {
                          if (!self || !self->isLive()) return;
                          // The match is exact, including case: typing delete in small letters, or
                          // closing the entry without a text, plays the error sound and ends the
                          // attempt.
                          if (typed != QStringLiteral("Delete")) {
                            sfx::play(QStringLiteral("error"));
                            return;
                          }
                          self->sendDeletion();
                        },
                        QStringLiteral("Confirm Deletion"));
      });
}

// The menu stays open and the account stays signed in, so the player can try again.
void SettingsController::deletionFailed() {
  sfx::play(QStringLiteral("error"));
  alertMessage::show(instance(), QStringLiteral("Error"),
                     QStringLiteral("Unable to process Delete Account request, please try again or contact support."),
                     QStringLiteral("Okay"), std::nullopt, [](std::optional<QString>) {});
}

// Local data is cleared only after the backend confirms, so a failed request leaves the account
// usable on this device.
void SettingsController::sendDeletion() {
  setBusy(true);
  QPointer<SettingsController> self(this);
  deleteBackendMasterAccount::DeleteAccount(
      deleteBackendMasterAccount::currentRequest(),
      [self](const std::optional<QJsonObject>& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        if (!reply) return;
        // A reply that lacks the success field, or holds something other than true there, reads as
        // false and is shown as a failure.
        if (reply->value(QStringLiteral("success")).toBool()) self->endSignedIn();
        else self->deletionFailed();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->deletionFailed();
      },
      backend::RequestOptions{true, this});
}

void SettingsController::closePressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  // Taken before closing, so the caller can be told once the popup is down.
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback(false);
}

// Centred in the item: at 720 by 1280 the centre is (360, 640), so the area covers x 140 to 580
// and y 290 to 990.
QRectF SettingsController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 440, 700);
}

void SettingsController::tappedOutside() {
  if (busy_) return;
  const OnClose callback = std::exchange(onClose_, {});
  // Here the caller is told before the popup closes, the reverse of closePressed.
  if (callback) callback(std::nullopt);
  closeInstance();
}

void show(QQuickItem* view, const QString&, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Settings.qml"), new SettingsController(std::move(onClose)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace settings
