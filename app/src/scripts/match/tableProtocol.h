#pragma once

// The table protocol: the events one online room's devices exchange through the room client,
// their records as QVariant content, an encoder for the controller's sends and a decoder that
// checks every received event before it reaches the controller.
//
// Score pairs travel in the host frame (index 0 = seats 1 and 3). The controller keeps them in
// that frame too and turns them into the local player's frame itself (deviceScore, the result
// panel), so the codec carries every pair unchanged; the swap at seats 2 and 4 lives there only.
#include "src/scripts/match/TableSender.h"
#include "src/scripts/match/records.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

class GameClass;

enum TableEventCode : int {
    evStartGame = 103,
    evNewRound = 104,
    evCardRequest = 106,
    evBegChoice = 107,
    evDealerChoice = 108,
    evBegPrompt = 109,
    evEmote = 110,
    evPartnerSign = 111,
    evTurnState = 113,
    evCardPlayed = 114,
    evBegDecided = 115,
    evDealerDecided = 116,
    evLobbyUpdate = 117,
    evPlayerDropped = 118,
    evPlayerRejoined = 119,
    evGameOver = 120,
    evChatMessage = 121,
    evTrickComplete = 122,
    evRoundComplete = 123,
    evMoveSeat = 124,
};

enum class EventKind { Request, Host, Player, Unknown };
EventKind eventKind(int code);

// One card of the open trick on the wire (`card`, `player`).
using TableCardEntry = TrickCard;

namespace proto {

// --- records: each encoder has a decoder that answers nothing for malformed content ---
QVariantList encodeScorePair(const ScorePair &p);
std::optional<ScorePair> decodeScorePair(const QVariant &v);

QVariantMap encodeTableCardEntry(const TableCardEntry &e);
std::optional<TableCardEntry> decodeTableCardEntry(const QVariant &v);

QVariantMap encodeRoundPlay(const RoundPlay &p);
std::optional<RoundPlay> decodeRoundPlay(const QVariant &v);

// The seat list entry; evPlayerRejoined names the seat `p_num` and carries every field.
enum class SeatForm { Lobby, Rejoin };
QVariantMap encodeLobbySeat(const LobbySeat &s, SeatForm form = SeatForm::Lobby);
std::optional<LobbySeat> decodeLobbySeat(const QVariant &v, SeatForm form = SeatForm::Lobby);
// A seat list of 1..4 entries (exactly 4 when `four`), each numbered by its position.
QVariantList encodeSeatList(const std::vector<LobbySeat> &seats, SeatForm form = SeatForm::Lobby);
std::optional<std::vector<LobbySeat>> decodeSeatList(const QVariant &v, bool four,
                                                      SeatForm form = SeatForm::Lobby);

// withCopy: the second copy of the hands under `player` (every record but evCardPlayed's).
QVariantMap encodeSyncRecord(const SyncRecord &r, bool withCopy = true);
std::optional<SyncRecord> decodeSyncRecord(const QVariant &v);

// A whole deck: the 52 card ids, each once.
QVariantList encodeDeck(const std::vector<CardId> &deck);
std::optional<std::vector<CardId>> decodeDeck(const QVariant &v);

// evMoveSeat on the host: entries p and p + 1 (1-based) change places and every entry is
// renumbered. False, and the list untouched, unless 2 <= p < the number of entries.
bool moveSeat(std::vector<LobbySeat> &seats, int p);

} // namespace proto

// Turns the controller's sends, and the scene's, into (code, content) for the room client.
class TableEncoder : public ITableSender {
public:
    using SendFn = std::function<void(int code, const QVariantMap &content)>;
    explicit TableEncoder(SendFn send) : send_(std::move(send)) {}
    // The device's own seat and actor number: a request for its own seat carries `actorNr`.
    void setLocal(int seat, int actorNr)
    {
        localSeat_ = seat;
        localActor_ = actorNr;
    }

    // requests
    void cardRequest(const CardRequest &r) override;
    void begChoice(bool beg) override;
    void dealerChoice(bool givePoint) override;
    void moveSeat(int movingPlayerPos);
    // host events
    void startGame(const StartRecord &start, const std::vector<LobbySeat> &seats);
    void newRound(const NewRoundRecord &r) override;
    void begPrompt() override;
    void turnState(const SyncRecord &r) override;
    void cardPlayed(const CardPlayed &p) override;
    void begDecided(bool beg) override;
    void dealerDecided(bool pointToStay) override;
    void lobbyUpdate(const std::vector<LobbySeat> &lobby);
    void playerDropped(int actorNr, const QString &id);
    void playerRejoined(int actorNr, const QString &id, const std::vector<LobbySeat> &seats,
                        const SyncRecord &sync);
    void gameOver(int team, const ScorePair &score) override;
    void trickComplete(const SyncRecord &r) override;
    void roundComplete(const SyncRecord &r) override;
    // player events
    void emote(const QVariant &sign);
    void partnerSign(int sign);
    void chatMessage(const QString &msg, bool teamChat);

private:
    SendFn send_;
    int localSeat_ = 0;
    int localActor_ = -1;
};

// Checks each received event and hands it to the controller (or to the scene's hooks).
// Request checks past the sender's kind (the host's state, the entitled sender, the seat to
// move, the held and legal card, the first card of a turn) are the controller's.
class TableDecoder {
public:
    struct Hooks {
        // evStartGame: the scene runs its countdown, then the controller's onStartGame.
        // Unset: onStartGame at once.
        std::function<void(const StartRecord &, const std::vector<LobbySeat> &)> startGame;
        // evLobbyUpdate: the waiting room shows the list.
        std::function<void(const std::vector<LobbySeat> &)> lobbyUpdate;
        // evMoveSeat accepted on the host: the waiting room moves the entry (proto::moveSeat)
        // and sends evLobbyUpdate.
        std::function<void(int movingPlayerPos)> moveSeat;
    };

    TableDecoder() = default;
    void setGame(GameClass *game) { game_ = game; }
    void setHooks(Hooks h) { hooks_ = std::move(h); }
    // The host's actor number recorded on entering the room; this device's own actor number.
    void setHostNr(int hostNr) { hostNr_ = hostNr; }
    void setLocal(int actorNr, const QString &userId)
    {
        localActor_ = actorNr;
        userId_ = userId;
    }
    // After a rejoin every event waits for the evPlayerRejoined that names this device.
    void setAwaitingRejoin(bool on) { awaitingRejoin_ = on; }
    bool awaitingRejoin() const { return awaitingRejoin_; }
    void setBlockList(QStringList list) { blockList_ = std::move(list); }

    // True when the event passed the checks and was handed on.
    bool onEvent(int code, const QVariantMap &content, int senderActorNr);

private:
    bool dispatch(int code, const QVariantMap &c, int sender);

    GameClass *game_ = nullptr;
    Hooks hooks_;
    int hostNr_ = -1;
    int localActor_ = -1;
    QString userId_;
    QStringList blockList_;
    bool awaitingRejoin_ = false;
};

} // namespace corvane
