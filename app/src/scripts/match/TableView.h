#pragma once

#include "src/scripts/match/ai.h"
#include "src/scripts/match/records.h"

#include <QString>

#include <vector>

namespace corvane {

class GameClass;

enum class AwardKind { High, Low, Jack, HangedJack, Game };
enum class Dialog { Beg, DealerAnswer };

// What the match shows. The controller owns the model (hands, trick, kicks, plays,
// scores, states); the view is told what changed and reads the controller for the rest.
// Seats are seat numbers; the view turns them into screen positions with offsetPos().
// Team numbers and score pairs here are in the seat frame (team 1 = seats 1 and 3);
// GameClass::deviceTeam() gives the device frame for colours and texts.
// The view never calls back into the controller from inside these calls; its
// completions are the controller's own timers (card flight, sweep).
class ITableView {
public:
    virtual ~ITableView() = default;

    // A log line is only built when the view wants it (the simulator does not).
    virtual bool wantsLog() const { return false; }
    virtual void log(const QString &text, int deviceTeamColour /*0 none, 1 blue, 2 red*/) {}

    virtual void matchStarted() {}
    virtual void roundStarted(int dealer) {}
    virtual void newDeck(const std::vector<CardId> &deck) {}
    virtual void dealt(int seat, const std::vector<CardId> &cards, bool faceUp) {}
    virtual void kicked(CardId card, int team, int points, const ScorePair &score) {}
    virtual void stackTrump() {}
    virtual void begDecided(int seat, bool beg) {}
    virtual void dealerAnswered(int seat, bool givePoint, const ScorePair &score) {}
    virtual void squashed() {}
    virtual void revealHand() {}

    virtual void turnStarted(int seat) {}
    virtual void lightBadge(int seat) {}
    virtual void badgesOut() {}
    virtual void countdown(int seat, int ms) {}
    virtual void hideCountdowns() {}

    // Before the card leaves the hand; flightMs is how long the controller waits for it.
    virtual void cardPlayed(int seat, CardId card, int flightMs) {}
    virtual void trickWon(int winner, int points, const ScorePair &gamePoints) {}
    virtual void clearTable(int winner, int sweepMs) {}
    virtual void award(AwardKind kind, int team, int seat, int points, const ScorePair &score) {}
    virtual void endRound(int nextDealer) {}
    // A snapshot was applied: hands, trick, kicks, dealer and score are the host's now.
    virtual void synced() {}

    // The local player's decisions.
    virtual void activateHand(const Hand &playable) {}
    virtual void deactivateHand() {}
    virtual void openDialog(Dialog d, int beggerSeat) {}
    virtual void closeDialog() {}
    virtual void warning(const QString &text) {}
    virtual void openSignPicker(const PartnerSignList &list) {}
    virtual void closeSignPicker() {}
    // A tick of the open sign picker's decision timer (1, 2, ...).
    virtual void signPickerTick(int tick) {}

    virtual void emote(int seat, int emoteId) {}
    virtual void sign(int seat, int signId) {}
    virtual void fireworks(int seat) {}
    virtual void sound(const char *name) {}

    // Offline and on the host's own end: the result panel (win for the local team,
    // score pair with the local team first).
    virtual void matchOver(int winnerTeam, const ScorePair &score) {}
    virtual void showResult(bool win, const ScorePair &localFirst) {}
};

// The view of the simulator and of tests that only look at the model.
class NullTableView final : public ITableView {};

} // namespace corvane
