/*
 * Shows the result of a finished match and starts what follows from it. show() copies the seats,
 * scores and statistics out of the game, so the controller does not depend on the game afterwards.
 * It then posts the statistics if a backend id is stored and, after a win, schedules rateCheck().
 * The close button goes through an ad and a tap outside does not, but both end in finish(), which
 * runs onClose at most once.
 */
#include "src/popup/gameover.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/profile/player.h"
#include "src/scripts/ad.h"
#include "src/scripts/firework.h"
#include "src/scripts/match/seat.h"
#include "src/scripts/match/stats.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace gameover {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
// By default the statistics go to the app's backend client; the outcome is ignored.
void postToBackend(const Statistics& s) {
  backend::BackendClient::instance().postStatistics(s, [](const QJsonObject&) {}, [](const backend::Error&) {});
}
Poster& poster() {
  static Poster p = postToBackend;
  return p;
}
popupKit::UrlHandOff mailer;
const QString kRateFile = stored::kRateApp;
}  // namespace

// An empty poster puts the default back, so show() can call poster() without a test.
void setPoster(Poster p) { poster() = p ? std::move(p) : Poster(postToBackend); }

void setMailOpener(MailOpener o) { mailer.set(std::move(o)); }

QList<SheetRow> pointsSheet(const corvane::StatsRecord& s, bool win) {
  // Two aces kicked give 2 * 50 = 100, one lost jack gives -300, and a count of zero or less gives
  // 0 points. The total in pointsLine() comes from stats::pointsEarned(), not from these rows, so
  // a rate changed here does not change it.
  auto row = [](const char* label, int each, int count) {
    return SheetRow{QString::fromLatin1(label), count, count > 0 ? count * each : 0};
  };
  return {row("Win", 500, win ? 1 : 0),         row("Aces Kicked", 50, s.kickAce),
          row("Jacks Kicked", 50, s.kickJack),  row("Sixes Kicked", 50, s.kickSix),
          row("High Played", 100, s.high),      row("Low Played", 100, s.low),
          row("Game Won", 100, s.game),         row("Jacks Played", 100, s.jack),
          row("Jacks Hanged", 500, s.hangJack), row("Jack Lost", -300, s.lostJack),
          row("Cards Played", 1, s.cardsPlayed)};
}

Statistics gameStatistics(const corvane::StatsRecord& s, bool win) {
  Statistics out;
  for (const auto& st : corvane::stats::gameStatistics(s, win)) out.append({QString::fromLatin1(st.name), st.value});
  return out;
}

// The gap must be exceeded: with 1000000 stored, 1345600 is not yet due and 1345601 is. A missing
// or unreadable value leaves ok false and is due at once; a stored time in the future is not due.
bool rateDue(const QVariant& stored, qint64 nowSeconds) {
  bool ok = false;
  const double last = stored.isValid() ? stored.toString().toDouble(&ok) : 0;
  return !ok || nowSeconds - qint64(last) > kRateGapSeconds;
}

void rateCheck(qint64 nowSeconds) {
  if (!rateDue(saveTable::loadTable(kRateFile), nowSeconds)) return;
  // Stored before the prompt is answered, so ignoring it or choosing "Hate It" also starts the
  // wait.
  saveTable::saveTable(nowSeconds, kRateFile);
  alertMessage::show(nullptr, QStringLiteral("Hey You!"),
                     QStringLiteral("Are you enjoying playing Corvane? Please give us a quick review to support "
                                    "more game updates!"),
                     QStringLiteral("Love It"), QStringLiteral("Hate It"), [](std::optional<QString> label) {
                       if (label == QLatin1String("Love It")) {
                         firework::emitFirework(5);
                         sfx::play(QStringLiteral("cuckoo"));
                         // The prompt may have stood open for a while; the wait now counts from
                         // the answer.
                         saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), kRateFile);
                       } else if (label == QLatin1String("Hate It")) {
                         QUrl url(QStringLiteral("mailto:") + QString::fromUtf8(keys::FEEDBACK_MAIL));
                         QUrlQuery q;
                         q.addQueryItem(QStringLiteral("subject"), QStringLiteral("Corvane Feedback"));
                         q.addQueryItem(QStringLiteral("body"),
                                        QStringLiteral("I want to give the following feedback , \n"));
                         url.setQuery(q);
                         mailer.open(url);
                       }
                     });
}

GameoverController::GameoverController(bool win, corvane::ScorePair scores, QList<Row> rows,
                                       corvane::StatsRecord stats, std::function<void()> onClose)
    : win_(win), scores_(scores), rows_(std::move(rows)), stats_(stats), onClose_(std::move(onClose)) {}

// id and opens are not handed to the view. rowTapped() finds them by index, so the list must keep
// the order of rows_.
QVariantList GameoverController::rows() const {
  QVariantList out;
  for (const Row& r : rows_)
    out << QVariantMap{{QStringLiteral("seat"), r.seat},     {QStringLiteral("name"), r.name},
                       {QStringLiteral("avatar"), r.avatar}, {QStringLiteral("status"), r.status},
                       {QStringLiteral("trophy"), r.trophy}, {QStringLiteral("more"), r.more},
                       {QStringLiteral("blue"), r.blue}};
  return out;
}

QVariantList GameoverController::sheet() const {
  QVariantList out;
  for (const SheetRow& r : pointsSheet(stats_, win_))
    out << QVariantMap{{QStringLiteral("label"), r.label},
                       {QStringLiteral("count"), r.count},
                       {QStringLiteral("points"), r.points}};
  return out;
}

QString GameoverController::pointsLine() const {
  return QStringLiteral("Points Earned: %1").arg(corvane::stats::pointsEarned(stats_, win_));
}

void GameoverController::toggleSheet() {
  sfx::play(QStringLiteral("button"));
  sheetShown_ = !sheetShown_;
  emit sheetShownChanged();
}

// A bad index or a panel no longer live also gives false, so the avatar does not spin then.
bool GameoverController::rowTapped(int index) {
  if (!isLive() || index < 0 || index >= rows_.size()) return false;
  sfx::play(QStringLiteral("button"));
  const Row& r = rows_[index];
  if (!r.opens) return true;
  player::show(instance(), r.id, false, {});
  return false;
}

void GameoverController::finish() {
  const auto cb = onClose_;
  onClose_ = {};
  closeInstance();
  if (cb) cb();
}

void GameoverController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  // The panel stays up until the ad calls back. A tap outside may have closed it by then, so it is
  // checked again.
  QPointer<GameoverController> self(this);
  ad::showInter([self] {
    if (self && self->isLive()) self->finish();
  });
}

QRectF GameoverController::tapOutsideArea() const {
  const auto& a = corvane::AppState::instance();
  return popupKit::centredRect(QPointF(a.hW(), a.hH()), 580, 720);
}

void GameoverController::tappedOutside() { finish(); }

void show(QQuickItem* view, bool win, const corvane::ScorePair& scores, const corvane::GameClass& game,
          std::function<void()> onClose) {
  ad::loadInter();
  const int local = game.localNum();
  // Seats of equal parity are partners. For local seat 2 the first pass adds seats 2 and 4, the
  // second 1 and 3, so the player's own side is on top.
  const bool oddSide = local % 2 == 1;
  const int winTeamFirst = win ? 1 : 2;  // rows: own seats first
  const QString storedId = saveTable::loadTable(stored::kBkId).toString();
  QList<GameoverController::Row> rows;
  for (int pass = 0; pass < 2; ++pass) {
    for (int s = 1; s <= 4; ++s) {
      const bool own = (s % 2 == 1) == oddSide;
      if (own != (pass == 0)) continue;
      const corvane::SeatPlayer& p = game.seat(s);
      GameoverController::Row r;
      r.seat = s;
      r.name = p.name.isEmpty() ? QStringLiteral("Player") : p.name;
      r.avatar = p.avatar >= 1 && p.avatar <= 180 ? p.avatar : 1;
      // A host's seat reads "Host" even if it is also marked comp.
      r.status = p.host ? QStringLiteral("Host") : p.comp ? QStringLiteral("Bot") : QString();
      // True on the winners' rows: after a win in pass 0 (true == true), after a loss in pass 1
      // (false == false).
      r.trophy = (pass == 0) == (winTeamFirst == 1);
      r.more = !p.isLocal && !p.comp;
      r.blue = pass == 0;
      r.id = p.id;
      r.opens = !p.isLocal && player::seatOpensProfile(p.id, p.comp, storedId);
      rows << r;
    }
  }
  auto* c = new GameoverController(win, scores, rows, game.stats(), std::move(onClose));
  slot().open(view, QStringLiteral("qrc:/src/popup/Gameover.qml"), c);

  // Posting happens on each call, so show() must run once per match or the statistics are sent
  // again.
  if (!storedId.isEmpty()) {
    poster()(gameStatistics(game.stats(), win));
  }
  if (win) {
    sfx::play(QStringLiteral("cuckoo"));
    // Tied to qApp rather than to the controller, so the check still runs if the panel is closed
    // within the 1500 ms.
    QTimer::singleShot(1500, qApp, [] { rateCheck(QDateTime::currentSecsSinceEpoch()); });
  }
}

void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace gameover
