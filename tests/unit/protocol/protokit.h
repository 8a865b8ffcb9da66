/*
 * Runs several complete game devices against each other in one process, with no sockets and no
 * real clock. A Peer hands its encoder's events to Net::send, which logs the JSON form and
 * schedules one delivery per registered Peer; Peer::receive then feeds the decoder and after it
 * the test's hook. Room owns both the Net and the Peers and steps the shared scheduler until a
 * condition holds. Net keeps bare pointers to the Peers, so a Peer has to outlive the deliveries
 * queued for it.
 */
#pragma once

// Four devices joined through the table codec by an in-memory relay on virtual time: every
// event goes out as (code, content), passes a JSON round trip as it would on the wire, and
// reaches every device of the room, the sender included, in order per sender.
#include "../engine/testkit.h"
#include "src/scripts/match/tableProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {

struct Sent {
    int sender;
    int code;
    QVariantMap content;
};

inline QVariantMap overTheWire(const QVariantMap &m)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

struct Peer;

struct Net {
    VirtualScheduler sched;
    int latency = 5;
    int hostNr = 1;
    std::map<int, Peer *> peers; // by actor number
    // Due time of the latest delivery queued for each receiving actor; a new one is never due
    // earlier. With latency 50 an event sent at 0 is due at 50; if latency then drops to 5, one
    // sent at 10 would be due at 15 but is held back to 50.
    std::map<int, std::int64_t> lastDue;
    std::vector<Sent> log;
    void send(int from, int code, const QVariantMap &content);
    int count(int code, int sender = 0) const
    {
        int n = 0;
        for (const Sent &s : log) n += s.code == code && (sender == 0 || s.sender == sender);
        return n;
    }
    // The pointer goes into `log`, so the next send may invalidate it. Null when nothing matches;
    // sender 0 matches any sender.
    const Sent *last(int code, int sender = 0) const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->code == code && (sender == 0 || it->sender == sender)) return &*it;
        return nullptr;
    }
};

struct Peer {
    Net &net;
    int actor;
    RecordingView view;
    TableEncoder enc;
    TableDecoder dec;
    std::unique_ptr<GameClass> game;
    // Tested when a delivery runs, not when it is queued, so events already under way are dropped
    // too.
    bool gone = false;
    std::function<void(int code, const QVariantMap &, int sender)> onReceive; // after the decoder

    // The encoder's callback and net.peers both hold this object's address, so a Peer must not
    // move once built. The decoder gets the host number as it stands now; a later change of
    // net.hostNr does not reach it from here.
    Peer(Net &n, int a, MatchConfig cfg, std::uint64_t seed)
        : net(n), actor(a), view(&n.sched), enc([this](int code, const QVariantMap &c) {
              if (!gone) net.send(actor, code, c);
          })
    {
        game = std::make_unique<GameClass>(cfg, &n.sched, &view, &enc, seed);
        enc.setLocal(a, a);
        dec.setGame(game.get());
        dec.setHostNr(n.hostNr);
        dec.setLocal(a, cfg.userId);
        net.peers[a] = this;
    }
    void receive(int code, const QVariantMap &content, int sender)
    {
        if (gone) return;
        dec.onEvent(code, content, sender);
        if (onReceive) onReceive(code, content, sender);
    }
};

inline void Net::send(int from, int code, const QVariantMap &content)
{
    const QVariantMap wire = overTheWire(content);
    log.push_back({from, code, wire});
    for (auto &[actor, peer] : peers) {
        Peer *p = peer;
        std::int64_t due = std::max(sched.now() + latency, lastDue[actor]);
        lastDue[actor] = due;
        sched.start(int(due - sched.now()), [p, code, wire, from] { p->receive(code, wire, from); });
    }
}

struct Room {
    Net net;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<LobbySeat> seats;

    explicit Room(std::vector<bool> comp, MatchConfig base = {}, std::uint64_t seed = 3)
    {
        seats = seatList(comp, 0);
        peers = humanDevices<Peer>(comp, base, seed, [this](int s, const MatchConfig &c, std::uint64_t sd) {
            return std::make_unique<Peer>(net, s, c, sd);
        });
    }
    Peer &at(int seat)
    {
        for (auto &p : peers)
            if (p->actor == seat) return *p;
        throw std::runtime_error("no device at that seat");
    }
    void start()
    {
        Peer &h = at(1);
        h.enc.startGame({h.game->deck(), h.game->dealer()}, seats);
    }
    // The device's player answers every decision after a pause.
    void autoplay(int seat, int think = 300)
    {
        Peer &d = at(seat);
        GameClass *g = d.game.get();
        autoplayDevice(g, d.view, &net.sched, think);
    }
    bool runUntil(const std::function<bool()> &pred, std::size_t max = 2000000)
    {
        // The condition is tested before each step, so one that already holds runs nothing. An
        // empty queue ends the loop early, and `max` stops devices that keep scheduling work
        // forever.
        for (std::size_t i = 0; i < max; ++i) {
            if (pred()) return true;
            if (!net.sched.runOne()) return pred();
        }
        return pred();
    }
    bool allShown()
    {
        for (auto &p : peers)
            if (!p->gone && p->view.results == 0) return false;
        return true;
    }
    // The host's turn is open: it waits for a card and has answered none of this turn.
    bool hostTurnOpen()
    {
        if (at(1).game->state() != MatchState::TurnPending) return false;
        // Searching from the newest entry, the first Host event decides: evTurnState means nothing
        // has followed it, any other means the host has already answered. Requests and players'
        // events in between are skipped.
        for (auto it = net.log.rbegin(); it != net.log.rend(); ++it)
            if (it->sender == net.hostNr && eventKind(it->code) == EventKind::Host) return it->code == evTurnState;
        return false;
    }
};

inline std::vector<std::string> plays(const RecordingView &v)
{
    std::vector<std::string> out;
    for (const auto &e : v.events)
        if (e.what.rfind("play ", 0) == 0 || e.what.rfind("trick ", 0) == 0 || e.what.rfind("award ", 0) == 0)
            out.push_back(e.what);
    return out;
}

} // namespace corvane::test
