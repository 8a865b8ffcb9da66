#pragma once
// The leaderboards ("Highscores"): one board at a time, either the top rows of one
// statistic's board or the "High Score" board around the logged-in player ("Around You"),
// chosen from the six names of _Leader. Rows show place (medals for the first three),
// avatar, name and value; the own row is orange; a row opens that player's profile on top.
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace hiscore {

using OnClose = std::function<void()>;

// Which board shows first; the feed's top-players card passes none of them.
struct Opening {
  bool weekly = false;
  bool daily = false;
  bool aroundYou = false;
};
// "Daily Leaderboard" when daily, else "Weekly Leaderboard" when weekly, else "Around You"
// when aroundYou, else "High Score".
QString firstBoard(const Opening& opening);

// onClose (optional) runs after the close button and after a tap outside the panel.
void show(QQuickItem* view, const Opening& opening, OnClose onClose);
void remove();
QQuickItem* group();

inline constexpr int kBoardRows = 100;
inline constexpr int kAroundRows = 10;
inline constexpr int kNameMaxBytes = 32;
inline constexpr int kIdMaxBytes = 64;
inline constexpr char kAroundYou[] = "Around You";

struct Row {
  QString playerId;  // empty: the row names no one; it opens nothing and is never the own row
  int avatar = 1;
  QString name = QStringLiteral("Player");
  std::optional<qint64> place;  // Position + 1; none when the reply gave no whole place
  int medal = 0;                // 1 to 3 for the first three places, else 0
  QString placeText;            // "#1,234"; empty with a medal or without a place
  QString value = QStringLiteral("0");
  bool own = false;
};
// The rows of a reply's Leaderboard in reply order, at most `maxRows`; each element is read
// for what it can give.
QList<Row> readBoard(const QJsonValue& leaderboard, const QString& ownId, int maxRows);

class HiscoreController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  // The board's name over its rows; empty while "No Highscores Found" shows.
  Q_PROPERTY(QString heading READ heading NOTIFY rowsChanged)
  Q_PROPERTY(bool drawn READ drawn NOTIFY rowsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit HiscoreController(OnClose onClose) : onClose_(std::move(onClose)) {}

  QVariantList rows() const { return rows_; }
  QString heading() const { return heading_; }
  bool drawn() const { return drawn_; }
  bool busy() const { return busy_; }
  const QList<Row>& board() const { return board_; }

  // Fetches the board `name` of _Leader and draws it when the reply comes.
  void loadBoard(const QString& name);
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void pickerPressed();
  Q_INVOKABLE void closePressed();

 signals:
  void rowsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void draw(const QList<Row>& rows, const QString& heading);
  void close();

  OnClose onClose_;
  QList<Row> board_;
  QVariantList rows_;
  QString heading_;
  bool drawn_ = false;
  bool busy_ = false;
};

}  // namespace hiscore
