#pragma once
// How each posted statistic is kept, and the periods of the two boards that start afresh.
#include <QString>
#include <QStringList>

namespace corvane::services::stats {

enum class Kind {
  Sum,     // a lifetime counter ("High Score" included: the player's total)
  Max,     // the best single game ("Best Score")
  Weekly,  // summed within a week that ends with Sunday, UTC
  Daily,   // summed within a UTC day
};

const QStringList& names();  // the twenty statistics a game posts
bool known(const QString& name);
Kind kindOf(const QString& name);
bool hasLeaderboard(const QString& name);

// The absolute period number of `ms` for a periodic kind: days since 1970-01-01 UTC, or weeks
// since Monday 1970-01-05 UTC (so a week runs Monday 00:00 to the end of Sunday). 0 for the others.
qint64 periodOf(Kind kind, qint64 ms);

}  // namespace corvane::services::stats
