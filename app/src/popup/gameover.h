#pragma once
// The game-over panel: final score, the four players with trophies on the winners' rows,
// the points sheet of the local player, the statistics posted when signed in, the rate
// prompt after a win, and the way back to the launcher.
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

#include "src/popup/kit/popupKit.h"
#include "src/scripts/match/GameClass.h"

namespace gameover {

using Statistics = QList<std::pair<QString, qint64>>;
// Where the statistics go; none given: the backend client's postStatistics (outcome ignored).
using Poster = std::function<void(const Statistics&)>;
void setPoster(Poster poster);

struct SheetRow {
  QString label;
  int count;
  int points;
};
QList<SheetRow> pointsSheet(const corvane::StatsRecord& s, bool win);
Statistics gameStatistics(const corvane::StatsRecord& s, bool win);

// The rate prompt is due when rateApp.json holds no number or one more than 4 days old.
inline constexpr qint64 kRateGapSeconds = 345600;
bool rateDue(const QVariant& stored, qint64 nowSeconds);
// The check run 1500 ms after a win: stores the time and shows the prompt when due.
void rateCheck(qint64 nowSeconds);

using MailOpener = popupKit::UrlOpener;
void setMailOpener(MailOpener opener);

void show(QQuickItem* view, bool win, const corvane::ScorePair& scores, const corvane::GameClass& game,
          std::function<void()> onClose);
void remove();
QQuickItem* group();

class GameoverController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool win READ win CONSTANT)
  Q_PROPERTY(QVariantList scores READ scores CONSTANT)
  Q_PROPERTY(QString resultLine READ resultLine CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(QVariantList sheet READ sheet CONSTANT)
  Q_PROPERTY(QString pointsLine READ pointsLine CONSTANT)
  Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY sheetShownChanged)
 public:
  struct Row {
    int seat;
    QString name;
    int avatar;
    QString status;
    bool trophy;
    bool more;
    bool blue;
    QString id;            // the seat's backend id
    bool opens = false;    // a tap opens the seat's profile instead of spinning the avatar
  };
  GameoverController(bool win, corvane::ScorePair scores, QList<Row> rows, corvane::StatsRecord stats,
                     std::function<void()> onClose);
  bool win() const { return win_; }
  QVariantList scores() const { return {scores_[0], scores_[1]}; }
  QString resultLine() const { return win_ ? QStringLiteral("Blue Team Won!") : QStringLiteral("Red Team Won!"); }
  QVariantList rows() const;
  QVariantList sheet() const;
  QString pointsLine() const;
  bool sheetShown() const { return sheetShown_; }
  Q_INVOKABLE void toggleSheet();
  // A row tapped: another human's row opens that player's profile inside the panel;
  // true when the row's avatar spins instead.
  Q_INVOKABLE bool rowTapped(int index);
  Q_INVOKABLE void closePressed();

 signals:
  void sheetShownChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void finish();
  bool win_;
  corvane::ScorePair scores_;
  QList<Row> rows_;
  corvane::StatsRecord stats_;
  std::function<void()> onClose_;
  bool sheetShown_ = false;
};

}  // namespace gameover
