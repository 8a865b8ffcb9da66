#pragma once

#include "src/scripts/match/records.h"

namespace corvane {

// Where the controller's table events go online. The protocol layer turns each call into
// its event (codes and payloads) for the room client; offline nothing is sent.
class ITableSender {
public:
    virtual ~ITableSender() = default;
    // requests
    virtual void cardRequest(const CardRequest &) {}
    virtual void begChoice(bool beg) {}
    virtual void dealerChoice(bool givePoint) {}
    // host events
    virtual void begPrompt() {}
    virtual void begDecided(bool beg) {}
    virtual void dealerDecided(bool pointToStay) {}
    virtual void turnState(const SyncRecord &) {}
    virtual void cardPlayed(const CardPlayed &) {}
    virtual void trickComplete(const SyncRecord &) {}
    virtual void roundComplete(const SyncRecord &) {}
    virtual void newRound(const NewRoundRecord &) {}
    virtual void gameOver(int team, const ScorePair &score) {} // host frame
};

} // namespace corvane
