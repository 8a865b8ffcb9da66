// The table protocol's records: each one survives the wire (a JSON round trip) unchanged, and
// malformed records decode to nothing.
#include "protokit.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// overTheWire takes a map, so the value travels under a one-letter key; that lets lists, booleans
// and bare numbers make the same trip as whole records.
QVariant wire(const QVariant &v)
{
    return overTheWire({{QStringLiteral("v"), v}}).value(QStringLiteral("v"));
}

// A position in mid-trick with each optional part filled in: seats 2, 3 and 4 have played and seat
// 1 is to move. The hands differ in length and one is empty, and the two numbers of each pair
// differ, so swapped seats or teams would show. The malformed cases start from this record too, so
// it has to stay decodable.
SyncRecord fullRecord()
{
    SyncRecord r;
    r.players = {Hand{H(2), H(5), S(3)}, Hand{C(4)}, Hand{}, Hand{D(K), D(A)}};
    r.score = {5, 9};
    r.cardPlayed = std::vector<RoundPlay>{{2, S(J)}, {3, S(2)}, {4, C(7)}};
    r.currentPlayer = 1;
    r.trumpCard = {S(10), H(A)};
    r.tableCards = {{S(J), 2}, {S(2), 3}, {C(7), 4}};
    r.tableSuit = Spades;
    r.roundJack = 2;
    r.roundHangedJack = 4;
    r.dealer = 3;
    r.state = MatchState::DealerTaken;
    r.gamePts = ScorePair{12, 7};
    return r;
}

// Compares field by field, so a failure names the field that was lost. The ASSERTs guard the
// indexing below them, but they leave just this helper: the calling test goes on after a failure
// here.
void expectSame(const SyncRecord &a, const SyncRecord &b)
{
    EXPECT_EQ(a.players, b.players);
    EXPECT_EQ(a.score, b.score);
    // An unset list and an empty one are different messages, so presence is compared before
    // contents.
    ASSERT_EQ(a.cardPlayed.has_value(), b.cardPlayed.has_value());
    if (a.cardPlayed) {
        ASSERT_EQ(a.cardPlayed->size(), b.cardPlayed->size());
        for (std::size_t i = 0; i < a.cardPlayed->size(); ++i) {
            EXPECT_EQ((*a.cardPlayed)[i].player, (*b.cardPlayed)[i].player);
            EXPECT_EQ((*a.cardPlayed)[i].card, (*b.cardPlayed)[i].card);
        }
    }
    EXPECT_EQ(a.currentPlayer, b.currentPlayer);
    EXPECT_EQ(a.trumpCard, b.trumpCard);
    ASSERT_EQ(a.tableCards.size(), b.tableCards.size());
    for (std::size_t i = 0; i < a.tableCards.size(); ++i) {
        EXPECT_EQ(a.tableCards[i].card, b.tableCards[i].card);
        EXPECT_EQ(a.tableCards[i].seat, b.tableCards[i].seat);
    }
    EXPECT_EQ(a.tableSuit, b.tableSuit);
    EXPECT_EQ(a.roundJack, b.roundJack);
    EXPECT_EQ(a.roundHangedJack, b.roundHangedJack);
    EXPECT_EQ(a.dealer, b.dealer);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.gamePts, b.gamePts);
}

} // namespace

TEST(ProtocolRecords, SyncRecordRoundTrips)
{
    SyncRecord between; // no open trick, no jacks, the receiver keeps its plays
    between.players = {Hand{C(2)}, Hand{C(3)}, Hand{C(4)}, Hand{C(5)}};
    between.cardPlayed.reset();
    between.currentPlayer = 4;
    between.trumpCard = {D(9)};
    SyncRecord empty = between;
    // Differs from `between` in one point: the list of plays is there but has no entries. A codec
    // that wrote both the same way would pass one of the two and fail the other.
    empty.cardPlayed = std::vector<RoundPlay>{};
    for (const SyncRecord &r : {fullRecord(), between, empty}) {
        const QVariantMap m = proto::encodeSyncRecord(r);
        const auto back = proto::decodeSyncRecord(wire(m));
        ASSERT_TRUE(back);
        expectSame(r, *back);
        // By default the hands go out twice, under `players` and again under `player`, and the two
        // copies must agree.
        EXPECT_EQ(m.value(QStringLiteral("player")), m.value(QStringLiteral("players")));
    }
    // The wire form of the fields a receiver reads by name.
    const QVariantMap m = wire(proto::encodeSyncRecord(fullRecord())).toMap();
    EXPECT_EQ(m.value(QStringLiteral("tableSuit")).toString(), QStringLiteral("spades"));
    // DealerTaken travels as the fraction 4.5, so it is read as a double; an integer read would
    // lose the half.
    EXPECT_EQ(m.value(QStringLiteral("state")).toDouble(), 4.5);
    EXPECT_EQ(m.value(QStringLiteral("score")).toList(), (QVariantList{5, 9}));
    // With false as second argument the `player` copy is left out. The jack and the dealer were
    // not set in this record and have no key at all, while the missing suit and the unset plays
    // are sent as an explicit false.
    const QVariantMap b = proto::encodeSyncRecord(between, false);
    EXPECT_FALSE(b.contains(QStringLiteral("player")));
    EXPECT_FALSE(b.contains(QStringLiteral("roundJack")));
    EXPECT_FALSE(b.contains(QStringLiteral("dealer")));
    EXPECT_EQ(b.value(QStringLiteral("tableSuit")), QVariant(false));
    EXPECT_EQ(b.value(QStringLiteral("cardPlayed")), QVariant(false));
}

TEST(ProtocolRecords, SmallRecordsRoundTrip)
{
    // The zero matters: a side with no points has to come back as 0 and not count as a missing
    // value.
    const auto pair = proto::decodeScorePair(wire(proto::encodeScorePair({13, 0})));
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (ScorePair{13, 0}));

    // The seat of a table card travels under the key `player`, although the decoded record calls
    // it `seat`.
    const QVariantMap entry = wire(proto::encodeTableCardEntry({C(Q), 3})).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("card")).toInt(), C(Q));
    EXPECT_EQ(entry.value(QStringLiteral("player")).toInt(), 3);
    const auto e = proto::decodeTableCardEntry(entry);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->card, C(Q));
    EXPECT_EQ(e->seat, 3);

    const auto p = proto::decodeRoundPlay(wire(proto::encodeRoundPlay({4, H(J)})));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->player, 4);
    EXPECT_EQ(p->card, H(J));

    Rng rng(9);
    const auto deckIds = deck::newDeck(rng);
    // Compared with the deck directly, so a decode to nothing fails here just as a changed order
    // does.
    EXPECT_EQ(proto::decodeDeck(wire(proto::encodeDeck(deckIds))), deckIds);
}

TEST(ProtocolRecords, SeatListsRoundTripInBothForms)
{
    // Seats 2 and 4 are computers, so entries 0 and 1 below give one human and one computer to
    // compare in each form.
    auto seats = seatList({false, true, false, true});
    seats[0].avatar = 17;
    seats[1].avatar = 4;
    for (auto form : {proto::SeatForm::Lobby, proto::SeatForm::Rejoin}) {
        SCOPED_TRACE(int(form));
        const QVariant w = wire(proto::encodeSeatList(seats, form));
        // The decoder has to be told the form, because the two name the seat number differently.
        // The `true` demands a full table of four.
        const auto back = proto::decodeSeatList(w, true, form);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ((*back)[i].num, seats[i].num);
            EXPECT_EQ((*back)[i].actorNr, seats[i].actorNr);
            EXPECT_EQ((*back)[i].name, seats[i].name);
            EXPECT_EQ((*back)[i].id, seats[i].id);
            EXPECT_EQ((*back)[i].avatar, seats[i].avatar);
            EXPECT_EQ((*back)[i].host, seats[i].host);
            EXPECT_EQ((*back)[i].comp, seats[i].comp);
        }
        const QVariantMap human = w.toList()[0].toMap(), comp = w.toList()[1].toMap();
        if (form == proto::SeatForm::Lobby) {
            // `host` only on humans, `comp` only on computers.
            EXPECT_TRUE(human.value(QStringLiteral("host")).toBool());
            EXPECT_FALSE(human.contains(QStringLiteral("comp")));
            EXPECT_FALSE(comp.contains(QStringLiteral("host")));
            EXPECT_TRUE(comp.value(QStringLiteral("comp")).toBool());
            EXPECT_TRUE(human.contains(QStringLiteral("num")));
        } else {
            // In this form the seat number is called `p_num`, and `host` and `comp` are written
            // for humans and computers alike.
            EXPECT_TRUE(human.contains(QStringLiteral("p_num")));
            EXPECT_TRUE(comp.contains(QStringLiteral("host")));
            EXPECT_TRUE(human.contains(QStringLiteral("comp")));
        }
        // A computer has no connection of its own, so it carries -1 as actor number in both forms.
        EXPECT_EQ(comp.value(QStringLiteral("actorNr")).toInt(), -1);
    }
    // An avatar that came from the backend as text.
    QVariantMap e = proto::encodeLobbySeat(seats[0]);
    // Digits in text are accepted, so "23" becomes 23; the malformed seats below show that "abc"
    // is not.
    e.insert(QStringLiteral("avatar"), QStringLiteral("23"));
    ASSERT_TRUE(proto::decodeLobbySeat(e));
    EXPECT_EQ(proto::decodeLobbySeat(e)->avatar, 23);
}

TEST(ProtocolRecords, MalformedRecordsDecodeToNothing)
{
    const QVariantMap good = proto::encodeSyncRecord(fullRecord());
    // Without this check a baseline that had itself become undecodable would make all the cases
    // below pass for the wrong reason.
    ASSERT_TRUE(proto::decodeSyncRecord(good));
    // One fault per case: `value` replaces the entry under `key`, and an invalid QVariant such as
    // `none` removes the key instead.
    struct Case { const char *what; const char *key; QVariant value; };
    const QVariant none;
    // Many of these values would pass after a loose conversion: true becomes seat 1, 2.5 a whole
    // card id, "7" a state. Others sit just past a limit, such as card ids 0 and 53 or seats 0 and
    // 5. The faulty hands replace `players` alone while the `player` copy stays good, so the
    // decoder may not fall back on that copy. A fraction is no fault in itself, since 4.5 is a
    // valid state; 3.7 is refused because no state has that number.
    const Case cases[] = {
        {"no hands", "players", none},
        {"three hands", "players", QVariantList{QVariantList{}, QVariantList{}, QVariantList{}}},
        {"a hand that is a number", "players", QVariantList{1, QVariantList{}, QVariantList{}, QVariantList{}}},
        {"unknown card id", "players", QVariantList{QVariantList{53}, QVariantList{}, QVariantList{}, QVariantList{}}},
        {"card id zero", "players", QVariantList{QVariantList{0}, QVariantList{}, QVariantList{}, QVariantList{}}},
        {"fractional card id", "players", QVariantList{QVariantList{2.5}, QVariantList{}, QVariantList{}, QVariantList{}}},
        {"card id as text", "players", QVariantList{QVariantList{QStringLiteral("5")}, QVariantList{}, QVariantList{}, QVariantList{}}},
        {"a card in two hands", "players", QVariantList{QVariantList{5}, QVariantList{5}, QVariantList{}, QVariantList{}}},
        {"no score", "score", none},
        {"score of three", "score", QVariantList{1, 2, 3}},
        {"score as text", "score", QStringLiteral("5,9")},
        {"seat to move 0", "currentPlayer", 0},
        {"seat to move 5", "currentPlayer", 5},
        {"seat to move as boolean", "currentPlayer", true},
        {"no kicks", "trumpCard", none},
        {"kick id out of range", "trumpCard", QVariantList{60}},
        {"no table", "tableCards", none},
        {"table entry without seat", "tableCards", QVariantList{QVariantMap{{QStringLiteral("card"), 5}}}},
        {"table entry with seat 7", "tableCards", QVariantList{QVariantMap{{QStringLiteral("card"), 5}, {QStringLiteral("player"), 7}}}},
        {"five cards on the table", "tableCards", QVariantList(5, QVariantMap{{QStringLiteral("card"), 5}, {QStringLiteral("player"), 1}})},
        {"plays true", "cardPlayed", true},
        {"no plays", "cardPlayed", none},
        {"play with a bad card", "cardPlayed", QVariantList{QVariantMap{{QStringLiteral("card"), -3}, {QStringLiteral("player"), 1}}}},
        {"unknown suit", "tableSuit", QStringLiteral("stars")},
        {"suit true", "tableSuit", true},
        {"jack seat 9", "roundJack", 9},
        {"hanged jack as text", "roundHangedJack", QStringLiteral("2")},
        {"dealer 0", "dealer", 0},
        {"state between states", "state", 3.7},
        {"state 11", "state", 11},
        {"state as text", "state", QStringLiteral("7")},
        {"game points of one", "gamePts", QVariantList{4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap m = good;
        if (c.value.isValid()) m.insert(QLatin1String(c.key), c.value);
        else m.remove(QLatin1String(c.key));
        // The trip through JSON comes first, so the decoder judges the value types a receiver
        // would get, not the C++ types of the table.
        EXPECT_FALSE(proto::decodeSyncRecord(wire(m)));
    }
    // Neither a list nor a bare number can be read as a record, however harmless the content.
    EXPECT_FALSE(proto::decodeSyncRecord(QVariant(QVariantList{})));
    EXPECT_FALSE(proto::decodeSyncRecord(QVariant(7)));

    Rng rng(2);
    auto deckIds = deck::newDeck(rng);
    auto dup = deckIds;
    // Copying one card over its neighbour keeps the length right, so a count alone would not
    // notice the repeated card and the lost one.
    dup[10] = dup[11];
    auto shortDeck = deckIds;
    shortDeck.pop_back();
    EXPECT_FALSE(proto::decodeDeck(proto::encodeDeck(dup)));
    EXPECT_FALSE(proto::decodeDeck(proto::encodeDeck(shortDeck)));
    EXPECT_FALSE(proto::decodeDeck(QStringLiteral("deck")));

    const auto seats = seatList({false, false, true, true});
    auto list = proto::encodeSeatList(seats);
    // `index` is the place in the list and starts at 0, while seat numbers start at 1.
    struct SeatCase { const char *what; int index; const char *key; QVariant value; };
    // Entries 0 and 1 are humans, 2 and 3 computers. Entry 1 has to be number 2, so 3 breaks the
    // order; actor 1 and "user-1" already belong to entry 0; and -1 is the actor number of a
    // computer, which a human may not carry.
    const SeatCase seatCases[] = {
        {"numbered out of order", 1, "num", 3},
        {"seat number 0", 0, "num", 0},
        {"name as number", 0, "name", 4},
        {"no id", 1, "id", none},
        {"empty id", 1, "id", QString()},
        {"same id twice", 1, "id", QStringLiteral("user-1")},
        {"human without actor", 1, "actorNr", -1},
        {"same actor twice", 1, "actorNr", 1},
        {"comp as text", 2, "comp", QStringLiteral("yes")},
        {"avatar of letters", 0, "avatar", QStringLiteral("abc")},
        {"avatar as list", 0, "avatar", QVariantList{}},
    };
    for (const auto &c : seatCases) {
        SCOPED_TRACE(c.what);
        QVariantList l = list;
        QVariantMap e = l[c.index].toMap();
        if (c.value.isValid()) e.insert(QLatin1String(c.key), c.value);
        else e.remove(QLatin1String(c.key));
        l[c.index] = e;
        // The list still has four entries, so the strict count cannot be what refuses it.
        EXPECT_FALSE(proto::decodeSeatList(wire(l), true));
    }
    EXPECT_FALSE(proto::decodeSeatList(list.mid(0, 3), true)) << "the start needs four seats";
    EXPECT_TRUE(proto::decodeSeatList(list.mid(0, 3), false)) << "the waiting room shows one to four";
    // None and five lie just outside the allowed one to four, so they are refused even without the
    // demand for a full table.
    EXPECT_FALSE(proto::decodeSeatList(QVariantList{}, false));
    EXPECT_FALSE(proto::decodeSeatList(list + list.mid(0, 1), false));
}

TEST(ProtocolRecords, EventCodesAndKinds)
{
    // The codes are written as plain numbers, so a renumbered constant fails here instead of
    // quietly changing what goes over the wire. The table covers 103 to 124 without a gap, plus
    // one code beyond each end.
    struct Case { int code; EventKind kind; };
    const Case cases[] = {
        {103, EventKind::Host}, {104, EventKind::Host}, {105, EventKind::Unknown}, {106, EventKind::Request},
        {107, EventKind::Request}, {108, EventKind::Request}, {109, EventKind::Host}, {110, EventKind::Player},
        {111, EventKind::Player}, {112, EventKind::Unknown}, {113, EventKind::Host}, {114, EventKind::Host},
        {115, EventKind::Host}, {116, EventKind::Host}, {117, EventKind::Host}, {118, EventKind::Host},
        {119, EventKind::Host}, {120, EventKind::Host}, {121, EventKind::Player}, {122, EventKind::Host},
        {123, EventKind::Host}, {124, EventKind::Request}, {102, EventKind::Unknown}, {125, EventKind::Unknown},
    };
    for (const auto &c : cases) EXPECT_EQ(eventKind(c.code), c.kind) << c.code;
}

TEST(ProtocolRecords, MoveSeatSwapsWithTheNextEntryInsideTheList)
{
    // `pos` counts from 1. With three entries, position 2 swaps with 3; position 3 has no next
    // entry, position 1 is the host's, and 0 lies before the list, so these three leave everything
    // as it was.
    struct Case { int entries; int pos; bool moved; };
    const Case cases[] = {{3, 2, true}, {3, 3, false}, {3, 1, false}, {4, 3, true}, {4, 4, false}, {2, 2, false}, {4, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, position " << c.pos);
        auto seats = seatList({false, false, false, false});
        seats.resize(std::size_t(c.entries));
        const auto before = seats;
        EXPECT_EQ(proto::moveSeat(seats, c.pos), c.moved);
        // Numbers belong to the place and not to the player, so after a swap they must still run
        // 1, 2, 3; the ids are what changes places.
        for (int i = 0; i < c.entries; ++i) EXPECT_EQ(seats[std::size_t(i)].num, i + 1);
        if (c.moved) {
            // For position 2 this compares index 1 now with index 2 before, and the next line the
            // other way round.
            EXPECT_EQ(seats[std::size_t(c.pos - 1)].id, before[std::size_t(c.pos)].id);
            EXPECT_EQ(seats[std::size_t(c.pos)].id, before[std::size_t(c.pos - 1)].id);
        } else {
            for (int i = 0; i < c.entries; ++i) EXPECT_EQ(seats[std::size_t(i)].id, before[std::size_t(i)].id);
        }
        EXPECT_EQ(seats[0].id, before[0].id) << "the host's entry never moves";
    }
}
