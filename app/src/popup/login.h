#pragma once
// The login popup: e-mail and password, one backend call that also fetches user data,
// profile and statistics, then the clan call; a banned account gets the ban notice.
// Also the reading of the login reply and the clan reply that the launcher's auto-login
// shares.
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "src/popup/kit/fieldPopup.h"

namespace login {

// onDone(backend player id, display name) after a login; onDone(nothing) on cancel or ban.
struct Signed {
  QString backendId;
  QString name;
};
using OnDone = std::function<void(std::optional<Signed> signedIn)>;

void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

// Stores the password for the automatic login; a device that cannot keep it tells the
// player so (once).
void keepPassword(const QString& password);
// Tells the player, once in a run, that this device has no protected store for the
// password. The message box goes to the top level, so it outlives the popup and the scene.
void tellPasswordNotKept();
void resetPasswordNotice();  // tests: as at the start of a run

// --- the login reply, shared with the auto-login ---
// Pieces of a comma-joined value, empty pieces dropped.
QStringList splitPieces(const QString& value);
// Before a reply is applied: slots the reply does not set must not keep another
// account's values (score gates, shadow ban, blocked and friends lists).
void resetAccountSlots();
// The title player id from the reply's entity token and the session ticket (also kept
// in "sessionTicket.json"), each when the reply has it; a registration reply reads alike.
void applySession(const QJsonObject& reply);
// The first "High Score" statistic, user data shadowBan / emotes / blocked, as the
// login reply's InfoResultPayload gives them.
void applyStatisticsAndUserData(const QJsonObject& reply);
// _Clan and _FriendList from the clan call: a function result, none, or a failure.
void applyClanReply(const std::optional<QJsonObject>& functionResult);
void applyClanFailure();
// Sends "GetClientClanDetails" for the app state's ids; `done` runs once, whatever the answer.
void clanCall(std::function<void()> done, bool activity, QObject* context);
// The login request with every extra result.
void sendLogin(const QString& email, const QString& password, std::function<void(const QJsonObject&)> onSuccess,
               std::function<void(int code, const QString& reason, const QString& expiry)> onError, bool activity,
               QObject* context);

class LoginController : public popupKit::AccountController {
  Q_OBJECT
  Q_PROPERTY(QString email READ email NOTIFY fieldsChanged)
  Q_PROPERTY(QString password READ password NOTIFY fieldsChanged)
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY fieldsChanged)
  Q_PROPERTY(QString focusField READ focusField NOTIFY focusChanged)
 public:
  explicit LoginController(OnDone onDone);
  QString email() const { return email_; }
  QString password() const { return password_; }
  bool acceptEnabled() const { return !password_.isEmpty(); }
  QString focusField() const { return focus_; }

  Q_INVOKABLE void emailEdited(const QString& text);
  Q_INVOKABLE void passwordEdited(const QString& text);
  Q_INVOKABLE void emailReturn();
  Q_INVOKABLE void acceptPressed();
  Q_INVOKABLE void passwordReturn();
  Q_INVOKABLE void forgotPressed();
  Q_INVOKABLE void panelTapped();

 signals:
  void fieldsChanged();
  void focusChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void reportCancel() override;

 private:
  void submit();
  void showLoginAlert(const QString& text);
  void setFocus(const QString& f);
  void finish(std::optional<Signed> result);
  OnDone onDone_;
  QString email_, password_;
  QString focus_ = QStringLiteral("email");
};

}  // namespace login
