#pragma once
// The table scene's controller: reads the GameSceneParams, sets up an offline table
// against three computer players, runs the match engine on the real scheduler and keeps
// the projection of the engine's model that Game.qml draws (hand, trick, kicks, badges,
// scoreboard, log, dialogs, bubbles). Every touch of the table comes back through here.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "src/scripts/match/GameClass.h"
#include "src/scripts/match/tableProtocol.h"
#include "src/scripts/lobby.h"
#include "src/scripts/terminal.h"
#include <QTimer>

namespace corvane {

class RoomClient;

// The record with which other scenes enter the table scene.
struct GameSceneParams {
  bool offline = false;
  bool guest = false;
  QString game;
  bool createGame = false;
  QVariantMap customGameProperties;
  int maxPlayers = 0;
  bool searchGame = false;
  QString name;
  bool rejoin = false;
  QString password;  // join: the typed password of a room that has one (the relay checks it)
  static GameSceneParams from(const QVariant& params);
};

// The two rule values a table takes from a GameRules record.
struct RuleValues {
  bool kickToWin = false;
  int gamePointsValue = 1;
  static RuleValues from(const QVariant& rules);
};

// One computer player of the roster.
struct Comp {
  QString name;
  int avatar = 1;
};
// The roster read from JSON text: entries without a name are left out, an avatar number
// that is no avatar becomes 1; filled up to three seats when fewer remain.
QList<Comp> parseRoster(const QByteArray& json);
QList<Comp> loadRoster();  // src/data/comps.json

// Stored values as the table reads them, each falling back to its first valid value.
int avatarNumber(const QVariant& stored);  // 1..180, else 1
int deckSprite(const QVariant& stored);    // card-sheet frame 53..61, 53 when none
int validEmote(const QVariant& id);        // 1..48, else 1
int validSign(const QVariant& id);         // 1..24, else 1

// An offline seat list: the local player at seat 1 and three distinct roster entries.
std::vector<LobbySeat> offlineSeats(const QString& username, const QString& userId, int avatar,
                                    QList<Comp> roster, Rng& rng);

// Runs every timer of the match `factor` times sooner (the tests' speed setting).
class ScaledScheduler final : public IScheduler {
 public:
  ScaledScheduler(IScheduler* inner, double factor) : inner_(inner), factor_(factor) {}
  TimerId start(int ms, std::function<void()> fn) override;
  void cancel(TimerId id) override { inner_->cancel(id); }
  std::int64_t now() const override { return inner_->now(); }

 private:
  IScheduler* inner_;
  double factor_;
};

class TableScene : public QObject, public ITableView {
  Q_OBJECT
  Q_PROPERTY(bool started READ started NOTIFY changed)
  Q_PROPERTY(bool offline READ offline NOTIFY changed)
  Q_PROPERTY(QVariantList slots READ handSlots NOTIFY changed)
  Q_PROPERTY(int handRev READ handRev NOTIFY handChanged)
  Q_PROPERTY(bool handActive READ handActive NOTIFY changed)
  Q_PROPERTY(QVariantList trick READ trick NOTIFY changed)
  Q_PROPERTY(QVariantList trickFlights READ trickFlights NOTIFY changed)
  Q_PROPERTY(int sweepPos READ sweepPos NOTIFY changed)
  Q_PROPERTY(QVariantList kicks READ kicks NOTIFY changed)
  Q_PROPERTY(int kickCount READ kickCount NOTIFY changed)
  Q_PROPERTY(bool kicksFanned READ kicksFanned NOTIFY changed)
  Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
  Q_PROPERTY(int dealerPos READ dealerPos NOTIFY changed)
  Q_PROPERTY(QVariantList score READ scoreList NOTIFY changed)
  Q_PROPERTY(QVariantList gamePoints READ gamePointsList NOTIFY changed)
  Q_PROPERTY(QVariantList log READ logLines NOTIFY logChanged)
  Q_PROPERTY(QObject* logModel READ logModel CONSTANT)
  Q_PROPERTY(int dialog READ dialog NOTIFY changed)
  Q_PROPERTY(QVariantList signList READ signList NOTIFY changed)
  Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY changed)
  Q_PROPERTY(bool pickLabel READ pickLabel NOTIFY changed)
  Q_PROPERTY(bool buttonsOff READ buttonsOff NOTIFY changed)
  Q_PROPERTY(int backFrame READ backFrame NOTIFY changed)
  Q_PROPERTY(double timeScale READ timeScale CONSTANT)
  Q_PROPERTY(int rounds READ rounds NOTIFY changed)
  Q_PROPERTY(bool over READ over NOTIFY changed)
  Q_PROPERTY(bool startVisible READ startVisible NOTIFY changed)
  Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY changed)
  Q_PROPERTY(corvane::Lobby* lobby READ lobby CONSTANT)
  Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)

 public:
  explicit TableScene(QObject* parent = nullptr);
  ~TableScene() override;

  // Test settings: timers and animations run `factor` times sooner; a fixed seed.
  static void setTimeScale(double factor);
  static void setSeed(std::optional<std::uint64_t> seed);
  // Where the scene goes when it leaves (tests see the record instead of a scene change).
  using Exit = std::function<void(const QVariant& launcherParams)>;
  static void setExit(Exit exit);
  // The room client the next scenes take (tests with several devices); none: the app's own.
  static void setRoomClient(RoomClient* client);

  // Builds the table from the GameSceneParams; false when the record asks for an online
  // table (that comes with the online paths), which goes back to the launcher.
  Q_INVOKABLE bool start(const QVariant& params);
  Q_INVOKABLE void setView(QQuickItem* view) { view_ = view; }
  // The room client of an online table (the app's shared one when none is given).
  void setClient(RoomClient* client) { client_ = client; }
  RoomClient* client() const;
  // The host's Start Game button.
  Q_INVOKABLE void startGameTapped();
  // The scene's own messages: the last one's title, and a press on one of its buttons.
  QString alertTitle() const { return alertTitle_; }
  QString alertText() const { return alertText_; }
  Q_INVOKABLE void alertButton(const QString& label);

  // Touches.
  Q_INVOKABLE bool tapCard(int card);
  // The local hand by card id: its slot 0..11 (-1 when not held), face and whether it is lit.
  Q_INVOKABLE int cardSlot(int card) const;
  Q_INVOKABLE int cardAt(int slot) const;  // 0 for an empty slot
  Q_INVOKABLE bool cardFaceUp(int card) const { return faceUp_.count(card) > 0; }
  Q_INVOKABLE bool cardLit(int card) const { return handActive_ && playable_.count(card) > 0; }
  // The "pick a sign" label: opens the partner-signs page.
  Q_INVOKABLE void pickLabelTapped();
  Q_INVOKABLE void answerBeg(bool beg);
  Q_INVOKABLE void answerDealer(bool givePoint);
  Q_INVOKABLE void pickSign(int signId);
  Q_INVOKABLE void emoteTapped(int emoteId);
  // A tap on the avatar of the badge at screen position `pos`: another signed-in human's
  // opens that player's profile above the screen; true when the avatar spins instead.
  Q_INVOKABLE bool badgeTapped(int pos);
  // The chat button: online, in a room, opens the "Send Message" panel.
  Q_INVOKABLE void chatTapped();
  // What the panel hands back: the audience is kept and the line goes to every device.
  void sendChat(const QString& text, bool teamChat);
  bool teamChat() const { return teamChat_; }
  Q_INVOKABLE QVariantList emoteSet() const;
  Q_INVOKABLE void openMenu();
  Q_INVOKABLE void leaveTable();
  Q_INVOKABLE void buttonSound();

  bool started() const { return game_ != nullptr; }
  // Offline from the start, or since the host left (the match went on on this device).
  bool offline() const { return !online_ || (game_ && game_->config().offline); }
  bool startVisible() const { return startVisible_; }
  bool controlsShown() const { return controlsShown_; }
  Lobby* lobby() { return &lobby_; }
  bool isHost() const { return online_ && host_; }
  const std::vector<LobbySeat>& seatList() const { return seatList_; }
  const QString& roomName() const { return roomName_; }
  QVariantList handSlots() const;
  int handRev() const { return handRev_; }
  bool handActive() const { return handActive_; }
  QVariantList trick() const;
  QVariantList trickFlights() const;
  int sweepPos() const { return sweepPos_; }
  QVariantList kicks() const;
  int kickCount() const { return game_ ? int(game_->trump().size()) : 0; }
  bool kicksFanned() const { return kicksFanned_; }
  QVariantList badges() const;
  int dealerPos() const;
  QVariantList scoreList() const;
  QVariantList gamePointsList() const;
  QVariantList logLines() const { return log_.lines(); }
  QObject* logModel() { return &log_; }
  int dialog() const { return dialog_; }
  QVariantList signList() const;
  bool pickerOpen() const { return pickerOpen_; }
  bool pickLabel() const { return pickerOpen_ && offline(); }
  // At the match's end the emote, menu and chat buttons are off.
  bool buttonsOff() const { return ended_ || over_; }
  int backFrame() const { return backFrame_; }
  double timeScale() const;
  int rounds() const { return rounds_; }
  bool over() const { return over_; }

  GameClass* game() const { return game_.get(); }
  const std::set<CardId>& playable() const { return playable_; }

  // ITableView
  bool wantsLog() const override { return true; }
  void log(const QString& text, int colour) override;
  void matchStarted() override;
  void roundStarted(int dealer) override;
  void dealt(int seat, const std::vector<CardId>& cards, bool faceUp) override;
  void kicked(CardId card, int team, int points, const ScorePair& score) override;
  void begDecided(int seat, bool beg) override;
  void squashed() override;
  void stackTrump() override;
  void revealHand() override;
  void turnStarted(int seat) override;
  void lightBadge(int seat) override;
  void badgesOut() override;
  void countdown(int seat, int ms) override;
  void hideCountdowns() override;
  void cardPlayed(int seat, CardId card, int flightMs) override;
  void trickWon(int winner, int points, const ScorePair& gamePoints) override;
  void clearTable(int winner, int sweepMs) override;
  void award(AwardKind kind, int team, int seat, int points, const ScorePair& score) override;
  void endRound(int nextDealer) override;
  void synced() override;
  void activateHand(const Hand& playable) override;
  void deactivateHand() override;
  void openDialog(Dialog d, int beggerSeat) override;
  void closeDialog() override;
  void openSignPicker(const PartnerSignList& list) override;
  void closeSignPicker() override;
  void signPickerTick(int tick) override;
  void warning(const QString& text) override;
  void emote(int seat, int emoteId) override;
  void sign(int seat, int signId) override;
  void fireworks(int seat) override;
  void sound(const char* name) override;
  void matchOver(int winnerTeam, const ScorePair& score) override;
  void showResult(bool win, const ScorePair& localFirst) override;

 signals:
  void changed();
  void logChanged();
  void emoteShown(int pos, int emoteId);
  void signShown(int pos, int signId);
  void cardsDealt(int toPos, int fromPos, int count);
  void handChanged();
  // The trick flies toward the winner's screen position.
  void trickSwept(int pos);
  // A tick of the sign picker: 1 the label rises into view, later ticks pulse it.
  void pickTick(int tick);
  // A decision of the local player is asked for: the emote bar closes and the hand shows.
  void decisionAsked();

 private:
  void touch() { emit changed(); }
  void handTouched() {
    ++handRev_;
    emit handChanged();
  }
  // Lays the local hand out by suit; `leaving` is a card that is leaving the hand.
  void sortHand(CardId leaving = 0);
  void closeGame();
  void exitToLauncher(const QVariant& rec = {});
  // A profile opened from a badge or the waiting room lies above the whole screen. The
  // table's own boxes take its place (the app has one message box, and a message of the
  // profile would silently drop a beg box), and it goes when the table is left.
  void openProfile(const QString& playerId);
  void closeProfile();

  // Online table.
  void onlineStart(const GameSceneParams& p);
  void installHandlers();
  void roomJoined(bool created);
  void actorEntered(int actorNr, const QString& name, const QString& id, int avatar);
  void actorExited(int actorNr);
  void actorInactive(int actorNr, const QString& id);
  void roomEvent(int code, const QVariantMap& content, int sender);
  void roomError(int code);
  // A refused create or join; the relay's refusals of a join have the Game Center's texts.
  void requestFailed(int code = 0, const QString& room = {});
  void startCountdown(const StartRecord& start, const std::vector<LobbySeat>& seats);
  void countdownTick();
  void sendLobby();
  void lobbyUpdate(const std::vector<LobbySeat>& seats);
  void closeRoomSession();
  void onlineExit(const QVariant& rec);
  void alert(const QString& title, const QString& text, QStringList buttons,
             std::function<void(const QString&)> onButton);
  int hostState() const;

  std::unique_ptr<QtScheduler> clock_;
  std::unique_ptr<ScaledScheduler> scaled_;
  std::unique_ptr<GameClass> game_;
  QPointer<QQuickItem> view_;
  QPointer<QQuickItem> profile_;
  bool guest_ = false;
  std::map<CardId, int> slotOf_;
  std::set<CardId> faceUp_;
  std::set<CardId> playable_;
  bool handActive_ = false;
  std::array<CardId, 5> trick_{};
  std::array<bool, 5> trickFly_{};
  bool kicksFanned_ = false;
  int handRev_ = 0;
  bool ended_ = false;
  int sweepPos_ = 0;
  std::array<bool, 5> lit_{};
  std::array<int, 5> countdownMs_{};
  terminal::LogModel log_;
  int dialog_ = 0;
  PartnerSignList signs_;
  bool pickerOpen_ = false;
  int backFrame_ = 53;
  int rounds_ = 0;
  bool over_ = false;
  bool left_ = false;

  bool online_ = false;
  bool host_ = false;
  bool teamChat_ = false;  // the chat panel's audience, kept between sends
  bool rejoin_ = false;
  RoomClient* client_ = nullptr;
  std::unique_ptr<TableEncoder> enc_;
  TableDecoder dec_;
  Lobby lobby_;
  std::vector<LobbySeat> seatList_;
  QList<Comp> roster_;
  std::unique_ptr<Rng> rng_;
  MatchConfig cfg_;
  QString roomName_;
  int hostNr_ = -1;
  int maxPlayers_ = 0;
  int localActor_ = -1;
  QVariant minScore_;
  bool autoTimerOn_ = false;
  bool startVisible_ = false;
  bool controlsShown_ = false;
  QTimer countdown_;
  int countTicks_ = 0;
  StartRecord pendingStart_;
  std::vector<LobbySeat> pendingSeats_;
  QString alertTitle_, alertText_;
  std::function<void(const QString&)> alertCb_;
};

}  // namespace corvane
