/*
 * Lists the players blocked from one clan's group and lifts a block on request. show() opens the
 * popup and starts load(). A tap on a row asks for confirmation, then unblock() sends the request
 * and on success calls load() again. The busy flag is up while a request runs and turns away row
 * taps and closing. Both requests hold a weak pointer, and their answers do nothing once the
 * controller is gone or no longer live.
 */
#include "src/popup/clan/clanBlocked.h"

#include <QJsonArray>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/popup/alertMessage.h"
#include "src/scripts/sfx.h"

namespace clanBlocked {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
// A list of blocked players is never longer than this on show.
constexpr int kRowsKept = 200;
}  // namespace

QList<BlockedPlayer> readBlocked(const QJsonObject& result) {
  QList<BlockedPlayer> out;
  for (const QJsonValue& v : result.value(QStringLiteral("Profiles")).toArray()) {
    if (out.size() == kRowsKept) break;
    const QJsonObject p = v.toObject();
    BlockedPlayer b;
    // An entry without a readable Id keeps its row, with an empty id.
    b.id = clan::textOf(p.value(QStringLiteral("Id")), 64).value_or(QString());
    b.name = clan::textOf(p.value(QStringLiteral("DisplayName")), clan::kNameMaxBytes).value_or(QString());
    if (b.name.isEmpty()) b.name = QStringLiteral("Player");
    out << b;
  }
  return out;
}

QVariantList ClanBlockedController::rows() const {
  QVariantList out;
  for (const BlockedPlayer& p : players_)
    out << QVariantMap{{QStringLiteral("DisplayName"), p.name}, {QStringLiteral("Id"), p.id}};
  return out;
}

void ClanBlockedController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void ClanBlockedController::message(const QString& text) {
  alertMessage::show(instance(), QStringLiteral("Error"), text, QStringLiteral("Okay"));
}

void ClanBlockedController::load() {
  setBusy(true);
  QPointer<ClanBlockedController> self(this);
  clan::backendClient().callServerFunction(
      QStringLiteral("GetBlockedProfiles"), QJsonObject{{QStringLiteral("GroupId"), groupId_}},
      [self](const std::optional<QJsonObject>& result) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // A null result becomes an empty object: no error key, so no message, and no Profiles, so
        // the list ends up empty.
        const QJsonObject r = result.value_or(QJsonObject());
        if (r.contains(QStringLiteral("error"))) self->message(kLoadFailed);
        // The rows are drawn from Profiles, whether the result held an error or not.
        self->players_ = readBlocked(r);
        self->loaded_ = true;
        emit self->rowsChanged();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        // A failed request leaves the rows as they were and does not set loaded_, so after a
        // failed first load it is still false.
        self->setBusy(false);
        self->message(kLoadFailed);
      },
      backend::RequestOptions{true, this});
}

void ClanBlockedController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // The index comes from QML, so it is checked against the current list before at() uses it.
  if (!isLive() || busy_ || !inside || index < 0 || index >= players_.size()) return;
  // The kit judges from the press and release points whether the gesture went to the list; if so,
  // it is not taken as a tap.
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  // Copied, so that the answer acts on the player named in the question even if the list has been
  // read again meanwhile.
  const BlockedPlayer player = players_.at(index);
  QPointer<ClanBlockedController> self(this);
  alertMessage::show(instance(), QStringLiteral("Unblock"), QStringLiteral("Do you want to unblock %1?").arg(player.name),
                     QStringLiteral("Unblock"), QStringLiteral("Cancel"), [self, player](std::optional<QString> label) {
                       // Cancel, or a question that ends without a label, changes nothing.
                       if (self && self->isLive() && label == QStringLiteral("Unblock")) self->unblock(player);
                     });
}

void ClanBlockedController::unblock(const BlockedPlayer& player) {
  setBusy(true);
  QPointer<ClanBlockedController> self(this);
  clan::backendClient().unblockFromGroup(
      groupId_, player.id,
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // The row is not removed here; it goes when the fresh list arrives. If that load fails,
        // the old row stays on show.
        self->load();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->message(kUnblockFailed);
      },
      backend::RequestOptions{true, this});
}

void ClanBlockedController::close() {
  // Moved into a local, so the callback runs at most once and can be called after closeInstance()
  // without touching the controller's members.
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

void ClanBlockedController::closePressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  close();
}

QRectF ClanBlockedController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 480, 700);
}

void ClanBlockedController::tappedOutside() {
  if (!busy_) close();
}

// The list looks as the player's own blocked list does.
void show(QQuickItem* view, const clan::ClanView& clan, OnClose onClose) {
  auto* c = new ClanBlockedController(clan.id, std::move(onClose));
  // Loading waits for the slot to accept the controller; if open() fails, no request is sent and c
  // is not touched.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/PlayerBlocked.qml"), c)) c->load();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanBlocked
