#include "statistics.h"

#include <QHash>
#include <algorithm>

namespace corvane::services::stats {

const QStringList& names() {
  static const QStringList n{"Games Played", "Games Won",  "Games Lost",  "Aces Kicked",  "Jacks Kicked",
                             "Six Kicked",   "Game Points", "High Cards", "Low Card",     "Jack Hanged",
                             "Jack Card",    "Jack Lost",   "Beg",        "Cards Played", "Cards Dealt",
                             "Rounds",       "High Score",  "Weekly Leaderboard", "Daily Leaderboard", "Best Score"};
  return n;
}

bool known(const QString& name) { return names().contains(name); }

Kind kindOf(const QString& name) {
  if (name == QLatin1String("Best Score")) return Kind::Max;
  if (name == QLatin1String("Weekly Leaderboard")) return Kind::Weekly;
  if (name == QLatin1String("Daily Leaderboard")) return Kind::Daily;
  return Kind::Sum;
}

bool hasLeaderboard(const QString& name) {
  return name == QLatin1String("High Score") || name == QLatin1String("Weekly Leaderboard") ||
         name == QLatin1String("Daily Leaderboard") || name == QLatin1String("Best Score") ||
         name == QLatin1String("Jack Hanged");
}

namespace {
// A game ends when a team passes 13 (scores stop at 14). Every award the player's team wins
// moves its score: High, Low, Jack and Game 1 point or more each, a kicked ace 1, a kicked six 2,
// a kicked jack 3, a hanged jack 3. Before its last award the team holds at most 13 and that
// award is at most 3, so what its counters earned adds up to at most 16 points; the other team's
// hangs of the player's jack likewise. Each round that is played through gives either team at
// least the Game point, so at most 27 are played (13 + 13 before the last); rounds begged and
// dealt again without play come on top, a few in a long game, so a wide margin is allowed.
constexpr qint64 kTeamPoints = 16;
constexpr qint64 kMostRounds = 60;
constexpr qint64 kMostPlayedRounds = 27;
constexpr qint64 kMostHandCards = 12;  // six dealt, three more twice on an allowed beg
constexpr qint64 kMostDealtPerRound = 4 * (6 + 3 + 3);
constexpr qint64 kMostKicksPerRound = 4;
const char* const kScores[] = {"High Score", "Weekly Leaderboard", "Daily Leaderboard", "Best Score"};
}  // namespace

QString notOneGame(const QList<QPair<QString, qint64>>& posted) {
  QHash<QString, qint64> v;
  for (const auto& [name, value] : posted) {
    if (v.contains(name)) return QStringLiteral("%1 is posted twice").arg(name);
    v.insert(name, value);
  }
  // Each bound is (statistic, most); a counter that is not posted counts as 0.
  const qint64 rounds = v.value("Rounds", kMostRounds);
  const struct {
    const char* name;
    qint64 most;
  } bounds[] = {
      {"Games Played", 1},
      {"Games Won", 1},
      {"Games Lost", 1},
      {"Rounds", kMostRounds},
      {"Beg", rounds},
      {"Cards Played", kMostHandCards * std::min(rounds, kMostPlayedRounds)},
      {"Cards Dealt", kMostDealtPerRound * rounds},
      {"High Cards", rounds},
      {"Low Card", rounds},
      {"Jack Card", rounds},
      {"Game Points", rounds},
      {"Jack Hanged", kTeamPoints / 3},
      {"Jack Lost", kTeamPoints / 3},
      {"Aces Kicked", kMostKicksPerRound * rounds},
      {"Jacks Kicked", kMostKicksPerRound * rounds},
      {"Six Kicked", kMostKicksPerRound * rounds},
  };
  for (const auto& b : bounds) {
    const qint64 x = v.value(QLatin1String(b.name));
    if (x < 0 || x > b.most) return QStringLiteral("%1 must be 0 to %2 for one game").arg(QLatin1String(b.name)).arg(b.most);
  }
  auto n = [&](const char* name) { return v.value(QLatin1String(name)); };
  if (n("Games Won") + n("Games Lost") > 1) return QStringLiteral("one game is won or lost, not both");
  if (n("Jack Card") + n("Jack Hanged") + n("Jack Lost") > rounds)
    return QStringLiteral("a round has one jack of trump");
  const qint64 earned = n("High Cards") + n("Low Card") + n("Jack Card") + n("Game Points") + n("Aces Kicked") +
                        2 * n("Six Kicked") + 3 * n("Jacks Kicked") + 3 * n("Jack Hanged");
  if (earned > kTeamPoints) return QStringLiteral("the awards add up to more points than one game has");
  // The four score statistics carry the same points: the game's.
  QString first;
  for (const char* name : kScores) {
    const auto it = v.constFind(QLatin1String(name));
    if (it == v.constEnd()) continue;
    if (*it < kLeastPointsPerGame || *it > kMostPointsPerGame)
      return QStringLiteral("%1 must be %2 to %3 for one game").arg(it.key()).arg(kLeastPointsPerGame).arg(kMostPointsPerGame);
    if (!first.isEmpty() && *it != v.value(first))
      return QStringLiteral("%1 and %2 must carry the same game's points").arg(first, it.key());
    if (first.isEmpty()) first = it.key();
  }
  return {};
}

qint64 periodOf(Kind kind, qint64 ms) {
  constexpr qint64 kDay = 86400000;
  auto floorDiv = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const qint64 day = floorDiv(ms, kDay);
  switch (kind) {
    case Kind::Daily: return day;
    case Kind::Weekly: return floorDiv(day - 4, 7);  // day 4 is Monday 1970-01-05
    default: return 0;
  }
}

}  // namespace corvane::services::stats
