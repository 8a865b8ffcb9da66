#pragma once

#include "src/scripts/match/ai.h"
#include "src/scripts/match/score.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace corvane {

// Match states; wire() gives the number the table protocol carries.
enum class MatchState : int {
    Waiting = 0, Started = 10, Dealt = 20, BegPending = 30, BegTaken = 35, DealerPending = 40,
    DealerTaken = 45, Redeal = 50, PlayReady = 55, CardPlayed = 60, TurnPending = 70,
    Scoring = 80, NextDeal = 90, MatchOver = 100, None = -1
};
inline double wireState(MatchState s) { return s == MatchState::None ? -1.0 : int(s) / 10.0; }
inline MatchState stateFromWire(double v)
{
    const int n = int(v * 10 + 0.5);
    switch (n) {
    case 0: case 10: case 20: case 30: case 35: case 40: case 45: case 50: case 55: case 60:
    case 70: case 80: case 90: case 100: return MatchState(n);
    default: return MatchState::None;
    }
}

// One entry of the seat list as the waiting room and evStartGame carry it.
struct LobbySeat {
    int num = 0;
    int actorNr = -1; // -1 for a computer seat
    QString name;
    QString id;
    int avatar = 1;
    bool host = false;
    bool comp = false;
    bool isLocal = false; // the offline seat list marks the local entry
};

struct RoundPlay {
    int player = 0; // seat
    CardId card = 0;
};

// Everything the host knows of the round; ScorePairs are in the host (seat) frame.
struct SyncRecord {
    std::array<Hand, 4> players;                 // hands of seats 1..4
    ScorePair score{0, 0};
    std::optional<std::vector<RoundPlay>> cardPlayed; // absent: the receiver keeps its own
    int currentPlayer = 0;
    std::vector<CardId> trumpCard;
    Trick tableCards;                            // seat numbers
    Suit tableSuit = NoSuit;                     // NoSuit travels as false
    int roundJack = 0;                           // 0: absent
    int roundHangedJack = 0;
    std::optional<int> dealer;                   // evPlayerRejoined only
    std::optional<MatchState> state;             // evPlayerRejoined only
    std::optional<ScorePair> gamePts;            // evPlayerRejoined only
};

struct StartRecord {
    std::vector<CardId> deck;
    int dealer = 1;
};

struct NewRoundRecord {
    std::vector<CardId> deck;
    int dealer = 1;
    std::optional<ScorePair> score; // host frame
};

struct CardRequest {
    CardId card = 0;   // 0: the first card of the seat's hand
    int player = 0;    // seat the card is for
    bool to = false;   // the host plays for the seat itself
};

// evCardPlayed: the snapshot before the card, and the card for seat `player`.
struct CardPlayed {
    SyncRecord sync;
    CardId card = 0;
    int player = 0;
    bool to = false;
};

} // namespace corvane
