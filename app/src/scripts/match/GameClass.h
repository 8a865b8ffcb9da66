#pragma once

#include "src/scripts/match/Rng.h"
#include "src/scripts/match/Scheduler.h"
#include "src/scripts/match/TableSender.h"
#include "src/scripts/match/TableView.h"
#include "src/scripts/match/ai.h"
#include "src/scripts/match/deck.h"
#include "src/scripts/match/records.h"
#include "src/scripts/match/score.h"
#include "src/scripts/match/seat.h"
#include "src/scripts/match/stats.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

struct MatchConfig {
    bool offline = true;
    bool host = true;
    QString userId;
    bool autoTimerOn = false;   // online time limit
    int toLimit = 7500;         // one decision tick
    int hostLimit = 35000;      // host's fallback, not multiplied
    int gameOverWait = 7500;    // non-host's wait for evGameOver
    bool kickToWin = false;
    int gamePointsValue = 1;
    bool partnerSigns = true;
    int gameSpeed = 1;
};

struct SeatPlayer {
    QString name;
    bool host = false;
    QString id;
    bool comp = false;
    int p_num = 0;
    int actorNr = -1;
    int avatar = 1;
    int offset_num = 0;
    bool isLocal = false;
    int team = 0;        // device frame
    bool partner = false;
    Hand hand;
};

// The match controller of one table: offline, online host or online other device.
// All model data lives here in seat numbers; score pairs are kept in the seat frame
// (index 0 = seats 1 and 3), which is also the host frame of the wire.
class GameClass {
public:
    static constexpr const char *kClass = "GameClient";

    GameClass(MatchConfig cfg, IScheduler *scheduler, ITableView *view, ITableSender *sender,
              std::uint64_t seed);
    ~GameClass();
    GameClass(const GameClass &) = delete;
    GameClass &operator=(const GameClass &) = delete;

    void initGame();

    // --- flow (offline the controller calls these itself; online through the entry points) ---
    bool startGame(const StartRecord &start, const std::vector<LobbySeat> &seats);
    void startRound(const std::optional<NewRoundRecord> &rec = std::nullopt);
    void promptBeg();
    void begRequested(bool beg);
    void begResponse(bool pointToStay);
    void squash();
    void playRound(const std::optional<SyncRecord> &sync = std::nullopt);
    void playCard(const CardRequest &play);
    void playCard(const CardPlayed &played);
    void endTable(const std::optional<SyncRecord> &sync = std::nullopt);
    void endRound(const std::optional<SyncRecord> &sync = std::nullopt);
    void gameOver(int team);
    void hostGameOver(int team, const ScorePair &score); // host frame
    void sync(const SyncRecord &rec, bool announceTurn = false);
    // The returning device has joined the room again: it waits for the host's snapshot.
    void rejoinGame();
    void leave();
    void goOffline();
    // A seated player dropped: the seat becomes a computer seat, the host decides for it now.
    void removePlayer(const QString &id, int actorNr);
    // A dropped player came back. On the returning device (no seats yet) the seat list and the
    // snapshot build the table, and the host's state number becomes its own.
    void rejoinPlayer(const QString &id, int actorNr, const std::vector<LobbySeat> &seats, const SyncRecord &rec);
    // Host: the snapshot evPlayerRejoined carries (with dealer, state and game points).
    SyncRecord rejoinRecord() const;
    void onPlayerDropped(const QString &id, int actorNr);
    void onPlayerRejoined(const QString &id, int actorNr, const std::vector<LobbySeat> &seats, const SyncRecord &rec);
    // Offline only: freezes the match's steps, the computer players and the decision timer.
    void pause(bool on);
    bool isPaused() const { return paused_; }

    // --- host: requests from the room (sender = relay actor number) ---
    void hostBeg(bool beg, int sender);
    void hostBegResponse(bool givePoint, int sender);
    void hostPlay(const CardRequest &req, int sender);

    // --- confirmed host events; applied in order, held while a step of this device is pending ---
    void onStartGame(const StartRecord &start, const std::vector<LobbySeat> &seats);
    void onNewRound(const NewRoundRecord &rec);
    void onBegPrompt();
    void onBegDecided(bool beg);
    void onDealerDecided(bool pointToStay);
    void onTurnState(const SyncRecord &rec);
    void onCardPlayed(const CardPlayed &played);
    void onTrickComplete(const SyncRecord &rec);
    void onRoundComplete(const SyncRecord &rec);
    void onGameOver(int team, const ScorePair &score);

    // --- player events: a chat line (false when it is dropped) and an emote ---
    bool newMsg(const QString &text, bool teamChat, int senderActor, const QStringList &blockList);
    bool emoteRcvd(int emoteId, int senderActor);

    // --- the local player (dialogs, hand, sign picker) ---
    void localBeg(bool beg);
    void localDealerAnswer(bool givePoint);
    void localPlay(CardId card);
    void localSignPick(CardId card); // 0: no card behind the sign
    // The game menu's switch: an open picker closes at once and the partner plays its own card.
    void setPartnerSigns(bool on);

    // --- model ---
    MatchState state() const { return state_; }
    const MatchConfig &config() const { return cfg_; }
    const SeatPlayer &seat(int s) const { return seats_[s]; }
    int seatCount() const { return nSeats_; }
    int localNum() const { return localNum_; }
    int dealer() const { return dealer_; }
    int currPlayer() const { return currPlayer_; }
    const std::vector<CardId> &deck() const { return deck_; }
    const std::vector<CardId> &trump() const { return trump_; }
    Suit trumpSuit() const { return trump_.empty() ? NoSuit : deck::suitOf(trump_.back()); }
    const Trick &tableCards() const { return trick_; }
    Suit tableSuit() const { return ai::ledSuit(trick_); }
    const std::vector<RoundPlay> &roundPlays() const { return plays_; }
    int roundJack() const { return roundJack_; }
    int roundHangedJack() const { return roundHangedJack_; }
    const ScorePair &score() const { return score_; }
    ScorePair deviceScore() const;
    const ScorePair &gamePoints() const { return gamePoints_; }
    const StatsRecord &stats() const { return stats_; }
    int deviceTeam(int team) const { return corvane::deviceTeam(team, localNum_); }
    int offsetPos(int s) const { return corvane::offsetPos(s, localNum_); }
    bool left() const { return left_; }
    bool stepPending() const { return delayTimer_.active() || viewTimer_.active(); }
    std::size_t queuedEvents() const { return queue_.size(); }
    bool decisionTimerActive() const { return toTimer_.active(); }
    bool hostFallbackActive() const { return hostTO_.active(); }
    SyncRecord snapshot(bool withSuit) const;

private:
    enum class Kick { Ended, Same, Other };
    enum class Decision { Card, Beg, Dealer, Sign };

    int ms(int base) const { return base * cfg_.gameSpeed; }
    bool online() const { return !cfg_.offline; }
    bool isHost() const { return cfg_.offline || cfg_.host; }
    bool localHuman(int s) const { return s == localNum_ && !seats_[s].comp; }
    int hostActor() const { return seats_[1].actorNr; }
    void addPlayer(const LobbySeat &e);
    void dealCards(int n);
    Kick flipTrump();
    void begStep();
    void kickChain(int kick);
    void playReady();
    void stayPlay();
    void startTurn();
    void partnerFlow(int s);
    void partnerOwnPlay(int s);
    void computerCard(int s);
    CardId chooseCard(int s) const;
    void applyCard(int s, CardId card);
    void afterCard();
    void decideTrick();
    void showTrickWinner(int winner);
    void sweep(int winner);
    void scoreHigh();
    void scoreLow();
    void scoreJack();
    void scoreGame();
    void nextRoundStep();
    bool awardTo(AwardKind kind, int team, int seat, int points);
    void partnerSign();
    void startDecision(Decision d, int ticks);
    void decisionTick(Decision d, int tick, int ticks);
    void showOwnResult();
    void cancelAll();
    void deliver(std::function<void()> fn);
    void drain();
    int randomEmote(const std::vector<int> &list);
    template <class F> void logLine(F &&make, int colour = 0)
    {
        if (view_->wantsLog()) view_->log(make(), colour);
    }
    QString name(int s) const { return seats_[s].name; }
    int seatOfActor(int actorNr) const;

    MatchConfig cfg_;
    IScheduler *sched_;
    ITableView *view_;
    ITableSender *send_;
    Rng gameRng_;
    Rng cosmeticRng_;

    MatchState state_ = MatchState::Waiting;
    std::array<SeatPlayer, 5> seats_{};
    int nSeats_ = 0;
    int localNum_ = 1;
    int dealer_ = 1;
    int currPlayer_ = 1;
    std::vector<CardId> deck_;
    std::vector<CardId> trump_;
    Trick trick_;
    std::vector<RoundPlay> plays_;
    int roundJack_ = 0;
    int roundHangedJack_ = 0;
    ScorePair score_{0, 0};
    ScorePair gamePoints_{0, 0};
    StatsRecord stats_;
    bool stayed_ = false;        // the beg decision of the round was a stay
    bool turnAccepted_ = false;  // host: a card of the open turn was accepted
    bool sentBeg_ = false;       // this device asked to beg in the open decision
    bool pickerOpen_ = false;
    bool dialogOpen_ = false;
    bool left_ = false;
    bool draining_ = false;
    bool paused_ = false;
    int pendingWinner_ = 0;

    MatchTimer delayTimer_;    // the pending step
    MatchTimer viewTimer_;     // the view's completion (card flight, sweep)
    MatchTimer moveTimer_;     // a computer decision's pause
    MatchTimer toTimer_;       // the local decision timer
    MatchTimer hostTO_;        // host's fallback
    MatchTimer gameOverTimer_; // non-host's wait for the result
    std::deque<std::function<void()>> queue_;
};

extern const std::vector<int> hangJackEmotes;
extern const std::vector<int> bigTrickEmotes;
extern const std::vector<int> lostJackEmotes;

} // namespace corvane
