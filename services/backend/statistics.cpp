#include "statistics.h"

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
