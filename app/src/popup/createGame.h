#pragma once
// The Create Game screen: Multiplayer or Solo Play, the human seats, the rules (on the rule
// sheet), a password, the turn time limit and the required score, each a tile whose fill
// marks its value. Submit hands the choices back as RoomSettings; close and a tap outside
// hand back nothing.
#include <QColor>
#include <QQuickItem>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "src/popup/kit/popupKit.h"
#include "src/scripts/roomSettings.h"

namespace createGame {

using roomSettings::RoomSettings;
using OnDone = std::function<void(std::optional<RoomSettings> settings)>;

// What the caller asks for; the screen always opens in Multiplayer with its first values.
struct Options {
  QString mode = QStringLiteral("corvane");
  bool isOnline = false;
};

void show(QQuickItem* view, const Options& options, OnDone onDone);
void remove();
QQuickItem* group();

// The choices on the screen, and what each tap does to them.
class Choices {
 public:
  bool multiplayer() const { return multiplayer_; }
  int players() const { return players_; }
  int bots() const { return 4 - players_; }
  const std::shared_ptr<roomSettings::GameRules>& rules() const { return rules_; }
  const std::optional<QString>& password() const { return password_; }
  int timeLimit() const { return timeLimit_; }
  qint64 requiredScore() const { return requiredScore_; }

  // Into Solo Play: one player and three bots; back into Multiplayer: four players.
  void toggleMode();
  // Multiplayer: 4 -> 2 -> 3 -> 4. False in Solo Play, where the tap does nothing.
  bool nextPlayers();
  // What the password prompt returned: a text (kept in lower case) or nothing (removed).
  void setPassword(const std::optional<QString>& typed);
  void nextTimeLimit() { timeLimit_ = roomSettings::nextTimeLimit(timeLimit_); }
  void nextRequiredScore() { requiredScore_ = roomSettings::nextRequiredScore(requiredScore_); }

  // The refusal of Submit, when the player's high score does not meet the required score.
  std::optional<QString> refusal(qint64 highScore) const;
  RoomSettings settings() const;

  // One entry per tile: {key, name, value, fill}. The mode tile has no name line and the
  // players tile shows "Players: n" over "Bots: m".
  QVariantList tiles() const;

 private:
  bool multiplayer_ = true;
  int players_ = 4;
  std::shared_ptr<roomSettings::GameRules> rules_ = std::make_shared<roomSettings::GameRules>();
  std::optional<QString> password_;
  int timeLimit_ = 1;
  qint64 requiredScore_ = 0;
};

// The plain fill of a tile: black at 0.1.
QColor plainFill();

class CreateGameController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
  // The first frame gradient, behind the card stack.
  Q_PROPERTY(QColor badgeTop READ badgeTop CONSTANT)
  Q_PROPERTY(QColor badgeBottom READ badgeBottom CONSTANT)
 public:
  explicit CreateGameController(OnDone onDone) : onDone_(std::move(onDone)) {}
  QVariantList tiles() const { return choices_.tiles(); }
  const Choices& choices() const { return choices_; }
  QColor badgeTop() const;
  QColor badgeBottom() const;

  // The end of a touch on a tile (popup coordinates); a tap is one that ends on the tile
  // less than 5 units from its start.
  Q_INVOKABLE void tileReleased(const QString& key, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  // Submit reacts to the release of any touch on it.
  Q_INVOKABLE void submitReleased(bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void changed();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void tapped(const QString& key);
  void finish(std::optional<RoomSettings> settings);
  Choices choices_;
  OnDone onDone_;
};

}  // namespace createGame
