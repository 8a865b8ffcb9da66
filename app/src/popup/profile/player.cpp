/*
 * Shows a player's profile, the user's own or someone else's, and carries out the actions offered
 * on it. show() opens the popup and load() fetches the record, which readProfile() turns into
 * display values with fallbacks for missing or odd fields. Own profiles lead to the editor, inbox,
 * friends, leaderboards and logout; others to friend, block and report actions, whose changes go
 * through request(). finish() and logout() take onAction_ before closing, so the opener hears at
 * most one result.
 */
#include "src/popup/profile/player.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/alertMessage.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerReport.h"
#include "src/popup/settings.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"
#include "src/scripts/client.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"
#include "src/cloud/cloudRequest.h"

namespace player {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }

// Starts with the defaults on first use. The reference is to the one shared set, which setLinks()
// replaces as a whole.
Links& current() {
  static Links l = Links::defaults();
  return l;
}

// Indexed by month number minus one, so the order must stay that of the calendar.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// A text from outside, cut to `maxBytes` (with "..." when cut); other types give nothing.
std::optional<QString> capped(const QJsonValue& v, int maxBytes) {
  if (!v.isString()) return std::nullopt;
  return popupKit::shorten(v.toString(), maxBytes);
}

// A record's `Value` under `key` of customData.
QJsonValue customValue(const QJsonObject& data, const char* key) {
  // Every missing or mistyped level reads as an empty object, so the result is then an undefined
  // value and needs no checks on the way down.
  return data.value(QStringLiteral("customData")).toObject().value(QLatin1String(key)).toObject().value(QStringLiteral("Value"));
}

// Turns any JSON value into one short text for the statistics list. Text that comes from outside
// is cut to kStatValueMaxBytes, so a huge value cannot fill the popup.
QString valueText(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // Below 9.0e15 a double still holds every whole number exactly and the cast to qint64 cannot
      // overflow. 1500.0 is therefore grouped as a whole number, while 2.5 and 1e16 go on to the
      // general form below.
      if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) return comma_value(qint64(d));
      // QString::number() keeps six significant digits by default, so 3.14159265 becomes
      // "3.14159".
      return popupKit::shorten(QString::number(d), kStatValueMaxBytes);
    }
    case QJsonValue::String: return popupKit::shorten(v.toString(), kStatValueMaxBytes);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object: {
      // QJsonDocument takes an array or an object but not a plain QJsonValue, hence the two forms.
      // Compact output keeps the text on one line.
      const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
      return popupKit::shorten(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)), kStatValueMaxBytes);
    }
    // Null and undefined values are shown as zero.
    default: return QStringLiteral("0");
  }
}

}  // namespace

// ---------------------------------------------------------------- links

Links Links::defaults() {
  Links l;
  l.openFriendList = [](QQuickItem* view, OnAction onReport) { friendList::show(view, std::move(onReport)); };
  l.openInbox = [](QQuickItem* view) { inbox::show(view, [] {}); };
  l.openLeaderboards = [](QQuickItem* view) { hiscore::show(view, {}, {}); };
  l.setActorAvatar = [](int avatar) {
    // Actor properties travel with the next create or join; inside a room they wait.
    corvane::RoomClient& rc = corvane::client::instance();
    if (!rc.isInRoom()) rc.setLocalActorProperty(QStringLiteral("avatar"), avatar);
  };
  return l;
}

void setLinks(Links l) {
  // Empty functions are filled from the defaults, so callers may replace a single link and the
  // rest can be called without a test. The backend member is taken as given.
  const Links d = Links::defaults();
  if (!l.openFriendList) l.openFriendList = d.openFriendList;
  if (!l.openInbox) l.openInbox = d.openInbox;
  if (!l.openLeaderboards) l.openLeaderboards = d.openLeaderboards;
  if (!l.setActorAvatar) l.setActorAvatar = d.setActorAvatar;
  current() = std::move(l);
}

const Links& links() { return current(); }

backend::BackendClient& backendClient() {
  // The backend is looked up on each call, so a change through setLinks() reaches the next
  // request.
  return cloud::titledClient(current().backend);
}

// ---------------------------------------------------------------- the record

QString lastLoginText(const QJsonValue& lastLogin, qint64 nowSeconds) {
  // A value that is not a string, or a text TimeStamp() cannot read, ends as "Unknown".
  const std::optional<qint64> t = lastLogin.isString() ? TimeStamp(lastLogin.toString()) : std::nullopt;
  if (!t) return QStringLiteral("Last Login: Unknown");
  // Adding 0.5 before floor() rounds to the nearest day: 35 hours is 1.46 days and gives 1, while
  // 36 hours is 1.5 and gives 2.
  const double days = std::floor(double(nowSeconds - *t) / 86400.0 + 0.5);
  // A login time in the future gives zero or a negative number and also reads "Today". The
  // smallest number shown is 2, so the plural "days" fits.
  if (days < 2) return QStringLiteral("Last Login: Today");
  return QStringLiteral("Last Login: %1 days ago").arg(qint64(days));
}

QString joinedText(const QJsonValue& created, const QTimeZone& zone) {
  const std::optional<qint64> t = created.isString() ? TimeStamp(created.toString()) : std::nullopt;
  if (!t) return QStringLiteral("Joined: Unknown");
  // The zone matters near the end of a month: 23:30 UTC on 31 March is already April one hour
  // further east.
  const QDate d = QDateTime::fromSecsSinceEpoch(*t, zone).date();
  return QStringLiteral("Joined: %1 %2").arg(QLatin1String(kMonths[d.month() - 1])).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString rankText(const QJsonValue& rank) {
  // The place is read from the "High Score" entry alone. A missing entry at any level ends as an
  // undefined value, which the test below turns into "Game Rank: 0".
  const QJsonValue place = rank.toObject().value(QStringLiteral("High Score")).toObject().value(QStringLiteral("rank"));
  const double d = place.toDouble(-1);
  // Negative, fractional and oversized places are refused before the cast, so qint64(d) + 1 cannot
  // overflow.
  if (!place.isDouble() || d < 0 || d != std::floor(d) || d > 9.0e15) return QStringLiteral("Game Rank: 0");
  // Places count from zero: a stored 0 is shown as rank 1, which keeps "Game Rank: 0" free to mean
  // no rank.
  return QStringLiteral("Game Rank: ") + comma_value(qint64(d) + 1);
}

QList<StatRow> statRows(const QJsonValue& statistics) {
  const QJsonObject map = statistics.toObject();
  QList<StatRow> rows;
  // The limit applies in the map's own order, before the sort, so it decides which statistics
  // appear and the sort only arranges those.
  for (auto it = map.begin(); it != map.end() && rows.size() < kStatRowsMax; ++it)
    rows << StatRow{popupKit::shorten(it.key(), kStatNameMaxBytes), valueText(it.value())};
  // Upper and lower case are treated alike. The stable sort keeps names that compare equal, such
  // as "Wins" and "wins", in the order the map gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const StatRow& a, const StatRow& b) { return a.name.toLower() < b.name.toLower(); });
  return rows;
}

ProfileView readProfile(const QJsonObject& data, qint64 nowSeconds, const QTimeZone& zone) {
  ProfileView v;
  const QJsonValue created = data.value(QStringLiteral("created"));
  // A text under "created" is what marks the record as a player. Without it the view is returned
  // with its defaults and no other field is read.
  v.isPlayer = created.isString();
  if (!v.isPlayer) return v;
  // An absent or empty name leaves the default of ProfileView in place.
  if (const auto name = capped(data.value(QStringLiteral("displayName")), kNameMaxBytes); name && !name->isEmpty())
    v.displayName = *name;
  const QJsonValue avatarUrl = data.value(QStringLiteral("avatarUrl"));
  if (avatarUrl.isDouble() || avatarUrl.isString()) {
    const int n = popupKit::clampFrame(QStringLiteral("sprites/avatars"), avatarUrl.toVariant());
    // A value that clamps to 1 without being 1 names no avatar of the sheet.
    if (n != 1 || avatarUrl.toVariant().toDouble() == 1) v.avatarNumber = n;
  }
  // avatar has a number to draw in every case, while avatarNumber keeps the difference between
  // avatar 1 and no valid avatar.
  v.avatar = v.avatarNumber.value_or(1);
  v.avatarFrame = popupKit::clampIndex(customValue(data, "avatarFrame").toVariant(), kAvatarFrames);
  v.playerFrame = popupKit::clampIndex(customValue(data, "playerFrame").toVariant(), kPlayerFrames);
  v.rank = rankText(data.value(QStringLiteral("rank")));
  v.lastLogin = lastLoginText(data.value(QStringLiteral("lastLogin")), nowSeconds);
  const auto about = capped(customValue(data, "status"), kAboutMaxBytes);
  v.about = about && !about->isEmpty() ? *about : QStringLiteral("I am a Quillmere player!");
  v.joined = joinedText(created, zone);
  // A non-empty group name decides whether the player has a clan; other group data alone does not
  // set hasClan.
  if (const auto clan = capped(data.value(QStringLiteral("group")).toObject().value(QStringLiteral("GroupName")), kNameMaxBytes);
      clan && !clan->isEmpty()) {
    v.hasClan = true;
    v.clanName = *clan;
  }
  // The clan's look is read with or without a clan name. Absent values pass through the clamps as
  // well, so the view needs no special case for them.
  const QJsonObject look = data.value(QStringLiteral("groupData")).toObject();
  v.clanBanner = popupKit::clampIndex(look.value(QStringLiteral("frame")).toVariant(), kClanBanners);
  v.clanShield = popupKit::clampFrame(QStringLiteral("sprites/shield"), look.value(QStringLiteral("sprite")).toVariant());
  v.stats = statRows(data.value(QStringLiteral("statistics")));
  return v;
}

QStringList optionsFor(bool isFriend, bool isBlocked) {
  // Being blocked is tested first, so a blocked friend is offered neither friend action. choose()
  // compares these texts literally, so a changed wording must be changed there too.
  if (isBlocked) return {QStringLiteral("Unblock Player"), QStringLiteral("Report Player")};
  return {isFriend ? QStringLiteral("Remove Friend") : QStringLiteral("Add Friend"), QStringLiteral("Block Player"),
          QStringLiteral("Report Player")};
}

// ---------------------------------------------------------------- the popup

PlayerController::PlayerController(QString playerId, bool own, OnAction onAction)
    : playerId_(std::move(playerId)), own_(own), onAction_(std::move(onAction)), mirrored_(appRandom::range(1, 100) < 51) {
  // The friend and block state comes from the app's own lists, so the friend area is settled
  // before the record arrives.
  for (const QVariant& f : app().friendList())
    if (f.toMap().value(QStringLiteral("BackendId")).toString() == playerId_) isFriend_ = true;
  isBlocked_ = app().blockList().contains(playerId_);
  showFriendArea();
}

void PlayerController::showFriendArea() {
  QString area;
  // The area is empty when no actions are offered. Otherwise blocked outranks friends: a player
  // who is both shows "blocked".
  if (offersActions()) area = isBlocked_ ? QStringLiteral("blocked") : isFriend_ ? QStringLiteral("friends") : QStringLiteral("add");
  // Calls that change nothing send no signal, so this may be called after every action.
  if (area == friendArea_) return;
  friendArea_ = area;
  emit friendAreaChanged();
}

// The empty test keeps a missing player id from matching a missing own id.
bool PlayerController::isSelfId() const { return !playerId_.isEmpty() && playerId_ == app().backendId(); }

QVariantMap PlayerController::viewForQml() const {
  QVariantList stats;
  // Each row becomes a map because StatRow itself is not passed to QML; the map keys are the names
  // QML reads.
  for (const StatRow& r : view_.stats) stats << QVariantMap{{"name", r.name}, {"value", r.value}};
  return {{"displayName", view_.displayName},
          {"avatar", view_.avatar},
          {"avatarFrame", view_.avatarFrame},
          {"playerFrame", view_.playerFrame},
          {"rank", view_.rank},
          {"lastLogin", view_.lastLogin},
          {"about", view_.about},
          {"joined", view_.joined},
          {"hasClan", view_.hasClan},
          {"clanName", view_.clanName},
          {"clanBanner", view_.clanBanner},
          {"clanShield", view_.clanShield},
          {"stats", stats}};
}

void PlayerController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void PlayerController::load() {
  // The popup stays busy until one of the two handlers answers. Both clear the flag before drawing
  // or showing an error.
  setBusy(true);
  QPointer<PlayerController> self(this);
  backendClient().callServerFunction(
      QStringLiteral("GetPlayerInfoAndRelations"), QJsonObject{{QStringLiteral("targetBackendId"), playerId_}},
      [self](const std::optional<QJsonObject>& result) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // An empty reply or one without "data" gives a value that is not an object, and so ends in
        // loadFailed() like a failed request.
        const QJsonValue data = result ? result->value(QStringLiteral("data")) : QJsonValue();
        if (data.isObject()) self->draw(data.toObject());
        else self->loadFailed();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->loadFailed();
      },
      backend::RequestOptions{true, this});
}

void PlayerController::draw(const QJsonObject& data) {
  view_ = readProfile(data, QDateTime::currentSecsSinceEpoch());
  // A record without `created` is no player: the placeholder stays, and nothing is kept.
  if (view_.isPlayer) record_ = data;
  // Sent for a record that is no player too, so QML reads the view again in either case.
  emit recordChanged();
}

void PlayerController::loadFailed() {
  QPointer<PlayerController> self(this);
  message(QStringLiteral("Error"), QStringLiteral("Unable to retrieve player data. Please try again later."), [self] {
    // The profile closes once the message is dismissed, and the opener receives an empty action.
    if (self && self->isLive()) self->finish({});
  });
}

void PlayerController::finish(const ProfileAction& action) {
  // Takes the callback out first, so a second finish() reports nothing, and the local copy can
  // still run after the popup has closed. The opener is called last and may open another popup
  // from its callback.
  const OnAction callback = std::exchange(onAction_, {});
  closeInstance();
  if (callback) callback(action);
}

void PlayerController::message(const QString& title, const QString& text, std::function<void()> closed) {
  QPointer<PlayerController> self(this);
  alertMessage::show(instance(), title, text, QStringLiteral("Okay"), std::nullopt,
                     [self, closed](std::optional<QString>) {
                       // The follow-up step is optional and is skipped if the profile closed while
                       // the message was up.
                       if (self && self->isLive() && closed) closed();
                     });
}

void PlayerController::failed(const QString& text) {
  sfx::play(QStringLiteral("error"));
  message(QStringLiteral("Error"), text);
}

void PlayerController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  finish({});
}

QRectF PlayerController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 560, 900);
}

void PlayerController::tappedOutside() {
  // A tap outside closes without a sound and, like the other ways out, reports an empty action. It
  // is ignored while a request is running.
  if (!busy_) finish({});
}

void PlayerController::settingsPressed() {
  // Someone else's profile needs offersActions() as well, since otherwise there would be no
  // options to list.
  if (!takesTouches() || !loaded() || (!own_ && !offersActions())) return;
  sfx::play(QStringLiteral("button"));
  QStringList options;
  QString title;
  if (own_) {
    title = QStringLiteral("Settings");
    options = {QStringLiteral("Edit Profile"), QStringLiteral("Blocked"), QStringLiteral("Logout")};
  } else {
    // The list is built afresh on each tap: the block list may have changed elsewhere.
    title = QStringLiteral("Options");
    isBlocked_ = app().blockList().contains(playerId_);
    options = optionsFor(isFriend_, isBlocked_);
  }
  QPointer<PlayerController> self(this);
  pickerScroll::show(instance(), title, options, [self](std::optional<QString> option) {
    // Closing the picker gives no value, and then nothing is chosen.
    if (self && self->isLive() && option) self->choose(*option);
  });
}

// Runs the action behind a picked text. The literals must match those in settingsPressed() and
// optionsFor(); a text that matches none does nothing.
void PlayerController::choose(const QString& option) {
  if (own_) {
    if (option == QLatin1String("Edit Profile")) openEditor();
    else if (option == QLatin1String("Blocked")) playerBlocked::show(instance(), [] {});
    else if (option == QLatin1String("Logout")) logout();
    return;
  }
  // Asked again because the picker stayed open for a while after settingsPressed() made the same
  // check.
  if (!offersActions()) return;
  if (option == QLatin1String("Remove Friend")) unfriend();
  else if (option == QLatin1String("Add Friend")) befriend();
  else if (option == QLatin1String("Block Player")) {
    // A friend has to be removed first, so this branch shows a message and sends no request.
    if (isFriend_)
      message(QStringLiteral("Error"), QStringLiteral("You must remove this player from your friends list before blocking them."));
    else
      block();
  } else if (option == QLatin1String("Unblock Player")) unblock();
  else if (option == QLatin1String("Report Player")) openReport();
}

void PlayerController::pictureReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!own_ || !takesTouches() || !loaded() || !inside) return;
  // A touch the list took over, such as a scroll that began on the picture, must not open the
  // editor.
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  openEditor();
}

void PlayerController::buttonReleased(const QString& name, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !loaded() || !inside) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  if (own_ && name == QLatin1String("inbox")) {
    sfx::play(QStringLiteral("button"));
    links().openInbox(instance());
  } else if (own_ && name == QLatin1String("friends")) {
    sfx::play(QStringLiteral("button"));
    openFriendList();
  } else if (own_ && name == QLatin1String("leaderboards")) {
    sfx::play(QStringLiteral("button"));
    // The boards take the profile's place in its opener's view: a row's profile needs the one
    // profile slot, and the opener hears that the profile closed.
    QQuickItem* view = instance()->parentItem();
    // The view is fetched before this call because finish() closes the popup whose parent it is.
    // The boards are opened afterwards, when the opener has already been told.
    finish({});
    links().openLeaderboards(view);
  } else if (name == QLatin1String("addFriend") && friendArea() == QLatin1String("add")) {
    sfx::play(QStringLiteral("button"));
    // Reached only while the friend area is "add", so a touch that ends after the area has changed
    // sends no second request.
    befriend();
  }
}

void PlayerController::openFriendList() {
  QPointer<PlayerController> self(this);
  links().openFriendList(instance(), [self](const ProfileAction& report) {
    // A "search" report closes this profile and goes on to its opener. Other reports are ignored
    // and the profile stays open under the list.
    if (self && self->isLive() && report.action == QLatin1String("search")) self->finish(report);
  });
}

void PlayerController::openEditor() {
  QPointer<PlayerController> self(this);
  // The editor works on the record last kept by draw(). No changes means it was left without
  // saving, and the profile stays open.
  playerEdit::show(instance(), record_, [self](const std::optional<QJsonObject>& changes) {
    if (!self || !self->isLive() || !changes) return;
    const QJsonValue avatar = changes->value(QStringLiteral("AvatarUrl"));
    // The opener gets "update" with the new avatar as a number, so the text "12" arrives as 12. If
    // the avatar is not among the changes as a text, the value is left empty.
    self->finish({QStringLiteral("update"), avatar.isString() ? QVariant(avatar.toString().toInt()) : QVariant()});
  });
}

void PlayerController::logout() {
  const QString name = saveTable::loadTable(stored::kUsername).toString();
  QPointer<PlayerController> self(this);
  // "Cancel" is passed as the first button here and "Logout" as the second, so the answer is
  // judged by its label and not by position.
  alertMessage::show(instance(), QStringLiteral("Logout"),
                     QStringLiteral("You are logged in as: %1.\nDo you want to log out and return to the start menu?").arg(name),
                     QStringLiteral("Cancel"), QStringLiteral("Logout"), [self](std::optional<QString> label) {
                       if (!self || !self->isLive() || label != QStringLiteral("Logout")) return;
                       const OnAction callback = std::exchange(self->onAction_, {});
                       self->closeInstance();
                       // The sign-in is cleared after the popup closes and before the opener hears
                       // of it, so the callback already finds the user signed out.
                       settings::clearSignedIn();
                       if (callback) callback({QStringLiteral("logout"), true});
                     });
}

void PlayerController::openReport() {
  // A report needs an id to name the player; without one a message is shown and the form does not
  // open.
  if (refusedWithoutId(QStringLiteral("Unable to report player. No Player ID found."))) return;
  playerReport::show(instance(), playerId_, view_.displayName, view_.avatar, view_.avatarFrame, [](std::optional<bool>) {});
}

// The friend and block requests change the app state whatever became of the popup by the
// time they answer (the backend has done it, or the change is undone); only the messages
// and the friend area need the popup still open.
void PlayerController::request(const Request& r) {
  // Runs one friend or block change from sending to message. stored and undo may be empty and are
  // tested before use; shown and failure are called untested, so every request must supply them.
  // The handlers keep a copy of the request because they run after this method has returned.
  setBusy(true);
  QPointer<PlayerController> self(this);
  r.send(
      [self, r](const QJsonObject&) {
        // Comes before the live check, so a friend added or removed on the backend also reaches
        // the app's list when the popup has closed.
        if (r.stored) r.stored();
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // Updates the controller's own flag at once, but the friend area follows only when the
        // success message is dismissed.
        r.shown(*self);
        self->message(QStringLiteral("Success"), r.success, [self] { self->showFriendArea(); });
      },
      [self, r](const backend::Error& e) {
        // Takes back a change made to the app state before sending, whether or not the popup is
        // still open to show the failure.
        if (r.undo) r.undo();
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->failed(r.failure(e));
      });
}

// Returns true when there is no player id, after telling the user; callers must then stop before
// sending anything.
bool PlayerController::refusedWithoutId(const QString& text) {
  if (!playerId_.isEmpty()) return false;
  message(QStringLiteral("Error"), text);
  return true;
}

namespace {
// Unlike load(), these requests name no controller, since their answers have work to do on the app
// state after the popup is gone.
backend::RequestOptions withIndicator() { return backend::RequestOptions{true, nullptr}; }
// Wraps a fixed text for requests whose message does not depend on the error.
std::function<QString(const backend::Error&)> always(const QString& text) {
  return [text](const backend::Error&) { return text; };
}
}  // namespace

void PlayerController::befriend() {
  if (refusedWithoutId(QStringLiteral("Unable to add friend. No Player ID found."))) return;
  // The lambdas capture this copy instead of the controller, which may be gone when the answer
  // comes.
  const QString id = playerId_;
  request({[id](backend::DataCallback ok, backend::FailureCallback fail) {
             backendClient().addToFriends(id, std::move(ok), std::move(fail), withIndicator());
           },
           [id] {
             // The list is read when the answer arrives and not when the button is pressed, so
             // changes made in between are kept. The new row holds just the id, the field the
             // constructor looks for.
             QVariantList friends = app().friendList();
             friends.append(QVariantMap{{QStringLiteral("BackendId"), id}});
             app().setFriendList(friends);
           },
           [](PlayerController& p) { p.isFriend_ = true; }, {},
           QStringLiteral("You will now see this player in your friends list."),
           [](const backend::Error& e) {
             // Already being friends gets its own text. It still counts as a failure, so neither
             // the list nor isFriend_ changes.
             return e.errorCode == backend::errorCodes::UsersAlreadyFriends
                        ? QStringLiteral("You are already friends with this player.")
                        : QStringLiteral("There was a problem adding this player as a friend.");
           }});
}

void PlayerController::unfriend() {
  if (refusedWithoutId(QStringLiteral("Unable to remove friend. No Player ID found."))) return;
  const QString id = playerId_;
  request({[id](backend::DataCallback ok, backend::FailureCallback fail) {
             backendClient().removeFromFriends(id, std::move(ok), std::move(fail), withIndicator());
           },
           [id] {
             QVariantList friends = app().friendList();
             // Removes every row with this id, so no duplicate can make the player look like a
             // friend the next time a profile opens.
             friends.removeIf([&](const QVariant& f) { return f.toMap().value(QStringLiteral("BackendId")).toString() == id; });
             app().setFriendList(friends);
           },
           [](PlayerController& p) { p.isFriend_ = false; }, {},
           QStringLiteral("This player has been removed from your friends list."),
           always(QStringLiteral("There was a problem removing this player from your friends list."))});
}

void PlayerController::block() {
  if (refusedWithoutId(QStringLiteral("Unable to block player. No Player ID found."))) return;
  const QString id = playerId_;
  // Remembered before the list changes, so that undo can tell an id this call added from one that
  // was there already.
  const bool hadIt = app().blockList().contains(id);
  // kept() drops duplicates: blocking B with the list A, B gives A, B again, not A, B, B.
  const QStringList after = playerBlocked::kept(app().blockList() << id, app().backendId());
  // The block takes effect before the backend answers, and undo reverses it if the save fails.
  app().setBlockList(after);
  request({[after](backend::DataCallback ok, backend::FailureCallback fail) {
             backendClient().saveUserData(QStringLiteral("blocked"), playerBlocked::joined(after), std::move(ok),
                                          std::move(fail), withIndicator());
           },
           {}, [](PlayerController& p) { p.isBlocked_ = true; },
           [id, hadIt] {
             if (hadIt) return;
             // Undo removes this id from the current list instead of restoring an old copy, so
             // other ids blocked in the meantime stay.
             QStringList list = app().blockList();
             list.removeAll(id);
             app().setBlockList(list);
           },
           QStringLiteral("You will no longer receive messages from this player."),
           always(QStringLiteral("Failed to block player. Please try again."))});
}

void PlayerController::unblock() {
  if (refusedWithoutId(QStringLiteral("Unable to unblock player. No Player ID found."))) return;
  const QString id = playerId_;
  QStringList after = playerBlocked::kept(app().blockList(), app().backendId());
  after.removeAll(id);
  // Applies at once, as in block(). If the save fails, undo appends the id to the list as it is
  // then: A, B, C without B is A, C, and a failure gives A, C, B.
  app().setBlockList(after);
  // The friend area then follows isFriend: a friend who was also blocked is a friend again.
  request({[after](backend::DataCallback ok, backend::FailureCallback fail) {
             backendClient().saveUserData(QStringLiteral("blocked"), playerBlocked::joined(after), std::move(ok),
                                          std::move(fail), withIndicator());
           },
           {}, [](PlayerController& p) { p.isBlocked_ = false; },
           [id] { app().setBlockList(playerBlocked::kept(app().blockList() << id, app().backendId())); },
           QStringLiteral("You will now receive messages from this player."),
           always(QStringLiteral("Failed to unblock player. Please try again."))});
}

// ---------------------------------------------------------------- module

void show(QQuickItem* view, const QString& playerId, bool own, OnAction onAction) {
  auto* c = new PlayerController(playerId, own, std::move(onAction));
  // Loading starts only if the slot accepted the popup, because load() needs a live instance to
  // draw into.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/profile/Player.qml"), c)) c->load();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

bool seatOpensProfile(const QString& seatId, bool comp, const QString& storedId) {
  // Computer seats, empty seats and a seat with the stored id itself open nothing. An empty stored
  // id also refuses, since the seat could not then be told apart from it: "a" with "b" opens, "a"
  // with "a" does not.
  return !comp && !seatId.isEmpty() && !storedId.isEmpty() && seatId != storedId;
}

}  // namespace player
