#pragma once
// Module `lobby`: the "Game Lobby" panel shown while an online room fills up. It holds the
// four seat rows, the rule lines and the status line; the table scene feeds it the host's seat
// list and supplies `close`. Only the host's move buttons send anything (evMoveSeat).
#include <QObject>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

#include "src/scripts/match/records.h"

namespace corvane {

class Lobby : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QStringList ruleLines READ ruleLines NOTIFY changed)
  Q_PROPERTY(bool showRules READ showRules NOTIFY changed)
  Q_PROPERTY(QString customRulesText READ customRulesText NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool statusVisible READ statusVisible NOTIFY changed)
  Q_PROPERTY(bool cancelVisible READ cancelVisible NOTIFY changed)
  Q_PROPERTY(bool isHost READ isHost NOTIFY changed)

 public:
  struct Row {
    QString id;  // a human's backend id; empty for a computer or an empty seat
    int avatar = 1;
    double avatarOpacity = 0.3;
    QString name = QStringLiteral("Player");
    int team = 1;     // 1 for seats 1 and 3, 2 for seats 2 and 4
    int fill = 0;     // 0 grey, 1 the local team's colour, 2 the other team's
    bool moveShown = false;
    bool moveEnabled = false;
    double moveOpacity = 1.0;
  };

  explicit Lobby(QObject* parent = nullptr) : QObject(parent) {}

  // The scene's leave (cancel button) and the host's evMoveSeat send.
  std::function<void()> close;
  std::function<void(int movingPlayerPos)> sendMoveSeat;
  // Opens someone else's profile (a tap on a row); unset: nothing.
  std::function<void(const QString& id)> openProfile;
  QString ownId;  // the stored backend id; none: a guest, whose rows open nothing

  void show(int maxPlayers = 0, const QVariantMap& customGameProperties = {});
  // The rule lines from a room's custom properties (the joined room's on a joining device).
  void showRules(const QVariantMap& customGameProperties);
  void update(const std::vector<LobbySeat>& seats, int maxPlayers, bool kickToWin, bool autoTimerOn,
              const QVariant& minScore, bool host, const QString& userId, const QVariant& gamePointsValue);
  void stopChanges();
  void remove();
  // The countdown: the cancel button goes and the status line carries the scene's text.
  void setStatus(const QString& text, bool visible = true);
  void removeCancel();

  Q_INVOKABLE void onDownButtonRelease(int seat);
  Q_INVOKABLE void listButton();
  Q_INVOKABLE void cancelButton();
  Q_INVOKABLE void rowTapped(int seat);

  bool shown() const { return shown_; }
  QVariantList rows() const;
  const Row& row(int seat) const { return rows_[std::size_t(seat)]; }
  QStringList ruleLines() const { return rules_; }
  bool showRules() const { return showRules_; }
  QString customRulesText() const {
    return showRules_ ? QStringLiteral("Game Rule Settings") : QStringLiteral("Game Players List");
  }
  QString statusText() const { return status_; }
  bool statusVisible() const { return statusVisible_; }
  bool cancelVisible() const { return cancelVisible_; }
  bool isHost() const { return isHost_; }

 signals:
  void changed();

 private:
  void clearRows();
  std::array<Row, 5> rows_{};
  QStringList rules_;
  bool shown_ = false;
  bool showRules_ = false;
  QString status_;
  bool statusVisible_ = true;
  bool cancelVisible_ = true;
  bool isHost_ = false;
};

}  // namespace corvane
