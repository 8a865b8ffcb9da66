/*
 * Loads one clan's page and runs what a player can do on it. load() asks for the details and
 * gotPage() reads them into view_; for a member, presence and the first names follow before
 * draw(), while a non-member's page is drawn at once. Two flags tell the stages apart: busy_
 * without loaded_ is the first load, busy_ with loaded_ a later request. Results leave through
 * report(), at most once, and finish() closes the page before it. Requests and message boxes
 * answer later, so their callbacks hold a QPointer and drop answers for a page that has gone.
 */
#include "src/popup/clan/clanHome.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/cloud/joinBackendGroup.h"
#include "src/cloud/leaveBackendGroup.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace clanHome {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }

// A text or number field counts when it is present (even empty or 0), a flag when it is true.
bool present(const QJsonObject& r, const char* key) {
  const QJsonValue v = r.value(QLatin1String(key));
  return v.isString() || v.isDouble();
}
bool flag(const QJsonObject& r, const char* key) { return r.value(QLatin1String(key)).toBool(false); }
// The clamp keeps the cast within qint64's range; a missing or non-number score shows as 0.
QString comma(const QJsonValue& v) { return comma_value(qint64(std::clamp(v.toDouble(0), -1e15, 1e15))); }
}  // namespace

// Refusals for a full clan, another clan or a low score are read with success set, so success
// alone doesn't mean joined; a usable groupName does. Blocked and closed are read with or without
// it. A success with an empty name falls through and, with no other field, gives kJoinFailed.
JoinOutcome joinOutcome(const std::optional<QJsonObject>& reply) {
  const QJsonObject r = reply.value_or(QJsonObject());
  const bool success = flag(r, "success");
  if (success && present(r, "groupName")) {
    const QString name = clan::textOf(r.value(QStringLiteral("groupName")), clan::kNameMaxBytes).value_or(QString());
    if (!name.isEmpty()) return {name, {}};
  }
  if (success && flag(r, "groupFull")) return {std::nullopt, kClanFull};
  if (success && present(r, "inGroup")) {
    const QString in = clan::textOf(r.value(QStringLiteral("inGroup")), clan::kNameMaxBytes).value_or(QString());
    return {std::nullopt, in.isEmpty() ? QStringLiteral("Unable to join Clan because you are already in another Clan.")
                                       : QStringLiteral("Unable to join Clan because you are already in another Clan "
                                                        "called: %1.")
                                             .arg(in)};
  }
  const QJsonObject score = r.value(QStringLiteral("score")).toObject();
  // Tests that the field is there, not that it is above 0, so a requirement of 0 still selects
  // this message.
  if (success && score.contains(QStringLiteral("clanScore")) && !score.value(QStringLiteral("clanScore")).isNull())
    return {std::nullopt, QStringLiteral("Unable to join Clan because your High Score: %1 is below the Clan requirement "
                                         "of: %2.")
                              .arg(comma(score.value(QStringLiteral("playerScore"))),
                                   comma(score.value(QStringLiteral("clanScore"))))};
  if (flag(r, "isBlocked"))
    return {std::nullopt, QStringLiteral("Unable to JoinGroup Clan because you have been blocked by the Clan Leader.")};
  if (flag(r, "isClosed")) return {std::nullopt, QStringLiteral("Unable to join Clan because this Clan is closed.")};
  return {std::nullopt, kJoinFailed};
}

// Not being a member counts as having left, as the player is out of the clan either way. A missing
// reply counts as a failure.
bool leaveAccepted(const std::optional<QJsonObject>& reply) {
  return reply && (flag(*reply, "success") || flag(*reply, "isNotMember"));
}

// An error marks all members offline and keeps their order. Otherwise online members move to the
// front and both groups keep their order: A off, B on, C off, D on becomes B, D, A, C. Row numbers
// index this list, so this has to run before rows are drawn.
void applyPresence(QList<clan::ClanMember>& members, int errorCode, const clan::PresenceMap& result) {
  for (clan::ClanMember& m : members) m.online = errorCode == 0 && result.value(m.backendId).online;
  if (errorCode == 0)
    std::stable_partition(members.begin(), members.end(), [](const clan::ClanMember& m) { return m.online; });
}

// Matches profiles to members by id, in whatever order they come. Members without a profile in the
// reply keep their unset name and so stay candidates for the next batch.
void applyProfiles(QList<clan::ClanMember>& members, const QJsonObject& result) {
  for (const QJsonValue& p : result.value(QStringLiteral("Profiles")).toArray()) {
    const QJsonObject profile = p.toObject();
    const QString id = clan::textOf(profile.value(QStringLiteral("Id")), 64).value_or(QString());
    if (id.isEmpty()) continue;
    for (clan::ClanMember& m : members) {
      if (m.id != id) continue;
      const QString name = clan::textOf(profile.value(QStringLiteral("DisplayName")), clan::kNameMaxBytes).value_or(QString());
      // An empty name becomes "Player", because an unset one would end the drawn list at this
      // member.
      m.name = name.isEmpty() ? QStringLiteral("Player") : name;
      m.sprite = popupKit::clampFrame(QStringLiteral("avatars"), profile.value(QStringLiteral("AvatarUrl")).toVariant());
    }
  }
}

// Takes a run of neighbours from the first unnamed member on, including named ones in between.
// With a batch of 3 and members named, unnamed, named, unnamed, unnamed it returns the ids at 1, 2
// and 3. An empty result means that nobody lacks a name.
QStringList nextProfileBatch(const QList<clan::ClanMember>& members) {
  QStringList ids;
  int from = -1;
  for (int i = 0; i < members.size(); ++i)
    if (!members.at(i).name) {
      from = i;
      break;
    }
  if (from < 0) return ids;
  for (int i = from; i < members.size() && ids.size() < clan::kProfileBatch; ++i) ids << members.at(i).id;
  return ids;
}

// --- the page ---

PageController::PageController(QString groupName, clan::OnClose onClose)
    : requested_(std::move(groupName)), onClose_(std::move(onClose)) {
  // Gives the page its requested name until gotPage() replaces view_.
  view_.name = requested_;
}

QString PageController::description() const {
  // Only an absent description gets this placeholder, not a stored empty one.
  if (!view_.details.description) return QStringLiteral("No Description");
  return popupKit::shorten(*view_.details.description, clan::kPageDescriptionBytes);
}

QString PageController::statusLine() const {
  return view_.details.isOpen ? QStringLiteral("Clan Status: Open") : QStringLiteral("Clan Status: Closed");
}

// Counts members whose names aren't loaded too, so it can exceed the number of rows.
QString PageController::membersLine() const {
  return QStringLiteral("Members: %1/%2").arg(view_.members.size()).arg(clan::kMemberCap);
}

QString PageController::scoreLine() const { return clan::requiredScoreLine(view_.details.score); }

QVariantList PageController::tags() const { return clan::tagChips(clan::shownTags(view_.details.tag)); }

// Gives the index at which memberRows() stops drawing, or -1 when no name is missing.
int PageController::firstUnnamed() const {
  for (int i = 0; i < view_.members.size(); ++i)
    if (!view_.members.at(i).name) return i;
  return -1;
}

// Each row carries its index in view_.members, which is what rowReleased() expects. If member 3
// has no name, rows 0 to 2 appear even when member 4 has one.
QVariantList PageController::memberRows() const {
  QVariantList rows;
  if (!loaded_ || !view_.isMember) return rows;
  // An empty id matches no row, so without a known player no member is marked as the own one.
  const QString me = app().titlePlayerId();
  for (int i = 0; i < view_.members.size(); ++i) {
    const clan::ClanMember& m = view_.members.at(i);
    // A member whose profile is not loaded stands for "Load More", and drawing stops there.
    if (!m.name) break;
    rows << QVariantMap{{QStringLiteral("member"), i},
                        {QStringLiteral("name"), *m.name},
                        {QStringLiteral("sprite"), m.sprite},
                        {QStringLiteral("leader"), m.isLeader()},
                        {QStringLiteral("online"), m.online},
                        {QStringLiteral("own"), !me.isEmpty() && m.id == me}};
  }
  return rows;
}

void PageController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void PageController::message(const QString& text) {
  alertMessage::show(instance(), QStringLiteral("Error"), text, QStringLiteral("Okay"));
}

// Empties onClose_ before the call, so later reports, also ones made from inside the callback, do
// nothing.
void PageController::report(const clan::Report& r) {
  const clan::OnClose callback = std::exchange(onClose_, {});
  if (callback) callback(r);
}

void PageController::finish(const clan::Report& r) {
  closeInstance();
  report(r);
}

// Handed to screens opened above this page: a report from one of them closes this page and travels
// on to its own caller, or is dropped if the page has gone.
clan::OnClose PageController::finisher() {
  QPointer<PageController> self(this);
  return [self](const clan::Report& r) {
    if (self && self->isLive()) self->finish(r);
  };
}

void PageController::load() {
  setBusy(true);
  QPointer<PageController> self(this);
  clan::backendClient().callServerFunction(
      QStringLiteral("GetClanFullDetails"),
      QJsonObject{{QStringLiteral("groupName"), requested_}, {QStringLiteral("clientEntityId"), app().titlePlayerId()}},
      [self](const std::optional<QJsonObject>& result) {
        if (self && self->isLive()) self->gotPage(result);
      },
      [self](const backend::Error& e) {
        if (!self || !self->isLive()) return;
        // A banned account gets no message box: the caller is told, and the page isn't closed from
        // here.
        if (e.errorCode == backend::errorCodes::AccountBanned) {
          self->setBusy(false);
          self->report({QStringLiteral("banned"), {}});
          return;
        }
        self->loadError(false);
      },
      backend::RequestOptions{true, this});
}

// The page can't be used without its details, so closing the message ends it. The report "leave"
// says that the player's own clan no longer exists; "search" covers the other failures.
void PageController::loadError(bool ownClanGone) {
  setBusy(false);
  QPointer<PageController> self(this);
  alertMessage::show(instance(), QStringLiteral("Error"), kLoadError, std::nullopt, std::nullopt,
                     [self, ownClanGone](std::optional<QString>) {
                       if (self && self->isLive())
                         self->finish({ownClanGone ? QStringLiteral("leave") : QStringLiteral("search"), {}});
                     });
}

void PageController::gotPage(const std::optional<QJsonObject>& result) {
  if (!result) {
    loadError(false);
    return;
  }
  if (result->contains(QStringLiteral("errorCode"))) {
    const bool gone = clan::wholeIn(result->value(QStringLiteral("errorCode")), 0, 1 << 30, 0) ==
                      backend::errorCodes::GroupNotFound;
    loadError(gone && clan::isOwnClan(requested_));
    return;
  }
  view_ = clan::ClanView::read(*result, requested_, app().titlePlayerId());
  unread_ = view_.isMember ? clan::unreadNotes(view_) : 0;
  if (!view_.isMember) {
    draw();
    return;
  }
  clan::rememberOwnClan(view_);
  // Presence is asked by backendId, while profiles are asked and matched by id.
  QStringList ids;
  for (const clan::ClanMember& m : view_.members) ids << m.backendId;
  // Set before the query, so that an answer given during the call still counts.
  awaitingPresence_ = true;
  QPointer<PageController> self(this);
  clan::links().queryPresence(ids, [self](int code, const clan::PresenceMap& presence) {
    if (self && self->isLive()) self->presenceAnswered(code, presence);
  });
}

void PageController::presenceAnswered(int code, const clan::PresenceMap& result) {
  // One answer counts; the app's one presence slot may be asked again by another screen.
  if (!awaitingPresence_) return;
  awaitingPresence_ = false;
  // Presence goes first because it reorders the list: the first batch of names then starts with
  // the members who are online.
  applyPresence(view_.members, code, result);
  fetchFirstProfiles();
}

// Success, failure and an empty batch all end in draw(), as missing names don't prevent the page
// from showing.
void PageController::fetchFirstProfiles() {
  const QStringList ids = nextProfileBatch(view_.members);
  if (ids.isEmpty()) {
    draw();
    return;
  }
  QPointer<PageController> self(this);
  clan::backendClient().callServerFunction(
      QStringLiteral("GetPlayerProfiles"), QJsonObject{{QStringLiteral("TitlePlayerIds"), QJsonArray::fromStringList(ids)}},
      [self](const std::optional<QJsonObject>& result) {
        if (!self || !self->isLive()) return;
        if (result) applyProfiles(self->view_.members, *result);
        self->draw();
      },
      [self](const backend::Error&) {
        // The page is drawn all the same; the member list then begins with "Load More".
        if (self && self->isLive()) self->draw();
      },
      backend::RequestOptions{true, this});
}

void PageController::draw() {
  setBusy(false);
  // Has to precede the signals: memberRows() returns nothing while loaded_ is false.
  loaded_ = true;
  emit pageChanged();
  emit badgeChanged();
  emit membersChanged();
}

void PageController::loadMorePressed() {
  if (!isLive() || busy_ || !loadMoreVisible()) return;
  sfx::play(QStringLiteral("button"));
  // Starts again at the first member without a name, so after a failure the next press asks for
  // the same batch.
  const QStringList ids = nextProfileBatch(view_.members);
  if (ids.isEmpty()) return;
  setBusy(true);
  QPointer<PageController> self(this);
  clan::backendClient().callServerFunction(
      QStringLiteral("GetPlayerProfiles"), QJsonObject{{QStringLiteral("TitlePlayerIds"), QJsonArray::fromStringList(ids)}},
      [self](const std::optional<QJsonObject>& result) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        if (!result) {
          alertMessage::show(self->instance(), QStringLiteral("Error"), kMembersFailed);
          return;
        }
        applyProfiles(self->view_.members, *result);
        emit self->membersChanged();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        alertMessage::show(self->instance(), QStringLiteral("Error"), kMembersFailed);
      },
      backend::RequestOptions{true, this});
}

void PageController::rowReleased(int member, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // The index comes from a drawn row and is checked against the current list before use.
  if (!isLive() || busy_ || !inside || member < 0 || member >= view_.members.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  const clan::ClanMember m = view_.members.at(member);
  if (!m.name || m.id == app().titlePlayerId()) return;  // the own row takes no taps
  sfx::play(QStringLiteral("button"));
  // An admin's menu can end this page through finisher(); the profile gets no callback and so
  // reports nothing back.
  if (view_.isAdmin)
    clan::links().openMemberMenu(instance(), view_, m, finisher());
  else
    clan::links().openPlayerProfile(instance(), m.backendId);
}

void PageController::inboxPressed() {
  if (!isLive() || busy_ || !loaded_ || !view_.isMember) return;
  sfx::play(QStringLiteral("button"));
  // The badge stays hidden until the page is loaded again.
  badgeHidden_ = true;
  emit badgeChanged();
  clan::links().openClanInbox(instance(), view_, view_.isAdmin);
}

void PageController::joinPressed() {
  // A closed clan's Join is dimmed and does nothing.
  if (!isLive() || busy_ || !loaded_ || view_.isMember || !view_.details.isOpen) return;
  sfx::play(QStringLiteral("button"));
  QPointer<PageController> self(this);
  alertMessage::show(instance(), QStringLiteral("Join Clan"), QStringLiteral("Do you want to join %1?").arg(view_.name),
                     QStringLiteral("Accept"), QStringLiteral("Cancel"), [self](std::optional<QString> label) {
                       // Cancel and a box closed without an answer both fail this comparison,
                       // since an empty optional equals no string.
                       if (self && self->isLive() && label == QStringLiteral("Accept")) self->join();
                     });
}

// The member count dates from the last load, so this test only spares a request; the reply can
// still say groupFull.
void PageController::join() {
  if (view_.members.size() >= clan::kMemberCap) {
    message(kClanFull);
    return;
  }
  setBusy(true);
  QPointer<PageController> self(this);
  joinBackendGroup::JoinGroup(
      {app().titlePlayerId(), app().sessionTicket(), app().backendId(), view_.name},
      [self](const std::optional<QJsonObject>& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        const JoinOutcome o = joinOutcome(reply);
        // A join reports without closing the page here, unlike leave(), which goes through
        // finish().
        if (o.joined)
          self->report({QStringLiteral("joined"), *o.joined});
        else
          self->message(o.message);
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->message(kJoinFailed);
      },
      backend::RequestOptions{true, this}, &clan::backendClient());
}

void PageController::leavePressed() {
  if (!isLive() || busy_ || !loaded_ || !view_.isMember) return;
  sfx::play(QStringLiteral("button"));
  QPointer<PageController> self(this);
  alertMessage::show(instance(), QStringLiteral("Leave Clan"), QStringLiteral("Do you want to leave %1?").arg(view_.name),
                     QStringLiteral("Accept"), QStringLiteral("Cancel"), [self](std::optional<QString> label) {
                       if (self && self->isLive() && label == QStringLiteral("Accept")) self->leave();
                     });
}

void PageController::leave() {
  setBusy(true);
  QPointer<PageController> self(this);
  leaveBackendGroup::LeaveGroup(
      {app().titlePlayerId(), app().sessionTicket(), view_.name},
      [self](const std::optional<QJsonObject>& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        if (leaveAccepted(reply))
          self->finish({QStringLiteral("leave"), {}});
        else
          self->message(kLeaveFailed);
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->message(kLeaveFailed);
      },
      backend::RequestOptions{true, this}, &clan::backendClient());
}

void PageController::closePressed() {
  // Unlike searchPressed() and tappedOutside(), this does nothing during the first load.
  if (!isLive() || busy_ || !loaded_) return;
  sfx::play(QStringLiteral("button"));
  finish({});
}

// Testing busy_ alone would block it during the first load; adding loaded_ limits the block to
// later requests.
void PageController::searchPressed() {
  // Works while the page loads too.
  if (!isLive() || (busy_ && loaded_) || view_.isAdmin) return;
  sfx::play(QStringLiteral("button"));
  finish({QStringLiteral("search"), {}});
}

void PageController::settingsPressed() {
  if (!isLive() || busy_ || !view_.isAdmin) return;
  sfx::play(QStringLiteral("button"));
  clan::links().openLeaderSettings(instance(), view_, finisher());
}

void PageController::shieldPressed() {
  // The leader's shield opens the clan form on the clan.
  if (!isLive() || busy_ || !view_.isAdmin) return;
  sfx::play(QStringLiteral("button"));
  clanLeader::openEditForm(instance(), view_, finisher());
}

QRectF PageController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  // The panel's rectangle in the middle of the popup: in one of 800 by 1200 it covers x 100 to 700
  // and y 140 to 1060.
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 600, 920);
}

void PageController::tappedOutside() {
  // While a request other than the first load runs, the indicator takes every touch.
  if (busy_ && loaded_) return;
  finish({});
}

void show(QQuickItem* view, const QString& groupName, clan::OnClose onClose) {
  auto* c = new PageController(groupName, std::move(onClose));
  // Loading starts only after the popup has opened, since the callbacks drop their answers on a
  // page that isn't live.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanHome.qml"), c)) c->load();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanHome
