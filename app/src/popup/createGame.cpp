/*
 * Keeps the state behind the Create Game screen and turns it into tiles for display and a
 * RoomSettings for the caller. A touch passes the tap test in tileReleased() and changes the
 * Choices object in tapped(); changed() then makes the screen read the whole tile list again. The
 * rule sheet and the password prompt answer through callbacks that send the same signal. Submit
 * first weighs the required score against the player's high score, and a refusal leaves the screen
 * open. An accepted Submit, the close button and a tap outside all end in finish(), which reports
 * once and then closes.
 */
#include "src/popup/createGame.h"

#include <cmath>

#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/customRules.h"
#include "src/popup/textEntry.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace createGame {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
using roomSettings::Tier;

// The panel's size in content units (CreateGame.qml).
constexpr qreal kPanelWidth = 560;
constexpr qreal kPanelHeight = 880;

QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
QColor red() { return roomSettings::tierFill(Tier::Red, {}); }

// Solo Play is tested first because its count of 1 has no colour of its own. The last line is the
// case of 2 players: nextPlayers() keeps the multiplayer count within 2 to 4.
QColor playersFill(bool multiplayer, int players) {
  if (!multiplayer) return plainFill();
  if (players == 4) return rgba(0, 0.9, 0.2, 0.6);
  if (players == 3) return roomSettings::tierFill(Tier::Amber, {});
  return rgba(1, 0.5, 0, 0.6);
}

QColor timeFill(int index) {
  switch (index) {
    case 2:
      return roomSettings::tierFill(Tier::Amber, {});
    case 3:
      return roomSettings::tierFill(Tier::Orange, {});
    case 4:
      return red();
    default:
      return plainFill();
  }
}

QVariantMap tile(const QString& key, const QString& name, const QString& value, const QColor& fill) {
  return QVariantMap{{QStringLiteral("key"), key},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("value"), value},
                     {QStringLiteral("fill"), fill}};
}

// Each axis is tested on its own, so a move of (4, 4) is a tap and one of (5, 0) is not.
bool isTap(qreal sx, qreal sy, qreal ex, qreal ey) { return std::abs(ex - sx) < 5 && std::abs(ey - sy) < 5; }
}  // namespace

QColor plainFill() { return rgba(0, 0, 0, 0.1); }

// The seat count is set along with the mode and not remembered: 3 players become 1 in Solo Play,
// and going back gives 4. Since bots() is 4 minus the players, the table adds up to 4 in both
// modes.
void Choices::toggleMode() {
  multiplayer_ = !multiplayer_;
  players_ = multiplayer_ ? 4 : 1;
}

bool Choices::nextPlayers() {
  if (!multiplayer_) return false;
  players_ = players_ >= 4 ? 2 : players_ + 1;
  return true;
}

// An empty text counts as no password, so it clears an earlier one just as nullopt does; "AbC" is
// stored as "abc".
void Choices::setPassword(const std::optional<QString>& typed) {
  if (typed && !typed->isEmpty()) password_ = typed->toLower();
  else password_.reset();
}

std::optional<QString> Choices::refusal(qint64 highScore) const {
  if (roomSettings::meetsScore(highScore, requiredScore_)) return std::nullopt;
  return QStringLiteral("Your highest score of %1 does not meet the required score to create this game.")
      .arg(comma_value(highScore));
}

RoomSettings Choices::settings() const {
  RoomSettings s;
  s.isOnline = multiplayer_;
  s.playerCount = players_;
  s.botCount = bots();
  s.customRules = *rules_;
  s.timeLimit = timeLimit_;
  s.password = password_;
  s.requiredScore = requiredScore_;
  return s;
}

// The key strings are the ones tapped() compares against, so a key must be changed in both places.
// With 3 players the second tile reads "Players: 3" over "Bots: 1" and is amber.
QVariantList Choices::tiles() const {
  const bool custom = !rules_->isDefault();
  return {
      tile(QStringLiteral("mode"), QString(), multiplayer_ ? QStringLiteral("Multiplayer") : QStringLiteral("Solo Play"),
           multiplayer_ ? rgba(0, 0.5, 1, 0.6) : plainFill()),
      tile(QStringLiteral("players"), QStringLiteral("Players: %1").arg(players_), QStringLiteral("Bots: %1").arg(bots()),
           playersFill(multiplayer_, players_)),
      tile(QStringLiteral("rules"), QStringLiteral("Game Rules"), custom ? QStringLiteral("Custom") : QStringLiteral("Default"),
           custom ? red() : plainFill()),
      tile(QStringLiteral("password"), QStringLiteral("Password"), password_.value_or(QStringLiteral("None")),
           password_ ? red() : plainFill()),
      tile(QStringLiteral("time"), QStringLiteral("Turn Time Limit"), roomSettings::timeLimitLabel(timeLimit_),
           timeFill(timeLimit_)),
      tile(QStringLiteral("score"), QStringLiteral("Required Hiscore"), roomSettings::requiredScoreText(requiredScore_),
           roomSettings::tierFill(roomSettings::scoreTier(requiredScore_), plainFill())),
  };
}

QColor CreateGameController::badgeTop() const {
  const corvane::Rgba c = corvane::frameGradients().front().color1;
  return rgba(c.r, c.g, c.b, c.a);
}
QColor CreateGameController::badgeBottom() const {
  const corvane::Rgba c = corvane::frameGradients().front().color2;
  return rgba(c.r, c.g, c.b, c.a);
}

void CreateGameController::tileReleased(const QString& key, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!isLive() || !inside || !isTap(sx, sy, ex, ey)) return;
  tapped(key);
}

void CreateGameController::tapped(const QString& key) {
  // Handled ahead of the shared sound below, because a tap on this tile can be refused.
  if (key == QLatin1String("players")) {
    if (!choices_.nextPlayers()) return;  // Solo Play: no change, no sound
    sfx::play(QStringLiteral("button"));
    emit changed();
    return;
  }
  sfx::play(QStringLiteral("button"));
  // The sheet and the prompt may answer after this controller is gone; the QPointer then reads as
  // null and the callbacks do nothing.
  QPointer<CreateGameController> self(this);
  if (key == QLatin1String("mode")) {
    choices_.toggleMode();
  } else if (key == QLatin1String("rules")) {
    // The sheet edits the shared rules record itself, so the callback ignores its argument and
    // only has the tiles read again.
    customRules::show(instance(), QStringLiteral("Custom Rules"), roomSettings::ruleOptions(), choices_.rules(),
                      [self](const roomSettings::GameRules&) {
                        if (self && self->isLive()) emit self->changed();
                      });
  } else if (key == QLatin1String("password")) {
    textEntry::show(
        instance(),
        QStringLiteral("Enter a password to protect your game. Only players who know the password can join the game."),
        0, 10,
        [self](std::optional<QString> text) {
          if (!self || !self->isLive()) return;
          self->choices_.setPassword(text);
          emit self->changed();
        },
        QStringLiteral("Set Password"));
  } else if (key == QLatin1String("time")) {
    choices_.nextTimeLimit();
  } else if (key == QLatin1String("score")) {
    choices_.nextRequiredScore();
  } else {
    return;
  }
  emit changed();
}

void CreateGameController::submitReleased(bool inside) {
  if (!isLive() || !inside) return;
  sfx::play(QStringLiteral("button"));
  // Returning before finish() keeps onDone_ in place, so the player can alter the choices and
  // submit again.
  if (const auto refusal = choices_.refusal(corvane::AppState::instance().highScore())) {
    // On top of everything; the screen keeps every choice.
    alertMessage::show(nullptr, QStringLiteral("Cannot Create Game"), *refusal, QStringLiteral("Okay"));
    return;
  }
  finish(choices_.settings());
}

void CreateGameController::finish(std::optional<RoomSettings> settings) {
  // Emptying onDone_ before the call means that a second way out, even one triggered from inside
  // the callback, finds nothing to report.
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(std::move(settings));
  closeInstance();
}

void CreateGameController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish(std::nullopt);
}

QRectF CreateGameController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), kPanelWidth, kPanelHeight);
}

void CreateGameController::tappedOutside() { finish(std::nullopt); }

void show(QQuickItem* view, const Options&, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/CreateGame.qml"), new CreateGameController(std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace createGame
