/*
 * Keeps the state behind a lobby panel and tells QML about it through one shared changed() signal.
 * show() resets everything, update() then rebuilds the four rows from a seat list, and rows()
 * turns them into maps in screen order. Seats count from 1, so slot 0 of rows_ stays unused. Taps
 * come back through the invokable methods, which check the state first and then call the
 * std::function hooks if these are set.
 */
#include "src/scripts/lobby.h"

#include <QtQml>

#include "src/popup/profile/player.h"
#include "src/qmlRegistry.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace corvane {

void Lobby::show(int maxPlayers, const QVariantMap& props) {
  Q_UNUSED(maxPlayers);
  shown_ = true;
  isHost_ = false;
  showRules_ = false;
  cancelVisible_ = true;
  statusVisible_ = true;
  status_ = QStringLiteral("Waiting on Players: 1/4");
  rows_ = {};
  for (int s = 1; s <= 4; ++s) rows_[std::size_t(s)].team = (s % 2) ? 1 : 2;
  showRules(props);
  emit changed();
}

void Lobby::showRules(const QVariantMap& props) {
  rules_ = {QStringLiteral("Kick to Win: Off"), QStringLiteral("Game Points Value: 1"),
            QStringLiteral("Minimum Score to Play: 0"), QStringLiteral("Auto Play Timer: On")};
  // The timer line starts as On and survives only for a value from 1 to 3. Empty properties, or
  // properties without autoTimerOn (which converts to 0), both end as Off.
  if (!props.isEmpty()) {
    const QVariantMap rules = props.value(QStringLiteral("rules")).toMap();
    if (rules.contains(QStringLiteral("Kick To Win")))
      rules_[0] = QStringLiteral("Kick to Win: ") + rules.value(QStringLiteral("Kick To Win")).toString();
    if (rules.contains(QStringLiteral("Game Points")))
      rules_[1] = QStringLiteral("Game Points Value: ") + rules.value(QStringLiteral("Game Points")).toString();
    if (props.contains(QStringLiteral("minScore")))
      rules_[2] = QStringLiteral("Minimum Score to Play: ") + comma_value(props.value(QStringLiteral("minScore")));
    const QVariant timer = props.value(QStringLiteral("autoTimerOn"));
    // 1 to 3 are the timed rooms; "No Limit" (4) and anything else play without a timer.
    const int n = timer.toInt();
    // A bool true would convert to 1 and pass the range test, so bools are ruled out by type.
    const bool timed = timer.typeId() != QMetaType::Bool && n >= 1 && n <= 3;
    if (!timed) rules_[3] = QStringLiteral("Auto Play Timer: Off");
  } else {
    rules_[3] = QStringLiteral("Auto Play Timer: Off");
  }
  emit changed();
}

// Puts every row back to an empty seat before update() fills the occupied ones, so a player who
// left does not linger. The team is kept, since it follows from the seat number.
void Lobby::clearRows() {
  for (int s = 1; s <= 4; ++s) {
    Row& r = rows_[std::size_t(s)];
    r.avatar = 1;
    r.avatarOpacity = 0.3;
    r.fill = 0;
    r.name = QStringLiteral("Player");
    r.id.clear();
    r.moveEnabled = false;
    r.moveShown = false;
    if (isHost_) r.moveOpacity = 0.3;
  }
}

void Lobby::update(const std::vector<LobbySeat>& seats, int maxPlayers, bool kickToWin, bool autoTimerOn,
                   const QVariant& minScore, bool host, const QString& userId, const QVariant& gamePointsValue) {
  Q_UNUSED(maxPlayers);
  if (!shown_) return;
  // The host flag is only raised here; a later call with host false leaves it set until show()
  // clears it.
  if (host) isHost_ = true;
  if (kickToWin) rules_[0] = QStringLiteral("Kick to Win: On");
  if (gamePointsValue.isValid() && !gamePointsValue.isNull())
    rules_[1] = QStringLiteral("Game Points Value: ") + gamePointsValue.toString();
  if (minScore.isValid() && !minScore.isNull())
    rules_[2] = QStringLiteral("Minimum Score to Play: ") + comma_value(minScore);
  if (!autoTimerOn) rules_[3] = QStringLiteral("Auto Play Timer: Off");

  clearRows();
  const int n = int(std::min<std::size_t>(seats.size(), 4));
  // Indexes 1 and 3 are seats 2 and 4, so finding the user there means team 2; otherwise team 1 is
  // assumed.
  int localTeam = 1;
  for (int i = 1; i < n; i += 2)
    if (seats[std::size_t(i)].id == userId) localTeam = 2;
  for (int i = 1; i <= n; ++i) {
    const LobbySeat& e = seats[std::size_t(i - 1)];
    Row& r = rows_[std::size_t(i)];
    r.avatar = e.avatar;
    r.avatarOpacity = 1.0;
    r.id = e.comp ? QString() : e.id;
    r.name = e.name + (e.host ? QStringLiteral(" (Host)") : e.comp ? QStringLiteral(" (Bot)") : QString());
    const bool odd = i % 2 == 1;
    // The colour is relative to the user. With the user in seat 2, localTeam is 2, so odd seats
    // get 2 (the others) and even seats get 1 (the own team).
    r.fill = (localTeam == 1) == odd ? 1 : 2;
    if (e.id.isEmpty()) r.fill = 0;
    // Seat 1 and the last occupied seat get no active button: four players enable seats 2 and 3,
    // three players enable seat 2 only.
    if (isHost_ && i > 1 && i < n) {
      r.moveOpacity = 1.0;
      r.moveEnabled = true;
    }
  }
  // The seat-3 button is drawn on the row of seat 4; seat 2's on its own row.
  for (int s = 1; s <= 4; ++s) rows_[std::size_t(s)].moveShown = false;
  if (isHost_) {
    rows_[2].moveShown = true;
    rows_[4].moveShown = true;
  }
  if (n < 4) {
    status_ = QStringLiteral("Waiting on Players: %1/4").arg(n);
    statusVisible_ = true;
  } else if (isHost_) {
    statusVisible_ = false;
  } else {
    status_ = QStringLiteral("Waiting on Host to Start");
    statusVisible_ = true;
  }
  emit changed();
}

QVariantList Lobby::rows() const {
  QVariantList out;
  // Screen order: partners together.
  for (int s : {1, 3, 2, 4}) {
    const Row& r = rows_[std::size_t(s)];
    // The row of seat 4 carries the button of seat 3.
    const Row& btn = rows_[std::size_t(s == 4 ? 3 : s)];
    out << QVariantMap{{QStringLiteral("seat"), s},
                       {QStringLiteral("id"), r.id},
                       {QStringLiteral("avatar"), r.avatar},
                       {QStringLiteral("avatarOpacity"), r.avatarOpacity},
                       {QStringLiteral("name"), r.name},
                       {QStringLiteral("team"), QStringLiteral("Team %1").arg(r.team)},
                       {QStringLiteral("fill"), r.fill},
                       {QStringLiteral("moveSeat"), s == 4 ? 3 : s},
                       {QStringLiteral("moveShown"), (s == 2 || s == 4) && r.moveShown},
                       {QStringLiteral("moveEnabled"), (s == 2 || s == 4) && btn.moveEnabled},
                       {QStringLiteral("moveOpacity"), btn.moveOpacity}};
  }
  return out;
}

// Takes the move buttons away without touching the players. A later update() on the host brings
// them back.
void Lobby::stopChanges() {
  for (int s = 1; s <= 4; ++s) {
    rows_[std::size_t(s)].moveShown = false;
    rows_[std::size_t(s)].moveEnabled = false;
  }
  emit changed();
}

void Lobby::remove() {
  if (!shown_) return;
  shown_ = false;
  emit changed();
}

void Lobby::setStatus(const QString& text, bool visible) {
  status_ = text;
  statusVisible_ = visible;
  emit changed();
}

void Lobby::removeCancel() {
  cancelVisible_ = false;
  emit changed();
}

void Lobby::onDownButtonRelease(int seat) {
  if (!shown_ || !isHost_ || seat < 2 || seat > 3) return;
  // The button is looked up by the seat it moves, not by the row it is drawn on, so seat 3 is
  // tested although its button shows on seat 4's row.
  if (!rows_[std::size_t(seat)].moveEnabled) return;
  if (sendMoveSeat) sendMoveSeat(seat);
}

void Lobby::listButton() {
  if (!shown_) return;
  sfx::play(QStringLiteral("button"));
  showRules_ = !showRules_;
  emit changed();
}

void Lobby::cancelButton() {
  if (!shown_ || !cancelVisible_) return;
  sfx::play(QStringLiteral("button"));
  // If the hook already hides the panel through remove(), the second remove() returns without
  // another signal.
  if (close) close();
  remove();
}

void Lobby::rowTapped(int seat) {
  if (!shown_ || seat < 1 || seat > 4) return;
  // Computers and empty seats have an empty id here, because update() stores an id for humans
  // only.
  const QString id = rows_[std::size_t(seat)].id;
  if (!player::seatOpensProfile(id, false, ownId)) return;
  if (openProfile) openProfile(id);
}

namespace {
void registerLobby() { qmlRegisterUncreatableType<Lobby>("Corvane", 1, 0, "Lobby", "made by the table scene"); }
}  // namespace
CORVANE_QML_REGISTRAR(registerLobby);

}  // namespace corvane
