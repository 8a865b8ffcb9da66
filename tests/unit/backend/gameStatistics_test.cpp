// The statistics a real game posts always pass the services' bounds for one game, and real games
// never come faster than the services' default interval between two posts of one player. The
// games are corvane-sim's (its seeds and rules), played by the engine at real speed on virtual
// time, once with computer players on every seat as corvane-sim plays them and once with the
// local seat a player who decides at once; their statistics are built as the game-over panel
// builds them.
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

#include "backendFixture.h"
#include "simulator.h"
#include "src/scripts/match/stats.h"
#include "statistics.h"
#include "testkit.h"

using namespace corvane;
using services::Backend;
using services::Reply;
using services::backendtest::BackendTest;
namespace st = corvane::services::stats;

namespace {

struct PlayedGame {
  QList<QPair<QString, qint64>> posted;
  std::int64_t ms = 0;  // from the deal to the game-over panel, at real speed
  qint64 value(const char* name) const {
    for (const auto& [n, v] : posted)
      if (n == QLatin1String(name)) return v;
    return 0;
  }
};

struct Rules {
  bool kickToWin;
  int gamePoints;
};
const Rules kRules[] = {{false, 1}, {true, 1}, {false, 2}, {true, 2}};

// Game `g` of a corvane-sim run with `seed` under `rules`; `instantPlayer`: the local seat is a
// player who answers every decision at once instead of a computer player.
PlayedGame play(std::uint64_t seed, long g, Rules rules, bool instantPlayer) {
  MatchConfig cfg = test::offlineConfig();
  cfg.kickToWin = rules.kickToWin;
  cfg.gamePointsValue = rules.gamePoints;
  cfg.partnerSigns = false;
  VirtualScheduler sched;
  test::RecordingView view(&sched);
  GameClass game(cfg, &sched, &view, nullptr, sim::gameSeed(seed, g));
  if (instantPlayer) {
    test::autoplayDevice(&game, view, &sched, 0);
    // Where the computer players' rule finds no card, the player takes the first one allowed.
    view.onActivate = [&game, &sched](const Hand& playable) {
      sched.start(0, [&game, playable] {
        const int me = game.localNum();
        if (game.currPlayer() != me || playable.empty()) return;
        const CardId c = ai::calcPlayCard(game.tableCards(), game.trumpSuit(), game.seat(me).hand, seatTeam(me));
        game.localPlay(std::find(playable.begin(), playable.end(), c) != playable.end() ? c : playable.front());
      });
    };
  }
  const StartRecord start{game.deck(), game.dealer()};
  EXPECT_TRUE(game.startGame(start, test::seatList({!instantPlayer, true, true, true})));
  for (std::size_t steps = 0; view.results == 0 && steps < 200000 && sched.runOne(); ++steps) {
  }
  EXPECT_EQ(view.results, 1) << "game " << g << " did not end";
  PlayedGame out;
  out.ms = sched.now();
  for (const auto& s : stats::gameStatistics(game.stats(), view.lastWin)) out.posted.append({QString::fromLatin1(s.name), s.value});
  return out;
}

QJsonObject body(const QList<QPair<QString, qint64>>& posted) {
  QJsonArray list;
  for (const auto& [name, value] : posted) list.append(QJsonObject{{"StatisticName", name}, {"Value", value}});
  return {{"Statistics", list}};
}

}  // namespace

TEST(GameStatistics, EverySimulatedGamePassesTheBoundsAndTakesLongerThanTheInterval) {
  std::int64_t shortest[2] = {INT64_MAX, INT64_MAX};
  QHash<QString, qint64> most;
  qint64 least = 0;
  long games = 0;
  for (const Rules& r : kRules)
    for (bool instant : {false, true}) {
      long rounds = 0, wins = 0;
      for (long g = 1; g <= 1000; ++g) {
        const PlayedGame p = play(2024, g, r, instant);
        rounds += p.value("Rounds");
        wins += p.value("Games Won");
        const QString why = st::notOneGame(p.posted);
        ASSERT_TRUE(why.isEmpty()) << "game " << g << " (kick to win " << r.kickToWin << ", game points " << r.gamePoints
                                   << "): " << why.toStdString();
        ASSERT_GE(p.ms, Backend::kShortestGameMs) << "game " << g << " (kick to win " << r.kickToWin << ", game points "
                                                  << r.gamePoints << ", instant player " << instant << ")";
        shortest[instant] = std::min(shortest[instant], p.ms);
        for (const auto& [name, value] : p.posted) most[name] = std::max(most.value(name), value);
        least = std::min(least, p.value("High Score"));
        ++games;
      }
      if (instant) continue;
      // These are corvane-sim's games: a run of it with the same seed and rules counts the same.
      sim::Options o;
      o.seed = 2024;
      o.games = 1000;
      o.kickToWin = r.kickToWin;
      o.gamePoints = r.gamePoints;
      sim::Summary sum;
      std::string error;
      ASSERT_TRUE(sim::run(o, sum, nullptr, error)) << error;
      EXPECT_EQ(sum.rounds, rounds);
      EXPECT_EQ(sum.wins[0], wins);
    }
  // What the bounds and the interval stand against, for the record.
  std::cout << games << " games; shortest with computer players " << shortest[0] / 1000 << " s, with an instant player "
            << shortest[1] / 1000 << " s; least points " << least << "; most:";
  for (const QString& name : st::names()) std::cout << " " << name.toStdString() << " " << most.value(name) << ";";
  std::cout << std::endl;
  EXPECT_LT(least, 0) << "games whose points are negative are among them";
}

// Real games posted one after another at their own pace are all taken, with the default
// interval; a forged or early post between them is refused whole and changes nothing.
TEST_P(BackendTest, RealGamesPostedAtTheirPaceAreTakenForgedAndEarlyOnesChangeNothing) {
  options.statsIntervalMs = Backend::kShortestGameMs;
  restart();
  const Who a = registerPlayer("Game1");
  const Who b = registerPlayer("Game2");
  // The shortest games and those with the most points, rounds and cards.
  QList<PlayedGame> games;
  for (long g = 1; g <= 200; ++g) games.append(play(7, g, kRules[g % 4], g % 2 == 0));
  auto by = [&](auto key) { return *std::max_element(games.begin(), games.end(), [&](const auto& x, const auto& y) { return key(x) < key(y); }); };
  const QList<PlayedGame> picked{by([](const PlayedGame& p) { return -p.ms; }), by([](const PlayedGame& p) { return p.value("High Score"); }),
                                 by([](const PlayedGame& p) { return -p.value("High Score"); }),
                                 by([](const PlayedGame& p) { return p.value("Rounds"); }),
                                 by([](const PlayedGame& p) { return p.value("Cards Played"); })};
  qint64 total = 0;
  auto highScore = [&](const Who& w) {
    const QJsonArray rows = board(w, "High Score").value("Leaderboard").toArray();
    for (const auto& row : rows)
      if (row.toObject().value("BackendId").toString() == w.id) return row.toObject().value("StatValue").toInteger();
    return qint64(-1);
  };
  for (const PlayedGame& g : picked) {
    clock += g.ms;
    const Reply r = post("UpdateStatistics", body(g.posted), a.ticket);
    ASSERT_EQ(r.status, 200) << r.body.constData();
    total += g.value("High Score");
  }
  EXPECT_EQ(highScore(a), total);

  // Too soon after the last game: refused, and the next game at its pace is still taken.
  const PlayedGame next = games.first();
  clock += Backend::kShortestGameMs / 2;
  Reply r = post("UpdateStatistics", body(next.posted), a.ticket);
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("errorCode").toInt(), 1023) << r.body.constData();
  EXPECT_EQ(highScore(a), total);
  // The other player's game is not held up by it.
  ASSERT_EQ(post("UpdateStatistics", body(next.posted), b.ticket).status, 200);
  EXPECT_EQ(highScore(b), next.value("High Score"));

  // Forged posts, with time enough since the last game: refused for what they carry.
  clock += Backend::kShortestGameMs;
  auto with = [&](const char* name, qint64 value) {
    QList<QPair<QString, qint64>> p = next.posted;
    for (auto& e : p)
      if (e.first == QLatin1String(name)) e.second = value;
    return p;
  };
  QList<QPair<QString, qint64>> flood;
  for (int i = 0; i < 40; ++i) flood.append({"High Score", 1000000000});
  const QList<QPair<QString, qint64>> forged[] = {
      flood,
      {{"High Score", st::kMostPointsPerGame + 1}},
      {{"Weekly Leaderboard", 500}, {"Daily Leaderboard", 900}},
      with("Games Won", 2),
      with("Rounds", -1),
      with("Cards Played", 12 * 27 + 1),
      with("Jack Hanged", 6),
      with("Best Score", next.value("High Score") + 1),
      next.posted + QList<QPair<QString, qint64>>{{"Rounds", 1}},
      {{"Games Won", 1}, {"Games Lost", 1}},
      {{"High Cards", 9}, {"Low Card", 9}},
  };
  for (const auto& f : forged) {
    r = post("UpdateStatistics", body(f), a.ticket);
    EXPECT_EQ(r.status, 400) << QJsonDocument(body(f)).toJson(QJsonDocument::Compact).left(200).constData();
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("errorCode").toInt(), 1022) << r.body.constData();
  }
  EXPECT_EQ(highScore(a), total);
  // Refused posts leave the interval as it was: the honest game that follows is taken.
  ASSERT_EQ(post("UpdateStatistics", body(next.posted), a.ticket).status, 200);
  EXPECT_EQ(highScore(a), total + next.value("High Score"));
}
