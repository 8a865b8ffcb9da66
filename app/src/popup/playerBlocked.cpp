/*
 * Lists the blocked players and unblocks one after a confirmation. show() opens the popup and
 * load() fetches the rows, refreshing the app's block list when the reply carries one. A confirmed
 * tap goes on to unblockPlayer(), which changes the app's list at once, saves it, and puts the old
 * list back if the save fails. While busy_ is set, row taps and closing are ignored, and answers
 * check that the popup is still live before touching it.
 */
#include "src/popup/playerBlocked.h"

#include <QJsonArray>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/scripts/sfx.h"

namespace playerBlocked {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }
// A row without a name, or with an empty one, is shown in messages as "Player".
QString nameOf(const QVariantMap& row) {
  const QString n = row.value(QStringLiteral("DisplayName")).toString();
  return n.isEmpty() ? QStringLiteral("Player") : n;
}
void message(QQuickItem* view, const QString& text) {
  alertMessage::show(view, QStringLiteral("Error"), text, QStringLiteral("Okay"), std::nullopt, [](std::optional<QString>) {});
}
}  // namespace

// fromStored() splits this text at the commas again, so an id must not contain one.
QString joined(const QStringList& ids) { return ids.join(QLatin1Char(',')); }

QStringList kept(const QStringList& ids, const QString& ownId) {
  QStringList out;
  for (const QString& id : ids)
    if (!id.isEmpty() && id != ownId && !out.contains(id)) out << id;
  return out;
}

QStringList fromStored(const QString& value, const QString& ownId) {
  return kept(value.split(QLatin1Char(','), Qt::SkipEmptyParts), ownId);
}

void BlockedController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void BlockedController::loadFailed() { message(instance(), QStringLiteral("Unable load Blocked Players list.")); }

void BlockedController::load() {
  setBusy(true);
  QPointer<BlockedController> self(this);
  auto& c = backend::BackendClient::instance();
  c.setTitleId(corvane::AppState::backendAppId());
  c.callServerFunction(
      QStringLiteral("GetBlockedPlayerProfiles"), QJsonObject{{QStringLiteral("bkId"), app().backendId()}},
      [self](const std::optional<QJsonObject>& result) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // The backend can report an error inside a successful reply. It is handled like a failed
        // request: rows_ and loaded_ keep their values.
        if (result && result->contains(QStringLiteral("error"))) {
          self->loadFailed();
          return;
        }
        // A reply without "Profiles" leaves the list empty but still counts as loaded.
        self->rows_.clear();
        if (result && result->contains(QStringLiteral("Profiles"))) {
          if (result->contains(QStringLiteral("BlockedList"))) {
            QStringList ids;
            // An entry that is not a string turns into an empty id here, which kept() then drops.
            for (const QJsonValue& v : result->value(QStringLiteral("BlockedList")).toArray()) ids << v.toString();
            app().setBlockList(kept(ids, app().backendId()));
          }
          self->rows_ = result->value(QStringLiteral("Profiles")).toArray().toVariantList();
        }
        // Set before the signal because the loaded property is announced by rowsChanged too.
        self->loaded_ = true;
        emit self->rowsChanged();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->loadFailed();
      },
      backend::RequestOptions{true, this});
}

void BlockedController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!isLive() || busy_ || !inside || index < 0 || index >= rows_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  // The id and name are taken now and captured by value, so the answer does not depend on the
  // row's index still being the same.
  const QVariantMap row = rows_.at(index).toMap();
  const QString id = row.value(QStringLiteral("BackendId")).toString();
  const QString name = nameOf(row);
  QPointer<BlockedController> self(this);
  alertMessage::show(instance(), QStringLiteral("Unblock"), QStringLiteral("Do you want to unblock %1?").arg(name),
                     QStringLiteral("Unblock"), QStringLiteral("Cancel"), [self, id, name](std::optional<QString> label) {
                       if (self && self->isLive() && label == QStringLiteral("Unblock")) self->unblockPlayer(id, name);
                     });
}

void BlockedController::unblockPlayer(const QString& id, const QString& name) {
  if (id.isEmpty()) {
    message(instance(), QStringLiteral("Unable to unblock player, please try again later."));
    return;
  }
  setBusy(true);
  // Kept so that a failed save can restore the exact list, order included.
  const QStringList before = app().blockList();
  // Every copy goes: an id left behind would still hide the player's chat.
  QStringList after = before;
  after.removeAll(id);
  // The change applies before the backend answers, so the player's messages need not wait for the
  // save.
  app().setBlockList(after);
  QPointer<BlockedController> self(this);
  backend::BackendClient::instance().saveUserData(
      QStringLiteral("blocked"), joined(after),
      [self, id](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        for (int i = 0; i < self->rows_.size(); ++i) {
          if (self->rows_.at(i).toMap().value(QStringLiteral("BackendId")).toString() == id) {
            self->rows_.removeAt(i);
            // Removing a row shifts the later ones, so the loop stops at the first match.
            break;
          }
        }
        self->setBusy(false);
        emit self->rowsChanged();
      },
      [self, before, name](const backend::Error&) {
        // Comes before the live check because the app's list must be restored whether or not the
        // popup is still open.
        app().setBlockList(before);
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        message(self->instance(),
                QStringLiteral("Unable to remove player: %1 from Blocked List. Please try again later").arg(name));
      },
      backend::RequestOptions{true, this});
}

void BlockedController::close() {
  // Emptying the member first means a callback that leads back here is not called twice.
  const OnClose callback = std::exchange(onClose_, {});
  if (callback) callback();
  closeInstance();
}

void BlockedController::closePressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  close();
}

QRectF BlockedController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 480, 700);
}

void BlockedController::tappedOutside() {
  if (!busy_) close();
}

void show(QQuickItem* view, OnClose onClose) {
  auto* c = new BlockedController(std::move(onClose));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/PlayerBlocked.qml"), c)) c->load();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace playerBlocked
