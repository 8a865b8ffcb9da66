/*
 * Translates between the match's records and the keyed maps that travel between devices as
 * numbered events. TableEncoder packs each call into a map and passes it to send_. TableDecoder
 * first filters an incoming event by its kind and sender, then parses the fields, and only then
 * calls the game or a hook, so a malformed required field ends the event with false before the
 * game is touched. Both directions lean on the encode and decode pairs in proto, so a key or form
 * changed on one side must change on the other.
 */
#include "src/scripts/match/tableProtocol.h"

#include "src/scripts/match/GameClass.h"

#include <bitset>
#include <cmath>
#include <limits>

namespace corvane {

EventKind eventKind(int code)
{
    // The kind selects the sender checks in onEvent: Host events must come from the host's actor
    // number, Request events are taken only by an online host, and Player events go on to dispatch
    // with their sender. A new event code has to be listed here as well as in dispatch, or it is
    // dropped as Unknown.
    switch (code) {
    case evCardRequest: case evBegChoice: case evDealerChoice: case evMoveSeat:
        return EventKind::Request;
    case evStartGame: case evNewRound: case evBegPrompt: case evTurnState: case evCardPlayed:
    case evBegDecided: case evDealerDecided: case evLobbyUpdate: case evPlayerDropped:
    case evPlayerRejoined: case evGameOver: case evTrickComplete: case evRoundComplete:
        return EventKind::Host;
    case evEmote: case evPartnerSign: case evChatMessage:
        return EventKind::Player;
    default:
        return EventKind::Unknown;
    }
}

namespace {

// Content comes from other devices: a number must be a number (not a text or a boolean)
// with a whole value that fits an int.
std::optional<int> asInt(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return v.toInt();
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float: {
        // Wider types go through double so that one test covers fractions, range and NaN: 3.0
        // becomes 3, while 3.5 and 4294967295 are refused.
        const double d = v.toDouble();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined behaviour.
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(d);
    }
    default:
        return std::nullopt;
    }
}

// Unlike asInt this keeps fractions, which the match state needs: its wire numbers include values
// such as 3.5.
std::optional<double> asNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::ULong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
        if (std::isfinite(v.toDouble())) return v.toDouble();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<bool> asBool(const QVariant &v)
{
    // The type is tested first because toBool would also convert numbers and text; a 1 or the text
    // "true" is refused here.
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// A literal false stands for "no value" in fields such as tableSuit. A missing key gives an
// invalid QVariant, which is not false in this sense, so callers must treat that case separately.
bool isFalse(const QVariant &v) { return v.typeId() == QMetaType::Bool && !v.toBool(); }

std::optional<QString> asText(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool isList(const QVariant &v)
{
    // toList works on both types, so callers convert without caring which one arrived and then
    // check the elements themselves.
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

bool isMap(const QVariant &v) { return v.typeId() == QMetaType::QVariantMap; }

std::optional<int> asSeat(const QVariant &v)
{
    const auto n = asInt(v);
    if (!n || *n < 1 || *n > 4) return std::nullopt;
    return n;
}

std::optional<CardId> asCard(const QVariant &v)
{
    // The bounds also make the id a valid index into the 53-entry card table and the 53-bit sets
    // used below to find duplicates.
    const auto n = asInt(v);
    if (!n || *n < 1 || *n > 52) return std::nullopt;
    return n;
}

// One bad element refuses the whole list, and an empty list gives an empty vector. Duplicates pass
// here; decodeDeck and the hands loop of decodeSyncRecord look for them.
std::optional<std::vector<CardId>> asCards(const QVariant &v)
{
    if (!isList(v)) return std::nullopt;
    std::vector<CardId> out;
    const QVariantList l = v.toList();
    out.reserve(std::size_t(l.size()));
    for (const QVariant &e : l) {
        const auto c = asCard(e);
        if (!c) return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

QVariantList cardList(const std::vector<CardId> &cards)
{
    QVariantList l;
    l.reserve(qsizetype(cards.size()));
    for (CardId c : cards) l.push_back(c);
    return l;
}

std::optional<Suit> asSuit(const QString &name)
{
    // Reverses deck::suitName by trying the four real suits. The match is exact and
    // case-sensitive, so "hearts" is found and "Hearts" is not.
    for (Suit s : {Diamonds, Hearts, Clubs, Spades})
        if (name == QLatin1String(deck::suitName(s))) return s;
    return std::nullopt;
}

QVariantList handsList(const std::array<Hand, 4> &hands)
{
    QVariantList l;
    for (const Hand &h : hands) l.push_back(cardList(h));
    return l;
}

} // namespace

namespace proto {

QVariantList encodeScorePair(const ScorePair &p) { return {p[0], p[1]}; }

std::optional<ScorePair> decodeScorePair(const QVariant &v)
{
    if (!isList(v)) return std::nullopt;
    const QVariantList l = v.toList();
    // The size must be settled before l[0] and l[1] are read.
    if (l.size() != 2) return std::nullopt;
    const auto a = asInt(l[0]), b = asInt(l[1]);
    if (!a || !b) return std::nullopt;
    return ScorePair{*a, *b};
}

QVariantMap encodeTableCardEntry(const TableCardEntry &e)
{
    return {{QStringLiteral("card"), e.card}, {QStringLiteral("player"), e.seat}};
}

std::optional<TableCardEntry> decodeTableCardEntry(const QVariant &v)
{
    if (!isMap(v)) return std::nullopt;
    const QVariantMap m = v.toMap();
    // A missing key needs no test of its own: value() then returns an invalid QVariant, which
    // asCard and asSeat refuse.
    const auto card = asCard(m.value(QStringLiteral("card")));
    const auto seat = asSeat(m.value(QStringLiteral("player")));
    if (!card || !seat) return std::nullopt;
    return TableCardEntry{*card, *seat};
}

QVariantMap encodeRoundPlay(const RoundPlay &p)
{
    return {{QStringLiteral("player"), p.player}, {QStringLiteral("card"), p.card}};
}

std::optional<RoundPlay> decodeRoundPlay(const QVariant &v)
{
    if (!isMap(v)) return std::nullopt;
    const QVariantMap m = v.toMap();
    const auto seat = asSeat(m.value(QStringLiteral("player")));
    const auto card = asCard(m.value(QStringLiteral("card")));
    if (!card || !seat) return std::nullopt;
    // RoundPlay starts with the seat and TableCardEntry with the card. Both hold plain ints, so a
    // swapped pair would compile without complaint.
    return RoundPlay{*seat, *card};
}

// The two forms differ in the key of the seat number and in the flags. Rejoin writes p_num and
// both flags; the other form writes num and a single flag, comp for a computer seat or host for a
// human one. Decoding with the wrong form fails because the seat number is not found.
QVariantMap encodeLobbySeat(const LobbySeat &s, SeatForm form)
{
    QVariantMap m{{form == SeatForm::Rejoin ? QStringLiteral("p_num") : QStringLiteral("num"), s.num},
                  {QStringLiteral("actorNr"), s.comp ? -1 : s.actorNr},
                  {QStringLiteral("name"), s.name},
                  {QStringLiteral("id"), s.id},
                  {QStringLiteral("avatar"), s.avatar}};
    if (form == SeatForm::Rejoin) {
        m.insert(QStringLiteral("host"), s.host);
        m.insert(QStringLiteral("comp"), s.comp);
    } else if (s.comp) {
        m.insert(QStringLiteral("comp"), true);
    } else {
        m.insert(QStringLiteral("host"), s.host);
    }
    return m;
}

std::optional<LobbySeat> decodeLobbySeat(const QVariant &v, SeatForm form)
{
    if (!isMap(v)) return std::nullopt;
    const QVariantMap m = v.toMap();
    LobbySeat s;
    const auto num = asSeat(m.value(form == SeatForm::Rejoin ? QStringLiteral("p_num") : QStringLiteral("num")));
    const auto actor = asInt(m.value(QStringLiteral("actorNr")));
    const auto name = asText(m.value(QStringLiteral("name")));
    const auto id = asText(m.value(QStringLiteral("id")));
    if (!num || !actor || !name || !id || id->isEmpty()) return std::nullopt;
    s.num = *num;
    s.actorNr = *actor;
    s.name = *name;
    s.id = *id;
    // The avatar is a number, or the same number as text when it came from the backend.
    const QVariant av = m.value(QStringLiteral("avatar"));
    if (const auto n = asInt(av)) {
        s.avatar = *n;
    } else if (const auto t = asText(av)) {
        bool ok = false;
        // toInt returns 0 for unreadable text as well, so ok is what tells the text "0" from a
        // failure.
        const int n2 = t->toInt(&ok);
        if (!ok) return std::nullopt;
        s.avatar = n2;
    } else {
        return std::nullopt;
    }
    // A missing flag keeps its default of false, since the shorter form leaves one of them out; a
    // flag that is present must be a real boolean. The first letter of the key picks the target
    // field, so renaming a key means adapting that test.
    for (const char *key : {"host", "comp"}) {
        const QVariant f = m.value(QLatin1String(key));
        if (!f.isValid()) continue;
        const auto b = asBool(f);
        if (!b) return std::nullopt;
        (key[0] == 'h' ? s.host : s.comp) = *b;
    }
    // Every computer seat ends up with -1 whatever was sent, so -1 marks a seat without an actor.
    // This has to wait until the comp flag has been read.
    if (s.comp) s.actorNr = -1;
    else if (s.actorNr < 0) return std::nullopt; // a human seat needs its actor
    return s;
}

QVariantList encodeSeatList(const std::vector<LobbySeat> &seats, SeatForm form)
{
    QVariantList l;
    for (const LobbySeat &s : seats) l.push_back(encodeLobbySeat(s, form));
    return l;
}

std::optional<std::vector<LobbySeat>> decodeSeatList(const QVariant &v, bool four, SeatForm form)
{
    if (!isList(v)) return std::nullopt;
    const QVariantList l = v.toList();
    // With `four` set the table must be full, as at a match start or a rejoin; the waiting room
    // may list one to four seats.
    if (l.isEmpty() || l.size() > 4 || (four && l.size() != 4)) return std::nullopt;
    std::vector<LobbySeat> out;
    for (const QVariant &e : l) {
        auto s = decodeLobbySeat(e, form);
        // Seats must arrive in order without gaps: the third element has to carry number 3. A
        // seat's index in the result is therefore its number minus 1.
        if (!s || s->num != int(out.size()) + 1) return std::nullopt;
        // Ids must differ between all seats, actor numbers only where the new seat is human,
        // because computer seats share -1.
        for (const LobbySeat &o : out)
            if (o.id == s->id || (!s->comp && o.actorNr == s->actorNr)) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

QVariantMap encodeSyncRecord(const SyncRecord &r, bool withCopy)
{
    QVariantMap m;
    const QVariantList hands = handsList(r.players);
    m.insert(QStringLiteral("players"), hands);
    // The copy repeats the hands under "player". The cardPlayed event switches it off because that
    // key holds the seat number there.
    if (withCopy) m.insert(QStringLiteral("player"), hands);
    m.insert(QStringLiteral("score"), encodeScorePair(r.score));
    if (r.cardPlayed) {
        QVariantList plays;
        for (const RoundPlay &p : *r.cardPlayed) plays.push_back(encodeRoundPlay(p));
        m.insert(QStringLiteral("cardPlayed"), plays);
    } else {
        // False tells the receiver that no list was sent, while an empty list says that no card
        // has been played. The decoder refuses a record that lacks the key altogether.
        m.insert(QStringLiteral("cardPlayed"), false);
    }
    m.insert(QStringLiteral("currentPlayer"), r.currentPlayer);
    m.insert(QStringLiteral("trumpCard"), cardList(r.trumpCard));
    QVariantList table;
    for (const TableCardEntry &e : r.tableCards) table.push_back(encodeTableCardEntry(e));
    m.insert(QStringLiteral("tableCards"), table);
    m.insert(QStringLiteral("tableSuit"),
             r.tableSuit == NoSuit ? QVariant(false) : QVariant(QString::fromLatin1(deck::suitName(r.tableSuit))));
    // 0 means no seat and the decoder accepts only 1..4, so a zero is left out instead of being
    // sent. The same holds for the hanged jack below.
    if (r.roundJack) m.insert(QStringLiteral("roundJack"), r.roundJack);
    if (r.roundHangedJack) m.insert(QStringLiteral("roundHangedJack"), r.roundHangedJack);
    if (r.dealer) m.insert(QStringLiteral("dealer"), *r.dealer);
    if (r.state) m.insert(QStringLiteral("state"), wireState(*r.state));
    if (r.gamePts) m.insert(QStringLiteral("gamePts"), encodeScorePair(*r.gamePts));
    return m;
}

// Decodes all or nothing: the first bad field refuses the record, so callers never see a
// half-filled one. Unknown keys are ignored, which lets evCardPlayed add its own keys to the same
// map. The dealer, state and gamePts may be missing here; the rejoin event insists on them itself.
std::optional<SyncRecord> decodeSyncRecord(const QVariant &v)
{
    if (!isMap(v)) return std::nullopt;
    const QVariantMap m = v.toMap();
    SyncRecord r;

    const QVariant hands = m.value(QStringLiteral("players"));
    if (!isList(hands) || hands.toList().size() != 4) return std::nullopt;
    // One set serves all four hands, so a card held by two seats is caught as well as one repeated
    // within a hand. It has 53 bits so that ids 1..52 index it directly.
    std::bitset<53> seen;
    for (int i = 0; i < 4; ++i) {
        auto h = asCards(hands.toList()[i]);
        if (!h) return std::nullopt;
        // A card sits in one hand once at most.
        for (CardId c : *h) {
            if (seen[std::size_t(c)]) return std::nullopt;
            seen.set(std::size_t(c));
        }
        r.players[std::size_t(i)] = std::move(*h);
    }

    const auto score = decodeScorePair(m.value(QStringLiteral("score")));
    const auto current = asSeat(m.value(QStringLiteral("currentPlayer")));
    const auto trump = asCards(m.value(QStringLiteral("trumpCard")));
    if (!score || !current || !trump) return std::nullopt;
    r.score = *score;
    r.currentPlayer = *current;
    r.trumpCard = *trump;

    const QVariant table = m.value(QStringLiteral("tableCards"));
    if (!isList(table) || table.toList().size() > 4) return std::nullopt;
    for (const QVariant &e : table.toList()) {
        const auto t = decodeTableCardEntry(e);
        if (!t) return std::nullopt;
        r.tableCards.push_back(*t);
    }

    const QVariant plays = m.value(QStringLiteral("cardPlayed"));
    // A list, even an empty one, fills the optional; false leaves it unset, and a missing key or
    // another type refuses the record.
    if (isList(plays)) {
        std::vector<RoundPlay> out;
        for (const QVariant &e : plays.toList()) {
            const auto p = decodeRoundPlay(e);
            if (!p) return std::nullopt;
            out.push_back(*p);
        }
        r.cardPlayed = std::move(out);
    } else if (!isFalse(plays)) {
        return std::nullopt;
    }

    const QVariant suit = m.value(QStringLiteral("tableSuit"));
    // A missing key and false both leave NoSuit in place; anything else must be the name of one of
    // the four suits.
    if (suit.isValid() && !isFalse(suit)) {
        const auto name = asText(suit);
        const auto s = name ? asSuit(*name) : std::nullopt;
        if (!s) return std::nullopt;
        r.tableSuit = *s;
    }

    // The sixth character of the key selects the field: 'J' in "roundJack", 'H' in
    // "roundHangedJack". New key names would need a new test.
    for (const char *key : {"roundJack", "roundHangedJack"}) {
        const QVariant j = m.value(QLatin1String(key));
        if (!j.isValid()) continue;
        const auto seat = asSeat(j);
        if (!seat) return std::nullopt;
        (key[5] == 'J' ? r.roundJack : r.roundHangedJack) = *seat;
    }

    if (const QVariant d = m.value(QStringLiteral("dealer")); d.isValid()) {
        const auto seat = asSeat(d);
        if (!seat) return std::nullopt;
        r.dealer = *seat;
    }
    if (const QVariant st = m.value(QStringLiteral("state")); st.isValid()) {
        const auto n = asNumber(st);
        // Negative numbers go first, as -1 is how wireState writes None, which is no state a
        // record may carry.
        if (!n || *n < 0) return std::nullopt;
        // stateFromWire rounds, so converting back exposes inexact numbers: 3.52 becomes state 35,
        // whose wire number 3.5 differs from 3.52, and the record is refused. Exact comparison
        // works because a sender using wireState gets its number from the same division by 10.
        const MatchState s = stateFromWire(*n);
        // Only the exact numbers of the states (0 to 10, with 3.5 and 4.5).
        if (s == MatchState::None || wireState(s) != *n) return std::nullopt;
        r.state = s;
    }
    if (const QVariant g = m.value(QStringLiteral("gamePts")); g.isValid()) {
        const auto p = decodeScorePair(g);
        if (!p) return std::nullopt;
        r.gamePts = *p;
    }
    return r;
}

QVariantList encodeDeck(const std::vector<CardId> &deck) { return cardList(deck); }

std::optional<std::vector<CardId>> decodeDeck(const QVariant &v)
{
    auto d = asCards(v);
    // 52 ids, each within 1..52 and none repeated, can only be the complete deck, so no search for
    // missing cards is needed.
    if (!d || d->size() != 52) return std::nullopt;
    std::bitset<53> seen;
    for (CardId c : *d) {
        if (seen[std::size_t(c)]) return std::nullopt;
        seen.set(std::size_t(c));
    }
    return d;
}

bool moveSeat(std::vector<LobbySeat> &seats, int p)
{
    // p is a seat number counted from 1, and that seat trades places with the next one: p = 2
    // swaps seats 2 and 3. Seat 1 never moves, and the last seat has no successor, so both are
    // refused and the list stays as it was.
    if (p < 2 || p >= int(seats.size())) return false;
    std::swap(seats[std::size_t(p - 1)], seats[std::size_t(p)]);
    // The numbers are rewritten from the positions because decodeSeatList demands that each seat's
    // number matches its place in the list.
    for (std::size_t i = 0; i < seats.size(); ++i) seats[i].num = int(i) + 1;
    return true;
}

} // namespace proto

// ---------------------------------------------------------------- encoder

void TableEncoder::cardRequest(const CardRequest &r)
{
    QVariantMap m{{QStringLiteral("card"), r.card}, {QStringLiteral("player"), r.player}};
    // "to" is written only when true; the decoder reads its absence as false. The actor number is
    // added only for the local player's own seat, and only once it is known.
    if (r.to) m.insert(QStringLiteral("to"), true);
    else if (r.player == localSeat_ && localActor_ >= 0) m.insert(QStringLiteral("actorNr"), localActor_);
    send_(evCardRequest, m);
}

void TableEncoder::begChoice(bool beg) { send_(evBegChoice, {{QStringLiteral("beg"), beg}}); }

void TableEncoder::dealerChoice(bool givePoint)
{
    send_(evDealerChoice, {{QStringLiteral("givePoint"), givePoint}});
}

void TableEncoder::moveSeat(int pos) { send_(evMoveSeat, {{QStringLiteral("movingPlayerPos"), pos}}); }

void TableEncoder::startGame(const StartRecord &start, const std::vector<LobbySeat> &seats)
{
    send_(evStartGame, {{QStringLiteral("deck"), proto::encodeDeck(start.deck)},
                        {QStringLiteral("dealer"), start.dealer},
                        {QStringLiteral("players"), proto::encodeSeatList(seats)}});
}

void TableEncoder::newRound(const NewRoundRecord &r)
{
    // The receiver refuses a new round without a score, so an unset one travels as 0:0.
    send_(evNewRound, {{QStringLiteral("deck"), proto::encodeDeck(r.deck)},
                       {QStringLiteral("dealer"), r.dealer},
                       {QStringLiteral("score"), proto::encodeScorePair(r.score.value_or(ScorePair{0, 0}))}});
}

void TableEncoder::begPrompt() { send_(evBegPrompt, {}); }

void TableEncoder::turnState(const SyncRecord &r) { send_(evTurnState, proto::encodeSyncRecord(r)); }

void TableEncoder::cardPlayed(const CardPlayed &p)
{
    // The snapshot and the card share one flat map. The snapshot is written first and the card's
    // own keys are added to it, so a key added to encodeSyncRecord must not clash with those
    // below.
    QVariantMap m = proto::encodeSyncRecord(p.sync, false);
    m.insert(QStringLiteral("card"), p.card);
    m.insert(QStringLiteral("player"), p.player);
    m.insert(QStringLiteral("to"), p.to);
    m.insert(QStringLiteral("actorNr"), p.player);
    send_(evCardPlayed, m);
}

void TableEncoder::begDecided(bool beg) { send_(evBegDecided, {{QStringLiteral("beg"), beg}}); }

void TableEncoder::dealerDecided(bool pointToStay)
{
    send_(evDealerDecided, {{QStringLiteral("pointToStay"), pointToStay}});
}

void TableEncoder::lobbyUpdate(const std::vector<LobbySeat> &lobby)
{
    send_(evLobbyUpdate, {{QStringLiteral("lobby"), proto::encodeSeatList(lobby)}});
}

void TableEncoder::playerDropped(int actorNr, const QString &id)
{
    send_(evPlayerDropped, {{QStringLiteral("actorNr"), actorNr}, {QStringLiteral("id"), id}});
}

void TableEncoder::playerRejoined(int actorNr, const QString &id, const std::vector<LobbySeat> &seats,
                                  const SyncRecord &sync)
{
    // The snapshot is nested under "sync" because both it and the event use the key "players", one
    // for hands and the other for seats. The caller must fill its dealer, state and gamePts, or
    // the receiving decoder drops the event.
    send_(evPlayerRejoined, {{QStringLiteral("actorNr"), actorNr},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("players"), proto::encodeSeatList(seats, proto::SeatForm::Rejoin)},
                             {QStringLiteral("sync"), proto::encodeSyncRecord(sync)}});
}

void TableEncoder::gameOver(int team, const ScorePair &score)
{
    send_(evGameOver, {{QStringLiteral("team"), team}, {QStringLiteral("score"), proto::encodeScorePair(score)}});
}

void TableEncoder::trickComplete(const SyncRecord &r) { send_(evTrickComplete, proto::encodeSyncRecord(r)); }

void TableEncoder::roundComplete(const SyncRecord &r) { send_(evRoundComplete, proto::encodeSyncRecord(r)); }

// The sign is passed on as it is, number or text; the decoder accepts a whole number in either
// form.
void TableEncoder::emote(const QVariant &sign) { send_(evEmote, {{QStringLiteral("sign"), sign}}); }

void TableEncoder::partnerSign(int sign) { send_(evPartnerSign, {{QStringLiteral("sign"), sign}}); }

void TableEncoder::chatMessage(const QString &msg, bool teamChat)
{
    send_(evChatMessage, {{QStringLiteral("msg"), msg}, {QStringLiteral("teamChat"), teamChat}});
}

// ---------------------------------------------------------------- decoder

bool TableDecoder::onEvent(int code, const QVariantMap &content, int sender)
{
    if (!game_ || game_->left()) return false;
    const EventKind kind = eventKind(code);
    if (kind == EventKind::Unknown) return false;
    // While a rejoin is pending, only the host's rejoin event naming this user gets through, so
    // other events cannot act on a table that has not been restored yet.
    if (awaitingRejoin_) {
        if (code != evPlayerRejoined || sender != hostNr_) return false;
        const auto id = asText(content.value(QStringLiteral("id")));
        if (!id || *id != userId_) return false;
    }
    // A negative hostNr_ means that no host is known, and then no host event is accepted, whatever
    // its sender.
    if (kind == EventKind::Host && (hostNr_ < 0 || sender != hostNr_)) return false;
    // Requests reach the host only; the controller checks who may ask and when.
    if (kind == EventKind::Request && (game_->config().offline || !game_->config().host)) return false;
    const bool done = dispatch(code, content, sender);
    // The wait ends only after dispatch has accepted the record. A malformed one leaves the flag
    // set, so a later rejoin event can still complete the return.
    if (done && code == evPlayerRejoined) awaitingRejoin_ = false;
    return done;
}

bool TableDecoder::dispatch(int code, const QVariantMap &c, int sender)
{
    // The reference relies on the null test in onEvent, so dispatch must be called only from
    // behind it.
    GameClass &g = *game_;
    auto field = [&c](const char *key) { return c.value(QLatin1String(key)); };
    switch (code) {
    case evStartGame: {
        const auto deck = proto::decodeDeck(field("deck"));
        const auto dealer = asSeat(field("dealer"));
        const auto seats = proto::decodeSeatList(field("players"), true);
        if (!deck || !dealer || !seats) return false;
        const StartRecord st{*deck, *dealer};
        // A hook, when set, replaces the direct call, so passing the start on to the game is then
        // up to the hook.
        if (hooks_.startGame) hooks_.startGame(st, *seats);
        else g.onStartGame(st, *seats);
        return true;
    }
    case evNewRound: {
        const auto deck = proto::decodeDeck(field("deck"));
        const auto dealer = asSeat(field("dealer"));
        const auto score = proto::decodeScorePair(field("score"));
        if (!deck || !dealer || !score) return false;
        g.onNewRound({*deck, *dealer, *score});
        return true;
    }
    case evCardRequest: {
        const auto card = asCard(field("card"));
        const auto seat = asSeat(field("player"));
        if (!card || !seat) return false;
        bool to = false;
        // A missing "to" means false, but one of the wrong type refuses the request.
        if (const QVariant t = field("to"); t.isValid()) {
            const auto b = asBool(t);
            if (!b) return false;
            to = *b;
        }
        // The sender is the delivered actor number, never the content's `actorNr`.
        g.hostPlay({*card, *seat, to}, sender);
        // True says that the request was well formed and handed over, not that the controller
        // accepted the card.
        return true;
    }
    case evBegChoice: {
        const auto beg = asBool(field("beg"));
        if (!beg) return false;
        g.hostBeg(*beg, sender);
        return true;
    }
    case evDealerChoice: {
        const auto give = asBool(field("givePoint"));
        if (!give) return false;
        g.hostBegResponse(*give, sender);
        return true;
    }
    case evMoveSeat: {
        const auto pos = asInt(field("movingPlayerPos"));
        // The host moves seats on its own request, in the waiting room only.
        if (!pos || sender != localActor_ || sender != hostNr_ || g.state() != MatchState::Waiting) return false;
        // Without a hook the event still counts as handled, though no seat moves.
        if (hooks_.moveSeat) hooks_.moveSeat(*pos);
        return true;
    }
    case evBegPrompt:
        g.onBegPrompt();
        return true;
    case evBegDecided: {
        const auto beg = asBool(field("beg"));
        if (!beg) return false;
        g.onBegDecided(*beg);
        return true;
    }
    case evDealerDecided: {
        const auto p = asBool(field("pointToStay"));
        if (!p) return false;
        g.onDealerDecided(*p);
        return true;
    }
    case evTurnState: case evTrickComplete: case evRoundComplete: {
        // For these three events the whole content is the snapshot, so the map itself is wrapped
        // and decoded; they differ only in the game method called.
        const auto r = proto::decodeSyncRecord(QVariant(c));
        if (!r) return false;
        if (code == evTurnState) g.onTurnState(*r);
        else if (code == evTrickComplete) g.onTrickComplete(*r);
        else g.onRoundComplete(*r);
        return true;
    }
    case evCardPlayed: {
        // The snapshot decoder reads the same map and skips "card" and "player", which are then
        // taken separately.
        const auto r = proto::decodeSyncRecord(QVariant(c));
        const auto card = asCard(field("card"));
        const auto seat = asSeat(field("player"));
        if (!r || !card || !seat) return false;
        // Here a missing or mistyped "to" falls back to false, unlike in evCardRequest, where a
        // mistyped one refuses the event.
        g.onCardPlayed({*r, *card, *seat, asBool(field("to")).value_or(false)});
        return true;
    }
    case evLobbyUpdate: {
        const auto lobby = proto::decodeSeatList(field("lobby"), false);
        if (!lobby) return false;
        if (hooks_.lobbyUpdate) hooks_.lobbyUpdate(*lobby);
        return true;
    }
    case evPlayerDropped: {
        const auto actor = asInt(field("actorNr"));
        const auto id = asText(field("id"));
        if (!actor || !id || id->isEmpty()) return false;
        g.onPlayerDropped(*id, *actor);
        return true;
    }
    case evPlayerRejoined: {
        const auto actor = asInt(field("actorNr"));
        const auto id = asText(field("id"));
        const auto seats = proto::decodeSeatList(field("players"), true, proto::SeatForm::Rejoin);
        const auto sync = proto::decodeSyncRecord(field("sync"));
        // The returning device builds its table from this record: it needs the dealer, the
        // host's state and the round's game points too.
        if (!actor || !id || id->isEmpty() || !seats || !sync || !sync->dealer || !sync->state || !sync->gamePts)
            return false;
        g.onPlayerRejoined(*id, *actor, *seats, *sync);
        return true;
    }
    case evGameOver: {
        const auto team = asInt(field("team"));
        const auto score = proto::decodeScorePair(field("score"));
        if (!team || (*team != 1 && *team != 2) || !score) return false;
        g.onGameOver(*team, *score);
        return true;
    }
    case evEmote: {
        const QVariant s = field("sign");
        std::optional<int> id = asInt(s);
        // A text is tried only when the value is not a whole number, so 7 and "7" name the same
        // emote. The event's result is then whatever emoteRcvd returns.
        if (!id) {
            if (const auto t = asText(s)) {
                bool ok = false;
                const int n = t->toInt(&ok);
                if (ok) id = n;
            }
        }
        if (!id) return false;
        return g.emoteRcvd(*id, sender);
    }
    case evPartnerSign: {
        // No receiver shows a partner's sign; only its form is checked.
        const auto s = asInt(field("sign"));
        // Entry 12 is the page switch of the sign list and not a sign, so it is refused inside the
        // otherwise valid range 1..23.
        return s && *s >= 1 && *s <= 23 && *s != 12;
    }
    case evChatMessage: {
        const auto msg = asText(field("msg"));
        const auto team = asBool(field("teamChat"));
        if (!msg || !team) return false;
        return g.newMsg(*msg, *team, sender, blockList_);
    }
    // A code listed in eventKind but given no case above ends here and is reported as not handled.
    default:
        return false;
    }
}

} // namespace corvane
