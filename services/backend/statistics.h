#pragma once
// How each posted statistic is kept, and the periods of the two boards that start afresh.
#include <QList>
#include <QPair>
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

// What one game can give, as the game's own rules bound it (a game ends when a team reaches 14).
// `posted` holds each statistic once. Empty when the post could be one game's; otherwise why not.
QString notOneGame(const QList<QPair<QString, qint64>>& posted);
// The most points one game can earn (the win's 500, five hanged jacks and one more award, one
// point for each card of 27 full hands), and the least (the other team hanging the jack five times).
inline constexpr qint64 kMostPointsPerGame = 3424;
inline constexpr qint64 kLeastPointsPerGame = -1500;

// The absolute period number of `ms` for a periodic kind: days since 1970-01-01 UTC, or weeks
// since Monday 1970-01-05 UTC (so a week runs Monday 00:00 to the end of Sunday). 0 for the others.
qint64 periodOf(Kind kind, qint64 ms);

}  // namespace corvane::services::stats
