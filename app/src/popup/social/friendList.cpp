/*
 * Shows the player's friends with their presence or the time since they were last seen, and hands
 * a chosen or searched player back to the caller. Opening the popup requests the list; the reply
 * is stored for other screens and parsed into rows, then presence is asked for the ids found. Rows
 * are drawn once, after the presence answer, or at once when there is nothing to ask. The presence
 * callback lives in a room client shared with other screens, so the list removes its own handler
 * on an answer, on closing and on destruction. Every way out goes through finish.
 */
#include "src/popup/social/friendList.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/social/socialLinks.h"
#include "src/popup/textEntry.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace friendList {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }
qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

// The handler this list puts into the room client's presence slot; being a type of its
// own, the list can tell later whether the slot still holds it.
struct PresenceHandler {
  // A guarded pointer, because the handler sits in the room client and can still be there after
  // the list is destroyed; a late answer is then dropped.
  QPointer<FriendListController> list;
  void operator()(int code, const QString&, const QMap<QString, PresenceEntry>& result) const {
    if (list && list->isLive()) list->presenceAnswered(code, result);
  }
};

// Halves round up, as the offline line counts them.
qint64 rounded(double v) { return qint64(std::floor(v + 0.5)); }

// A backend player id from outside: a text of at most kIdMaxBytes bytes, else nothing.
QString idFrom(const QJsonValue& v) {
  // An id that is too long is rejected, not cut, since a shortened id would no longer identify the
  // same player.
  if (!v.isString()) return {};
  const QString id = v.toString();
  return popupKit::byteLength(id) <= kIdMaxBytes ? id : QString();
}

// Missing or mistyped levels become empty objects, so callers can read fields without checking
// first.
QJsonObject profileOf(const QJsonValue& element) { return element.toObject().value(QStringLiteral("Profile")).toObject(); }

}  // namespace

// Days are tried before hours, and both are rounded: 43200 seconds is 0.5 days and reads as 1 day,
// while 43199 falls to 12 hours. 129600 seconds is 1.5 days and reads as 2 days. A negative age,
// from a clock that is behind, ends at the last line.
QString offlineText(qint64 secondsAgo) {
  const qint64 days = rounded(double(secondsAgo) / 86400.0);
  const qint64 hours = rounded(double(secondsAgo) / 3600.0);
  if (days > 1) return QStringLiteral("Offline for %1 days").arg(days);
  if (days == 1) return QStringLiteral("Offline for 1 day");
  if (hours > 1) return QStringLiteral("Offline for %1 hours").arg(hours);
  return QStringLiteral("Offline less than 1 hour");
}

// Empty text means not online, and both secondLine and the online flag in draw depend on that. A
// room id separates a player in a game from one in the lobby.
QString presenceText(const PresenceEntry& entry) {
  if (!entry.online) return {};
  return entry.roomId.isEmpty() ? QStringLiteral("Chat Lobby") : QStringLiteral("In Game");
}

// Each element yields a row, even one without a usable id or name; fields that fail their type
// check keep the defaults of Friend. friendEntries differs in dropping elements without an id.
QList<Friend> readFriends(const QJsonArray& friends, qint64 nowSeconds) {
  QList<Friend> out;
  for (const QJsonValue& element : friends) {
    const QJsonObject profile = profileOf(element);
    Friend f;
    f.playerId = idFrom(profile.value(QStringLiteral("PlayerId")));
    const QJsonValue name = profile.value(QStringLiteral("DisplayName"));
    if (name.isString() && !name.toString().isEmpty()) f.name = popupKit::shorten(name.toString(), kNameMaxBytes);
    const QJsonValue avatar = profile.value(QStringLiteral("AvatarUrl"));
    if (avatar.isString() || avatar.isDouble()) f.avatar = popupKit::clampFrame(QStringLiteral("sprites/avatars"), avatar.toVariant());
    const QJsonValue login = profile.value(QStringLiteral("LastLogin"));
    if (login.isString()) f.lastLogin = TimeStamp(login.toString());
    out << f;
  }
  // The most recently seen first; a friend never seen sorts after everyone.
  std::stable_sort(out.begin(), out.end(), [nowSeconds](const Friend& a, const Friend& b) {
    if (a.lastLogin.has_value() != b.lastLogin.has_value()) return a.lastLogin.has_value();
    // The smaller age goes first: at 1000, a friend seen at 900 (age 100) precedes one seen at 400
    // (age 600). Two friends without a time compare as equal, and the stable sort keeps them in
    // reply order.
    return a.lastLogin && nowSeconds - *a.lastLogin < nowSeconds - *b.lastLogin;
  });
  return out;
}

QVariantList friendEntries(const QJsonArray& friends) {
  QVariantList entries;
  for (const QJsonValue& element : friends) {
    const QJsonObject profile = profileOf(element);
    const QString id = idFrom(profile.value(QStringLiteral("PlayerId")));
    if (id.isEmpty()) continue;  // every reader matches on the id alone
    const QJsonValue name = profile.value(QStringLiteral("DisplayName"));
    entries << QVariantMap{{QStringLiteral("BackendId"), id},
                           {QStringLiteral("TitleDisplayName"), name.isString() ? name.toString() : QString()}};
  }
  return entries;
}

// Presence wins over the last login, so an online friend is not described by an old time.
QString secondLine(const Friend& f, qint64 nowSeconds) {
  if (!f.status.isEmpty()) return f.status;
  if (!f.lastLogin) return QStringLiteral("Offline");
  return offlineText(nowSeconds - *f.lastLogin);
}

// ---------------------------------------------------------------- the popup

FriendListController::~FriendListController() { releasePresence(); }

void FriendListController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

// Busy ends when the list arrives, before presence is known, so the popup can be closed while that
// answer is still on its way.
void FriendListController::load() {
  setBusy(true);
  QPointer<FriendListController> self(this);
  social::backendClient().listFriends(
      [self](const QJsonObject& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->loaded(reply);
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // The list area stays empty: no rows, no "No Friends Found".
        self->message(QStringLiteral("There was an issue trying to get your Friend List. Please try again later"));
      },
      backend::RequestOptions{true, this});
}

void FriendListController::loaded(const QJsonObject& reply) {
  const QJsonValue list = reply.value(QStringLiteral("Friends"));
  if (!list.isArray()) {
    // No friends list: nothing to show, and _FriendList stays as it was.
    draw();
    return;
  }
  const QVariantList entries = friendEntries(list.toArray());
  // Stored in reply order before sorting; only the rows are sorted by last login.
  app().setFriendList(entries);
  friends_ = readFriends(list.toArray(), now());
  // Ids in reply order, each once; rows without an id have no presence to ask.
  QStringList ids;
  // A repeated id is asked for once, though its entries stay in the stored list.
  QSet<QString> seen;
  for (const QVariant& entry : entries) {
    const QString id = entry.toMap().value(QStringLiteral("BackendId")).toString();
    if (!seen.contains(id)) {
      seen.insert(id);
      ids << id;
    }
  }
  // With no ids no presence answer would come, and the rows would never be drawn, so they are
  // drawn here.
  if (ids.isEmpty()) draw();
  else askPresence(ids);
}

void FriendListController::askPresence(const QStringList& ids) {
  corvane::platform::realtime::RoomPeer& room = social::roomClient();
  // Remembered so that releasePresence clears the slot of the client that was asked.
  asked_ = &room;
  // The slot is shared with other screens: fill it just before asking.
  room.onPresenceResult = PresenceHandler{this};
  social::links().queryPresence(room, ids);
}

void FriendListController::presenceAnswered(int errorCode, const QMap<QString, PresenceEntry>& result) {
  if (drawn_) return;  // one answer draws the rows; a later one changes nothing
  releasePresence();
  // On an error the statuses stay empty and the rows are still drawn, with their last-login texts.
  if (errorCode == 0) {
    for (auto it = result.begin(); it != result.end(); ++it) {
      // Results are matched by id because friends_ has been sorted since the request; an id not in
      // the list is ignored.
      const auto match = std::find_if(friends_.begin(), friends_.end(), [&](const Friend& f) { return f.playerId == it.key(); });
      if (match != friends_.end()) match->status = presenceText(it.value());
    }
  }
  draw();
}

// Can be called repeatedly: asked_ is cleared first, so a second call finds no client and returns.
void FriendListController::releasePresence() {
  corvane::platform::realtime::RoomPeer* room = asked_;
  asked_.clear();
  if (!room) return;
  // target gives null when the slot holds another kind of handler, so another screen's callback is
  // left alone. A handler of this type is removed only if it belongs to this list or its list no
  // longer exists.
  const PresenceHandler* handler = room->onPresenceResult.target<PresenceHandler>();
  if (handler && (!handler->list || handler->list == this)) room->onPresenceResult = {};
}

// One time is read for all rows, so their ages agree. Rows must keep the order of friends_,
// because rowReleased uses the row index to look up the friend.
void FriendListController::draw() {
  const qint64 t = now();
  rows_.clear();
  for (const Friend& f : std::as_const(friends_))
    rows_ << QVariantMap{{QStringLiteral("name"), f.name},
                         {QStringLiteral("avatar"), f.avatar},
                         {QStringLiteral("line"), secondLine(f, t)},
                         {QStringLiteral("online"), !f.status.isEmpty()}};
  drawn_ = true;
  emit rowsChanged();
}

void FriendListController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || index < 0 || index >= friends_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  const QString id = friends_.at(index).playerId;
  // Such a friend is listed but cannot be opened, as there is no player to look up.
  if (id.isEmpty()) return;
  sfx::play(QStringLiteral("button"));
  finish({QStringLiteral("search"), id});
}

void FriendListController::searchPressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  QPointer<FriendListController> self(this);
  textEntry::show(
      instance(), QStringLiteral("Search for a player by their Username"), 3, 12,
      [self](std::optional<QString> name) {
        if (self && self->isLive() && name) self->search(*name);
      },
      QStringLiteral("Player Search"));
}

// The entered name is turned into an id first, since the caller's search action works with an id.
void FriendListController::search(const QString& name) {
  setBusy(true);
  QPointer<FriendListController> self(this);
  social::backendClient().findPlayerByName(
      name,
      [self](const QJsonObject& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        const QString id =
            idFrom(reply.value(QStringLiteral("AccountInfo")).toObject().value(QStringLiteral("BackendId")));
        if (id.isEmpty()) {
          sfx::play(QStringLiteral("error"));
          self->message(QStringLiteral("There was an issue trying to retrieve the player information. Please try again later"));
        } else if (id == app().backendId()) {
          self->finish({});
        } else {
          self->finish({QStringLiteral("search"), id});
        }
      },
      [self, name](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        sfx::play(QStringLiteral("error"));
        self->message(QStringLiteral("The player: %1\nwas not found.").arg(name));
      },
      backend::RequestOptions{true, this});
}

void FriendListController::message(const QString& text) {
  alertMessage::show(instance(), QStringLiteral("Error"), text, QStringLiteral("Okay"), std::nullopt, [](std::optional<QString>) {});
}

// The presence handler goes first, so no answer reaches a list that is closing. The callback is
// moved out before the popup closes and runs last, which lets the caller open another popup from
// it.
void FriendListController::finish(const player::ProfileAction& action) {
  releasePresence();
  const OnAction callback = std::exchange(onAction_, {});
  closeInstance();
  if (callback) callback(action);
}

void FriendListController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  finish({});
}

QRectF FriendListController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 520, 800);
}

void FriendListController::tappedOutside() {
  // Ignored during a request, so a stray tap does not drop the list while its answer is awaited.
  if (!busy_) finish({});
}

// ---------------------------------------------------------------- module

void show(QQuickItem* view, OnAction onAction) {
  // An earlier list is taken down first, which also frees the presence slot before the new one
  // fills it. Loading starts only if the popup opened.
  remove();
  auto* c = new FriendListController(std::move(onAction));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/social/FriendList.qml"), c)) c->load();
}

void remove() {
  // The controller is looked up as a direct child of the popup item, and its handler is released
  // before closing instead of waiting for the destructor.
  if (QQuickItem* g = slot().group())
    if (auto* c = g->findChild<FriendListController*>(QString(), Qt::FindDirectChildrenOnly)) c->releasePresence();
  slot().close();
}

QQuickItem* group() { return slot().group(); }

}  // namespace friendList
