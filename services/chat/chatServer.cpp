/*
 * Runs the chat role: connections subscribe to named channels, publish records to them and receive
 * those of others. A record passes the rate and content checks, joins the batch of the current
 * loop turn, goes to the history store if its channel is kept, and is delivered once its batch and
 * all earlier ones are settled. Each connection has its own state, while connections with the same
 * user id share one user, with its text turns, channel limit and cached standing. Channels live in
 * a map by key and are deleted when they have neither subscribers nor records in flight.
 */
#include "chat/chatServer.h"

#include <QCborArray>
#include <algorithm>
#include <limits>

namespace corvane::chat {

using relay::Peer;

namespace {
const QString kGlobal = QStringLiteral("Global");
const QString kLimers = QStringLiteral("Limers");
const QString kProsOnly = QStringLiteral("Pros Only");

// Join notices and likes go out on every subscription and every heart; anything else
// counts as a text, so that no other code (or a code written as text) gets past the text rule.
bool isText(const QCborMap& content) {
  const QCborValue c = content.value(QStringLiteral("code"));
  return !(c.isInteger() && (c.toInteger() == 101 || c.toInteger() == 103));
}
}  // namespace

const QStringList& ChatServer::keptPublicChannels() {
  static const QStringList names{kGlobal, kLimers, kProsOnly};
  return names;
}

// A negative `at` marks a bucket not yet used, which starts full. Later calls add tokens for the
// time passed, up to the burst: at 2 per second, 250 ms add half a token. A refused call keeps the
// fraction gathered so far, so frequent retries do not slow the refill.
bool ChatServer::Bucket::take(qint64 nowMs, double burst, double perSecond) {
  tokens = at < 0 ? burst : std::min(burst, tokens + double(nowMs - at) * perSecond / 1000.0);
  at = nowMs;
  if (tokens < 1) return false;
  tokens -= 1;
  return true;
}

// Both history and directory may be null. Without a history nothing is stored or read back;
// without a directory no channel becomes a clan's, and Pros Only admits nobody because no score
// can be shown.
ChatServer::ChatServer(const QString& appId, services::SessionAuthority* authority,
                       services::ChatHistory* history, services::ChatDirectory* directory, QObject* parent)
    : WsRole(QStringLiteral("chat"), authority, parent), appId_(appId), history_(history), directory_(directory) {
  if (history_) history_->forgetAllBut(keptPublicChannels());
  membership_.setInterval(kMembershipCheckMs);
  connect(&membership_, &QTimer::timeout, this, &ChatServer::checkMembership);
  membership_.start();
}

// Clearing roleData matters as much as the delete: onGone returns at once for a peer without it,
// and so does not touch the users and channels freed below.
ChatServer::~ChatServer() {
  for (Peer* p : std::as_const(conns_)) {
    delete connOf(p);
    p->roleData = nullptr;
  }
  qDeleteAll(channels_);
  qDeleteAll(users_);
}

void ChatServer::onAuthenticated(Peer* peer, const QCborMap&) {
  auto* c = new Conn;
  // Ids count up and are not taken from the pointer, so an answer that comes after the connection
  // has gone finds nobody in conns_ instead of a newer connection.
  c->id = nextConn_++;
  User*& u = users_[peer->userId];
  if (!u) {
    u = new User;
    u->id = peer->userId;
  }
  u->peers.append(peer);
  c->user = u;
  peer->roleData = c;
  conns_.insert(c->id, peer);
  send(peer, QStringLiteral("authOk"));
}

void ChatServer::onGone(Peer* peer) {
  Conn* c = connOf(peer);
  if (!c) return;
  // Works on a copy of the names, since leave() removes each one from c->channels.
  for (const QString& name : QStringList(c->channels.values())) leave(peer, name);
  conns_.remove(c->id);
  User* u = c->user;
  // Otherwise the user stays without peers until checkMembership finds the waiting time over.
  // Records in flight hold the user's id, not this pointer, so deleting it does not disturb them.
  u->peers.removeOne(peer);
  // A user who drops and comes back still waits for their next text.
  if (u->peers.isEmpty() && u->nextText <= now()) {
    users_.remove(u->id);
    delete u;
  }
  delete c;
  peer->roleData = nullptr;
}

bool ChatServer::validChannel(const QString& name) {
  return !name.isEmpty() && name.toUtf8().size() <= kMaxChannelBytes;
}

// Keeps the first of each repeated name and skips values that are not strings. It stops at one
// name over the limit, which is enough for the caller to see the excess and bounds the linear
// search for repeats.
QStringList ChatServer::distinctNames(const QCborValue& list) {
  QStringList out;
  for (const QCborValue v : list.toArray()) {
    if (!v.isString()) continue;
    const QString name = v.toString();
    if (!out.contains(name)) out.append(name);
    if (out.size() > kMaxChannels) break;  // too many already: the caller refuses the request
  }
  return out;
}

void ChatServer::onFrame(Peer* peer, const relay::Frame& frame) {
  if (frame.kind == QLatin1String("sub")) return subscribe(peer, frame.body);
  if (frame.kind == QLatin1String("unsub")) return unsubscribe(peer, frame.body);
  if (frame.kind == QLatin1String("pub")) return publish(peer, frame.body);
  refuse(peer);
}

// A null channel is left out of the body: that is the case for a refusal of the whole request, or
// for a publish whose channel was not a text.
void ChatServer::sendRefused(Peer* peer, const QString& op, const QString& channel, int c, const QString& message) {
  QCborMap body;
  body.insert(QStringLiteral("op"), op);
  if (!channel.isNull()) body.insert(QStringLiteral("channel"), channel);
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("msg"), message);
  send(peer, QStringLiteral("refused"), body);
}

// Returns the user's cached standing, read again only when it is older than maxAgeMs. The time is
// set whatever the directory answers, so an empty answer is cached as well. The reference points
// into the user and must not outlive it.
const std::optional<services::ChatStanding>& ChatServer::standingOf(User* u, int maxAgeMs) {
  const qint64 t = now();
  if (directory_ && (u->standingAt < 0 || t - u->standingAt > maxAgeMs)) {
    u->standing = directory_->standing(u->id);
    u->standingAt = t;
  }
  return u->standing;
}

// One request costs one token however many names it lists. Names are judged one by one, so some
// may be admitted while others are refused.
void ChatServer::subscribe(Peer* peer, const QCborMap& b) {
  Conn* c = connOf(peer);
  if (!c->subscribes.take(now(), kSubscribeBurst, kSubscribePerSecond))
    return sendRefused(peer, QStringLiteral("sub"), {}, code::TooFast, QStringLiteral("too many subscribes"));
  const QStringList names = distinctNames(b.value(QStringLiteral("channels")));
  if (names.size() > kMaxChannels)
    return sendRefused(peer, QStringLiteral("sub"), {}, code::TooManyChannels,
                       QStringLiteral("a subscribe names at most %1 channels").arg(kMaxChannels));
  // A missing or non-integer count reads as 0, which means no history.
  const int n = int(std::clamp<qint64>(b.value(QStringLiteral("history")).toInteger(), 0, kMaxHistory));
  QCborMap result;
  QList<QPair<QString, int>> refusals;
  QList<Channel*> joined;
  bool standingRead = false;
  for (const QString& name : names) {
    Channel* ch = nullptr;
    // A channel already held goes through admit() again, so that a lost clan or score ends the
    // subscription. If it passes, its result is true but its history is not sent a second time.
    const bool had = c->channels.contains(name);
    const int why = admit(peer, name, &ch, &standingRead);
    result.insert(name, why == 0);
    if (why) {
      refusals.append({name, why});
      if (had) leave(peer, name);  // no longer admitted (a clan left, say)
    } else if (!had) {
      joined.append(ch);
    }
  }
  QCborMap answer;
  answer.insert(QStringLiteral("result"), result);
  // The answer first, then the refusals, then each new channel's history, then live messages.
  send(peer, QStringLiteral("subscribed"), answer);
  for (const auto& [name, why] : std::as_const(refusals)) {
    static const QHash<int, QString> texts{
        {code::NotAMember, QStringLiteral("this channel is for the members of its clan")},
        {code::ScoreTooLow, QStringLiteral("this channel needs a High Score of %1").arg(kProsOnlyScore)},
        {code::BadChannel, QStringLiteral("a channel name is a text of 1 to %1 bytes").arg(kMaxChannelBytes)},
        {code::TooManyChannels, QStringLiteral("at most %1 channels at a time").arg(kMaxChannels)},
        {code::NotKept, QStringLiteral("the channel could not be checked; try again")}};
    sendRefused(peer, QStringLiteral("sub"), name, why, texts.value(why));
  }
  if (n > 0)
    for (Channel* ch : std::as_const(joined)) sendHistory(peer, ch, n);
}

// Returns 0 when the peer is subscribed, otherwise the refusal code. The checks come before the
// channel is looked up or made, so a refused name leaves no empty channel behind and raises no
// count.
int ChatServer::admit(Peer* peer, const QString& name, Channel** joined, bool* standingRead) {
  Conn* c = connOf(peer);
  if (!validChannel(name)) return code::BadChannel;
  const QString key = keyOf(peer->scope, name);
  User* u = c->user;
  const bool had = c->channels.contains(name);
  // The limit is on distinct channels per user, across all their connections. A second connection
  // joining a channel that the first one holds adds nothing to held.size(), and so passes even at
  // the limit.
  if (!had && !u->held.contains(key) && u->held.size() >= kMaxChannels) return code::TooManyChannels;
  Kind kind = Kind::Open;
  std::optional<services::ClanOfChannel> clan;
  // Read once per subscribe, and fresh: a High Score or a clan may have changed since.
  auto standing = [&]() -> const std::optional<services::ChatStanding>& {
    // The first call in a request passes 0 to get a fresh reading; later ones pass the largest
    // int, so the reading just cached serves the remaining names.
    const int maxAge = *standingRead ? std::numeric_limits<int>::max() : 0;
    *standingRead = true;
    return standingOf(u, maxAge);
  };
  // The fixed names are matched before the directory is asked, so a clan bearing one of them
  // cannot take the channel over.
  if (name == kGlobal || name == kLimers) {
    kind = Kind::Public;
  } else if (name == kProsOnly) {
    kind = Kind::ProsOnly;
    const auto& s = standing();
    // With a directory, an empty standing means that it could not be read and the client may try
    // again; without one, no score can ever be shown.
    if (!s) return directory_ ? code::NotKept : code::ScoreTooLow;
    if (s->highScore < kProsOnlyScore) return code::ScoreTooLow;
  } else if (directory_) {
    // Any name that a clan bears, in whatever case or spacing, is that clan's.
    if (!directory_->clanOfChannel(name, &clan)) return code::NotKept;
    // A lookup that succeeds but finds no clan leaves the channel open to everybody.
    if (clan) {
      kind = Kind::Clan;
      const auto& s = standing();
      if (!s) return code::NotKept;
      if (s->clanId != clan->clanId) return code::NotAMember;
    }
  }
  // The reference is the map's own slot: a new key yields null here, and the channel made below is
  // stored through it.
  Channel*& ch = channels_[key];
  if (!ch) {
    ch = new Channel;
    ch->key = key;
    ch->scope = peer->scope;
    ch->name = name;
    ch->kind = kind;
    if (clan) {
      ch->clanId = clan->clanId;
      ch->clanSince = clan->created;
    }
    loadHistory(ch);
  } else if (ch->kind != kind || (clan && ch->clanId != clan->clanId)) {
    // The name changed hands while the channel was in use, for example when a clan was founded
    // under the name of an open channel.
    reclassify(ch, kind, clan);
  }
  *joined = ch;
  // Counting the same connection twice would keep held above zero after it leaves, and the channel
  // would use up the user's limit for good.
  if (had) return 0;
  ch->subscribers.insert(peer);
  c->channels.insert(name);
  ++u->held[key];
  return 0;
}

// Turns a live channel into another kind, or into another clan's. The old history is dropped and
// the new clan's creation time is set before loading, so that the store is asked only for records
// since then.
void ChatServer::reclassify(Channel* ch, Kind kind, const std::optional<services::ClanOfChannel>& clan) {
  ch->kind = kind;
  ch->clanId = clan ? clan->clanId : QString();
  ch->clanSince = clan ? clan->created : 0;
  ch->history.clear();
  if (kind == Kind::Clan) {
    // Those who sat on the name before the clan took it are not its members.
    const std::optional<QSet<QString>> members = directory_->clanMembers(ch->clanId);
    // Gathered first, because detach() edits the subscriber set being walked. If the member list
    // cannot be read, everybody is taken off, with the code that invites another try.
    QList<Peer*> out;
    for (Peer* p : std::as_const(ch->subscribers))
      if (!members || !members->contains(p->userId)) out.append(p);
    for (Peer* p : out) {
      // Uses detach() and not leave(), which would delete the channel with its last subscriber
      // while it is still needed here.
      detach(p, ch);
      sendRefused(p, QStringLiteral("sub"), ch->name, members ? code::NotAMember : code::NotKept,
                  QStringLiteral("this channel is for the members of its clan"));
    }
  }
  loadHistory(ch);
}

void ChatServer::loadHistory(Channel* ch) {
  ch->history.clear();
  // Records still on their way are appended when they are delivered; reading them now too
  // would show them twice.
  if (!ch->kept() || !history_ || ch->inFlight > 0) return;
  // clanSince is 0 for channels that are not a clan's. The encoded size is kept beside each record
  // so that msgsFrames can fill frames without encoding it again.
  for (const QCborMap& m : history_->last(ch->scope, ch->name, kMaxHistory, ch->clanSince))
    ch->history.push_back(KeptMessage{m, m.toCborValue().toCbor().size()});
}

void ChatServer::sendHistory(Peer* peer, Channel* ch, int count) {
  if (peer->closing) return;
  // Takes the newest records, oldest first: with 50 kept and 20 asked for, it starts at index 30.
  // When fewer are kept than asked for, the start is held at 0.
  for (const QByteArray& f : msgsFrames(ch->name, ch->history.mid(std::max<qsizetype>(0, ch->history.size() - count))))
    send(peer, relay::OutFrame::ofCbor(f));
}

void ChatServer::unsubscribe(Peer* peer, const QCborMap& b) {
  const QStringList names = distinctNames(b.value(QStringLiteral("channels")));
  if (names.size() > kMaxChannels)
    return sendRefused(peer, QStringLiteral("unsub"), {}, code::TooManyChannels,
                       QStringLiteral("an unsubscribe names at most %1 channels").arg(kMaxChannels));
  QCborMap result;
  // Every name is answered with true, including one that was not subscribed: the answer says that
  // the peer is not in the channel now, and leave() ignores names it does not hold.
  for (const QString& name : names) {
    result.insert(name, true);
    leave(peer, name);
  }
  QCborMap answer;
  answer.insert(QStringLiteral("result"), result);
  send(peer, QStringLiteral("unsubscribed"), answer);
}

void ChatServer::leave(Peer* peer, const QString& name) {
  Conn* c = connOf(peer);
  if (!c || !c->channels.contains(name)) return;
  Channel* ch = channels_.value(keyOf(peer->scope, name));
  detach(peer, ch);
  // Must come last, as the channel may be deleted here.
  forgetIfIdle(ch);
}

void ChatServer::detach(Peer* peer, Channel* ch) {
  Conn* c = connOf(peer);
  c->channels.remove(ch->name);
  // Counts this user's connections in the channel. Going from 2 to 1 keeps the entry; going to 0
  // removes it, so that held.size() stays the number of channels the user is really in.
  if (int& held = c->user->held[ch->key]; --held <= 0) c->user->held.remove(ch->key);
  ch->subscribers.remove(peer);
}

void ChatServer::forgetIfIdle(Channel* ch) {
  // Batched records point to their channel, so it must outlive them even when the last subscriber
  // has left; deliverSettled calls this again once they are done.
  if (!ch->subscribers.isEmpty() || ch->inFlight > 0) return;
  channels_.remove(ch->key);
  delete ch;
}

// The checks run from the rate to the text turn, which is taken last, so a malformed record or one
// for a channel not subscribed to does not cost the user a turn.
void ChatServer::publish(Peer* peer, const QCborMap& b) {
  Conn* c = connOf(peer);
  const QCborValue chv = b.value(QStringLiteral("channel"));
  const QString name = chv.isString() ? chv.toString() : QString();
  auto no = [&](int why, const QString& message) { sendRefused(peer, QStringLiteral("pub"), name, why, message); };
  if (!c->publishes.take(now(), kPublishBurst, kPublishPerSecond))
    return no(code::TooFast, QStringLiteral("too many publishes"));
  if (!validChannel(name))
    return no(code::BadChannel, QStringLiteral("a channel name is a text of 1 to %1 bytes").arg(kMaxChannelBytes));
  const QCborValue content = b.value(QStringLiteral("content"));
  if (!content.isMap() || content.toCbor().size() > kMaxRecordBytes)
    return no(code::BadRecord, QStringLiteral("a record is a map of at most %1 bytes").arg(kMaxRecordBytes));
  if (!c->channels.contains(name)) return no(code::NotSubscribed, QStringLiteral("subscribe to the channel first"));
  Channel* ch = channels_.value(keyOf(peer->scope, name));
  User* u = c->user;
  if (isText(content.toMap())) {
    // Texts take turns kTextIntervalMs apart; one that comes a little early (jitter) keeps its
    // turn, and the turns after it stay where they were, so the rate never rises.
    const qint64 t = now();
    // As an example, take an interval of 1000 and a leeway of 200, with the next turn at 5000. A
    // text at 4850 passes and moves the turn to 6000, not 5850; one at 4700 is refused.
    if (t < u->nextText - kTextLeewayMs) return no(code::TextTooSoon, QStringLiteral("Please wait before sending another message."));
    u->nextText = std::max(t, u->nextText) + kTextIntervalMs;
  }
  // A cached standing will do here, unlike on subscribing, so a new name or shadow ban may take up
  // to this age to show.
  const auto& standing = standingOf(u, kStandingMaxAgeMs);
  QCborMap message;
  message.insert(QStringLiteral("sender"), peer->userId);
  // The directory's name goes before the one the session brought; when both are empty the field is
  // left out.
  const QString shown = standing && !standing->displayName.isEmpty() ? standing->displayName : peer->displayName;
  if (!shown.isEmpty()) message.insert(QStringLiteral("name"), shown);
  message.insert(QStringLiteral("content"), content);
  Outgoing item;
  item.channel = ch;
  item.message = message;
  item.from = c->id;
  item.fromUser = u->id;
  item.bytes = message.toCborValue().toCbor().size();
  item.shadow = standing && standing->shadowBanned;
  // A shadow-banned sender's record is not stored, so it cannot turn up later in anyone's history.
  item.store = ch->kept() && !item.shadow && history_;
  // Each record is counted here and taken off once, either in deliver() or, when it could not be
  // kept, in deliverSettled().
  ++ch->inFlight;
  if (!open_) {
    open_ = std::make_shared<Batch>();
    // Everything published in this turn of the loop goes to the store together.
    QTimer::singleShot(0, this, &ChatServer::flush);
  }
  open_->items.append(item);
}

void ChatServer::flush() {
  std::shared_ptr<Batch> batch = std::move(open_);
  open_.reset();
  if (!batch) return;
  // Queued before the store is asked, so the batch has its place even if the answer comes at once.
  // A batch with nothing to store settles immediately but still waits behind the earlier ones.
  queue_.push_back(batch);
  QList<services::ChatHistory::Record> records;
  for (const Outgoing& o : std::as_const(batch->items))
    if (o.store) records.append({o.channel->scope, o.channel->name, o.message});
  if (records.isEmpty()) return settle(batch, true);
  // The store may answer after this server is gone; the callback then does nothing.
  QPointer<ChatServer> alive(this);
  history_->keep(std::move(records), [alive, batch](bool stored) {
    if (alive) alive->settle(batch, stored);
  });
}

void ChatServer::settle(const std::shared_ptr<Batch>& batch, bool stored) {
  batch->settled = true;
  batch->stored = stored;
  deliverSettled();
}

void ChatServer::deliverSettled() {
  // In publish order, whatever order the store answers in; every batch ready now goes out
  // together: one frame per channel and subscriber, however many records (a busy server
  // writes each socket once for all that queued meanwhile).
  QList<Channel*> order;
  QHash<Channel*, QList<const Outgoing*>> byChannel;
  QList<std::shared_ptr<Batch>> ready;
  // If the second batch settles before the first, the loop stops at the front and sends nothing;
  // when the first settles, both go out in one pass.
  while (!queue_.empty() && queue_.front()->settled) {
    ready.append(queue_.front());
    queue_.pop_front();
    for (const Outgoing& o : std::as_const(ready.last()->items)) {
      // Only the records meant for the store fail with it; others in the same batch are still
      // delivered.
      if (o.store && !ready.last()->stored) {
        // Delivered means kept: what could not be kept is not sent, and its sender hears so.
        if (Peer* p = conns_.value(o.from))
          sendRefused(p, QStringLiteral("pub"), o.channel->name, code::NotKept,
                      QStringLiteral("the message could not be kept; try again"));
        --o.channel->inFlight;
        continue;
      }
      auto it = byChannel.find(o.channel);
      if (it == byChannel.end()) {
        it = byChannel.insert(o.channel, {});
        order.append(o.channel);
      }
      // These pointers stay valid because `ready` holds the batches and a flushed batch gets no
      // more items.
      it->append(&o);
    }
  }
  for (Channel* ch : std::as_const(order)) deliver(ch, byChannel.value(ch));
  // Channels are released only after all deliveries, and through a set: a channel with several
  // records must be checked once, since the first check may delete it.
  QSet<Channel*> touched;
  for (const auto& batch : std::as_const(ready))
    for (const Outgoing& o : std::as_const(batch->items)) touched.insert(o.channel);
  for (Channel* ch : std::as_const(touched)) forgetIfIdle(ch);
}

QList<QByteArray> ChatServer::msgsFrames(const QString& channel, const QList<KeptMessage>& messages) {
  // As many frames as it takes, each well inside what a client accepts.
  QList<QByteArray> frames;
  // Leaves room for the channel name and for what the frame adds around the messages.
  const qsizetype budget = relay::kMaxFrameBytes - 512 - channel.toUtf8().size();
  QCborArray msgs;
  qsizetype size = 0;
  auto close = [&] {
    if (msgs.isEmpty()) return;
    QCborMap body;
    body.insert(QStringLiteral("channel"), channel);
    body.insert(QStringLiteral("msgs"), msgs);
    frames.append(relay::encodeFrame(QStringLiteral("msgs"), body));
    msgs = QCborArray();
    size = 0;
  };
  for (const KeptMessage& k : messages) {
    // With a budget of 1000, records of 400, 500 and 300 bytes make two frames: 900, then 300. A
    // record over the budget goes alone, and an empty list gives no frame.
    if (size + k.bytes > budget) close();
    msgs.append(k.message);
    size += k.bytes;
  }
  close();
  return frames;
}

void ChatServer::deliver(Channel* ch, const QList<const Outgoing*>& items) {
  QList<KeptMessage> common;
  QSet<QString> shadowed;  // users with records that only they may see
  for (const Outgoing* o : items) {
    --ch->inFlight;
    if (o->shadow) {
      shadowed.insert(o->fromUser);
      continue;
    }
    common.append(KeptMessage{o->message, o->bytes});
    // Only stored records enter the history in memory, so it matches what loadHistory would read
    // from the store, cut to the same length.
    if (o->store) {
      ch->history.push_back(common.last());
      if (ch->history.size() > kMaxHistory) ch->history.removeFirst();
    }
  }
  // Each frame is made once for all the subscribers it goes to; the shared layer writes every
  // socket once for all that queued for it in this turn.
  auto framed = [](const QList<QByteArray>& cbor) {
    QList<relay::OutFrame> out;
    for (const QByteArray& f : cbor) out.append(relay::OutFrame::ofCbor(f));
    return out;
  };
  const QList<relay::OutFrame> frames = framed(msgsFrames(ch->name, common));
  auto write = [this](Peer* p, const QList<relay::OutFrame>& fs) {
    if (p->closing) return;
    for (const relay::OutFrame& f : fs) send(p, f);
  };
  for (Peer* p : std::as_const(ch->subscribers)) {
    if (!shadowed.contains(p->userId)) {
      write(p, frames);
      continue;
    }
    // A shadow-banned sender sees their own records among the others, as if they went out.
    QList<KeptMessage> own;
    // Matched by user id, so all of the sender's connections see the record, in its place among
    // the others. These frames are built apart for each such connection.
    for (const Outgoing* o : items)
      if (!o->shadow || o->fromUser == p->userId) own.append(KeptMessage{o->message, o->bytes});
    write(p, framed(msgsFrames(ch->name, own)));
  }
}

// Does two jobs on each tick: it frees users who have no connection and no waiting time left, then
// takes people off the channels of clans they no longer belong to.
void ChatServer::checkMembership() {
  const qint64 t = now();
  for (auto it = users_.begin(); it != users_.end();) {
    if ((*it)->peers.isEmpty() && (*it)->nextText <= t) {
      delete *it;
      it = users_.erase(it);
    } else {
      ++it;
    }
  }
  if (!directory_) return;
  // Collected first and acted on afterwards, because leave() changes the subscriber sets and may
  // delete a channel, which would break the walk over both.
  QList<QPair<Peer*, QString>> out;
  for (Channel* ch : std::as_const(channels_)) {
    if (ch->kind != Kind::Clan) continue;
    const std::optional<QSet<QString>> members = directory_->clanMembers(ch->clanId);
    if (!members) continue;  // the store failed: ask again next time
    for (Peer* p : std::as_const(ch->subscribers))
      if (!members->contains(p->userId)) out.append({p, ch->name});
  }
  for (const auto& [p, name] : std::as_const(out)) {
    leave(p, name);
    sendRefused(p, QStringLiteral("sub"), name, code::NotAMember, QStringLiteral("this channel is for the members of its clan"));
  }
}

}  // namespace corvane::chat
