#pragma once
// Room settings and room properties: what Create Game hands to the home scene, the eleven
// custom properties an online room carries, and how another player's room is read back
// from the lobby. Rooms in the lobby are outside input: every number is clamped to its
// range, names are capped to one plain line, and only the two known rules are read.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "platform/realtime/roomPeer.h"

namespace roomSettings {

using corvane::platform::realtime::RoomListEntry;

inline const QString kKickToWin = QStringLiteral("Kick To Win");
inline const QString kGamePoints = QStringLiteral("Game Points");

// The rule choices of the rule sheet, by rule, each with its ordered values; the first
// value is the default.
struct RuleOption {
  QString rule;
  QVariantList values;
};
using RuleOptions = QList<RuleOption>;
const RuleOptions& ruleOptions();
// The values of `rule` among `options`, or null.
const RuleOption* optionOf(const RuleOptions& options, const QString& rule);

// The chosen value of each rule it holds. A fresh record holds every rule at its first
// value; a room that names no rules reads as a record without any (its sheet has no rows).
class GameRules {
 public:
  GameRules();
  static GameRules none();
  // A room's `rules` property: only the two rules count, each read as the table plays it
  // ("Kick To Win" other than "Off" is "On"; "Game Points" other than 1 or 2 is 1).
  static GameRules fromMap(const QVariant& rules);

  QVariantMap toMap() const { return values_; }
  // No rule holds a value other than the first of its options.
  bool isDefault() const;
  // The rules held, in the order of the options.
  QStringList rules() const;
  QVariant value(const QString& rule) const { return values_.value(rule); }
  // "<rule>: <value>" for each rule held.
  QStringList labels() const;
  // The rule's next value among `options`: after the last the first, a value not among
  // them the first. A rule the record does not hold, or the options do not name, stays out.
  void advance(const QString& rule, const RuleOptions& options);
  void advance(const QString& rule);
  bool operator==(const GameRules& o) const { return values_ == o.values_; }

 private:
  QVariantMap values_;
};

// Turn time limit 1..4, `timeLimit` of the settings and `autoTimerOn` of the room.
inline constexpr int kTimeLimits = 4;
QString timeLimitLabel(int index);  // "30 seconds" .. "No Limit"; the first for a bad index
int nextTimeLimit(int index);       // 1, 2, 3, 4, 1

// Required score: 0 (none), 1000, 10000, 100000, 1000000.
inline constexpr qint64 kTopRequiredScore = 1000000;
qint64 nextRequiredScore(qint64 score);  // 0 -> 1,000 -> x10 ...; past 1,000,000 -> 0
QString requiredScoreText(qint64 score);  // "None" or with thousands separators
// An equal score meets it; 0 is met by everybody.
bool meetsScore(qint64 highScore, qint64 required);

// The colour tier of a required score. `plain` is the control's own fill for the none tier.
enum class Tier { None, Amber, Orange, Purple, Red };
Tier scoreTier(qint64 score);
QColor tierFill(Tier tier, const QColor& plain);

// The result of the Create Game screen.
struct RoomSettings {
  QString game = QStringLiteral("Corvane");
  bool isOnline = true;
  int playerCount = 4;  // human seats: 2..4 online, 1 solo
  int botCount = 0;     // 4 - playerCount
  int maxPlayers = 4;
  GameRules customRules;
  int timeLimit = 1;
  std::optional<QString> password;  // lower case, 1..10 characters
  qint64 requiredScore = 0;
};

// Who creates the room, as this device knows it: the stored avatar and display name
// (absent when none is stored) and the clan name.
struct Creator {
  std::optional<int> avatar;
  QString name;
  QString clan;
  static Creator stored();  // avatar.json, username.json, _Clan
};

// The custom properties of the room; a property with no value is left out.
QVariantMap customGameProperties(const RoomSettings& s, const Creator& creator = Creator::stored());

// Caps for what other players wrote.
inline constexpr int kNameMaxBytes = 20;
inline constexpr qint64 kScoreCeiling = 1000000000000LL;
// A text property as one plain line of at most `maxBytes` bytes (control and format
// characters become blanks); empty for a value that is no text.
QString plainLine(const QVariant& v, int maxBytes = kNameMaxBytes);
// A required score from the wire: a whole number clamped to 0..kScoreCeiling; 0 otherwise.
qint64 scoreFrom(const QVariant& v);
// A seat count from the wire: a whole number 1..4, else `fallback`.
int seatsFrom(const QVariant& v, int fallback = 4);

// Another player's room, read from its lobby entry.
struct RoomView {
  QString name;
  bool isOpen = false;
  bool isVisible = false;
  int playerCount = 0;  // players in the room now
  int maxPlayers = 4;   // the room's limit (human seats), 4 when it names none
  QString host;         // property `host`, else `creator`
  QString creator;      // property `creator`
  int avatar = 1;       // 1..180
  bool hasPassword = false;
  bool hasRules = false;
  GameRules rules = GameRules::none();
  qint64 minScore = 0;
  int seats = 4;        // property `playerCount`: the human seats chosen at creation
  int playerMax = 4;    // property `playerMax`
  static RoomView from(const RoomListEntry& entry);

  // The Game Center lists it: it has a name and a host.
  bool listable() const { return !name.isEmpty() && !host.isEmpty(); }
  // Joinable as first listed: open, visible and not full.
  bool available() const { return isOpen && isVisible && playerCount < maxPlayers; }
  // "Custom" or "Default".
  QString ruleLabel() const { return rules.isDefault() ? QStringLiteral("Default") : QStringLiteral("Custom"); }
};

// Whether the home feed makes a room card of a newly listed room: it has a name, is open
// and visible, has a free human seat and no password; and the player meets its score.
enum class CardVerdict { Card, NotJoinable, ScoreNotMet };
CardVerdict cardVerdict(const RoomListEntry& entry, qint64 highScore);
inline bool mayCard(const RoomListEntry& entry, qint64 highScore) {
  return cardVerdict(entry, highScore) == CardVerdict::Card;
}

// The message boxes of a refused join.
QString scoreTooLowText(qint64 highScore, qint64 minScore);
QString wrongPasswordText();
struct Refusal {
  QString title;
  QString text;
};
// The box for the relay's refusal of a join (wrong password, score too low), else nothing.
std::optional<Refusal> joinRefusal(int code, qint64 highScore, const RoomListEntry& listed);

// The relay refuses a join whose player's "High Score" is below the room's `minScore`.
inline constexpr int kScoreTooLow = 3209;

}  // namespace roomSettings
