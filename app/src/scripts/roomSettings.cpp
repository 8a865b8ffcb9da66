/*
 * Turns the chosen settings into the property map of a new room, and turns lobby entries from
 * other devices back into a RoomView. Reading goes through small converters (plainLine, scoreFrom,
 * seatsFrom, GameRules::fromMap) that replace a wrong type or range with a usable value, so
 * cardVerdict and joinRefusal work on the view and not on raw properties. One option table gives
 * GameRules its defaults, its display order and its cycling. Saved data and the app state are read
 * in Creator::stored, whose result customGameProperties takes as an argument.
 */
#include "src/scripts/roomSettings.h"

#include <cmath>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/kit/popupKit.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scenes/game.h"
#include "src/scripts/helper.h"

namespace roomSettings {
namespace {

const QString kAvatarSheet = QStringLiteral("avatars");

// Option values compare as texts or as numbers, whichever they are (2 and 2.0 are one).
bool sameValue(const QVariant& a, const QVariant& b) {
  const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
  if (aText || bText) return aText && bText && a.toString() == b.toString();
  bool okA = false, okB = false;
  const double x = a.toDouble(&okA), y = b.toDouble(&okB);
  return okA && okB && x == y;
}

int indexOf(const QVariantList& values, const QVariant& v) {
  for (int i = 0; i < values.size(); ++i)
    if (sameValue(values.at(i), v)) return i;
  return -1;
}

// A number as the wire carries it (never a text or true/false), when it is whole.
std::optional<double> wholeValue(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      break;
    default:
      return std::nullopt;
  }
  const double d = v.toDouble();
  // Infinity equals its own floor and would pass as whole without the finite test.
  if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
  return d;
}

}  // namespace

// The pointer leads into `options`, so it holds only while that list lives unchanged.
const RuleOption* optionOf(const RuleOptions& options, const QString& rule) {
  for (const RuleOption& o : options)
    if (o.rule == rule) return &o;
  return nullptr;
}

const RuleOptions& ruleOptions() {
  static const RuleOptions options{
      {kKickToWin, {QStringLiteral("Off"), QStringLiteral("On")}},
      {kGamePoints, {1, 2}},
  };
  return options;
}

GameRules::GameRules() {
  for (const RuleOption& o : ruleOptions()) values_.insert(o.rule, o.values.first());
}

GameRules GameRules::none() {
  GameRules r;
  r.values_.clear();
  return r;
}

GameRules GameRules::fromMap(const QVariant& rules) {
  GameRules r = none();
  // A value that is no map converts to an empty one, and the record then holds no rule.
  const QVariantMap m = rules.toMap();
  // What the table will play, so the sheet shows the game as it will be.
  const corvane::RuleValues played = corvane::RuleValues::from(m);
  // Only a rule the room names is entered; without this test the sheet would show a row for a rule
  // the room never listed.
  if (m.contains(kKickToWin))
    r.values_.insert(kKickToWin, played.kickToWin ? QStringLiteral("On") : QStringLiteral("Off"));
  if (m.contains(kGamePoints)) r.values_.insert(kGamePoints, played.gamePointsValue);
  return r;
}

bool GameRules::isDefault() const {
  // An empty record passes, so a room without rules is labelled "Default". A rule missing from the
  // options is passed over.
  for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
    const RuleOption* o = optionOf(ruleOptions(), it.key());
    if (o && !sameValue(it.value(), o->values.first())) return false;
  }
  return true;
}

QStringList GameRules::rules() const {
  QStringList out;
  // Walks the options because the keys of a QVariantMap are sorted, which would put "Game Points"
  // before "Kick To Win".
  for (const RuleOption& o : ruleOptions())
    if (values_.contains(o.rule)) out << o.rule;
  return out;
}

QStringList GameRules::labels() const {
  QStringList out;
  for (const QString& rule : rules()) out << rule + QStringLiteral(": ") + values_.value(rule).toString();
  return out;
}

void GameRules::advance(const QString& rule) { advance(rule, ruleOptions()); }

void GameRules::advance(const QString& rule, const RuleOptions& options) {
  const RuleOption* o = optionOf(options, rule);
  if (!o || o->values.isEmpty() || !values_.contains(rule)) return;
  const int i = indexOf(o->values, values_.value(rule));
  // The remainder wraps the end of the list: "On" is index 1 of 2, (1 + 1) % 2 is 0, so "Off"
  // follows.
  values_.insert(rule, o->values.at(i < 0 ? 0 : (i + 1) % o->values.size()));
}

QString timeLimitLabel(int index) {
  static const QStringList labels{QStringLiteral("30 seconds"), QStringLiteral("60 seconds"),
                                  QStringLiteral("90 seconds"), QStringLiteral("No Limit")};
  // QStringList::value checks its range, so index 0 (asking for -1) or 5 falls back to "30
  // seconds".
  return labels.value(index - 1, labels.first());
}

int nextTimeLimit(int index) { return index >= 1 && index < kTimeLimits ? index + 1 : 1; }

qint64 nextRequiredScore(qint64 score) {
  if (score <= 0) return 1000;
  const qint64 next = score * 10;
  // From 1,000,000 the next step would be 10,000,000, past the top, so the cycle returns to 0.
  return next > kTopRequiredScore ? 0 : next;
}

QString requiredScoreText(qint64 score) {
  return score <= 0 ? QStringLiteral("None") : comma_value(score);
}

bool meetsScore(qint64 highScore, qint64 required) { return required <= 0 || highScore >= required; }

Tier scoreTier(qint64 score) {
  // Each test relies on the ones above having failed, so their order matters: 1,000 is Amber,
  // 10,000 Orange, 100,000 Purple and 1,000,000 Red.
  if (score < 1) return Tier::None;
  if (score < 10000) return Tier::Amber;
  if (score < 100000) return Tier::Orange;
  if (score < 1000000) return Tier::Purple;
  return Tier::Red;
}

QColor tierFill(Tier tier, const QColor& plain) {
  switch (tier) {
    case Tier::None:
      return plain;
    case Tier::Amber:
      return QColor::fromRgbF(1, 0.75f, 0, 0.6f);
    case Tier::Orange:
      return QColor::fromRgbF(1, 0.45f, 0.1f, 0.7f);
    case Tier::Purple:
      return QColor::fromRgbF(0.5f, 0, 0.8f, 0.7f);
    case Tier::Red:
      return QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f);
  }
  // Reached only by a value outside the enumerators.
  return plain;
}

Creator Creator::stored() {
  Creator c;
  const QVariant avatar = saveTable::loadTable(stored::kAvatar);
  // With nothing stored the avatar stays unset instead of being clamped to some frame, and
  // customGameProperties then leaves the property out.
  if (avatar.isValid() && !avatar.isNull() && !avatar.toString().isEmpty())
    c.avatar = popupKit::clampFrame(kAvatarSheet, avatar);
  c.name = saveTable::loadTable(stored::kUsername).toString();
  c.clan = corvane::AppState::instance().clan().value(QStringLiteral("Name")).toString();
  return c;
}

QVariantMap customGameProperties(const RoomSettings& s, const Creator& creator) {
  QVariantMap p;
  if (creator.avatar) p.insert(QStringLiteral("avatar"), *creator.avatar);
  if (!creator.name.isEmpty()) {
    p.insert(QStringLiteral("creator"), creator.name);
    p.insert(QStringLiteral("host"), creator.name);
  }
  if (!creator.clan.isEmpty()) p.insert(QStringLiteral("clan"), creator.clan);
  // The text goes out in lower case, "AbC" as "abc"; an empty password counts as none and adds no
  // property.
  if (s.password && !s.password->isEmpty()) p.insert(QStringLiteral("password"), s.password->toLower());
  p.insert(QStringLiteral("rules"), s.customRules.toMap());
  p.insert(QStringLiteral("autoTimerOn"), s.timeLimit);
  p.insert(QStringLiteral("minScore"), s.requiredScore);
  p.insert(QStringLiteral("playerCount"), s.playerCount);
  // Both counts carry the human seats; the bots are listed apart in `botCount`.
  p.insert(QStringLiteral("playerMax"), s.playerCount);
  p.insert(QStringLiteral("botCount"), s.botCount);
  return p;
}

QString plainLine(const QVariant& v, int maxBytes) {
  if (v.typeId() != QMetaType::QString) return {};
  QString text = v.toString();
  for (QChar& c : text) {
    const auto cat = c.category();
    if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
        cat == QChar::Separator_Paragraph)
      c = QLatin1Char(' ');
  }
  // The cut comes last, so blanks that simplified() trims or merges don't use up the byte limit:
  // "Ann", two line breaks and "Lee" become "Ann Lee".
  return popupKit::cutToBytes(text.simplified(), maxBytes);
}

qint64 scoreFrom(const QVariant& v) {
  const auto d = wholeValue(v);
  if (!d || *d <= 0) return 0;
  // Compared while still a double, because converting one beyond the range of qint64 is undefined;
  // 1e30 gives the ceiling.
  return *d >= double(kScoreCeiling) ? kScoreCeiling : qint64(*d);
}

int seatsFrom(const QVariant& v, int fallback) {
  const auto d = wholeValue(v);
  // 5, 2.5 and the text "4" all give the fallback. The range test precedes the cast, which is then
  // exact.
  return d && *d >= 1 && *d <= 4 ? int(*d) : fallback;
}

RoomView RoomView::from(const RoomListEntry& e) {
  RoomView r;
  const QVariantMap& p = e.customProperties;
  r.name = e.name;
  r.isOpen = e.isOpen;
  r.isVisible = e.isVisible;
  r.playerCount = qBound(0, e.playerCount, 255);
  // A room has four seats at most; a limit of 0 is none, so the table's four.
  r.maxPlayers = e.maxPlayers >= 1 ? qMin(e.maxPlayers, 4) : 4;
  r.creator = plainLine(p.value(QStringLiteral("creator")));
  r.host = plainLine(p.value(QStringLiteral("host")));
  // Must follow the reading of both names; a blank host counts as absent, since plainLine has
  // already trimmed it.
  if (r.host.isEmpty()) r.host = r.creator;
  r.avatar = popupKit::clampFrame(kAvatarSheet, p.value(QStringLiteral("avatar")));
  const QVariant password = p.value(QStringLiteral("password"));
  // The relay lists `true` for a room with a password and keeps the text to itself.
  r.hasPassword = password.typeId() == QMetaType::Bool ? password.toBool()
                  : password.typeId() == QMetaType::QString ? !password.toString().isEmpty()
                                                             : false;
  const QVariant rules = p.value(QStringLiteral("rules"));
  // An empty map still counts as having rules, though the record made from it holds none.
  r.hasRules = rules.typeId() == QMetaType::QVariantMap;
  r.rules = r.hasRules ? GameRules::fromMap(rules) : GameRules::none();
  r.minScore = scoreFrom(p.value(QStringLiteral("minScore")));
  r.seats = seatsFrom(p.value(QStringLiteral("playerCount")));
  r.playerMax = seatsFrom(p.value(QStringLiteral("playerMax")));
  return r;
}

CardVerdict cardVerdict(const RoomListEntry& entry, qint64 highScore) {
  const RoomView r = RoomView::from(entry);
  // Full is measured against the human seats chosen at creation, not `maxPlayers`: two players in
  // a room of two seats rule it out even if its limit says 4. The score is tested afterwards, so
  // ScoreNotMet means that nothing else stood in the way.
  if (r.name.isEmpty() || !r.isOpen || !r.isVisible || r.playerCount >= r.seats || r.hasPassword)
    return CardVerdict::NotJoinable;
  return meetsScore(highScore, r.minScore) ? CardVerdict::Card : CardVerdict::ScoreNotMet;
}

QString scoreTooLowText(qint64 highScore, qint64 minScore) {
  return QStringLiteral("Your Hiscore of %1 is too low to join this game. The minimum High Score required is: %2.")
      .arg(comma_value(highScore), comma_value(minScore));
}

QString wrongPasswordText() { return QStringLiteral("Wrong password entered."); }

std::optional<Refusal> joinRefusal(int code, qint64 highScore, const RoomListEntry& listed) {
  const QString title = QStringLiteral("Cannot Join");
  if (code == corvane::platform::realtime::RoomRefusal::WrongPassword) return Refusal{title, wrongPasswordText()};
  // The minimum is read through RoomView, so the message shows the clamped score that cardVerdict
  // also uses.
  if (code == kScoreTooLow) return Refusal{title, scoreTooLowText(highScore, RoomView::from(listed).minScore)};
  // Any other code gives no box and is left to the caller.
  return std::nullopt;
}

}  // namespace roomSettings
