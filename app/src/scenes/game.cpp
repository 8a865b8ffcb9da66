/*
 * Runs the card table scene: it builds a GameClass for an offline or online match, gives itself to
 * it as the view, and turns the callbacks into lists and signals for QML. Taps go the other way,
 * through guards on the open dialog, hand or picker, into the game. Online, start() hands over to
 * onlineStart(), the client's handlers lead to roomJoined() and later events, and the decoder's
 * hooks start the countdown to the match. Callbacks name seats, while the trick, the badge list
 * and most signals use screen positions from offsetPos().
 */
#include "src/scenes/game.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtQml>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/popup/instructions.h"
#include "src/popup/kit/popupKit.h"
#include "src/popup/message.h"
#include "src/popup/profile/player.h"
#include "src/qmlRegistry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/card.h"
#include "src/scripts/emote.h"
#include "src/scripts/firework.h"
#include "src/scripts/profanity.h"
#include "src/scripts/roomSettings.h"
#include "src/scripts/sfx.h"
#include "src/scripts/terminal.h"
#include "src/scripts/client.h"
#include "src/com/storedNames.h"

namespace corvane {

namespace {
// These settings outlive a scene. The seed is read when a table is set up, the client when a scene
// is constructed and the exit when it leaves, so a change reaches only the steps still to come.
double gTimeScale = 1.0;
std::optional<std::uint64_t> gSeed;
TableScene::Exit gExit;
RoomClient* gClient = nullptr;

constexpr int kAvatarCount = 180;

// Goes through the text form, so 7, 7.0 and " 7 " give 7, while 7.5, words and a null value give
// nothing. Callers then apply their own range and default.
std::optional<int> wholeNumber(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  if (!ok || d != double(qint64(d))) return std::nullopt;
  return int(d);
}
}  // namespace

// An absent key yields an invalid variant, which converts to false, 0 or an empty string or map,
// so partial parameters still fill the whole struct.
GameSceneParams GameSceneParams::from(const QVariant& params) {
  GameSceneParams p;
  const QVariantMap m = params.toMap();
  p.offline = m.value(QStringLiteral("offline")).toBool();
  p.guest = m.value(QStringLiteral("guest")).toBool();
  p.game = m.value(QStringLiteral("game")).toString();
  p.createGame = m.value(QStringLiteral("createGame")).toBool();
  p.customGameProperties = m.value(QStringLiteral("customGameProperties")).toMap();
  p.maxPlayers = m.value(QStringLiteral("maxPlayers")).toInt();
  p.searchGame = m.value(QStringLiteral("searchGame")).toBool();
  p.name = m.value(QStringLiteral("name")).toString();
  p.rejoin = m.value(QStringLiteral("rejoin")).toBool();
  p.password = m.value(QStringLiteral("password")).toString();
  return p;
}

// A missing rule keeps the default of the struct. For "Kick To Win" only the exact text "Off"
// turns the rule off; another value, even an empty one, leaves it on.
RuleValues RuleValues::from(const QVariant& rules) {
  RuleValues r;
  const QVariantMap m = rules.toMap();
  const auto kick = m.find(QStringLiteral("Kick To Win"));
  if (kick != m.end()) r.kickToWin = kick->toString() != QLatin1String("Off");
  const auto pts = m.find(QStringLiteral("Game Points"));
  if (pts != m.end()) {
    // Game is worth 1 or 2; anything else counts as the default.
    const auto n = wholeNumber(*pts);
    r.gamePointsValue = (n && (*n == 1 || *n == 2)) ? *n : 1;
  }
  return r;
}

// Entries without a name are dropped, then the list is padded to three, since offlineSeats() draws
// three computers. With one usable entry, "Computer 2" and "Computer 3" are added; broken JSON
// gives an empty array and so three padded names.
QList<Comp> parseRoster(const QByteArray& json) {
  QList<Comp> out;
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    const QString name = o.value(QStringLiteral("DisplayName")).toString().trimmed();
    if (name.isEmpty()) continue;
    out.append({name, avatarNumber(o.value(QStringLiteral("AvatarUrl")).toVariant())});
  }
  for (int i = int(out.size()); i < 3; ++i) out.append({QStringLiteral("Computer %1").arg(i + 1), 1});
  return out;
}

// A roster that cannot be opened is only logged: readAll() then returns no bytes and parseRoster()
// still supplies three computers.
QList<Comp> loadRoster() {
  QFile f(QStringLiteral(":/src/data/comps.json"));
  if (!f.open(QIODevice::ReadOnly)) qWarning() << "Corvane: the computer roster is missing";
  return parseRoster(f.readAll());
}

// Results stay within 1 to 180: a stored "42" gives 42, while 0, 181 or an unreadable value gives
// avatar 1.
int avatarNumber(const QVariant& stored) {
  const auto n = wholeNumber(stored);
  return (n && *n >= 1 && *n <= kAvatarCount) ? *n : 1;
}

// Decks 1 to 9 map to frames 53 to 61. A stored 4 gives 56, and a missing or out-of-range deck
// gives 53, the frame of deck 1.
int deckSprite(const QVariant& stored) {
  const auto n = wholeNumber(stored);
  return 52 + ((n && *n >= 1 && *n <= 9) ? *n : 1);
}

int validEmote(const QVariant& id) {
  const auto n = wholeNumber(id);
  return (n && *n >= 1 && *n <= 48) ? *n : 1;
}

int validSign(const QVariant& id) {
  const auto n = wholeNumber(id);
  return (n && *n >= 1 && *n <= 24) ? *n : 1;
}

// The roster is passed by value and each pick is taken out of it, so no entry is drawn twice. It
// must hold at least three entries, which parseRoster() ensures. The local player gets seat 1, and
// computers carry actor number -1.
std::vector<LobbySeat> offlineSeats(const QString& username, const QString& userId, int avatar,
                                    QList<Comp> roster, Rng& rng) {
  std::vector<LobbySeat> seats;
  LobbySeat me;
  me.num = 1;
  me.actorNr = 1;
  me.name = username.isEmpty() ? QStringLiteral("guest") : username;
  me.id = userId;
  me.avatar = avatar;
  me.isLocal = true;
  seats.push_back(me);
  for (int s = 2; s <= 4; ++s) {
    const int pick = rng.range(0, int(roster.size()) - 1);
    const Comp c = roster.takeAt(pick);
    LobbySeat e;
    e.num = s;
    e.actorNr = -1;
    e.name = c.name;
    e.id = QStringLiteral("comp-%1").arg(s);
    e.avatar = c.avatar;
    e.comp = true;
    seats.push_back(e);
  }
  return seats;
}

// A factor above 1 shortens delays: with factor 2, 1000 ms becomes 500. The fraction of a
// millisecond is cut off.
IScheduler::TimerId ScaledScheduler::start(int ms, std::function<void()> fn) {
  return inner_->start(int(ms / factor_), std::move(fn));
}

// ---------------------------------------------------------------------------------------

TableScene::TableScene(QObject* parent) : QObject(parent), client_(gClient) {}

// The menu and the game-over box hold callbacks that capture this scene, so they are removed along
// with it, before the game they act on is released.
TableScene::~TableScene() {
  closeProfile();
  gameover::remove();
  gameMenu::remove();
  closeGame();
}

// The factor is used as a divisor for delays, so zero and negative values fall back to 1.
void TableScene::setTimeScale(double factor) { gTimeScale = factor > 0 ? factor : 1.0; }
void TableScene::setSeed(std::optional<std::uint64_t> seed) { gSeed = seed; }
void TableScene::setExit(Exit exit) { gExit = std::move(exit); }
// The constructor copies this pointer, so a scene that already exists keeps the client it was
// built with. With null, client() falls back to the shared instance.
void TableScene::setRoomClient(RoomClient* client) { gClient = client; }
double TableScene::timeScale() const { return gTimeScale; }

// Returns true when a table exists or an online request is under way, and false when there is
// nothing to create or search for. A second call with a live game changes nothing. Offline, the
// match is dealt at once; online, the game is built only in roomJoined().
bool TableScene::start(const QVariant& params) {
  if (game_) return true;
  const GameSceneParams p = GameSceneParams::from(params);
  if (!p.offline) {
    if (!p.createGame && !p.searchGame) {
      exitToLauncher();
      return false;
    }
    onlineStart(p);
    return true;
  }
  guest_ = p.guest;
  const std::uint64_t seed = gSeed.value_or(std::uint64_t(QDateTime::currentSecsSinceEpoch()));
  backFrame_ = deckSprite(saveTable::loadTable(stored::kDeck));

  const QVariant bk = saveTable::loadTable(stored::kBkId);
  const QString userId = bk.toString().isEmpty() ? QStringLiteral("5607") : bk.toString();
  const RuleValues rules = RuleValues::from(p.customGameProperties.value(QStringLiteral("rules")));

  MatchConfig cfg;
  cfg.offline = true;
  cfg.host = true;
  cfg.userId = userId;
  cfg.kickToWin = rules.kickToWin;
  cfg.gamePointsValue = rules.gamePointsValue;
  // Signs are on as long as loadTable() yields an invalid variant; a stored entry of whatever
  // value turns them off.
  cfg.partnerSigns = !saveTable::loadTable(stored::kPartnerSign).isValid();

  clock_ = std::make_unique<QtScheduler>();
  IScheduler* sched = clock_.get();
  // The wrapper keeps a raw pointer to clock_, and the game gets a raw pointer to whichever
  // scheduler was chosen. Both schedulers must therefore outlive the game, which is why
  // closeGame() releases them last.
  if (gTimeScale != 1.0) {
    scaled_ = std::make_unique<ScaledScheduler>(clock_.get(), gTimeScale);
    sched = scaled_.get();
  }
  static ITableSender noSender;  // offline: nothing goes out
  game_ = std::make_unique<GameClass>(cfg, sched, this, &noSender, seed);
  game_->initGame();

  // Seats are drawn from a generator of their own, derived from the match seed. A fixed seed thus
  // repeats the same opponents, and drawing them takes nothing from the game's random sequence.
  Rng seatRng(seed ^ 0x5eedc0de);
  const auto seats = offlineSeats(saveTable::loadTable(stored::kUsername).toString(), userId,
                                  avatarNumber(saveTable::loadTable(stored::kAvatar)),
                                  loadRoster(), seatRng);
  const bool ok = game_->startGame(StartRecord{game_->deck(), game_->dealer()}, seats);
  touch();
  return ok;
}

// ------------------------------------------------------------------ touches

bool TableScene::tapCard(int card) {
  if (!game_ || !handActive_ || !playable_.count(card)) return false;
  handActive_ = false;
  playable_.clear();
  game_->localPlay(card);
  touch();
  return true;
}

// dialog_ is 0 for none, 1 for the beg question and 2 for the dealer's answer. Clearing it first
// lets one answer through; a late one, after a warning has taken the box's place, finds 0 and is
// dropped.
void TableScene::answerBeg(bool beg) {
  if (!game_ || dialog_ != 1) return;
  dialog_ = 0;
  game_->localBeg(beg);
  touch();
}

void TableScene::answerDealer(bool givePoint) {
  if (!game_ || dialog_ != 2) return;
  dialog_ = 0;
  game_->localDealerAnswer(givePoint);
  touch();
}

int TableScene::cardSlot(int card) const {
  const auto it = slotOf_.find(card);
  return it == slotOf_.end() ? -1 : it->second;
}

// The reverse of cardSlot(), found by scanning. Here 0 means an empty slot, whereas cardSlot()
// answers -1 for a card that is not laid out.
int TableScene::cardAt(int slot) const {
  for (const auto& [card, at] : slotOf_)
    if (at == slot) return card;
  return 0;
}

// The sign id indexes the picker's entries, and an entry of 0 or less means that the sign is not
// on offer. Ids 1 to 23 are accepted except 12. Offline, sign 11 is picked without showing a
// bubble.
void TableScene::pickSign(int signId) {
  if (!game_ || !pickerOpen_) return;
  if (signId < 1 || signId > 23 || signId == 12) return;
  const CardId card = signs_.entry[std::size_t(signId)];
  if (card <= 0) return;
  sfx::play(QStringLiteral("button"));
  // Online the sign goes to the room and this device shows no bubble for it.
  if (!offline() && enc_) enc_->partnerSign(signId);
  else if (signId != 11) sign(game_->localNum(), signId);
  game_->localSignPick(card);
}

void TableScene::pickLabelTapped() {
  if (!pickLabel() || !view_) return;
  instructions::show(view_, QStringLiteral("partnerSigns.html"));
}

void TableScene::chatTapped() {
  if (offline() || buttonsOff()) return;  // dimmed: does nothing
  sfx::play(QStringLiteral("button"));
  if (!game_ || !client()->isInRoom()) return;
  message::show(view_, teamChat_, [this](const QString& text, bool team) { sendChat(text, team); });
}

void TableScene::sendChat(const QString& text, bool teamChat) {
  // Kept so that the next message box opens with the same choice of team or whole table.
  teamChat_ = teamChat;
  // Outside a room the client sends nothing; the line shows when the room brings it back.
  if (enc_) enc_->chatMessage(text, teamChat);
}

void TableScene::emoteTapped(int emoteId) {
  if (!game_) return;
  // Online the relay brings the emote back to this device as well.
  if (!offline() && enc_) enc_->emote(validEmote(emoteId));
  else emit emoteShown(1, validEmote(emoteId));
}

// Returns false only when a profile was opened; true means that the tap had no effect here.
// Positions are matched against offset_num because the view knows a badge by its place on screen,
// not by its seat.
bool TableScene::badgeTapped(int pos) {
  if (!game_ || game_->seatCount() < 4) return true;
  for (int s = 1; s <= 4; ++s) {
    const SeatPlayer& sp = game_->seat(s);
    if (sp.offset_num != pos) continue;
    if (!player::seatOpensProfile(sp.id, sp.comp, saveTable::loadTable(stored::kBkId).toString())) return true;
    openProfile(sp.id);
    return false;
  }
  return true;
}

void TableScene::openProfile(const QString& playerId) {
  player::show(nullptr, playerId, false, {});
  profile_ = player::group();
}

void TableScene::closeProfile() {
  // Only the table's own: a profile some other screen opened since is not the table's to close.
  if (profile_ && player::group() == profile_) player::remove();
  profile_.clear();
}

QVariantList TableScene::emoteSet() const {
  QVariantList out;
  for (int e : emote::emoteSet(saveTable::loadTable(stored::kEmotes))) out << e;
  return out;
}

// Only a solo table is paused, since a room's other players go on. The callback lifts the pause on
// every answer while the game exists, and leaves only when the answer is a confirmed true.
void TableScene::openMenu() {
  if (!game_ || buttonsOff()) return;
  sfx::play(QStringLiteral("button"));
  const bool solo = offline();
  if (solo) game_->pause(true);
  gameMenu::MatchInfo info;
  info.offline = solo;
  if (!solo) {
    info.hostNr = hostNr_;
    for (int s = 1; s <= game_->seatCount(); ++s) info.seats.push_back({game_->seat(s).actorNr, game_->seat(s).name});
  }
  // The menu gets a guarded pointer for this switch, so a call that comes after the scene is gone
  // does nothing.
  QPointer<TableScene> self(this);
  info.partnerSigns = [self](bool on) {
    if (self && self->game_) self->game_->setPartnerSigns(on);
  };
  gameMenu::show(view_, [this](std::optional<bool> confirmed, bool) {
    if (!game_) return;
    game_->pause(false);
    if (!confirmed.value_or(false)) return;
    if (online_ && !offline()) {
      onlineExit({});
      return;
    }
    // A table that went on offline has no room any more; it leaves like a solo table.
    if (online_) lobby_.remove();
    leaveTable();
  }, info);
}

// left_ is shared by the ways out and makes the exit run once, even if the menu and the game-over
// box both ask for it.
void TableScene::leaveTable() {
  if (left_) return;
  left_ = true;
  gameMenu::remove();
  closeGame();
  exitToLauncher();
}

void TableScene::buttonSound() { sfx::play(QStringLiteral("button")); }

// The order matters: the game uses the scheduler, and the scaled scheduler uses the clock, so each
// goes before what it points to. A call without a game is harmless, as resetting an empty pointer
// does nothing.
void TableScene::closeGame() {
  if (game_) game_->leave();
  game_.reset();
  scaled_.reset();
  clock_.reset();
}

// Without a valid record the launcher is told not to reconnect. The timer's context is the scene
// manager rather than this scene, and the record is copied, so the change still happens if the
// scene is destroyed first.
void TableScene::exitToLauncher(const QVariant& given) {
  closeProfile();
  const QVariant rec = given.isValid() ? given : QVariant(QVariantMap{{QStringLiteral("reconnect"), false}});
  if (gExit) {
    gExit(rec);
    return;
  }
  // Leave the scene change to the event loop: the scene is destroyed by it.
  QTimer::singleShot(0, &SceneManager::instance(),
                     [rec] { SceneManager::instance().enter(QStringLiteral("src/scenes/launcher"), rec); });
}

// ------------------------------------------------------------------ projection

QVariantList TableScene::handSlots() const {
  QVariantList out;
  for (int i = 0; i < 12; ++i) out << QVariantMap{{QStringLiteral("card"), 0}};
  if (!game_) return out;
  for (CardId c : game_->seat(game_->localNum()).hand) {
    auto it = slotOf_.find(c);
    if (it == slotOf_.end() || it->second < 0 || it->second >= 12) continue;
    out[it->second] = QVariantMap{{QStringLiteral("card"), c},
                                  {QStringLiteral("faceUp"), faceUp_.count(c) > 0},
                                  {QStringLiteral("playable"), handActive_ && playable_.count(c) > 0}};
  }
  return out;
}

// The trick arrays are indexed by screen position 1 to 4, so index 0 is never read. This differs
// from lit_ and countdownMs_, which are indexed by seat.
QVariantList TableScene::trick() const {
  QVariantList out;
  for (int p = 1; p <= 4; ++p) out << trick_[std::size_t(p)];
  return out;
}

QVariantList TableScene::trickFlights() const {
  QVariantList out;
  for (int p = 1; p <= 4; ++p) out << trickFly_[std::size_t(p)];
  return out;
}

QVariantList TableScene::kicks() const {
  QVariantList out;
  if (game_)
    for (CardId c : game_->trump()) out << c;
  return out;
}

// The result is ordered by screen position, so position 1 lands at index 0. The lookups in lit_
// and countdownMs_ use the seat number s instead; mixing the two would light the wrong player's
// badge.
QVariantList TableScene::badges() const {
  QVariantList out;
  for (int p = 1; p <= 4; ++p) out << QVariantMap{};
  if (!game_ || game_->seatCount() < 4) return out;
  for (int s = 1; s <= 4; ++s) {
    const SeatPlayer& sp = game_->seat(s);
    const int pos = sp.offset_num;
    if (pos < 1 || pos > 4) continue;
    out[pos - 1] = QVariantMap{{QStringLiteral("name"), sp.name},
                               {QStringLiteral("avatar"), avatarNumber(sp.avatar)},
                               {QStringLiteral("team"), sp.team},
                               {QStringLiteral("lit"), lit_[std::size_t(s)]},
                               {QStringLiteral("dealer"), game_->dealer() == s},
                               {QStringLiteral("countdown"), countdownMs_[std::size_t(s)]},
                               {QStringLiteral("comp"), sp.comp},
                               {QStringLiteral("id"), sp.id}};
  }
  return out;
}

int TableScene::dealerPos() const { return game_ ? game_->offsetPos(game_->dealer()) : 1; }

QVariantList TableScene::scoreList() const {
  if (!game_) return {0, 0};
  const ScorePair s = game_->deviceScore();
  return {s[0], s[1]};
}

// The local team comes first. If the game holds 3 and 5 and the local seat belongs to team 2, the
// list reads 5, 3.
QVariantList TableScene::gamePointsList() const {
  if (!game_) return {0, 0};
  const ScorePair g = game_->gamePoints();
  // Seat frame to device frame: team 1 of the device is the local seat's team.
  if (seatTeam(game_->localNum()) == 1) return {g[0], g[1]};
  return {g[1], g[0]};
}

QVariantList TableScene::signList() const {
  QVariantList out;
  for (int i = 0; i < 24; ++i) out << signs_.entry[std::size_t(i)];
  return out;
}

// Hands out slots from 0 upwards, suit by suit in kSortOrder and in hand order within a suit, so
// no gaps remain. The leaving card gets no slot even if the game still lists it in the hand. Three
// cards of the first suit and two of the next fill slots 0 to 2 and 3 to 4.
void TableScene::sortHand(CardId leaving) {
  if (!game_) return;
  const Hand& hand = game_->seat(game_->localNum()).hand;
  slotOf_.clear();
  int slot = 0;
  for (Suit s : card::kSortOrder)
    for (CardId c : hand)
      if (c != leaving && deck::suitOf(c) == s) slotOf_[c] = slot++;
  handTouched();
}

// ------------------------------------------------------------------ ITableView

void TableScene::log(const QString& text, int colour) {
  log_.append(text, colour);
  emit logChanged();
}

void TableScene::matchStarted() { touch(); }

// Slots, faces and playable cards belong to one deal, so they are emptied before dealt() lays out
// new cards; otherwise the new cards would be placed behind the old ones.
void TableScene::roundStarted(int) {
  ++rounds_;
  slotOf_.clear();
  faceUp_.clear();
  playable_.clear();
  handActive_ = false;
  trick_.fill(0);
  sweepPos_ = 0;
  kicksFanned_ = true;  // the round's kicks land fanned until play begins
  handTouched();
  touch();
}

// New cards for the local seat go behind those already laid out: with three in place, the next
// takes slot 3. For every seat the signal carries only a position and a number of cards, so other
// hands are not revealed.
void TableScene::dealt(int seat, const std::vector<CardId>& cards, bool faceUp) {
  if (!game_) return;
  const int pos = game_->offsetPos(seat);
  if (seat == game_->localNum()) {
    for (CardId c : cards) {
      int slot = int(slotOf_.size());
      slotOf_[c] = slot;
      if (faceUp) faceUp_.insert(c);
    }
    // The extra cards of an allowed beg join a hand already turned up and laid out.
    if (game_->seat(seat).hand.size() > 6) sortHand();
    handTouched();
  }
  emit cardsDealt(pos, dealerPos(), int(cards.size()));
  touch();
}

void TableScene::kicked(CardId, int, int, const ScorePair&) {
  sfx::play(QStringLiteral("draw"));
  touch();
}

void TableScene::begDecided(int, bool) { touch(); }

void TableScene::squashed() {
  slotOf_.clear();
  faceUp_.clear();
  handTouched();
  touch();
}

void TableScene::stackTrump() {
  kicksFanned_ = false;
  touch();
}

// The faces are turned up before sorting, and sortHand() then replaces the order of the deal with
// the order by suit. Repeating the call on each turn changes nothing for cards already shown.
void TableScene::revealHand() {
  if (!game_) return;
  for (CardId c : game_->seat(game_->localNum()).hand) faceUp_.insert(c);
  sortHand();
  touch();
}

void TableScene::turnStarted(int) {
  // Play has begun: the hand shows its faces and is laid out again.
  revealHand();
}

// Rebuilds the view from the game's own state, after a return to a match for example. Trick cards
// are placed without flight, and a sweep in progress is dropped by setting sweepPos_ to 0.
void TableScene::synced() {
  if (!game_ || game_->seatCount() < 4) return;
  const int local = game_->localNum();
  trick_.fill(0);
  trickFly_.fill(false);
  sweepPos_ = 0;
  for (const auto& t : game_->tableCards()) {
    const int pos = game_->offsetPos(t.seat);
    if (pos >= 1 && pos <= 4) trick_[std::size_t(pos)] = t.card;
  }
  // Cards this view has not drawn yet (a returning device) show their faces unless the
  // beg is still open and the deal keeps them hidden.
  const Hand& hand = game_->seat(local).hand;
  const int dealer = game_->dealer();
  const MatchState st = game_->state();
  const bool begOpen = st == MatchState::Started || st == MatchState::Dealt || st == MatchState::BegPending ||
                       st == MatchState::BegTaken;
  // While the beg is open, a hand of six or fewer stays hidden unless the local seat is the dealer
  // or nextP(dealer). Past that stage, or with more than six cards, the faces may show.
  const bool shown = !begOpen || hand.size() > 6 || local == dealer || local == nextP(dealer);
  std::set<CardId> held(hand.begin(), hand.end());
  // Faces of cards no longer held are forgotten. erase() returns the next iterator, which keeps
  // the loop valid while it removes entries.
  for (auto it = faceUp_.begin(); it != faceUp_.end();) it = held.count(*it) ? std::next(it) : faceUp_.erase(it);
  // This has to run before sortHand(): a card without a slot is one this view has not drawn, and
  // sortHand() gives every held card a slot. Cards already laid out keep the face they had.
  for (CardId c : hand)
    if (!slotOf_.count(c) && shown) faceUp_.insert(c);
  if (!handActive_) playable_.clear();
  sortHand();
  touch();
}

void TableScene::lightBadge(int seat) {
  if (seat >= 1 && seat <= 4) lit_[std::size_t(seat)] = true;
  touch();
}

void TableScene::badgesOut() {
  lit_.fill(false);
  touch();
}

// Scaled like the scheduler's delays, so the ring and the timer end together: 7500 ms at factor 2
// is shown as 3750.
void TableScene::countdown(int seat, int ms) {
  if (seat >= 1 && seat <= 4) countdownMs_[std::size_t(seat)] = int(ms / gTimeScale);
  touch();
}

void TableScene::hideCountdowns() {
  countdownMs_.fill(0);
  touch();
}

void TableScene::cardPlayed(int seat, CardId card, int) {
  if (!game_) return;
  // A card may arrive while the last trick is still being swept. The old cards are cleared now,
  // and setting sweepPos_ to 0 tells the pending timer in clearTable() to leave the new trick
  // alone.
  if (sweepPos_) {
    trick_.fill(0);
    sweepPos_ = 0;
  }
  sfx::play(QStringLiteral("draw"));
  const int pos = game_->offsetPos(seat);
  trick_[std::size_t(pos)] = card;
  // Only the other players' cards fly in; the local card is put down without a flight.
  trickFly_[std::size_t(pos)] = seat != game_->localNum();
  // The card leaves the hand: the others close up at once.
  if (seat == game_->localNum()) {
    faceUp_.erase(card);
    playable_.erase(card);
    sortHand(card);
  }
  touch();
}

void TableScene::trickWon(int, int, const ScorePair&) { touch(); }

// The trick stays in place during the sweep and is emptied by the timer. The timer has this scene
// as its context, so it does not fire after the scene is destroyed.
void TableScene::clearTable(int winner, int sweepMs) {
  if (!game_) return;
  sfx::play(QStringLiteral("draw"));
  sweepPos_ = game_->offsetPos(winner);
  emit trickSwept(sweepPos_);
  QTimer::singleShot(int(sweepMs / gTimeScale), this, [this] {
    if (!sweepPos_) return;
    trick_.fill(0);
    sweepPos_ = 0;
    touch();
  });
  touch();
}

void TableScene::award(AwardKind, int, int, int, const ScorePair&) { touch(); }

void TableScene::endRound(int) {
  trick_.fill(0);
  sweepPos_ = 0;
  kicksFanned_ = false;
  touch();
}

// These two fields decide what tapCard() accepts. The set is replaced, not extended, so cards from
// an earlier turn cannot stay playable.
void TableScene::activateHand(const Hand& playable) {
  playable_ = std::set<CardId>(playable.begin(), playable.end());
  handActive_ = true;
  touch();
}

void TableScene::deactivateHand() {
  playable_.clear();
  handActive_ = false;
  touch();
}

// The menu and the profile are closed first so that the question is not hidden behind them. The
// answers compare button labels, so the texts passed to show() and those in the comparisons must
// stay the same. A box closed without a label sends no answer.
void TableScene::openDialog(Dialog d, int beggerSeat) {
  gameMenu::remove();
  closeProfile();
  emit decisionAsked();
  dialog_ = d == Dialog::Beg ? 1 : 2;
  QPointer<TableScene> self(this);
  if (d == Dialog::Beg) {
    alertMessage::show(view_, QStringLiteral("Beg or Stay"),
                       QStringLiteral("Do you want to beg the dealer for more cards?"), QStringLiteral("Beg"),
                       QStringLiteral("Stay"), [self](std::optional<QString> label) {
                         if (self && label) self->answerBeg(*label == QLatin1String("Beg"));
                       });
  } else {
    const QString who = game_ ? game_->seat(beggerSeat).name : QString();
    alertMessage::show(view_, QStringLiteral("Player Begs"),
                       QStringLiteral("%1 BEGS, do you allow the beg, or do you give them a 1 point to force play")
                           .arg(who),
                       QStringLiteral("Allow Beg"), QStringLiteral("Give Point"), [self](std::optional<QString> label) {
                         if (self && label) self->answerDealer(*label == QLatin1String("Give Point"));
                       });
  }
  touch();
}

// The box is removed only while a decision is open. warning() uses the same popup and sets dialog_
// to 0, so closing the decision afterwards leaves the warning on screen.
void TableScene::closeDialog() {
  if (dialog_) alertMessage::remove();
  dialog_ = 0;
  touch();
}

void TableScene::openSignPicker(const PartnerSignList& list) {
  signs_ = list;
  pickerOpen_ = true;
  emit decisionAsked();
  touch();
}

void TableScene::closeSignPicker() {
  pickerOpen_ = false;
  touch();
}

// Ticks reach the view only while the pick label applies; otherwise they are dropped.
void TableScene::signPickerTick(int tick) {
  if (pickLabel()) emit pickTick(tick);
}

void TableScene::warning(const QString& text) {
  // The box takes the place of an open beg or answer box.
  dialog_ = 0;
  closeProfile();
  alertMessage::remove();
  sfx::play(QStringLiteral("error"));
  alertMessage::show(view_, QStringLiteral("Warning"), text, QStringLiteral("Okay"), std::nullopt, {});
  touch();
}

// Only marks the end and locks the hand. The result box comes separately through showResult().
void TableScene::matchOver(int, const ScorePair&) {
  ended_ = true;
  handActive_ = false;
  touch();
}

void TableScene::emote(int seat, int emoteId) {
  if (!game_) return;
  emit emoteShown(game_->offsetPos(seat), validEmote(emoteId));
}

void TableScene::sign(int seat, int signId) {
  if (!game_) return;
  emit signShown(game_->offsetPos(seat), validSign(signId));
}

void TableScene::fireworks(int) { firework::emitFirework(7); }

void TableScene::sound(const char* name) { sfx::play(QString::fromLatin1(name)); }

// over_ lets the box open once per scene. The scores arrive with the local team first. On closing,
// an online table goes through onlineExit(), which also ends the room session, while a solo table
// only releases its game.
void TableScene::showResult(bool win, const ScorePair& localFirst) {
  if (!game_ || over_) return;
  over_ = true;
  handActive_ = false;
  touch();
  gameover::show(view_, win, localFirst, *game_, [this] {
    if (left_) return;
    if (online_) {
      onlineExit({});
      return;
    }
    left_ = true;
    closeGame();
    exitToLauncher();
  });
}

// ------------------------------------------------------------------ online table

RoomClient* TableScene::client() const { return client_ ? client_ : &client::instance(); }

namespace {
// Settings 1, 2 and 3 give 7500, 15000 and 22500 ms. Other values also return 7500 but report the
// timer as off, so the caller must check the flag before using the limit.
int timerLimit(const QVariant& v, bool* on) {
  const int n = v.toInt();
  *on = n >= 1 && n <= 3;
  return n == 2 ? 15000 : n == 3 ? 22500 : 7500;
}
// The authenticated user id stands for the actor; a claimed "id" property only when the relay
// names none, so no one can take another player's seat by writing its id.
QString actorId(const RoomActor& a) {
  return a.userId.isEmpty() ? a.getCustomProperty(QStringLiteral("id")).toString() : a.userId;
}
}  // namespace

// Prepares everything the replies will need and installs the handlers before sending a request, so
// that no answer can arrive without a receiver. The game itself does not exist until roomJoined(),
// so methods called before then must cope with a null game_.
void TableScene::onlineStart(const GameSceneParams& p) {
  online_ = true;
  // Creating wins over rejoining: with both flags set, this is a new room and the waiting room is
  // shown as usual.
  rejoin_ = p.searchGame && !p.createGame && p.rejoin;
  const std::uint64_t seed = gSeed.value_or(std::uint64_t(QDateTime::currentSecsSinceEpoch()));
  rng_ = std::make_unique<Rng>(seed ^ 0x0a11ce);
  roster_ = loadRoster();
  backFrame_ = deckSprite(saveTable::loadTable(stored::kDeck));
  lobby_.ownId = saveTable::loadTable(stored::kBkId).toString();
  lobby_.openProfile = [this](const QString& id) { openProfile(id); };
  lobby_.close = [this] { onlineExit(QVariant()); };
  lobby_.sendMoveSeat = [this](int pos) {
    if (enc_ && host_) enc_->moveSeat(pos);
  };
  // One tick per second at normal speed; at factor 2 the ticks come every 500 ms.
  countdown_.setInterval(int(1000 / gTimeScale));
  connect(&countdown_, &QTimer::timeout, this, &TableScene::countdownTick);
  installHandlers();
  RoomClient* c = client();
  if (!c->isInLobby()) {
    // The client would drop the request unanswered and leave the player waiting for good.
    if (p.createGame || !rejoin_) lobby_.show(p.maxPlayers, p.customGameProperties);
    requestFailed();
    return;
  }
  if (p.createGame) {
    lobby_.show(p.maxPlayers, p.customGameProperties);
    platform::realtime::CreateRoomOptions o;
    // A player count among the custom properties takes precedence over maxPlayers for the room's
    // size, while the waiting room is still given p.maxPlayers.
    const QVariant count = p.customGameProperties.value(QStringLiteral("playerCount"));
    o.maxPlayers = count.isValid() ? count.toInt() : p.maxPlayers;
    o.customGameProperties = p.customGameProperties;
    c->createRoom(QString(), o);
  } else {
    if (!rejoin_) lobby_.show();
    platform::realtime::JoinRoomOptions o;
    o.rejoin = rejoin_;
    o.password = p.password;
    c->joinRoom(p.name, o);
  }
  touch();
}

void TableScene::installHandlers() {
  RoomClient* c = client();
  c->onRoomJoined = [this](bool created) { roomJoined(created); };
  c->onActorEnter = [this](const RoomActor& a) {
    actorEntered(a.actorNr, a.name, actorId(a), avatarNumber(a.getCustomProperty(QStringLiteral("avatar"))));
  };
  c->onActorExit = [this](const RoomActor& a, bool) { actorExited(a.actorNr); };
  // Not emptied by resetListners: it outlives the scene and then does nothing.
  QPointer<TableScene> self(this);
  c->onActorInactive = [self](const RoomActor& a) {
    if (self) self->actorInactive(a.actorNr, actorId(a));
  };
  c->onEvent = [this](int code, const QVariantMap& content, int sender) { roomEvent(code, content, sender); };
  c->onError = [this](int code, const QString&) { roomError(code); };
  c->onStateChange = [this](int state) {
    // Losing the connection before the match has started ends the scene without a question. From
    // Started on, this handler does nothing. The listeners are reset before disconnect() so that
    // the resulting state change does not come back here.
    if (state == platform::realtime::Disconnected && game_ && int(game_->state()) < int(MatchState::Started)) {
      lobby_.remove();
      client()->resetListners();
      client()->disconnect();
      closeGame();
      left_ = true;
      exitToLauncher();
    }
  };
  // Code 0 means success and is ignored; the room's name is passed on so that requestFailed() can
  // look up why it was refused.
  c->onRequestResult = [this](int code, const QString&, int, const QVariantMap& params) {
    if (code != 0) requestFailed(code, params.value(QStringLiteral("name")).toString());
  };
}

// Without a game the answer is -1, which fails the "greater than 0" test for a running match.
int TableScene::hostState() const { return game_ ? int(game_->state()) : -1; }

// Builds the online game once the room is known, then splits by role: a returning player waits for
// the match state, a joining guest waits for the host's list, and the creator becomes host and
// sets up the seats. The encoder is created before the game because the game receives a pointer to
// it.
void TableScene::roomJoined(bool created) {
  RoomClient* c = client();
  auto& room = c->joinedRoom();
  roomName_ = room.name;
  maxPlayers_ = room.maxPlayers;
  host_ = created;
  localActor_ = c->localActorNr();
  hostNr_ = created ? localActor_ : c->masterActorNr();
  const RuleValues rules = RuleValues::from(room.customProperties.value(QStringLiteral("rules")));
  cfg_ = MatchConfig{};
  cfg_.offline = false;
  cfg_.host = created;
  cfg_.userId = c->getUserId();
  cfg_.kickToWin = rules.kickToWin;
  cfg_.gamePointsValue = rules.gamePointsValue;
  bool timerOn = false;
  const int limit = timerLimit(room.customProperties.value(QStringLiteral("autoTimerOn")), &timerOn);
  cfg_.autoTimerOn = timerOn;
  if (timerOn) cfg_.toLimit = limit;
  autoTimerOn_ = timerOn;
  minScore_ = room.customProperties.value(QStringLiteral("minScore"));
  cfg_.partnerSigns = !saveTable::loadTable(stored::kPartnerSign).isValid();

  clock_ = std::make_unique<QtScheduler>();
  IScheduler* sched = clock_.get();
  if (gTimeScale != 1.0) {
    scaled_ = std::make_unique<ScaledScheduler>(clock_.get(), gTimeScale);
    sched = scaled_.get();
  }
  enc_ = std::make_unique<TableEncoder>([this](int code, const QVariantMap& content) {
    client()->sendEvent(code, content);
  });
  // Adding the actor number gives each device in the room its own sequence, even when all are set
  // to the same seed.
  const std::uint64_t seed = gSeed.value_or(std::uint64_t(QDateTime::currentSecsSinceEpoch())) + std::uint64_t(localActor_);
  game_ = std::make_unique<GameClass>(cfg_, sched, this, enc_.get(), seed);
  game_->initGame();
  dec_.setGame(game_.get());
  dec_.setHostNr(hostNr_);
  dec_.setLocal(localActor_, cfg_.userId);
  TableDecoder::Hooks hooks;
  hooks.startGame = [this](const StartRecord& st, const std::vector<LobbySeat>& seats) { startCountdown(st, seats); };
  hooks.lobbyUpdate = [this](const std::vector<LobbySeat>& seats) { lobbyUpdate(seats); };
  // Only the host changes seats, and only while waiting. The list goes out again just when
  // proto::moveSeat() reports true.
  hooks.moveSeat = [this](int pos) {
    if (!host_ || !game_ || game_->state() != MatchState::Waiting) return;
    if (proto::moveSeat(seatList_, pos)) sendLobby();
  };
  dec_.setHooks(std::move(hooks));

  if (!created) {
    // A returning player skips the waiting room. The decoder is told to expect a rejoin before the
    // game asks for it, so the reply is recognised.
    if (rejoin_) {
      controlsShown_ = true;
      dec_.setAwaitingRejoin(true);
      game_->rejoinGame();
    } else {
      // The waiting room opened before the room was known: its rule lines come from the room.
      lobby_.showRules(room.customProperties);
    }
    touch();
    return;
  }
  seatList_.clear();
  const auto actors = c->roomActors();
  for (const RoomActor& a : actors) {
    LobbySeat e;
    e.num = int(seatList_.size()) + 1;
    e.actorNr = a.actorNr;
    e.name = a.name;
    e.id = a.isLocal ? cfg_.userId : actorId(a);
    e.avatar = avatarNumber(a.getCustomProperty(QStringLiteral("avatar")));
    e.host = a.isLocal;
    // The host is moved to the front whatever order the actors come in. That shifts the others, so
    // the numbers given above are assigned again after the loop.
    if (a.isLocal) seatList_.insert(seatList_.begin(), e);
    else seatList_.push_back(e);
  }
  for (std::size_t i = 0; i < seatList_.size(); ++i) seatList_[i].num = int(i) + 1;
  // The seats beyond the room's size go to computers: a room for 3 gets one and a room for 2 gets
  // two. The loop stops at four seats, and an empty roster gives names such as "Computer 1".
  const int comps = 4 - room.maxPlayers;
  for (int k = 1; k <= comps && seatList_.size() < 4; ++k) {
    const int pick = roster_.isEmpty() ? -1 : rng_->range(0, int(roster_.size()) - 1);
    const Comp cp = pick >= 0 ? roster_.takeAt(pick) : Comp{QStringLiteral("Computer %1").arg(k), 1};
    LobbySeat e;
    e.num = int(seatList_.size()) + 1;
    e.actorNr = -1;
    e.name = cp.name;
    e.avatar = cp.avatar;
    e.id = QStringLiteral("comp-%1").arg(k);
    e.comp = true;
    seatList_.push_back(e);
  }
  sendLobby();
  // The start button needs a full table, so it shows at once only when computers and present
  // players already make four.
  startVisible_ = seatList_.size() == 4;
  touch();
}

void TableScene::sendLobby() {
  if (enc_) enc_->lobbyUpdate(seatList_);
}

void TableScene::lobbyUpdate(const std::vector<LobbySeat>& seats) {
  if (!game_) return;
  lobby_.update(seats, maxPlayers_, cfg_.kickToWin, autoTimerOn_, minScore_, host_, cfg_.userId,
                cfg_.gamePointsValue);
}

// The host alone handles arrivals, in two ways. While waiting, the actor gets the next free seat,
// and a full table or an actor already listed changes nothing. During a match, the arrival counts
// only if its id matches a seated player.
void TableScene::actorEntered(int actorNr, const QString& name, const QString& id, int avatar) {
  if (!game_ || !host_) return;
  if (game_->state() == MatchState::Waiting) {
    if (seatList_.size() >= 4) return;
    for (const LobbySeat& e : seatList_)
      if (e.actorNr == actorNr) return;
    LobbySeat e;
    e.num = int(seatList_.size()) + 1;
    e.actorNr = actorNr;
    e.name = name;
    e.id = id;
    e.avatar = avatar;
    // A human takes the place of the first computer when the room is full of seats.
    seatList_.push_back(e);
    sendLobby();
    if (seatList_.size() == 4) startVisible_ = true;
    touch();
    return;
  }
  if (int(game_->state()) >= int(MatchState::MatchOver)) return;
  int seat = 0;
  // An empty id matches no seat, so a player without an id cannot take over one whose id is also
  // empty.
  for (int s = 1; s <= game_->seatCount(); ++s)
    if (game_->seat(s).id == id && !id.isEmpty()) seat = s;
  if (!seat) return;
  // The list repeats the present seats except for the returning one, which gets the new actor
  // number and is no longer a computer. If seat 3 returns as actor 5, only entry 3 changes, to
  // actor 5 with comp false.
  std::vector<LobbySeat> seats;
  for (int s = 1; s <= game_->seatCount(); ++s) {
    const SeatPlayer& sp = game_->seat(s);
    LobbySeat e;
    e.num = s;
    e.actorNr = s == seat ? actorNr : sp.actorNr;
    e.name = sp.name;
    e.id = sp.id;
    e.avatar = sp.avatar;
    e.host = sp.host;
    e.comp = s == seat ? false : sp.comp;
    seats.push_back(e);
  }
  enc_->playerRejoined(actorNr, id, seats, game_->rejoinRecord());
}

// Matters only while waiting; during a match actorInactive() deals with absences. For the host the
// seat is freed and the rest close up, so when seat 2 of 4 leaves, seats 3 and 4 become 2 and 3.
// For a guest only the host's departure counts, and it ends the session.
void TableScene::actorExited(int actorNr) {
  if (!game_ || game_->state() != MatchState::Waiting) return;
  if (host_) {
    // Computers all have actor number -1, so the test for a number of 0 or more keeps one of them
    // from being removed in place of a player.
    const auto it = std::find_if(seatList_.begin(), seatList_.end(), [&](const LobbySeat& e) { return e.actorNr == actorNr && actorNr >= 0; });
    if (it == seatList_.end()) return;
    startVisible_ = false;
    seatList_.erase(it);
    for (std::size_t i = 0; i < seatList_.size(); ++i) seatList_[i].num = int(i) + 1;
    sendLobby();
    touch();
    return;
  }
  if (actorNr != hostNr_) return;
  closeRoomSession();
  alert(QStringLiteral("The host has left"), QStringLiteral("The game did not start, you will return to the home lobby"),
        {QStringLiteral("Okay")}, [this](const QString&) { exitToLauncher(); });
}

// Acts only during a match. The host reports a dropped player it recognises by id and plays on. A
// guest reacts only to losing the host: in state Started the match is abandoned, later it
// continues offline.
void TableScene::actorInactive(int actorNr, const QString& id) {
  if (!game_) return;
  const int st = int(game_->state());
  if (st <= 0 || st >= int(MatchState::MatchOver)) return;
  if (host_) {
    for (int s = 1; s <= game_->seatCount(); ++s)
      if (!id.isEmpty() && game_->seat(s).id == id) {
        enc_->playerDropped(actorNr, id);
        return;
      }
    return;
  }
  if (actorNr != hostNr_) return;
  if (game_->state() == MatchState::Started) {
    game_->leave();
    closeRoomSession();
    alert(QStringLiteral("The Host has left"), QStringLiteral("The game did not start, you will return to the home lobby"),
          {QStringLiteral("Okay")}, [this](const QString&) { exitToLauncher(); });
    return;
  }
  // The others play on offline from the current position; the room is of no more use.
  client()->resetListners();
  client()->disconnect();
  game_->goOffline();
  alert(QStringLiteral("The host has left"), QStringLiteral("You can keep playing the game to win your points"),
        {QStringLiteral("Okay")}, {});
}

// Chat is filtered before decoding: the block list is refreshed for each line, so a player blocked
// during the match is covered from the next line on. Other event codes go straight to the decoder.
void TableScene::roomEvent(int code, const QVariantMap& content, int sender) {
  if (!game_) return;
  if (code == evChatMessage) {
    // A line from a blocked player, or one with a bad word, is not shown on this device.
    dec_.setBlockList(AppState::instance().blockList());
    if (!profanity::check(content.value(QStringLiteral("msg")).toString())) return;
  }
  dec_.onEvent(code, content, sender);
  touch();
}

// Keeps copies of the start record and the seats, as the match begins only after the countdown. A
// second start message during the countdown, or after the game has left Waiting, is ignored.
void TableScene::startCountdown(const StartRecord& start, const std::vector<LobbySeat>& seats) {
  if (countdown_.isActive() || !game_ || game_->state() != MatchState::Waiting) return;
  pendingStart_ = start;
  pendingSeats_ = seats;
  startVisible_ = false;
  lobby_.removeCancel();
  lobby_.stopChanges();
  lobby_.setStatus(QStringLiteral("Game Starting In: 3"));
  countTicks_ = 0;
  countdown_.start();
  touch();
}

// The first tick shows 2, the second 1, and the third starts the match. The timer is stopped
// before anything else, so there is no fourth tick.
void TableScene::countdownTick() {
  ++countTicks_;
  if (countTicks_ < 3) {
    lobby_.setStatus(QStringLiteral("Game Starting In: %1").arg(3 - countTicks_));
    return;
  }
  countdown_.stop();
  lobby_.setStatus(QString());
  controlsShown_ = true;
  lobby_.remove();
  if (!game_) return;
  // Players may have been moved in the waiting room, so the encoder learns the final local seat
  // from the list, before onStartGame() can send anything for it.
  for (const LobbySeat& e : pendingSeats_)
    if (e.actorNr == localActor_ && !e.comp) enc_->setLocal(e.num, localActor_);
  game_->onStartGame(pendingStart_, pendingSeats_);
  touch();
}

// Needs a host and exactly four seats. Clearing startVisible_ first blocks a second tap. The room
// is closed and hidden before the start goes out, as the seat list is final from here. The match
// itself begins through the startGame hook and the countdown.
void TableScene::startGameTapped() {
  if (!online_ || !host_ || !startVisible_ || !game_ || seatList_.size() != 4) return;
  sfx::play(QStringLiteral("button"));
  startVisible_ = false;
  auto& room = client()->joinedRoom();
  room.setOpen(false);
  room.setVisible(false);
  room.setSuspendedPlayerTime(30000);
  lobby_.stopChanges();
  enc_->startGame(StartRecord{game_->deck(), game_->dealer()}, seatList_);
  touch();
}

// Only failures of the matchmaking or room connection are reported; other codes are ignored. A
// host can only leave, since the match ends with it, while a guest is offered a way back.
void TableScene::roomError(int code) {
  using namespace platform::realtime::RoomClientError;
  if (code != MatchmakingError && code != MatchmakingConnectClosed && code != RoomServerError &&
      code != RoomServerConnectClosed)
    return;
  if (game_ && host_) {
    alert(QStringLiteral("Connection Lost"),
          QStringLiteral("You have beeen disconnected from the game. As the host the game has now ended."),
          {QStringLiteral("Okay")}, [this](const QString&) { onlineExit({}); });
    return;
  }
  alert(QStringLiteral("Connection Lost"),
        QStringLiteral("You have beeen disconnected from the game, do you want to reconnect to the game?."),
        {QStringLiteral("Reconnect"), QStringLiteral("Cancel")}, [this](const QString& label) {
          // The state is read when the button is pressed, not when the error came. The room's name
          // is passed on only if a match was under way; otherwise the launcher gets false even
          // after "Reconnect".
          const int st = hostState();
          const bool back = label == QLatin1String("Reconnect") && game_ && !host_ && st > 0 &&
                            st < int(MatchState::MatchOver);
          onlineExit(QVariantMap{{QStringLiteral("reconnect"), back ? QVariant(roomName_) : QVariant(false)}});
        });
}

// The refusal is worked out first, from the code, the player's high score and the listed room;
// without one a general text is shown. The waiting room and the game stay until the button is
// pressed, and the connection is ended at once.
void TableScene::requestFailed(int code, const QString& room) {
  const auto refusal =
      roomSettings::joinRefusal(code, AppState::instance().highScore(), client()->roomList.value(room));
  client()->resetListners();
  client()->disconnect();
  if (game_) game_->leave();
  countdown_.stop();
  alert(refusal ? refusal->title : QStringLiteral("Unable To Connect"),
        refusal ? refusal->text : QStringLiteral("You were unable to join the game, please try again later."),
        {QStringLiteral("Okay")}, [this](const QString&) {
          lobby_.remove();
          closeGame();
          left_ = true;
          exitToLauncher();
        });
}

// Ends the room but not the scene, which still has to show an alert. With game_ reset, later taps
// and callbacks return early at their null checks.
void TableScene::closeRoomSession() {
  client()->resetListners();
  lobby_.remove();
  countdown_.stop();
  game_.reset();
  client()->disconnect();
  touch();
}

// The online way out, run once thanks to left_. The game is told to leave only if it got past
// Waiting. An empty rec makes exitToLauncher() send its default of no reconnect.
void TableScene::onlineExit(const QVariant& rec) {
  if (left_) return;
  left_ = true;
  gameMenu::remove();
  countdown_.stop();
  if (game_ && game_->state() != MatchState::Waiting) game_->leave();
  lobby_.remove();
  client()->resetListners();
  client()->disconnect();
  game_.reset();
  exitToLauncher(rec);
}

// Text and callback are stored even when there is no view, so alertButton() works without a box on
// screen. There is room for one alert: a new one replaces the callback of the one before, which
// then never runs.
void TableScene::alert(const QString& title, const QString& text, QStringList buttons,
                       std::function<void(const QString&)> onButton) {
  closeProfile();
  alertTitle_ = title;
  alertText_ = text;
  alertCb_ = std::move(onButton);
  if (view_) {
    alertMessage::show(view_, title, text, buttons.value(0), buttons.size() > 1 ? std::optional<QString>(buttons[1]) : std::nullopt,
                       [self = QPointer<TableScene>(this)](std::optional<QString> label) {
                         if (self) self->alertButton(label.value_or(QString()));
                       });
    // Above the scene's own panels: a refused join is told while the waiting room still shows.
    if (QQuickItem* box = alertMessage::group()) box->setZ(100);
  }
  touch();
}

// The callback is moved out and the fields are cleared before it runs, because it may leave the
// scene or open another alert, whose callback must not be wiped. A missing label arrives as an
// empty string, which counts as not choosing "Reconnect".
void TableScene::alertButton(const QString& label) {
  auto cb = std::move(alertCb_);
  alertCb_ = {};
  alertTitle_.clear();
  touch();
  if (cb) cb(label);
}

namespace {
// QML creates this scene under the name GameScene from module Corvane 1.0, not under its C++ name.
void registerTableScene() { qmlRegisterType<TableScene>("Corvane", 1, 0, "GameScene"); }
}  // namespace
CORVANE_QML_REGISTRAR(registerTableScene);

}  // namespace corvane
