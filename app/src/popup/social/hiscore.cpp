/*
 * Fetches one leaderboard at a time, turns the reply into checked rows and hands them to QML as a
 * list of maps. Opening the popup loads the first board; the picker loads others through the same
 * path of request, parsing and drawing. While a request runs, the busy flag blocks rows, buttons
 * and outside taps. A tapped row's index is looked up in the parsed rows, so these and the QML
 * list are rebuilt together, in one order.
 */
#include "src/popup/social/hiscore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <cmath>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/socialLinks.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace hiscore {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

// A whole number from outside, within what a board can hold.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // 9.0e15 lies below 2^53, so a double still holds every whole number in this range exactly and
  // the cast to qint64 cannot overflow. 12 passes; 12.5 and 1e16 give nothing.
  if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9.0e15) return std::nullopt;
  return qint64(d);
}

}  // namespace

QString firstBoard(const Opening& o) {
  if (o.daily) return QStringLiteral("Daily Leaderboard");
  if (o.weekly) return QStringLiteral("Weekly Leaderboard");
  if (o.aroundYou) return QLatin1String(kAroundYou);
  return QStringLiteral("High Score");
}

QList<Row> readBoard(const QJsonValue& leaderboard, const QString& ownId, int maxRows) {
  QList<Row> rows;
  for (const QJsonValue& element : leaderboard.toArray()) {
    if (rows.size() >= maxRows) break;
    // An element that is not an object reads as an empty one and still gives a row, filled with
    // the defaults.
    const QJsonObject o = element.toObject();
    const QJsonObject profile = o.value(QStringLiteral("Profile")).toObject();
    Row r;
    const QJsonValue id = o.value(QStringLiteral("BackendId"));
    // An id that is too long is dropped, not cut: a cut id could name a different player.
    if (id.isString() && popupKit::byteLength(id.toString()) <= kIdMaxBytes) r.playerId = id.toString();
    const QJsonValue avatar = profile.value(QStringLiteral("AvatarUrl"));
    if (avatar.isString() || avatar.isDouble()) r.avatar = popupKit::clampFrame(QStringLiteral("sprites/avatars"), avatar.toVariant());
    const QJsonValue name = profile.value(QStringLiteral("DisplayName"));
    if (name.isString() && !name.toString().isEmpty()) r.name = popupKit::shorten(name.toString(), kNameMaxBytes);
    // Position counts from zero: 0 gives place 1 and medal 1, 3 gives place 4 and "#4", 1233 gives
    // "#1,234". A negative or fractional position leaves the row without a place.
    if (const auto position = wholeNumber(o.value(QStringLiteral("Position"))); position && *position >= 0) {
      r.place = *position + 1;
      if (*r.place <= 3) r.medal = int(*r.place);
      else r.placeText = QStringLiteral("#") + comma_value(*r.place);
    }
    if (const auto value = wholeNumber(o.value(QStringLiteral("StatValue")))) r.value = comma_value(*value);
    // Without the empty check, rows lacking an id would count as own when no own id is stored.
    r.own = !r.playerId.isEmpty() && r.playerId == ownId;
    rows << r;
  }
  return rows;
}

// ---------------------------------------------------------------- the popup

void HiscoreController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void HiscoreController::loadBoard(const QString& name) {
  const bool around = name == QLatin1String(kAroundYou);
  const int maxRows = around ? kAroundRows : kBoardRows;
  const QString ownId = saveTable::loadTable(stored::kBkId).toString();
  setBusy(true);
  QPointer<HiscoreController> self(this);
  // The rows drawn before stay until the reply comes.
  auto ok = [self, name, ownId, maxRows](const QJsonObject& reply) {
    // The reply can arrive after the popup has closed or been destroyed, so both are checked
    // before any member is touched.
    if (!self || !self->isLive()) return;
    self->setBusy(false);
    self->draw(readBoard(reply.value(QStringLiteral("Leaderboard")), ownId, maxRows), name);
  };
  auto failed = [self](const backend::Error&) {
    if (!self || !self->isLive()) return;
    self->setBusy(false);
    // A failed load draws an empty board: drawn becomes true with no rows and no heading, which
    // replaces the earlier board.
    self->draw({}, {});
  };
  backend::BackendClient& c = social::backendClient();
  if (around)
    c.fetchLeaderboardAround(QStringLiteral("High Score"), ownId, kAroundRows, ok, failed, backend::RequestOptions{true, this});
  else
    c.fetchLeaderboard(name, 0, kBoardRows, ok, failed, backend::RequestOptions{true, this});
}

void HiscoreController::draw(const QList<Row>& rows, const QString& heading) {
  board_ = rows;
  heading_ = rows.isEmpty() ? QString() : heading;
  rows_.clear();
  for (const Row& r : rows)
    rows_ << QVariantMap{{QStringLiteral("avatar"), r.avatar}, {QStringLiteral("name"), r.name},
                         {QStringLiteral("medal"), r.medal},   {QStringLiteral("place"), r.placeText},
                         {QStringLiteral("value"), r.value},   {QStringLiteral("own"), r.own}};
  drawn_ = true;
  emit rowsChanged();
}

void HiscoreController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || index < 0 || index >= board_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  const QString id = board_.at(index).playerId;
  if (id.isEmpty()) return;
  sfx::play(QStringLiteral("button"));
  // The own row opens as another player's profile would; the profile offers no actions on
  // the own id.
  player::show(instance(), id, false, {});
}

void HiscoreController::pickerPressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  QPointer<HiscoreController> self(this);
  pickerScroll::show(instance(), QStringLiteral("Statistic"), corvane::leaderboardNames(), [self](std::optional<QString> name) {
    // A picker that closes without a name leaves the current board as it is.
    if (self && self->isLive() && name) self->loadBoard(*name);
  });
}

void HiscoreController::close() {
  // Taking the callback out first means it runs at most once, and the local copy can be called
  // after closeInstance without reading the controller.
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

void HiscoreController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  close();
}

QRectF HiscoreController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 560, 860);
}

void HiscoreController::tappedOutside() {
  if (!busy_) close();
}

// ---------------------------------------------------------------- module

void show(QQuickItem* view, const Opening& opening, OnClose onClose) {
  auto* c = new HiscoreController(std::move(onClose));
  // Loading starts only when the slot reports the popup as opened.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/social/Hiscore.qml"), c)) c->loadBoard(firstBoard(opening));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace hiscore
