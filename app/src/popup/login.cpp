/*
 * Runs the e-mail login and holds the reply-reading steps that the automatic login shares. A
 * submit sends one login request; its reply is written into the app state and the saved tables,
 * then the clan call follows, and its answer, good or bad, ends the popup. The order matters: old
 * account values are cleared first, then the ids are stored, because the clan call reads them back
 * from the app state. Replies arrive later, so the controller's callbacks hold a QPointer and do
 * nothing once it is gone.
 */
#include "src/popup/login.h"

#include <QJsonArray>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/banned.h"
#include "src/popup/forgotPwd.h"
#include "src/popup/playerBlocked.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace login {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }
backend::BackendClient& client() {
  // The login module sets the title id when it is first used.
  static bool titled = false;
  // Both requests below get the client here, so the title id is set before the first one goes out.
  auto& c = backend::BackendClient::instance();
  if (!titled) {
    c.setTitleId(corvane::AppState::backendAppId());
    titled = true;
  }
  return c;
}
}  // namespace

QStringList splitPieces(const QString& value) { return value.split(QLatin1Char(','), Qt::SkipEmptyParts); }

void resetAccountSlots() {
  app().setTitlePlayerId(QString());
  app().setHighScore(0);
  app().setShadowBan(QVariant());
  app().setBlockList({});
  app().setFriendList({});
}

void applySession(const QJsonObject& reply) {
  const QJsonObject entity = reply.value(QStringLiteral("EntityToken")).toObject().value(QStringLiteral("Entity")).toObject();
  // A reply without the id leaves the present one in place, which is why resetAccountSlots must
  // run before this and not after.
  if (entity.contains(QStringLiteral("Id"))) app().setTitlePlayerId(entity.value(QStringLiteral("Id")).toString());
  if (reply.contains(QStringLiteral("SessionTicket"))) {
    const QString ticket = reply.value(QStringLiteral("SessionTicket")).toString();
    app().setSessionTicket(ticket);
    saveTable::saveTable(ticket, stored::kSessionTicket);
  }
}

void applyStatisticsAndUserData(const QJsonObject& reply) {
  const QJsonObject info = reply.value(QStringLiteral("InfoResultPayload")).toObject();
  for (const QJsonValue& s : info.value(QStringLiteral("PlayerStatistics")).toArray()) {
    const QJsonObject st = s.toObject();
    if (st.value(QStringLiteral("StatisticName")).toString() == QLatin1String("High Score")) {
      app().setHighScore(qint64(st.value(QStringLiteral("Value")).toDouble()));
      break;
    }
  }
  if (!info.contains(QStringLiteral("UserData"))) return;
  const QJsonObject data = info.value(QStringLiteral("UserData")).toObject();
  // Each entry is an object that carries its text under "Value"; an absent entry or a value that
  // is not a string gives nothing.
  auto valueOf = [&](const char* key) -> std::optional<QString> {
    const QJsonValue v = data.value(QLatin1String(key)).toObject().value(QStringLiteral("Value"));
    if (v.isString()) return v.toString();
    return std::nullopt;
  };
  // Three outcomes: no entry keeps the unset value from the reset, a string is stored as that
  // string, and an entry without a string counts as false.
  if (data.contains(QStringLiteral("shadowBan"))) {
    const auto v = valueOf("shadowBan");
    app().setShadowBan(v ? QVariant(*v) : QVariant(false));
  }
  if (const auto v = valueOf("emotes")) {
    saveTable::saveTable(QVariant(splitPieces(*v)), stored::kEmotes);
  }
  if (const auto v = valueOf("blocked"))
    app().setBlockList(playerBlocked::fromStored(*v, reply.value(QStringLiteral("BackendId")).toString()));
}

// The clan map is built afresh from the keys the reply has, so a reply without a group leaves it
// empty, just as a failure does. The friend list is replaced too, with an empty one when "friends"
// is missing.
void applyClanReply(const std::optional<QJsonObject>& functionResult) {
  if (!functionResult) {
    applyClanFailure();
    return;
  }
  const QJsonObject& r = *functionResult;
  QVariantMap clan;
  if (r.contains(QStringLiteral("groupName"))) clan.insert(QStringLiteral("Name"), r.value(QStringLiteral("groupName")).toVariant());
  if (r.contains(QStringLiteral("groupId"))) clan.insert(QStringLiteral("Id"), r.value(QStringLiteral("groupId")).toVariant());
  const QJsonValue details = r.value(QStringLiteral("details"));
  if (details.isObject() && details.toObject().contains(QStringLiteral("sprite")))
    clan.insert(QStringLiteral("Sprite"), details.toObject().value(QStringLiteral("sprite")).toVariant());
  app().setClan(clan);
  app().setFriendList(r.value(QStringLiteral("friends")).toArray().toVariantList());
}

// Leaves the friend list as it is; during a login resetAccountSlots has already emptied it.
void applyClanFailure() { app().setClan({}); }

void clanCall(std::function<void()> done, bool activity, QObject* context) {
  // Both ids are read at the moment of the call, so applySession and setBackendId must have run
  // before.
  QJsonObject params{{QStringLiteral("clientEntityId"), app().titlePlayerId()},
                     {QStringLiteral("backendId"), app().backendId()}};
  // Both callbacks share this one function. Each empties it before running it, so whichever answer
  // comes first runs `done` and a later one finds nothing to run.
  auto once = std::make_shared<std::function<void()>>(std::move(done));
  client().callServerFunction(
      QStringLiteral("GetClientClanDetails"), params,
      [once](const std::optional<QJsonObject>& result) {
        applyClanReply(result);
        if (auto f = std::exchange(*once, {})) f();
      },
      [once](const backend::Error&) {
        applyClanFailure();
        if (auto f = std::exchange(*once, {})) f();
      },
      backend::RequestOptions{activity, context});
}

// Unpacks the backend's error into code, ban reason and ban expiry. `onError` is called without a
// check, so it must not be empty.
void sendLogin(const QString& email, const QString& password, std::function<void(const QJsonObject&)> onSuccess,
               std::function<void(int, const QString&, const QString&)> onError, bool activity, QObject* context) {
  client().loginWithEmail(
      email, password, backend::LoginInfo::all(), std::move(onSuccess),
      [onError](const backend::Error& e) { onError(e.errorCode, e.banReason(), e.banExpiry()); },
      backend::RequestOptions{activity, context});
}

void keepPassword(const QString& password) {
  saveTable::saveCredential(password, stored::kPassword, [](bool stored) {
    if (!stored) tellPasswordNotKept();
  });
}

namespace {
bool& passwordNoticeShown() {
  static bool shown = false;
  return shown;
}
}  // namespace

void tellPasswordNotKept() {
  QQuickItem* top = corvane::SceneManager::instance().topLayer();
  // Without a top layer the notice is not marked as shown, so a later failed save can still bring
  // it up.
  if (passwordNoticeShown() || !top) return;
  passwordNoticeShown() = true;
  // In the top level: it outlives the popup and the launcher, which may both be gone.
  alertMessage::show(top, QStringLiteral("Password"),
                     QStringLiteral("This device has no secure storage for passwords, so your password cannot be "
                                    "remembered. You will need to log in again the next time you open Corvane."),
                     QStringLiteral("Okay"));
}

void resetPasswordNotice() { passwordNoticeShown() = false; }

LoginController::LoginController(OnDone onDone) : onDone_(std::move(onDone)) {
  const QVariant storedEmail = saveTable::loadTable(stored::kEmail);
  if (storedEmail.typeId() == QMetaType::QString && !storedEmail.toString().isEmpty()) {
    email_ = storedEmail.toString();
    focus_ = QStringLiteral("password");
  }
  // The protected store answers later; what the player typed meanwhile stays.
  QPointer<LoginController> self(this);
  saveTable::loadCredential(stored::kPassword, [self](const saveTable::CredentialRead& read) {
    // The read may finish after the popup is gone or closed, after typing has begun or while a
    // login runs; in each case the stored password is dropped.
    if (!self || !self->isLive() || !self->password_.isEmpty() || self->busy()) return;
    const QString stored = read.password.toString();
    if (stored.isEmpty()) return;
    self->password_ = stored;
    emit self->fieldsChanged();
    self->setFocus(QStringLiteral("password"));
  });
}

void LoginController::setFocus(const QString& f) {
  focus_ = f;
  emit focusChanged();
}

void LoginController::emailEdited(const QString& t) {
  email_ = t;
  emit fieldsChanged();
}

void LoginController::passwordEdited(const QString& t) {
  password_ = t;
  emit fieldsChanged();
}

void LoginController::emailReturn() {
  if (!busy()) setFocus(QStringLiteral("password"));
}

void LoginController::acceptPressed() {
  if (takesInput() && acceptEnabled()) submit();
}

void LoginController::passwordReturn() {
  // The return key submits even with an empty password; the backend refuses it then.
  if (takesInput()) submit();
}

void LoginController::panelTapped() { emit keyboardHidden(); }

void LoginController::showLoginAlert(const QString& message) { refuse(QStringLiteral("Alert"), message, instance()); }

// Takes the callback out first, so a cancel reported during or after the close finds none and the
// caller hears one result. On success it runs while the popup is still open; otherwise it runs
// after the close.
void LoginController::finish(std::optional<Signed> result) {
  const OnDone callback = std::exchange(onDone_, {});
  emit keyboardHidden();
  if (result) {
    // onDone first, then the popup closes.
    if (callback) callback(result);
    closeInstance();
  } else {
    closeInstance();
    if (callback) callback(std::nullopt);
  }
}

void LoginController::submit() {
  emit keyboardHidden();
  if (!isValidEmail(email_)) {
    showLoginAlert(app().text(QStringLiteral("ValidEmail")));
    return;
  }
  sfx::play(QStringLiteral("button"));
  setBusy(true);
  // Copies of what is sent: the fields may change before the reply, and the pair that gets saved
  // has to be the one the backend accepted.
  const QString email = email_, password = password_;
  QPointer<LoginController> self(this);
  sendLogin(
      email, password,
      [self, email, password](const QJsonObject& reply) {
        // With the popup gone the reply is dropped before anything is stored, so the previous
        // account's values stay.
        if (!self) return;
        const QString id = reply.value(QStringLiteral("BackendId")).toString();
        if (id.isEmpty()) {
          self->setBusy(false);
          self->showLoginAlert(QStringLiteral("Login failed, please try again."));
          return;
        }
        // Has to come before the writes below; later it would wipe the title player id and the
        // high score that this reply brings.
        resetAccountSlots();
        app().setBackendId(id);
        saveTable::saveTable(email, stored::kEmail);
        keepPassword(password);
        saveTable::saveTable(id, stored::kBkId);
        applySession(reply);
        if (reply.contains(QStringLiteral("InfoResultPayload"))) {
          applyStatisticsAndUserData(reply);
          const QJsonObject info = reply.value(QStringLiteral("InfoResultPayload")).toObject();
          if (info.contains(QStringLiteral("PlayerProfile"))) {
            const QJsonObject profile = info.value(QStringLiteral("PlayerProfile")).toObject();
            // A profile without a display name gives "Player"; a reply without a profile leaves
            // the name unchanged.
            const QString name = profile.contains(QStringLiteral("DisplayName"))
                                     ? profile.value(QStringLiteral("DisplayName")).toString()
                                     : QStringLiteral("Player");
            app().setUsername(name);
            saveTable::saveTable(name, stored::kUsername);
            if (profile.contains(QStringLiteral("AvatarUrl")))
              saveTable::saveTable(profile.value(QStringLiteral("AvatarUrl")).toVariant(), stored::kAvatar);
          }
        }
        // The popup stays busy through this second call. The function also runs after a failed
        // clan call, so the login then completes without a clan.
        clanCall(
            [self] {
              if (!self) return;
              self->setBusy(false);
              self->finish(Signed{app().backendId(), app().username()});
            },
            true, self);
      },
      [self](int code, const QString& reason, const QString& expiry) {
        if (!self) return;
        self->setBusy(false);
        // Every failure empties the password, which also disables the accept button until
        // something is typed.
        self->password_.clear();
        emit self->fieldsChanged();
        if (code == backend::errorCodes::AccountBanned) {
          sfx::play(QStringLiteral("error"));
          QQuickItem* inst = self->instance();
          // Shown in the popup's parent and before finish(), since finish() closes the popup that
          // instance() returns.
          banned::show(inst ? inst->parentItem() : nullptr, self->email_, reason, expiry, [](bool) {});
          self->finish(std::nullopt);
        } else if (code == backend::errorCodes::ConnectionError) {
          self->showLoginAlert(app().text(QStringLiteral("NoInternet")));
        } else {
          self->showLoginAlert(app().text(QStringLiteral("LoginInvalidParameters")));
        }
      },
      true, this);
}

void LoginController::forgotPressed() {
  if (!takesInput()) return;
  sfx::play(QStringLiteral("button"));
  // The fields come back whichever result the other popup reports, provided this one is still
  // live.
  setFieldsVisible(false);
  QPointer<LoginController> self(this);
  forgotPwd::show(instance(), [self](bool) {
    if (self && self->isLive()) self->setFieldsVisible(true);
  });
}

QRectF LoginController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, app().yOffset() + 355), 500, 680);
}

void LoginController::reportCancel() {
  // Empties the callback as it is taken, so a cancel after finish() reports nothing.
  if (const OnDone callback = std::exchange(onDone_, {})) callback(std::nullopt);
}

void show(QQuickItem* view, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Login.qml"), new LoginController(std::move(onDone)));
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace login
