#pragma once
// The player profile popup: one player's profile fetched by backend player id, with two
// faces. Another player's offers friend, block and report actions; the own profile is the
// account's hub (friends, inbox, the editor, the blocked list, Logout). It reports to its
// opener through onAction.
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace backend {
class BackendClient;
struct Error;
}

namespace player {

// "logout" (argument true), "search" (a backend player id), "update" (the new avatar
// number, or nothing when the avatar did not change); an empty action when closed.
struct ProfileAction {
  QString action;
  QVariant argument;
};
using OnAction = std::function<void(const ProfileAction&)>;

// Opens the profile of `playerId` inside `view` (null: the top level). `own` shows the own
// face. onAction may be empty for another player's profile.
void show(QQuickItem* view, const QString& playerId, bool own, OnAction onAction);
void remove();
QQuickItem* group();

// Whether a seat at a table (its badge, its waiting-room or game-over row) opens its
// player's profile: a human's backend id other than the device's own stored one, and only
// on a signed-in device (a guest has no session for the profile's request).
bool seatOpensProfile(const QString& seatId, bool comp, const QString& storedId);

// What the profile popups reach outside themselves; the own face's screens open through
// slots, so that tests can put recorders in their place.
struct Links {
  // The backend client of the profile popups; null: the app's one client.
  backend::BackendClient* backend = nullptr;
  // The friends list; it reports ("search", backend player id) for a player to show.
  std::function<void(QQuickItem* view, OnAction onReport)> openFriendList;
  // The news inbox.
  std::function<void(QQuickItem* view)> openInbox;
  // The leaderboards, opened in the view the profile was in once the profile has closed.
  std::function<void(QQuickItem* view)> openLeaderboards;
  // A saved avatar for the player's next room (the actor property "avatar").
  std::function<void(int avatar)> setActorAvatar;
  static Links defaults();
};
// Slots left empty take their defaults.
void setLinks(Links links);
const Links& links();
// The profile popups' backend client, its title id set.
backend::BackendClient& backendClient();

// --- the record, read for drawing ---
// Texts from other players are capped at these sizes (bytes of UTF-8) before drawing.
inline constexpr int kNameMaxBytes = 32;
inline constexpr int kAboutMaxBytes = 128;
inline constexpr int kStatNameMaxBytes = 48;
inline constexpr int kStatValueMaxBytes = 32;
inline constexpr int kStatRowsMax = 60;
inline constexpr int kAvatarFrames = 6;
inline constexpr int kPlayerFrames = 3;
inline constexpr int kClanBanners = 4;

struct StatRow {
  QString name;
  QString value;
};

// A PlayerInfo record as the popup draws it. Every field is read for what it can give:
// a missing, wrong-typed or out-of-range value takes its default, a long text is cut.
struct ProfileView {
  bool isPlayer = false;  // a record with `created`; anything else counts as no player
  QString displayName = QStringLiteral("Player");
  std::optional<int> avatarNumber;  // none when absent or not an avatar of the sheet
  int avatar = 1;                   // the frame drawn
  int avatarFrame = 1;
  int playerFrame = 1;
  QString rank;       // "Game Rank: <n>"
  QString lastLogin;  // "Last Login: <time>"
  QString about;
  QString joined;  // "Joined: <Month> <year>"
  bool hasClan = false;
  QString clanName = QStringLiteral("No Clan");
  int clanBanner = 1;
  int clanShield = 1;
  QList<StatRow> stats;
};
ProfileView readProfile(const QJsonObject& data, qint64 nowSeconds, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Last Login: Today" below a day and a half, "Last Login: <d> days ago" (days rounded, halves
// up), "Last Login: Unknown" without a readable time.
QString lastLoginText(const QJsonValue& lastLogin, qint64 nowSeconds);
// "Joined: March 2024" in the zone's local time; "Joined: Unknown" for a time not readable.
QString joinedText(const QJsonValue& created, const QTimeZone& zone);
// "Game Rank: <place + 1>" of the "High Score" entry, "Game Rank: 0" without one.
QString rankText(const QJsonValue& rank);
// One row per statistic, ordered by name with case ignored.
QList<StatRow> statRows(const QJsonValue& statistics);

// The list of the settings button: "Settings" for the own face, "Options" for another's.
QStringList optionsFor(bool isFriend, bool isBlocked);

class PlayerController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool own READ own CONSTANT)
  Q_PROPERTY(bool mirrored READ mirrored CONSTANT)
  Q_PROPERTY(bool loaded READ loaded NOTIFY recordChanged)
  Q_PROPERTY(QVariantMap view READ viewForQml NOTIFY recordChanged)
  Q_PROPERTY(QString friendArea READ friendArea NOTIFY friendAreaChanged)
  Q_PROPERTY(bool offersActions READ offersActions CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  PlayerController(QString playerId, bool own, OnAction onAction);

  bool own() const { return own_; }
  bool mirrored() const { return mirrored_; }
  // A record with `created` was drawn.
  bool loaded() const { return view_.isPlayer; }
  const ProfileView& view() const { return view_; }
  QVariantMap viewForQml() const;
  // Another player's profile: "add" (the Add Friend button), "friends" or "blocked" (the
  // badge); empty on the own face and on a profile of the player's own id.
  QString friendArea() const { return friendArea_; }
  // Friend, block and report are offered: another player's profile, not the own id.
  bool offersActions() const { return !own_ && !isSelfId(); }
  bool busy() const { return busy_; }
  bool isFriend() const { return isFriend_; }
  bool isBlocked() const { return isBlocked_; }
  const QJsonObject& record() const { return record_; }

  void load();
  Q_INVOKABLE void closePressed();
  Q_INVOKABLE void settingsPressed();
  Q_INVOKABLE void pictureReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  // A button inside the scrolling content ("addFriend", "inbox", "friends", "leaderboards").
  Q_INVOKABLE void buttonReleased(const QString& name, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  // A choice of the settings list, as if picked there.
  void choose(const QString& option);

 signals:
  void recordChanged();
  void friendAreaChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool isSelfId() const;
  // The friend area follows isFriend and isBlocked once an action's message has gone.
  void showFriendArea();
  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void draw(const QJsonObject& data);
  void loadFailed();
  void finish(const ProfileAction& action);
  void message(const QString& title, const QString& text, std::function<void()> closed = {});
  void failed(const QString& text);
  // A friend or block request: `send` starts it; on success `stored` changes the app state
  // (even when the popup has gone), `shown` the popup's, then the success text shows and
  // the friend area follows once it is dismissed; on failure `undo` puts the app state back
  // and the failure text shows with the error sound.
  struct Request {
    std::function<void(std::function<void(const QJsonObject&)>, std::function<void(const backend::Error&)>)> send;
    std::function<void()> stored;
    std::function<void(PlayerController&)> shown;
    std::function<void()> undo;
    QString success;
    std::function<QString(const backend::Error&)> failure;
  };
  void request(const Request& r);
  // An empty player id: the action's own refusal, before anything is sent.
  bool refusedWithoutId(const QString& text);
  void befriend();
  void unfriend();
  void block();
  void unblock();
  void openReport();
  void openEditor();
  void openFriendList();
  void logout();

  QString playerId_;
  bool own_;
  OnAction onAction_;
  bool mirrored_;
  bool isFriend_ = false;
  bool isBlocked_ = false;
  QString friendArea_;
  bool busy_ = false;
  QJsonObject record_;
  ProfileView view_;
};

}  // namespace player
