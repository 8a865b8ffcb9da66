/*
 * Runs a four-seat trick-taking card match as a chain of timed steps: deal, trump kick, beg and
 * answer, tricks, round scoring, next deal. Offline, each step leads straight to the next; online,
 * the host checks requests and sends out decisions, and the on... handlers apply them in order
 * through a queue that waits while a step is pending. The value of state_ decides which event or
 * request is accepted, so late and repeated ones fall away. Seats count from 1 to 4, while score
 * pairs and snapshot hands are indexed from 0.
 */
#include "src/scripts/match/GameClass.h"

#include <algorithm>

namespace corvane {

// Pools of emote ids from which randomEmote() draws for computer seats: for hanging the jack, for
// a rich trick or High, and for losing the jack. None may be empty, since the draw is bounded by
// the list's size.
const std::vector<int> hangJackEmotes = {1, 2, 8, 11, 12, 15, 18, 20, 30, 31, 35, 36, 40, 48};
const std::vector<int> bigTrickEmotes = {3, 9, 10, 13, 14, 15, 19, 31, 34, 37, 39};
const std::vector<int> lostJackEmotes = {4, 7, 21, 22, 28, 29, 42, 43};

namespace {
QString cardText(CardId c)
{
    const auto &r = deck::card(c);
    return QStringLiteral("%1 of %2").arg(QLatin1String(r.num), QLatin1String(r.suit));
}
bool removeCard(Hand &h, CardId c)
{
    auto it = std::find(h.begin(), h.end(), c);
    if (it == h.end()) return false;
    h.erase(it);
    return true;
}
} // namespace

GameClass::GameClass(MatchConfig cfg, IScheduler *scheduler, ITableView *view, ITableSender *sender,
                     std::uint64_t seed)
    : cfg_(std::move(cfg)), sched_(scheduler), view_(view), send_(sender), gameRng_(seed),
      cosmeticRng_(seed ^ 0xC0541E7Cull)
{
    static NullTableView nullView;
    static ITableSender nullSender;
    if (!view_) view_ = &nullView;
    if (!send_) send_ = &nullSender;
    if (cfg_.offline) cfg_.host = true;
    for (MatchTimer *t : {&delayTimer_, &viewTimer_, &moveTimer_, &toTimer_, &hostTO_, &gameOverTimer_})
        t->bind(sched_);
    // Events held back by drain() while a step was pending get their next chance through these two
    // timers.
    delayTimer_.setAfter([this] { drain(); });
    viewTimer_.setAfter([this] { drain(); });
    initGame();
}

GameClass::~GameClass() { cancelAll(); }

void GameClass::initGame()
{
    // Decks and the first dealer come from gameRng_, while delays and emotes use cosmeticRng_.
    // Extra cosmetic draws therefore do not change the cards that follow from a given seed.
    deck_ = deck::newDeck(gameRng_);
    state_ = MatchState::Waiting;
    nSeats_ = 0;
    seats_ = {};
    localNum_ = 1;
    dealer_ = gameRng_.range(1, 4);
    currPlayer_ = 1;
    score_ = {0, 0};
    gamePoints_ = {0, 0};
    stats_ = {};
    trick_.clear();
    plays_.clear();
    trump_.clear();
    roundJack_ = roundHangedJack_ = 0;
}

ScorePair GameClass::deviceScore() const
{
    // Puts the local team first: with a score of 9 to 13 and a local player on team 2, the result
    // is 13 to 9.
    return seatTeam(localNum_) == 1 ? score_ : ScorePair{score_[1], score_[0]};
}

int GameClass::randomEmote(const std::vector<int> &list)
{
    return list[cosmeticRng_.below(std::uint32_t(list.size()))];
}

// ---------------------------------------------------------------- queue of host events

void GameClass::deliver(std::function<void()> fn)
{
    if (left_) return;
    queue_.push_back(std::move(fn));
    drain();
}

void GameClass::drain()
{
    // An event may cause another deliver() while it runs. The nested call returns here and the
    // outer loop picks the new event up, so events do not interleave.
    if (draining_) return;
    draining_ = true;
    // The conditions are tested again after each event, because an event can start a timed step,
    // as endTable() does. What is behind it in the queue then waits for that step.
    while (!left_ && !stepPending() && !queue_.empty()) {
        // The event is moved out and popped before it runs, since its code may clear the queue,
        // for example through leave().
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        fn();
    }
    draining_ = false;
}

void GameClass::onStartGame(const StartRecord &start, const std::vector<LobbySeat> &seats)
{
    // Record and seats are captured by value, because the queue may run this long after the
    // caller's objects are gone.
    deliver([this, start, seats] { startGame(start, seats); });
}
void GameClass::onNewRound(const NewRoundRecord &rec)
{
    // The state is tested inside the queued function, so it is judged when the event's turn comes
    // and not when it arrived. The other handlers that filter by state do the same.
    deliver([this, rec] {
        if (state_ != MatchState::MatchOver && state_ != MatchState::Waiting) startRound(rec);
    });
}
void GameClass::onBegPrompt()
{
    deliver([this] {
        // The host already stands at BegPending here, since begStep() sets it before sending the
        // prompt; the other devices still stand at Dealt.
        if (state_ == MatchState::Dealt || state_ == MatchState::BegPending) promptBeg();
    });
}
void GameClass::onBegDecided(bool beg)
{
    deliver([this, beg] {
        // BegTaken is the host's state between accepting a choice and applying its own decision;
        // on the other devices the beg is still pending.
        if (state_ == MatchState::BegPending || state_ == MatchState::BegTaken) begRequested(beg);
    });
}
void GameClass::onDealerDecided(bool give)
{
    deliver([this, give] {
        // A begger who stayed also leaves the state at DealerPending, so stayed_ is needed to
        // refuse a dealer's answer that nobody asked for.
        if ((state_ == MatchState::DealerPending || state_ == MatchState::DealerTaken) && !stayed_)
            begResponse(give);
    });
}
void GameClass::onTurnState(const SyncRecord &rec)
{
    deliver([this, rec] {
        if (state_ != MatchState::MatchOver && state_ != MatchState::Waiting) playRound(rec);
    });
}
void GameClass::onCardPlayed(const CardPlayed &p)
{
    deliver([this, p] {
        if (state_ == MatchState::TurnPending) playCard(p);
    });
}
void GameClass::onTrickComplete(const SyncRecord &rec)
{
    deliver([this, rec] {
        if (state_ == MatchState::CardPlayed) endTable(rec);
    });
}
void GameClass::onRoundComplete(const SyncRecord &rec)
{
    deliver([this, rec] {
        // The end of a round arrives during a turn, because playRound() has already set
        // TurnPending when startTurn() finds the hand empty.
        if (state_ == MatchState::TurnPending) endRound(rec);
    });
}
void GameClass::onGameOver(int team, const ScorePair &score)
{
    // The result is not held behind pending steps: the host has decided the match.
    if (left_) return;
    hostGameOver(team, score);
}

// ---------------------------------------------------------------- set-up, deal, kick

void GameClass::addPlayer(const LobbySeat &e)
{
    // Seat numbers follow the order of the list, and the first entry counts as host even if its
    // record does not say so.
    const int n = ++nSeats_;
    SeatPlayer &p = seats_[n];
    p.name = e.name;
    p.host = e.host || n == 1;
    p.id = e.id;
    p.comp = e.comp;
    p.actorNr = e.actorNr;
    p.avatar = e.avatar;
    p.p_num = n;
    p.hand.clear();
    if (e.id == cfg_.userId || e.isLocal) {
        p.isLocal = true;
        localNum_ = n;
    }
}

bool GameClass::startGame(const StartRecord &start, const std::vector<LobbySeat> &seats)
{
    // All checks come before the first change, so a refused start leaves the match at Waiting and
    // a correct record can still be used afterwards.
    if (left_ || state_ != MatchState::Waiting || seats.size() != 4 || start.deck.size() != 52)
        return false;
    int local = 0;
    for (std::size_t i = 0; i < seats.size(); ++i)
        if (seats[i].id == cfg_.userId || seats[i].isLocal) local = int(i) + 1;
    if (local == 0) return false; // a table without our own seat cannot be shown
    if (start.dealer < 1 || start.dealer > 4) return false;
    state_ = MatchState::Started;
    dealer_ = start.dealer;
    deck_ = start.deck;
    nSeats_ = 0;
    for (const auto &e : seats) addPlayer(e);
    localNum_ = local;
    for (int s = 1; s <= 4; ++s) {
        seats_[s].isLocal = s == localNum_;
        // This team comes from the seat's offset and serves newMsg() for team chat and line
        // colour. Points are booked by seatTeam() instead, so the two must not be mixed.
        seats_[s].offset_num = offsetPos(s);
        seats_[s].team = (seats_[s].offset_num % 2 == 1) ? 1 : 2;
        seats_[s].partner = s == partnerOf(localNum_);
    }
    view_->matchStarted();
    logLine([] { return QStringLiteral("New game starting!"); });
    // Called without a record, startRound() plays with the deck and dealer just taken from the
    // start record.
    delayTimer_.start(ms(1000), [this] { startRound(); });
    return true;
}

void GameClass::startRound(const std::optional<NewRoundRecord> &rec)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    // Steps still waiting from the previous round must not fire into the new one.
    delayTimer_.cancel();
    viewTimer_.cancel();
    view_->sound("shuffle");
    ++stats_.rounds;
    trick_.clear();
    gamePoints_ = {0, 0};
    plays_.clear();
    roundJack_ = roundHangedJack_ = 0;
    trump_.clear();
    stayed_ = false;
    sentBeg_ = false;
    if (rec) {
        if (rec->dealer >= 1 && rec->dealer <= 4) dealer_ = rec->dealer;
        deck_ = rec->deck;
        // Online, the host's score replaces the local one with the new deal, which evens out any
        // difference between devices.
        if (online() && rec->score) score_ = *rec->score;
    }
    for (int s = 1; s <= 4; ++s) seats_[s].hand.clear();
    // dealCards() moves on before it deals, so starting from the dealer gives the first block to
    // the next seat and ends at the dealer again.
    currPlayer_ = dealer_;
    view_->newDeck(deck_);
    view_->roundStarted(dealer_);
    view_->badgesOut();
    view_->lightBadge(dealer_);
    logLine([this] { return QStringLiteral("Dealer is %1.").arg(name(dealer_)); });
    dealCards(6);
    delayTimer_.start(ms(1000), [this] {
        // The kicked card can win the match by itself. In that case there is nobody left to ask,
        // and no further step may start.
        if (flipTrump() == Kick::Ended) return;
        currPlayer_ = nextP(dealer_);
        view_->lightBadge(currPlayer_);
        delayTimer_.start(ms(2000), [this] { begStep(); });
    });
}

void GameClass::dealCards(int n)
{
    // Only the dealer's own device counts dealt cards: a first deal of 6 adds 24, a second deal of
    // 3 adds 12.
    if (dealer_ == localNum_) stats_.cardsDelt += 4 * n;
    for (int k = 0; k < 4; ++k) {
        currPlayer_ = nextP(currPlayer_);
        // A short deck gives smaller or empty blocks instead of reading past its end.
        const int take = std::min<int>(n, int(deck_.size()));
        std::vector<CardId> block(deck_.begin(), deck_.begin() + take);
        deck_.erase(deck_.begin(), deck_.begin() + take);
        Hand &h = seats_[currPlayer_].hand;
        h.insert(h.end(), block.begin(), block.end());
        // Only the dealer and the next seat, who decide about the beg, see their first six cards
        // at once. With dealer 1, seats 1 and 2 see them and seats 3 and 4 wait for revealHand().
        // After a second deal the hand holds nine, so the test on size shows it to everybody.
        const bool faceUp = currPlayer_ == localNum_
                         && (h.size() > 6 || localNum_ == dealer_ || localNum_ == nextP(dealer_));
        view_->dealt(currPlayer_, block, faceUp);
    }
}

GameClass::Kick GameClass::flipTrump()
{
    if (deck_.empty()) return Kick::Other; // cannot happen: the longest chain takes card 52
    const CardId c = deck_.front();
    deck_.erase(deck_.begin());
    // Earlier kicks stay in trump_, with the newest at the back. The comparison at the end of this
    // method needs the one before it.
    trump_.push_back(c);
    logLine([c] { return QStringLiteral("TRUMP is the %1.").arg(cardText(c)); });
    // Points for the kicked card go to the dealer's team, while the counters below rise only on
    // the dealer's own device.
    const int team = seatTeam(dealer_);
    const auto r = score::checkTrump(score_, c, team, cfg_.kickToWin);
    if (r.points > 0) {
        view_->sound(deviceTeam(team) == 1 ? "award" : "cuckoo");
        if (dealer_ == localNum_) {
            switch (deck::card(c).rank) {
            case 6: ++stats_.kickSix; break;
            case 11: ++stats_.kickJack; break;
            case 1: ++stats_.kickAce; break;
            default: break;
            }
        }
    }
    view_->kicked(c, team, r.points, score_);
    if (r.winner) {
        gameOver(r.winner);
        return Kick::Ended;
    }
    // The size test keeps the index from running below zero on a round's first kick, which
    // therefore counts as Other.
    if (trump_.size() > 1 && deck::suitOf(c) == deck::suitOf(trump_[trump_.size() - 2])) return Kick::Same;
    return Kick::Other;
}

void GameClass::begStep()
{
    // Only a state left by a fresh deal may lead to the beg, so a step that fires in another phase
    // does nothing.
    if (state_ != MatchState::Started && state_ != MatchState::Redeal && state_ != MatchState::NextDeal)
        return;
    state_ = MatchState::Dealt;
    // Offline asks at once and the host sends the prompt. Other devices stay at Dealt until
    // onBegPrompt() arrives.
    if (cfg_.offline) {
        promptBeg();
    } else if (cfg_.host) {
        state_ = MatchState::BegPending;
        send_->begPrompt();
    }
}

// ---------------------------------------------------------------- beg, answer, squash

void GameClass::promptBeg()
{
    if (left_) return;
    state_ = MatchState::BegPending;
    // The begger is whoever startRound() made current, which is the seat after the dealer.
    const int b = currPlayer_;
    sentBeg_ = false;
    if (localHuman(b)) {
        view_->sound("passturn");
        logLine([] { return QStringLiteral("Do you want to BEG?"); });
        if (online()) {
            // The countdown covers the same four ticks of toLimit that startDecision() runs, so
            // both end together. Offline there is no limit and the dialog stays open.
            view_->countdown(b, 4 * ms(cfg_.toLimit));
            startDecision(Decision::Beg, 4);
        }
        dialogOpen_ = true;
        view_->openDialog(Dialog::Beg, b);
        return;
    }
    logLine([this, b] { return QStringLiteral("%1 is deciding to BEG or Play.").arg(name(b)); });
    if (cfg_.offline) {
        if (seats_[b].comp)
            moveTimer_.start(ms(cosmeticRng_.range(750, 1500)), [this, b] {
                begRequested(ai::runBeg(seats_[b].hand, trumpSuit()));
            });
    } else if (cfg_.host) {
        view_->countdown(b, 4 * ms(cfg_.toLimit));
        if (seats_[b].comp) {
            moveTimer_.start(ms(cosmeticRng_.range(750, 2000)), [this, b] {
                // The host sends a computer's choice as the same begChoice message a human's
                // answer uses, instead of applying it directly.
                send_->begChoice(ai::runBeg(seats_[b].hand, trumpSuit()));
            });
        } else {
            // If a human stays silent for hostLimit, the host chooses for the seat, so a stalled
            // device cannot hold up the table.
            hostTO_.start(cfg_.hostLimit, [this, b] {
                send_->begChoice(ai::runBeg(seats_[b].hand, trumpSuit()));
            });
        }
    }
}

void GameClass::localBeg(bool beg)
{
    if (left_ || !dialogOpen_) return;
    // Clearing the flag first makes a second press return at the top.
    dialogOpen_ = false;
    view_->closeDialog();
    if (cfg_.offline) {
        if (state_ != MatchState::BegPending || !localHuman(currPlayer_)) return;
        begRequested(beg);
    } else {
        toTimer_.cancel();
        // Only noted here. The statistic is counted in begRequested(), once the decision has been
        // applied.
        if (beg) sentBeg_ = true;
        send_->begChoice(beg);
    }
}

void GameClass::hostBeg(bool beg, int sender)
{
    if (left_ || cfg_.offline || !cfg_.host || state_ != MatchState::BegPending) return;
    const SeatPlayer &b = seats_[currPlayer_];
    // The host may answer for any begger; other senders must be the human in that seat. An answer
    // from a third device is dropped.
    const bool entitled = sender == hostActor() || (!b.comp && sender == b.actorNr);
    if (!entitled) return;
    hostTO_.cancel();
    moveTimer_.cancel();
    // The first accepted answer wins: with the state moved on, a later one fails the test at the
    // top, even before the decision below has been applied.
    state_ = MatchState::BegTaken;
    send_->begDecided(beg);
}

void GameClass::begRequested(bool beg)
{
    if (left_) return;
    // Online, a repeated decision would otherwise count, log and open dialogs again.
    if (online() && state_ == MatchState::DealerPending) return;
    hostTO_.cancel();
    toTimer_.cancel();
    moveTimer_.cancel();
    view_->hideCountdowns();
    const int b = currPlayer_;
    // Counted when the beg is applied, so a press after the decision was taken counts nothing.
    if (beg && b == localNum_ && (cfg_.offline ? localHuman(b) : sentBeg_)) ++stats_.beg;
    sentBeg_ = false;
    if (dialogOpen_) {
        dialogOpen_ = false;
        view_->closeDialog();
    }
    state_ = MatchState::DealerPending;
    // Both outcomes enter DealerPending; stayed_ tells later answers whether the dealer was asked
    // at all.
    stayed_ = !beg;
    view_->begDecided(b, beg);
    if (online()) view_->countdown(dealer_, 4 * ms(cfg_.toLimit));
    if (beg) {
        logLine([this, b] { return QStringLiteral("%1 BEGS!").arg(name(b)); });
        if (localHuman(dealer_)) {
            view_->sound("passturn");
            logLine([this, b] { return QStringLiteral("Give %1 1 point to STAY?").arg(name(b)); });
            if (online()) startDecision(Decision::Dealer, 4);
            dialogOpen_ = true;
            view_->openDialog(Dialog::DealerAnswer, b);
        } else if (cfg_.offline) {
            begResponse(ai::allowBeg(seats_[b].hand, trumpSuit()));
        } else if (cfg_.host) {
            if (seats_[dealer_].comp) {
                moveTimer_.start(ms(cosmeticRng_.range(750, 2000)), [this, b] {
                    send_->dealerChoice(ai::allowBeg(seats_[b].hand, trumpSuit()));
                });
            } else {
                hostTO_.start(cfg_.hostLimit, [this, b] {
                    send_->dealerChoice(ai::allowBeg(seats_[b].hand, trumpSuit()));
                });
            }
        }
        return;
    }
    if (online()) logLine([this, b] { return QStringLiteral("%1 does not BEG!").arg(name(b)); });
    stayPlay();
}

void GameClass::stayPlay()
{
    // Nobody gets more cards after a stay, so hands that were dealt face down are turned over now.
    view_->revealHand();
    view_->stackTrump();
    partnerSign();
    // No suit has been led yet, so the snapshot goes out without one. Devices that do not host
    // wait for the turn event it causes.
    if (cfg_.offline) playRound();
    else if (cfg_.host) send_->turnState(snapshot(false));
}

void GameClass::localDealerAnswer(bool give)
{
    if (left_ || !dialogOpen_) return;
    dialogOpen_ = false;
    view_->closeDialog();
    if (cfg_.offline) {
        // The dialog is closed even if the question has lapsed; the answer then has no other
        // effect.
        if (state_ != MatchState::DealerPending || stayed_ || !localHuman(dealer_)) return;
        begResponse(give);
    } else {
        toTimer_.cancel();
        send_->dealerChoice(give);
    }
}

void GameClass::hostBegResponse(bool give, int sender)
{
    if (left_ || cfg_.offline || !cfg_.host || state_ != MatchState::DealerPending || stayed_) return;
    const SeatPlayer &d = seats_[dealer_];
    // The same rule as in hostBeg(), applied to the dealer: the host, or the human who sits there.
    // DealerTaken then blocks a second answer.
    const bool entitled = sender == hostActor() || (!d.comp && sender == d.actorNr);
    if (!entitled) return;
    hostTO_.cancel();
    moveTimer_.cancel();
    state_ = MatchState::DealerTaken;
    send_->dealerDecided(give);
}

void GameClass::begResponse(bool give)
{
    if (left_) return;
    // Redeal means a refusal was already applied and PlayReady that a point was already given.
    // Without these two tests, a repeated answer would deal again or score twice.
    if (!give && state_ == MatchState::Redeal) return;
    if (give && state_ == MatchState::PlayReady) return;
    hostTO_.cancel();
    toTimer_.cancel();
    moveTimer_.cancel();
    view_->hideCountdowns();
    view_->revealHand();
    if (dialogOpen_) {
        dialogOpen_ = false;
        view_->closeDialog();
    }
    const int b = nextP(dealer_);
    if (!give) {
        state_ = MatchState::Redeal;
        view_->dealerAnswered(dealer_, false, score_);
        // As in startRound(), the deal begins with the seat after the dealer, so the pointer goes
        // back to the dealer first.
        currPlayer_ = dealer_;
        logLine([this] { return QStringLiteral("%1 allowed BEG.").arg(name(dealer_)); });
        view_->badgesOut();
        view_->lightBadge(dealer_);
        view_->sound("shuffle");
        dealCards(3);
        delayTimer_.start(ms(1500), [this] { kickChain(1); });
        return;
    }
    state_ = MatchState::PlayReady;
    logLine([this] { return QStringLiteral("%1 gave 1 point, to STAY.").arg(name(dealer_)); });
    view_->badgesOut();
    const int team = seatTeam(b);
    // The begger's team gets the point, and it can decide the match. The win is therefore tested
    // before any turn starts.
    const int w = score::update(score_, team, 1);
    view_->sound(deviceTeam(team) == 1 ? "award" : "cuckoo");
    view_->dealerAnswered(dealer_, true, score_);
    currPlayer_ = b;
    if (w) {
        gameOver(w);
        return;
    }
    partnerSign();
    if (cfg_.offline) playRound();
    else if (cfg_.host) send_->turnState(snapshot(false));
}

// Kicks new trumps after an allowed beg until the suit changes. A first repeat deals three more
// cards each, a second only kicks again, and a third squashes the round. The longest chain just
// fits the deck: 24 dealt and 1 kicked make 25, then 12 and 1 make 38, 12 and 1 make 51, and the
// last kick takes card 52.
void GameClass::kickChain(int kick)
{
    const Kick k = flipTrump();
    if (k == Kick::Ended) return;
    if (k == Kick::Other) {
        playReady();
        return;
    }
    if (kick == 1) {
        delayTimer_.start(ms(1500), [this] {
            logLine([] { return QStringLiteral("TRUMP was the same, dealing more cards."); });
            view_->sound("shuffle");
            dealCards(3);
            delayTimer_.start(ms(1500), [this] { kickChain(2); });
        });
    } else if (kick == 2) {
        logLine([] { return QStringLiteral("TRUMP was the same, kick new TRUMP."); });
        delayTimer_.start(ms(1500), [this] { kickChain(3); });
    } else {
        logLine([] { return QStringLiteral("TRUMP was the same, round SQUASHED."); });
        delayTimer_.start(ms(1500), [this] { squash(); });
    }
}

void GameClass::playReady()
{
    // The begger leads the first trick, whatever seat the dealing ended on.
    currPlayer_ = nextP(dealer_);
    partnerSign();
    state_ = MatchState::PlayReady;
    delayTimer_.start(ms(1000), [this] {
        if (cfg_.offline) playRound();
        else if (cfg_.host) send_->turnState(snapshot(false));
    });
}

void GameClass::squash()
{
    if (left_) return;
    view_->squashed();
    view_->endRound(dealer_);
    // The same dealer deals again and the score stays. Only the deciding device makes a deck; the
    // others remain at Redeal until the new round arrives.
    if (isHost()) {
        delayTimer_.start(ms(2000), [this] {
            NewRoundRecord rec{deck::newDeck(gameRng_), dealer_, score_};
            if (cfg_.offline) startRound(rec);
            else send_->newRound(rec);
        });
    }
}

// ---------------------------------------------------------------- trick play

void GameClass::partnerSign()
{
    const int p = partnerOf(localNum_);
    // Only a computer partner signals, and only to a human at this device.
    if (!seats_[p].comp || trump_.empty() || seats_[localNum_].comp) return;
    const auto h = ai::checkHand(seats_[p].hand, trump_.back());
    // The first matching test wins: loneJack gives emote 4 whatever follows, jack with ace gives
    // 2, jack without ace 6, ace without jack 3. With none of them the result is 0 and nothing is
    // shown.
    const int e = h.loneJack ? 4 : (h.jack && h.ace) ? 2 : h.jack ? 6 : h.ace ? 3 : 0;
    if (e) view_->emote(p, e);
}

void GameClass::playRound(const std::optional<SyncRecord> &rec)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    // The record goes in first, because the current player, the trick and the hands read below
    // come from it.
    if (rec) sync(*rec);
    if (plays_.empty()) view_->stackTrump();
    if (state_ == MatchState::TurnPending) {
        // A repeated turn event: the snapshot may have rebuilt the hand, so arm it again.
        if (localHuman(currPlayer_) && !seats_[currPlayer_].hand.empty())
            view_->activateHand(ai::playable(seats_[currPlayer_].hand, trick_, trumpSuit()));
        return;
    }
    state_ = MatchState::TurnPending;
    // Opens the new turn for one card; hostPlay() sets the flag when it accepts a request.
    turnAccepted_ = false;
    view_->badgesOut();
    view_->hideCountdowns();
    view_->lightBadge(currPlayer_);
    view_->turnStarted(currPlayer_);
    startTurn();
}

CardId GameClass::chooseCard(int s) const
{
    const Hand &h = seats_[s].hand;
    CardId c = ai::calcPlayCard(trick_, trumpSuit(), h, seatTeam(s));
    // Falls back to the first card if the rules engine returns 0. Callers can rely on a card as
    // long as the hand is not empty.
    if (c == 0 && !h.empty()) c = h.front();
    return c;
}

void GameClass::startTurn()
{
    const int s = currPlayer_;
    // A round lasts as long as the hands do: 6 tricks after a stay, 9 or 12 after further deals.
    // The empty hand of the next player is what ends it.
    if (seats_[s].hand.empty()) {
        if (cfg_.offline) endRound();
        else if (cfg_.host) send_->roundComplete(snapshot(true));
        return;
    }
    if (online() && cfg_.autoTimerOn) view_->countdown(s, 4 * ms(cfg_.toLimit));
    if (localHuman(s)) {
        // This runs offline too, where its ticks only bring emotes and reminder sounds.
        // decisionTick() plays a card for the user only online.
        startDecision(Decision::Card, 4);
        logLine([] { return QStringLiteral("Its your turn!"); });
        view_->sound("passturn");
        view_->activateHand(ai::playable(seats_[s].hand, trick_, trumpSuit()));
        return;
    }
    // A computer sitting opposite a human is handled on that human's device, since the human may
    // tell it what to play. This has to come before the host branch, or the host would not ask its
    // own user.
    if (seats_[s].comp && seats_[s].partner && !seats_[localNum_].comp) {
        partnerFlow(s);
        return;
    }
    if (online() && cfg_.host) {
        hostTO_.cancel();
        // The host plays at once only for a computer whose partner is a computer too. For a human,
        // or a computer guided from another device, it waits hostLimit before it steps in.
        if (seats_[s].comp && seats_[partnerOf(s)].comp) {
            moveTimer_.start(cosmeticRng_.range(500, 1500), [this, s] {
                send_->cardRequest({chooseCard(s), s, true});
            });
        } else {
            hostTO_.start(cfg_.hostLimit, [this, s] { send_->cardRequest({chooseCard(s), s, true}); });
        }
        return;
    }
    if (cfg_.offline) computerCard(s);
}

void GameClass::computerCard(int s)
{
    moveTimer_.start(cosmeticRng_.range(500, 1500), [this, s] {
        // State and seat are tested again when the timer fires, because the turn may have moved on
        // meanwhile.
        if (state_ == MatchState::TurnPending && currPlayer_ == s) playCard(CardRequest{chooseCard(s), s});
    });
}

void GameClass::partnerFlow(int s)
{
    // With one card left there is nothing to choose, so the picker is skipped.
    if (seats_[s].hand.size() == 1 || !cfg_.partnerSigns) {
        partnerOwnPlay(s);
        return;
    }
    view_->sign(s, 4);
    pickerOpen_ = true;
    view_->openSignPicker(ai::getPartnerSign(trick_, seats_[s].hand, trump_.back()));
    // A limit of 0 ticks means the decision has no last tick, so offline the picker waits until
    // the user picks.
    startDecision(Decision::Sign, cfg_.offline ? 0 : 4);
}

void GameClass::partnerOwnPlay(int s)
{
    moveTimer_.start(cosmeticRng_.range(500, 1500), [this, s] {
        if (state_ != MatchState::TurnPending || currPlayer_ != s) return;
        // The card is chosen when the timer fires, so it fits the table as it is then. Online it
        // goes to the host as a request, which hostPlay() accepts from the computer's human
        // partner.
        const CardId c = chooseCard(s);
        if (cfg_.offline) playCard(CardRequest{c, s});
        else send_->cardRequest({c, s, false});
    });
}

void GameClass::localSignPick(CardId card)
{
    if (left_ || !pickerOpen_) return;
    pickerOpen_ = false;
    view_->closeSignPicker();
    toTimer_.cancel();
    const int s = currPlayer_;
    // The picker is closed and its timer stopped even when the pick comes too late to count.
    if (state_ != MatchState::TurnPending || !seats_[s].partner) return;
    // No pick, or one the partner may not play, hands the choice back to the computer instead of
    // blocking the turn.
    if (card == 0 || !ai::isLegal(seats_[s].hand, card, trick_, trumpSuit())) {
        partnerOwnPlay(s);
        return;
    }
    if (cfg_.offline) {
        moveTimer_.start(cosmeticRng_.range(500, 1500), [this, s, card] {
            if (state_ == MatchState::TurnPending && currPlayer_ == s) playCard(CardRequest{card, s});
        });
    } else {
        send_->cardRequest({card, s, false});
    }
}

void GameClass::setPartnerSigns(bool on)
{
    cfg_.partnerSigns = on;
    // Switching the signs off during a turn must not leave the partner waiting for a pick, so it
    // plays its own card. Switching them on takes effect at the next turn.
    if (on || left_ || !pickerOpen_) return;
    pickerOpen_ = false;
    view_->closeSignPicker();
    toTimer_.cancel();
    partnerOwnPlay(currPlayer_);
}

void GameClass::localPlay(CardId card)
{
    if (left_ || state_ != MatchState::TurnPending || !localHuman(currPlayer_)) return;
    // An illegal card is ignored before anything is stopped, so the timer runs on and the player
    // can choose another.
    if (!ai::isLegal(seats_[localNum_].hand, card, trick_, trumpSuit())) return;
    toTimer_.cancel();
    view_->deactivateHand();
    // Online the card stays in the hand until the host confirms it; only the input is locked
    // meanwhile.
    if (cfg_.offline) playCard(CardRequest{card, localNum_});
    else send_->cardRequest({card, localNum_, false});
}

void GameClass::hostPlay(const CardRequest &req, int sender)
{
    if (left_ || cfg_.offline || !cfg_.host) return;
    // The state remains TurnPending until the confirmed card is applied, so turnAccepted_ has to
    // bar a second request in between.
    if (state_ != MatchState::TurnPending || turnAccepted_ || req.player != currPlayer_) return;
    const SeatPlayer &p = seats_[req.player];
    // Three senders may play for a seat: the host, the human sitting there, and the human partner
    // of a computer seat.
    const bool entitled = sender == hostActor() || (!p.comp && sender == p.actorNr)
                       || (p.comp && sender == seats_[partnerOf(req.player)].actorNr
                           && !seats_[partnerOf(req.player)].comp);
    if (!entitled || p.hand.empty()) return;
    // A request with card 0 means the first card of the hand, which still has to pass the legality
    // test below.
    const CardId card = req.card == 0 ? p.hand.front() : req.card;
    if (!ai::isLegal(p.hand, card, trick_, trumpSuit())) return;
    turnAccepted_ = true;
    hostTO_.cancel();
    moveTimer_.cancel();
    // The snapshot is taken before the card leaves the hand. Receivers first adopt it and then
    // play the card themselves, so the card must not be removed here.
    send_->cardPlayed({snapshot(true), card, req.player, req.to});
}

void GameClass::playCard(const CardPlayed &played)
{
    if (left_) return;
    // Sync has to come first: legality and turn order are then judged on the host's table, not on
    // an older local one.
    sync(played.sync);
    playCard(CardRequest{played.card, played.player, played.to});
}

void GameClass::playCard(const CardRequest &play)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    hostTO_.cancel();
    view_->hideCountdowns();
    // The seat's card is now decided, so unfired choices and an open picker on this device must
    // go, or they would still act for a turn that is over.
    if (online()) {
        toTimer_.cancel();
        moveTimer_.cancel();
        if (play.player == localNum_) view_->deactivateHand();
        if (pickerOpen_) {
            pickerOpen_ = false;
            view_->closeSignPicker();
        }
    }
    state_ = MatchState::CardPlayed;
    if (play.player != currPlayer_) return;
    const int s = play.player;
    Hand &h = seats_[s].hand;
    CardId card = play.card == 0 && !h.empty() ? h.front() : play.card;
    // Offline every path has chosen a legal card already; a confirmed card from the host is
    // checked again before it can touch this device's table.
    if (online() && !ai::isLegal(h, card, trick_, trumpSuit())) {
        // A card the seat cannot play never enters the trick; the seat's own choice does.
        card = chooseCard(s);
        if (card == 0) return;
    }
    applyCard(s, card);
}

void GameClass::applyCard(int s, CardId card)
{
    // The own card lands at once, others take 200 to fly in, and the game goes on only after the
    // flight.
    const int flight = s == localNum_ ? 0 : 200;
    view_->cardPlayed(s, card, flight);
    // plays_ keeps the whole round for High and Low, while trick_ holds only the cards now on the
    // table.
    plays_.push_back({s, card});
    logLine([this, s, card] { return QStringLiteral("%1 played the %2.").arg(name(s), cardText(card)); });
    if (s == localNum_) ++stats_.cardsPlayed;
    removeCard(seats_[s].hand, card);
    trick_.push_back({card, s});
    // The turn passes on before afterCard(), because the snapshot sent from there must name the
    // next player.
    currPlayer_ = nextP(s);
    if (flight == 0) afterCard();
    else viewTimer_.start(flight, [this] { afterCard(); });
}

void GameClass::afterCard()
{
    // The fourth card ends the trick. Online, only the host reports either outcome; other devices
    // stop here and wait for its event.
    if (trick_.size() >= 4) {
        if (cfg_.offline) endTable();
        else if (cfg_.host) send_->trickComplete(snapshot(true));
    } else {
        if (cfg_.offline) playRound();
        else if (cfg_.host) send_->turnState(snapshot(true));
    }
}

void GameClass::endTable(const std::optional<SyncRecord> &rec)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    if (rec) sync(*rec);
    state_ = MatchState::CardPlayed;
    // Leaves the full trick on the table for a moment before it is decided.
    delayTimer_.start(ms(1000), [this] { decideTrick(); });
}

void GameClass::decideTrick()
{
    if (trick_.size() != 4) return;
    const auto r = ai::calcTableWinner(trick_, trumpSuit());
    const int w = r.winner;
    // The winner leads the next trick; this replaces the seat that followed the last card.
    currPlayer_ = w;
    if (r.points > 9 && seats_[w].comp) view_->emote(w, randomEmote(bigTrickEmotes));
    // Every device adds up the trick points itself; ordinary snapshots do not carry them.
    gamePoints_[seatTeam(w) - 1] += r.points;
    view_->trickWon(w, r.points, gamePoints_);
    view_->badgesOut();
    if (r.jackSeat) {
        // A jack taken by its own team is noted for one point, a jack lost to the other team as
        // hanged for three. If seat 2 plays it and seat 3 takes the trick, roundHangedJack_
        // becomes 3. scoreJack() awards it at the end of the round.
        if (seatTeam(r.jackSeat) == seatTeam(w)) {
            roundJack_ = w;
        } else {
            roundHangedJack_ = w;
            logLine([this, w] { return QStringLiteral("%1 HANGED The JACK.").arg(name(w)); });
            if (deviceTeam(seatTeam(w)) == 1) view_->fireworks(w);
            if (seats_[w].comp) view_->emote(w, randomEmote(hangJackEmotes));
            if (seats_[r.jackSeat].comp) view_->emote(r.jackSeat, randomEmote(lostJackEmotes));
            view_->lightBadge(w);
            // A hanged jack gets an extra pause for its effects, then joins the normal path in
            // showTrickWinner().
            delayTimer_.start(ms(2000), [this, w] { showTrickWinner(w); });
            return;
        }
    }
    showTrickWinner(w);
}

void GameClass::showTrickWinner(int w)
{
    view_->badgesOut();
    logLine([this, w] { return QStringLiteral("%1 won round.").arg(name(w)); });
    view_->lightBadge(w);
    delayTimer_.start(ms(1000), [this, w] { sweep(w); });
}

void GameClass::sweep(int w)
{
    // The trick is emptied before the timer starts, so the turn that follows, and the snapshot
    // sent for it, begin with a bare table.
    trick_.clear();
    view_->clearTable(w, 500);
    viewTimer_.start(500, [this] {
        if (cfg_.offline) playRound();
        else if (cfg_.host) send_->turnState(snapshot(false));
    });
}

// ---------------------------------------------------------------- round scoring

bool GameClass::awardTo(AwardKind kind, int team, int seat, int points)
{
    // Returns true if the points ended the match, and the caller must then stop its chain. High,
    // Low, Jack and Game are booked in that order, so at 13 to 13 the team with High wins before
    // Low is looked at.
    const int w = score::update(score_, team, points);
    view_->sound(deviceTeam(team) == 1 ? "award" : "cuckoo");
    view_->award(kind, team, seat, points, score_);
    if (w) {
        gameOver(w);
        return true;
    }
    return false;
}

void GameClass::endRound(const std::optional<SyncRecord> &rec)
{
    // A repeated call during scoring, or after it, would award the round's points twice.
    if (left_ || state_ == MatchState::MatchOver || state_ == MatchState::Scoring
        || state_ == MatchState::NextDeal)
        return;
    if (rec) sync(*rec);
    state_ = MatchState::Scoring;
    view_->badgesOut();
    view_->hideCountdowns();
    scoreHigh();
}

void GameClass::scoreHigh()
{
    const Suit t = trumpSuit();
    const RoundPlay *best = nullptr;
    for (const auto &p : plays_)
        if (deck::suitOf(p.card) == t && deck::pwrOf(p.card) > (best ? deck::pwrOf(best->card) : 0)) best = &p;
    // Starting from 0, any trump beats the initial bound, so best stays null only if no trump was
    // played.
    if (best) {
        const int s = best->player;
        const CardId c = best->card;
        logLine([this, s, c] { return QStringLiteral("%1 played High with the %2").arg(name(s), cardText(c)); });
        if (seats_[s].comp) view_->emote(s, randomEmote(bigTrickEmotes));
        if (s == localNum_) ++stats_.high;
        if (awardTo(AwardKind::High, seatTeam(s), s, 1)) return;
        view_->lightBadge(s);
    }
    // A round without a trump played has neither High nor Low; scoring goes on.
    delayTimer_.start(ms(1000), [this] { scoreLow(); });
}

void GameClass::scoreLow()
{
    const Suit t = trumpSuit();
    const RoundPlay *best = nullptr;
    for (const auto &p : plays_)
        if (deck::suitOf(p.card) == t && deck::pwrOf(p.card) < (best ? deck::pwrOf(best->card) : 14)) best = &p;
    // Low belongs to the seat that played the lowest trump, not to the winner of that trick. If a
    // single trump was played all round, it passes both searches and its seat gets High and Low.
    if (best) {
        const int s = best->player;
        const CardId c = best->card;
        logLine([this, s, c] { return QStringLiteral("%1 played Low with the %2").arg(name(s), cardText(c)); });
        if (s == localNum_) ++stats_.low;
        if (awardTo(AwardKind::Low, seatTeam(s), s, 1)) return;
        view_->badgesOut();
        view_->lightBadge(s);
    }
    delayTimer_.start(1000, [this] { scoreJack(); });
}

void GameClass::scoreJack()
{
    view_->badgesOut();
    const int localTeam = seatTeam(localNum_);
    // At most one of the two seats is set for a round's trump jack. If both are 0, the jack was
    // not played and scoring moves on to Game.
    if (roundJack_) {
        const int team = seatTeam(roundJack_);
        logLine([this, team] {
            return deviceTeam(team) == 1 ? QStringLiteral("BLUE team played Jack") : QStringLiteral("RED team played Jack");
        });
        if (team == localTeam) ++stats_.jack;
        if (awardTo(AwardKind::Jack, team, roundJack_, 1)) return;
        view_->lightBadge(roundJack_);
    } else if (roundHangedJack_) {
        const int s = roundHangedJack_;
        const int team = seatTeam(s);
        logLine([this, s] { return QStringLiteral("%1 Hanged the Jack").arg(name(s)); });
        if (team == localTeam) ++stats_.hangJack;
        else ++stats_.lostJack; // the other team hanged our jack
        if (awardTo(AwardKind::HangedJack, team, s, 3)) return;
        view_->lightBadge(s);
    }
    delayTimer_.start(1000, [this] { scoreGame(); });
}

void GameClass::scoreGame()
{
    const int localTeam = seatTeam(localNum_);
    const int own = gamePoints_[localTeam - 1];
    // Picks the opposite index: local team 1 gives 1, local team 2 gives 0.
    const int other = gamePoints_[2 - localTeam];
    logLine([own] { return QStringLiteral("BLUE team has Game Points: %1").arg(own); });
    logLine([other] { return QStringLiteral("RED team has Game Points: %1").arg(other); });
    // Any setting other than 2 counts as 1.
    const int value = cfg_.gamePointsValue == 2 ? 2 : 1;
    int team;
    int points = value;
    if (gamePoints_[0] != gamePoints_[1]) {
        team = gamePoints_[0] > gamePoints_[1] ? 1 : 2;
        logLine([this, team] {
            return deviceTeam(team) == 1 ? QStringLiteral("BLUE team won GAME.") : QStringLiteral("RED team won GAME.");
        });
    } else {
        logLine([] { return QStringLiteral("GAME points tied, the team that did not deal gets 1 point."); });
        // A tie goes to the team that did not deal and is worth 1 point even when Game is set to
        // 2.
        team = seatTeam(dealer_) == 1 ? 2 : 1;
        points = 1;
    }
    if (team == localTeam) ++stats_.game;
    if (awardTo(AwardKind::Game, team, 0, points)) return;
    delayTimer_.start(ms(3000), [this] { nextRoundStep(); });
}

void GameClass::nextRoundStep()
{
    state_ = MatchState::NextDeal;
    // The deal moves on at every device, but only the deciding one shuffles. The others wait at
    // NextDeal for the new round.
    dealer_ = nextP(dealer_);
    trick_.clear();
    view_->endRound(dealer_);
    if (cfg_.offline) {
        startRound(NewRoundRecord{deck::newDeck(gameRng_), dealer_, score_});
    } else if (cfg_.host) {
        deck_ = deck::newDeck(gameRng_);
        send_->newRound({deck_, dealer_, score_});
    }
}

// ---------------------------------------------------------------- end of the match

void GameClass::cancelAll()
{
    for (MatchTimer *t : {&delayTimer_, &viewTimer_, &moveTimer_, &toTimer_, &hostTO_, &gameOverTimer_})
        t->cancel();
}

void GameClass::gameOver(int team)
{
    // Lets the match end once; a later award or event finds MatchOver and changes nothing.
    if (left_ || state_ == MatchState::MatchOver) return;
    state_ = MatchState::MatchOver;
    // Has to run before the timers below are started, or it would cancel them as well.
    cancelAll();
    if (dialogOpen_) {
        dialogOpen_ = false;
        view_->closeDialog();
    }
    if (pickerOpen_) {
        pickerOpen_ = false;
        view_->closeSignPicker();
    }
    view_->matchOver(team, score_);
    if (cfg_.offline) {
        view_->showResult(team == seatTeam(localNum_), deviceScore());
    } else if (cfg_.host) {
        delayTimer_.start(ms(1000), [this, team] { send_->gameOver(team, score_); });
    } else {
        // A guest waits for the host's result first. If none comes within gameOverWait, it shows
        // its own.
        gameOverTimer_.start(cfg_.gameOverWait, [this] { showOwnResult(); });
    }
}

void GameClass::showOwnResult()
{
    // The own end of the match: the team that passed 13 on this device.
    const int team = score::hasWon(score_[0]) ? 1 : 2;
    view_->showResult(team == seatTeam(localNum_), deviceScore());
}

void GameClass::hostGameOver(int team, const ScorePair &score)
{
    if (left_) return;
    gameOverTimer_.cancel();
    const bool wasOver = state_ == MatchState::MatchOver;
    state_ = MatchState::MatchOver;
    // After gameOver() the running timers were already cancelled, so only the result wait above
    // needs stopping. If this device had not seen the end yet, all steps stop here.
    if (!wasOver) cancelAll();
    queue_.clear();
    // The host's pair is shown everywhere, turned so that the local team comes first.
    score_ = score;
    view_->showResult(team == seatTeam(localNum_), deviceScore());
}

void GameClass::rejoinGame()
{
    logLine([] { return QStringLiteral("Rejoning game, please wait."); });
}

void GameClass::leave()
{
    // This flag is what the entry points test, so late events and input find the match closed.
    left_ = true;
    cancelAll();
    queue_.clear();
    if (pickerOpen_) {
        pickerOpen_ = false;
        view_->closeSignPicker();
    }
}

// ---------------------------------------------------------------- chat lines and emotes

int GameClass::seatOfActor(int actorNr) const
{
    // A negative number stands for no connected player and must not match a seat. The result 0
    // means not found.
    if (actorNr < 0) return 0;
    for (int s = 1; s <= nSeats_; ++s)
        if (seats_[s].actorNr == actorNr) return s;
    return 0;
}

bool GameClass::newMsg(const QString &text, bool teamChat, int sender, const QStringList &blockList)
{
    const int s = seatOfActor(sender);
    if (s == 0 || left_) return false;
    if (blockList.contains(seats_[s].id)) return false;
    // Team chat from a seat outside the local team is dropped before it reaches the log.
    if (teamChat && seats_[s].team != 1) return false;
    // The line came from another device: keep it to the protocol's 64 bytes, cut on a
    // character boundary.
    QString line = text;
    QByteArray utf8 = line.toUtf8();
    if (utf8.size() > 64) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills
        // bytes 63 and 64, the cut moves from 64 to 63 and drops it whole.
        int cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
        line = QString::fromUtf8(utf8.left(cut));
    }
    if (line.isEmpty()) return false;
    const int colour = seats_[s].team;
    logLine([this, s, &line] { return QStringLiteral("%1: %2").arg(name(s), line); }, colour);
    return true;
}

bool GameClass::emoteRcvd(int emoteId, int sender)
{
    const int s = seatOfActor(sender);
    if (s == 0 || left_ || emoteId <= 0) return false;
    view_->emote(s, emoteId);
    return true;
}

// ---------------------------------------------------------------- decision timers

void GameClass::startDecision(Decision d, int ticks)
{
    // A decision is a row of equal ticks, with 4 in the timed cases. With 0 no tick is the last,
    // so they repeat until toTimer_ is cancelled.
    toTimer_.start(ms(cfg_.toLimit), [this, d, ticks] { decisionTick(d, 1, ticks); });
}

void GameClass::decisionTick(Decision d, int tick, int ticks)
{
    const bool last = ticks > 0 && tick >= ticks;
    // The next tick is armed before this one is handled: with a limit of 4, ticks 1 to 3 arm a
    // successor and tick 4 acts.
    if (!last) toTimer_.start(ms(cfg_.toLimit), [this, d, tick, ticks] { decisionTick(d, tick + 1, ticks); });
    switch (d) {
    case Decision::Card:
        if (!last) {
            // One of the four seats is drawn at random and shows impatience only if it is a
            // computer, so many ticks pass quietly.
            const int s = cosmeticRng_.range(1, 4);
            if (seats_[s].comp) view_->emote(s, 5);
            if (tick == 3) view_->sound("passturn");
        } else if (online() && cfg_.autoTimerOn && localHuman(currPlayer_)
                   && state_ == MatchState::TurnPending) {
            view_->warning(QStringLiteral("You auto-played because you took too long to play a card."));
            view_->deactivateHand();
            send_->cardRequest({chooseCard(localNum_), localNum_, false});
        }
        break;
    case Decision::Beg:
        if (tick == 3) view_->sound("passturn");
        if (last && state_ == MatchState::BegPending) {
            dialogOpen_ = false;
            view_->warning(QStringLiteral("You auto-played because you took too long to play a card."));
            sentBeg_ = true;
            // Silence counts as a beg here, and as allowing the beg in the dealer's case below.
            send_->begChoice(true);
        }
        break;
    case Decision::Dealer:
        if (tick == 3) view_->sound("passturn");
        if (last && state_ == MatchState::DealerPending) {
            dialogOpen_ = false;
            view_->warning(QStringLiteral("You auto-played because you took too long to play a card."));
            send_->dealerChoice(false);
        }
        break;
    case Decision::Sign:
        if (last && cfg_.autoTimerOn) {
            view_->warning(QStringLiteral("Your partner auto-played because you took too pick a Partner Sign."));
            if (pickerOpen_) {
                pickerOpen_ = false;
                view_->closeSignPicker();
            }
            partnerOwnPlay(currPlayer_);
        } else {
            if (tick == 1 && !paused_) view_->sound("passturn");
            view_->signPickerTick(tick);
            view_->sign(currPlayer_, 4);
        }
        break;
    }
}

// ---------------------------------------------------------------- snapshots

SyncRecord GameClass::snapshot(bool withSuit) const
{
    SyncRecord r;
    // Hands move from seats 1 to 4 into slots 0 to 3; sync() does the reverse.
    for (int s = 1; s <= 4; ++s) r.players[s - 1] = seats_[s].hand;
    r.score = score_;
    r.cardPlayed = plays_;
    r.currentPlayer = currPlayer_;
    r.trumpCard = trump_;
    r.tableCards = trick_;
    r.tableSuit = withSuit ? tableSuit() : NoSuit;
    r.roundJack = roundJack_;
    r.roundHangedJack = roundHangedJack_;
    return r;
}

void GameClass::sync(const SyncRecord &rec, bool announce)
{
    // A seat number outside 1 to 4 is ignored and the current one stays, since it is used as an
    // index everywhere.
    if (rec.currentPlayer >= 1 && rec.currentPlayer <= 4) currPlayer_ = rec.currentPlayer;
    trick_ = rec.tableCards; // the led suit follows from the trick, never a stale copy
    if (rec.dealer && *rec.dealer >= 1 && *rec.dealer <= 4) dealer_ = *rec.dealer;
    trump_ = rec.trumpCard;
    if (online()) {
        score_ = rec.score;
        // Trick points, dealer, plays and state are optional in a record; whatever is absent keeps
        // its local value.
        if (rec.gamePts) gamePoints_ = *rec.gamePts;
    }
    roundJack_ = rec.roundJack;
    roundHangedJack_ = rec.roundHangedJack;
    if (rec.cardPlayed) plays_ = *rec.cardPlayed;
    for (int s = 1; s <= 4; ++s) seats_[s].hand = rec.players[s - 1];
    view_->synced();
    // Only a record that carries its state gets here, such as one from rejoinRecord(). It lets a
    // returning player act in a turn that is already running.
    if (rec.state && *rec.state == MatchState::TurnPending) {
        view_->lightBadge(currPlayer_);
        if (localHuman(currPlayer_)) {
            if (announce) {
                logLine([] { return QStringLiteral("Its your turn!"); });
                view_->sound("passturn");
            }
            view_->activateHand(ai::playable(seats_[currPlayer_].hand, trick_, trumpSuit()));
        }
    }
}

// ---------------------------------------------------------------- dropped and returning players

void GameClass::onPlayerDropped(const QString &id, int actorNr)
{
    deliver([this, id, actorNr] { removePlayer(id, actorNr); });
}

void GameClass::onPlayerRejoined(const QString &id, int actorNr, const std::vector<LobbySeat> &seats,
                                 const SyncRecord &rec)
{
    deliver([this, id, actorNr, seats, rec] { rejoinPlayer(id, actorNr, seats, rec); });
}

void GameClass::removePlayer(const QString &id, int)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    int s = 0;
    for (int k = 1; k <= nSeats_; ++k)
        if (seats_[k].id == id) s = k;
    if (s == 0) return;
    // The seat keeps its cards and number and is played by the computer from now on.
    seats_[s].comp = true;
    logLine([this, s] { return QStringLiteral("%1 has left the game.").arg(name(s)); });
    if (cfg_.offline || !cfg_.host) return;
    // The table may be waiting for exactly the player who left, so the host decides at once: it
    // begs, plays a card or allows the beg. The last case is a computer's turn whose human partner
    // left and can no longer choose for it.
    if (s == currPlayer_ && state_ == MatchState::BegPending) {
        send_->begChoice(true);
    } else if (s == currPlayer_ && state_ == MatchState::TurnPending) {
        send_->cardRequest({chooseCard(s), s, false});
    } else if (s == dealer_ && state_ == MatchState::DealerPending && !stayed_) {
        send_->dealerChoice(false);
    } else if (state_ == MatchState::TurnPending && currPlayer_ == partnerOf(s) && seats_[currPlayer_].comp) {
        send_->cardRequest({chooseCard(currPlayer_), currPlayer_, false});
    }
}

SyncRecord GameClass::rejoinRecord() const
{
    SyncRecord r = snapshot(true);
    // Without the list of plays, sync() leaves the receiver's own plays_ alone. Dealer, state and
    // trick points are added because an ordinary snapshot lacks them.
    r.cardPlayed.reset();
    r.dealer = dealer_;
    r.state = state_;
    r.gamePts = gamePoints_;
    return r;
}

void GameClass::rejoinPlayer(const QString &id, int actorNr, const std::vector<LobbySeat> &seats,
                             const SyncRecord &rec)
{
    if (left_ || state_ == MatchState::MatchOver) return;
    // No seats yet means this is the returning player's own fresh match, which is built up here as
    // in startGame() but without a deal. On the other devices only the one seat changes, further
    // below.
    if (id == cfg_.userId && nSeats_ == 0) {
        if (seats.size() != 4) return;
        int local = 0;
        for (std::size_t i = 0; i < seats.size(); ++i)
            if (seats[i].id == cfg_.userId) local = int(i) + 1;
        if (local == 0) return;
        for (const auto &e : seats) addPlayer(e);
        localNum_ = local;
        for (int k = 1; k <= 4; ++k) {
            seats_[k].isLocal = k == localNum_;
            seats_[k].offset_num = offsetPos(k);
            seats_[k].team = (seats_[k].offset_num % 2 == 1) ? 1 : 2;
            seats_[k].partner = k == partnerOf(localNum_);
        }
        view_->matchStarted();
        // The host's own states 3.5 and 4.5 mean, on any other device, the decision still open.
        MatchState st = rec.state.value_or(MatchState::None);
        if (st == MatchState::BegTaken) st = MatchState::BegPending;
        if (st == MatchState::DealerTaken) st = MatchState::DealerPending;
        state_ = st;
        sync(rec, true);
        return;
    }
    int s = 0;
    for (int k = 1; k <= nSeats_; ++k)
        if (seats_[k].id == id) s = k;
    if (s == 0) return;
    seats_[s].comp = false;
    // The returning player may have a new actor number, and hostPlay() and the chat look the seat
    // up by it.
    seats_[s].actorNr = actorNr;
    logLine([this, s] { return QStringLiteral("%1 has rejoined the game.").arg(name(s)); });
    // The partner is human again and plays for itself, so the local user no longer picks its card.
    if (s == partnerOf(localNum_) && pickerOpen_) {
        pickerOpen_ = false;
        view_->closeSignPicker();
        toTimer_.cancel();
        moveTimer_.cancel();
    }
    sync(rec, false);
}

// ---------------------------------------------------------------- pause

void GameClass::pause(bool on)
{
    // Only an offline match can stop. The two timers left out below are started in online play
    // only.
    if (left_ || !cfg_.offline || on == paused_) return;
    paused_ = on;
    for (MatchTimer *t : {&delayTimer_, &viewTimer_, &moveTimer_, &toTimer_}) {
        if (on) t->pause();
        else t->resume();
    }
}

// ---------------------------------------------------------------- the host left

void GameClass::goOffline()
{
    if (left_ || cfg_.offline) return;
    if (state_ == MatchState::Waiting || state_ == MatchState::Started || state_ == MatchState::MatchOver)
        return;
    // Both flags change before anything continues, because every step reads them to choose between
    // acting directly and sending.
    cfg_.offline = true;
    cfg_.host = true;
    // The real host keeps its mark: this device only decides from now on.
    for (int s = 1; s <= 4; ++s)
        if (s != localNum_) seats_[s].comp = true;
    toTimer_.cancel();
    hostTO_.cancel();
    moveTimer_.cancel();
    gameOverTimer_.cancel();
    queue_.clear();
    // A pending step of this device checks the mode when it fires and carries on offline;
    // resuming it here as well would run it twice.
    if (stepPending()) return;
    // Picks the match up where it was waiting for a message that will not come, by calling the
    // step which that message would have started.
    switch (state_) {
    case MatchState::Dealt: promptBeg(); break;
    case MatchState::BegPending:
    case MatchState::BegTaken:
        if (localHuman(currPlayer_)) {
            if (dialogOpen_) {
                dialogOpen_ = false;
                view_->closeDialog();
            }
            // Asks the user again, now without countdown, since promptBeg() sets a limit only
            // online.
            promptBeg();
        } else {
            begRequested(ai::runBeg(seats_[currPlayer_].hand, trumpSuit()));
        }
        break;
    case MatchState::DealerPending:
    case MatchState::DealerTaken:
        if (stayed_) {
            // The stay was decided: play starts with the begger's lead.
            currPlayer_ = nextP(dealer_);
            playRound();
        } else if (localHuman(dealer_)) {
            if (dialogOpen_) {
                dialogOpen_ = false;
                view_->closeDialog();
            }
            // Steps back by one phase, so that begRequested() applies the beg again and reopens
            // the dealer's question in offline mode.
            state_ = MatchState::BegPending;
            begRequested(true);
        } else {
            begResponse(ai::allowBeg(seats_[nextP(dealer_)].hand, trumpSuit()));
        }
        break;
    case MatchState::Redeal: // a squash waiting for the host's new deal
        startRound(NewRoundRecord{deck::newDeck(gameRng_), dealer_, score_});
        break;
    case MatchState::PlayReady: playRound(); break;
    case MatchState::CardPlayed:
        if (trick_.size() == 4) endTable();
        else playRound();
        break;
    case MatchState::TurnPending:
        // playRound() treats TurnPending as a repeated event and returns early. Clearing the state
        // makes it start the turn again, with the computers now played here.
        state_ = MatchState::None;
        playRound();
        break;
    case MatchState::Scoring: nextRoundStep(); break;
    case MatchState::NextDeal:
        // The dealer has already moved on in nextRoundStep(), so only the deck is still needed.
        startRound(NewRoundRecord{deck::newDeck(gameRng_), dealer_, score_});
        break;
    default: break;
    }
}

} // namespace corvane
