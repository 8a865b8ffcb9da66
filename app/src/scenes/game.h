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
  Q_PROPERTY(bool handActive READ handActive NOTIFY changed)
  Q_PROPERTY(QVariantList trick READ trick NOTIFY changed)
  Q_PROPERTY(int sweepPos READ sweepPos NOTIFY changed)
  Q_PROPERTY(QVariantList kicks READ kicks NOTIFY changed)
  Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
  Q_PROPERTY(int dealerPos READ dealerPos NOTIFY changed)
  Q_PROPERTY(QVariantList score READ scoreList NOTIFY changed)
  Q_PROPERTY(QVariantList gamePoints READ gamePointsList NOTIFY changed)
  Q_PROPERTY(QVariantList log READ logLines NOTIFY logChanged)
  Q_PROPERTY(int dialog READ dialog NOTIFY changed)
  Q_PROPERTY(QVariantList signList READ signList NOTIFY changed)
  Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY changed)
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
  Q_INVOKABLE void answerBeg(bool beg);
  Q_INVOKABLE void answerDealer(bool givePoint);
  Q_INVOKABLE void pickSign(int signId);
  Q_INVOKABLE void emoteTapped(int emoteId);
  // The chat button: online, in a room, opens the "Send Message" panel.
  Q_INVOKABLE void chatTapped();
  // What the panel hands back: the audience is kept and the line goes to every device.
  void sendChat(const QString& text, bool teamChat);
  bool teamChat() const { return teamChat_; }
  Q_INVOKABLE QVariantList emoteSet() const;
  Q_INVOKABLE void openMenu();
  Q_INVOKABLE void leaveTable();
  Q_INVOKABLE void buttonSound();
  // The frame rectangle of a sprite sheet ("sprites/cardSheet"); frame 1 for a bad number.
  Q_INVOKABLE QRectF frameRect(const QString& sheet, int frame) const;

  bool started() const { return game_ != nullptr; }
  bool offline() const { return !online_; }
  bool startVisible() const { return startVisible_; }
  bool controlsShown() const { return controlsShown_; }
  Lobby* lobby() { return &lobby_; }
  bool isHost() const { return online_ && host_; }
  const std::vector<LobbySeat>& seatList() const { return seatList_; }
  const QString& roomName() const { return roomName_; }
  QVariantList handSlots() const;
  bool handActive() const { return handActive_; }
  QVariantList trick() const;
  int sweepPos() const { return sweepPos_; }
  QVariantList kicks() const;
  QVariantList badges() const;
  int dealerPos() const;
  QVariantList scoreList() const;
  QVariantList gamePointsList() const;
  QVariantList logLines() const { return log_; }
  int dialog() const { return dialog_; }
  QVariantList signList() const;
  bool pickerOpen() const { return pickerOpen_; }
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
  void revealHand() override;
  void lightBadge(int seat) override;
  void badgesOut() override;
  void countdown(int seat, int ms) override;
  void hideCountdowns() override;
  void cardPlayed(int seat, CardId card, int flightMs) override;
  void trickWon(int winner, int points, const ScorePair& gamePoints) override;
  void clearTable(int winner, int sweepMs) override;
  void award(AwardKind kind, int team, int seat, int points, const ScorePair& score) override;
  void endRound(int nextDealer) override;
  void activateHand(const Hand& playable) override;
  void deactivateHand() override;
  void openDialog(Dialog d, int beggerSeat) override;
  void closeDialog() override;
  void openSignPicker(const PartnerSignList& list) override;
  void closeSignPicker() override;
  void emote(int seat, int emoteId) override;
  void sign(int seat, int signId) override;
  void fireworks(int seat) override;
  void sound(const char* name) override;
  void showResult(bool win, const ScorePair& localFirst) override;

 signals:
  void changed();
  void logChanged();
  void emoteShown(int pos, int emoteId);
  void signShown(int pos, int signId);
  void cardsDealt(int toPos, int fromPos, int count);
  // A decision of the local player is asked for: the emote bar closes and the hand shows.
  void decisionAsked();

 private:
  void touch() { emit changed(); }
  void sortHand();
  void closeGame();
  void exitToLauncher(const QVariant& rec = {});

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
  bool guest_ = false;
  std::map<CardId, int> slotOf_;
  std::set<CardId> faceUp_;
  std::set<CardId> playable_;
  bool handActive_ = false;
  std::array<CardId, 5> trick_{};
  int sweepPos_ = 0;
  std::array<bool, 5> lit_{};
  std::array<int, 5> countdownMs_{};
  QVariantList log_;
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
