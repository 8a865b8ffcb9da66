/*
 * Turns a name, an e-mail and a password into a backend account and makes it the signed-in one.
 * Both ways to submit meet in submit, which runs the local checks before it contacts the backend.
 * On success the old account's slots are reset, the new values are stored, the contact e-mail is
 * sent, and only then does the popup close and report. A refused registration keeps the popup open
 * with its callback intact.
 */
#include "src/popup/register.h"

#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/instructions.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace register_ {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }
}  // namespace

// Returns a text key, not a message; submit looks the text up. The flag is cleared first and set
// only when all three format checks pass: a malformed e-mail gives ValidEmail with the flag false,
// while a name stopped by the word check gives UsernameNotAvailable with it true. The pointer may
// be null.
std::optional<QString> refusal(const QString& username, const QString& email, const QString& password,
                               bool* reachedNameCheck) {
  if (reachedNameCheck) *reachedNameCheck = false;
  if (!isValidUsername(username)) return QStringLiteral("InvalidUsername");
  if (!isValidEmail(email)) return QStringLiteral("ValidEmail");
  if (!isValidPassword(password)) return QStringLiteral("ValidPassword");
  if (reachedNameCheck) *reachedNameCheck = true;
  if (!profanity::check(username) || !isValidUsername(username)) return QStringLiteral("UsernameNotAvailable");
  return std::nullopt;
}

QString refusalKey(int code) {
  switch (code) {
    case backend::errorCodes::EmailAddressNotAvailable: return QStringLiteral("EmailInUse");
    case backend::errorCodes::NameNotAvailable: return QStringLiteral("UsernameNotAvailable");
    case backend::errorCodes::ConnectionError: return QStringLiteral("NoInternet");
    // Codes without a text of their own share this general one.
    default: return QStringLiteral("LoginInvalidParameters");
  }
}

// The early return keeps acceptChanged from firing on each keystroke when the state is the same.
void RegisterController::setAccept(bool a) {
  if (a == acceptEnabled_) return;
  acceptEnabled_ = a;
  emit acceptChanged();
}

// Looks only at whether there is text; the password rules are applied on submit.
void RegisterController::passwordEdited(const QString& text) { setAccept(!text.isEmpty()); }

void RegisterController::panelTapped() { emit keyboardHidden(); }

void RegisterController::errorNotice(const QString& message) { refuse(QStringLiteral("Error"), message, instance()); }

void RegisterController::acceptPressed(const QString& u, const QString& e, const QString& p) {
  if (takesInput() && acceptEnabled_) submit(u, e, p);
}

// Unlike the button, the Return key does not look at acceptEnabled_, so an empty password can get
// this far and is left to the password check in refusal.
void RegisterController::passwordReturn(const QString& u, const QString& e, const QString& p) {
  if (takesInput()) submit(u, e, p);
}

void RegisterController::submit(const QString& username, const QString& email, const QString& password) {
  emit keyboardHidden();
  bool reached = false;
  const auto refused = refusal(username, email, password, &reached);
  if (reached) sfx::play(QStringLiteral("button"));
  if (refused) {
    errorNotice(app().text(*refused));
    return;
  }
  setBusy(true);
  auto& c = backend::BackendClient::instance();
  c.setTitleId(corvane::AppState::backendAppId());
  QPointer<RegisterController> self(this);
  c.registerAccount(
      username, email, password,
      [self, username, email, password](const QJsonObject& reply) {
        if (!self || !self->isLive()) return;
        emit self->keyboardHidden();
        self->setBusy(false);
        // A reply without content counts as a failure although the request itself succeeded.
        // Nothing has been stored at this point, so the previous slots are still as they were.
        if (reply.isEmpty()) {
          self->errorNotice(QStringLiteral("There was an issue creating your account. Please try again."));
          return;
        }
        // A new account starts from the start values, not from the previous account's.
        login::resetAccountSlots();
        app().setClan({});
        saveTable::saveTable(email, stored::kEmail);
        login::keepPassword(password);
        saveTable::saveTable(username, stored::kUsername);
        app().setUsername(username);
        // Without this field neither the slot nor the stored id is written here.
        if (reply.contains(QStringLiteral("BackendId"))) {
          const QString id = reply.value(QStringLiteral("BackendId")).toString();
          app().setBackendId(id);
          saveTable::saveTable(id, stored::kBkId);
        }
        login::applySession(reply);
        // Shared by both outcomes of the contact e-mail request. The popup may have closed in the
        // meantime, so it is checked again, and the callback is moved out before closing so that
        // it can run afterwards.
        auto finish = [self] {
          if (!self || !self->isLive()) return;
          const OnDone callback = std::exchange(self->onDone_, {});
          self->closeInstance();
          if (callback) callback(Signed{app().backendId(), app().username()});
        };
        // The account already exists, so a failure here does not stop the sign-in: both handlers
        // lead to finish.
        backend::BackendClient::instance().setContactEmail(
            email, [finish](const QJsonObject&) { finish(); }, [finish](const backend::Error&) { finish(); },
            backend::RequestOptions{false, self});
      },
      [self](const backend::Error& e) {
        if (!self || !self->isLive()) return;
        self->errorNotice(app().text(refusalKey(e.errorCode)));
        self->setBusy(false);
        emit self->clearPassword();
        // The password field is being emptied, so the button goes off until passwordEdited sees
        // text again.
        self->setAccept(false);
      },
      backend::RequestOptions{true, this});
}

void RegisterController::policyPressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  instructions::show(instance(), QStringLiteral("privatePolicy.html"));
}

// Follows the layout's vertical offset instead of the item's height: with an offset of 0 the area
// runs from y 15 to 795, and with 100 from 115 to 895.
QRectF RegisterController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, app().yOffset() + 405), 500, 780);
}

void RegisterController::reportCancel() {
  // Does nothing when finish has already taken the callback, so a completed registration is not
  // also reported as cancelled.
  if (const OnDone callback = std::exchange(onDone_, {})) callback(std::nullopt);
}

void show(QQuickItem* view, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Register.qml"), new RegisterController(std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace register_
