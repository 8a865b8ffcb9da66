#include "relay/reactor.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QCoreApplication>

namespace corvane::relay {

namespace {
thread_local Reactor* tReactor = nullptr;
constexpr int kBatch = 64;
// A turn handles at most this many batches, so that timers and other work get their share.
constexpr int kBatchesPerTurn = 32;
// Sockets written in a row before what arrived meanwhile is read.
constexpr int kFlushChunk = 64;
}  // namespace

Reactor* Reactor::hold() {
  if (!tReactor) tReactor = new Reactor;
  ++tReactor->holders_;
  return tReactor;
}

void Reactor::release(Reactor* r) {
  if (!r || --r->holders_ > 0) return;
  if (tReactor == r) tReactor = nullptr;
  delete r;
}

Reactor::Reactor() {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { turn(0, kBatchesPerTurn); });
}

Reactor::~Reactor() {
  delete notifier_;
  qDeleteAll(retired_);
  if (epoll_ >= 0) close(epoll_);
}

bool Reactor::add(int fd, Pollable* p, quint32 events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.ptr = p;
  return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
}

bool Reactor::modify(int fd, Pollable* p, quint32 events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.ptr = p;
  return epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void Reactor::remove(int fd) {
  epoll_event ev{};
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, &ev);
}

void Reactor::markDirty(Pollable* p) {
  if (p->dirty) return;
  p->dirty = true;
  dirty_.append(p);
  postEndOfTurn();
}

void Reactor::postEndOfTurn() {
  if (inTurn_ || flushPosted_) return;
  // Queued from a timer or another object: out on the loop's next pass.
  flushPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        flushPosted_ = false;
        if (!inTurn_) endTurn();
      },
      Qt::QueuedConnection);
}

int Reactor::onTurnEnd(std::function<void()> fn) {
  turnEnd_.append({nextHook_, std::move(fn)});
  return nextHook_++;
}

void Reactor::removeTurnEnd(int id) {
  for (qsizetype i = 0; i < turnEnd_.size(); ++i)
    if (turnEnd_[i].first == id) {
      turnEnd_.removeAt(i);
      return;
    }
}

void Reactor::retire(Pollable* p) {
  retired_.append(p);
  postEndOfTurn();
}

void Reactor::pollNow() {
  if (inTurn_) return;
  // Until nothing is left, within reason: a sweep after a long stall may find every
  // connection with something to read.
  turn(0, 256);
}

void Reactor::discard(Pollable* p) {
  if (p->dirty) dirty_.removeOne(p);
  p->dirty = false;
}

void Reactor::turn(int timeoutMs, int maxBatches) {
  inTurn_ = true;
  epoll_event events[kBatch];
  for (int b = 0; b < maxBatches; ++b) {
    const int n = epoll_wait(epoll_, events, kBatch, b == 0 ? timeoutMs : 0);
    for (int i = 0; i < n; ++i) {
      auto* p = static_cast<Pollable*>(events[i].data.ptr);
      // A descriptor retired earlier in this batch may still have its event here.
      if (retired_.contains(p)) continue;
      p->ready(events[i].events);
    }
    // What this batch queued goes out before the next is read: an event waits for the
    // handling of at most a batch's worth of others.
    endTurn();
    if (n < kBatch) break;
  }
  inTurn_ = false;
}

void Reactor::runHooks() {
  for (qsizetype i = 0; i < turnEnd_.size(); ++i) turnEnd_[i].second();
}

void Reactor::flushDirty(bool interleave) {
  QList<Pollable*> now;
  now.swap(dirty_);
  for (qsizetype i = 0; i < now.size(); ++i) {
    Pollable* p = now[i];
    p->dirty = false;
    if (!retired_.contains(p)) p->flush();
    // A long flush (a channel's text to its many subscribers) lets what arrived meanwhile
    // through between its chunks: a table's event does not wait for all of it.
    if (interleave && (i + 1) % kFlushChunk == 0 && i + 1 < now.size()) readBetween();
  }
}

void Reactor::readBetween() {
  epoll_event events[kBatch];
  const int n = epoll_wait(epoll_, events, kBatch, 0);
  for (int i = 0; i < n; ++i) {
    auto* p = static_cast<Pollable*>(events[i].data.ptr);
    if (!retired_.contains(p)) p->ready(events[i].events);
  }
  runHooks();
  flushDirty(false);
}

void Reactor::endTurn() {
  const bool wasInTurn = inTurn_;
  inTurn_ = true;
  // Hooks may queue more, and a failed write may make a role send to others.
  do {
    runHooks();
    flushDirty(true);
  } while (!dirty_.isEmpty());
  qDeleteAll(retired_);
  retired_.clear();
  inTurn_ = wasInTurn;
}

}  // namespace corvane::relay
