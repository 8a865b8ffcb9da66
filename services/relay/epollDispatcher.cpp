/*
 * Waits for socket readiness, timer deadlines and wake-ups in one epoll_wait and delivers the
 * first two as Qt events. Registering a notifier records it in watches_ and queues its descriptor
 * in dirty_; processEvents turns that queue into epoll_ctl calls just before it waits. Timers sit
 * in two structures that must agree: timers_ by id, and due_ by deadline, whose first entry bounds
 * the wait. Wake-ups arrive through an eventfd in the same epoll set. Outside Linux, installing
 * does nothing.
 */
#include "relay/epollDispatcher.h"

#ifdef __linux__

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>

namespace corvane::relay {

namespace {
// The monotonic clock keeps deadlines in place when the system time is set.
qint64 nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
// No descriptor is negative, so this key tells the eventfd's events from those of sockets.
constexpr qintptr kWakeKey = -1;
}  // namespace

EpollDispatcher::EpollDispatcher(QObject* parent) : QAbstractEventDispatcher(parent) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = quint64(kWakeKey);
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
}

EpollDispatcher::~EpollDispatcher() {
  if (wake_ >= 0) close(wake_);
  if (epoll_ >= 0) close(epoll_);
}

// Notifiers are switched on and off around every write; the kernel hears only of the
// net change, once per wait, so an on-and-off within one pass costs no system call.
void EpollDispatcher::update(qintptr fd, Watch& w) {
  if (w.read || w.write || w.exception) {
    // A descriptor may be queued several times; after its first turn in applyChanges the mask
    // matches and the repeats cost nothing.
    dirty_.append(fd);
    return;
  }
  // The last notifier of a descriptor goes at once: its number may be closed and handed
  // to a new socket before the next wait, and must not meet this watch then.
  if (w.added) {
    epoll_event ev{};
    epoll_ctl(epoll_, EPOLL_CTL_DEL, int(fd), &ev);
  }
  // The descriptor may still stand in dirty_, where applyChanges skips it for want of a watch. The
  // reference w is dead from here on.
  watches_.remove(fd);
}

void EpollDispatcher::applyChanges() {
  for (qintptr fd : std::as_const(dirty_)) {
    auto it = watches_.find(fd);
    if (it == watches_.end()) continue;
    Watch& w = *it;
    quint32 mask = 0;
    if (w.read) mask |= EPOLLIN;
    if (w.write) mask |= EPOLLOUT;
    if (w.exception) mask |= EPOLLPRI;
    epoll_event ev{};
    ev.events = mask;
    ev.data.u64 = quint64(fd);
    if (mask == 0) {
      if (w.added) epoll_ctl(epoll_, EPOLL_CTL_DEL, int(fd), &ev);  // fails harmlessly once closed
      watches_.erase(it);
      continue;
    }
    // With reading on, a write notifier switched on and off again leaves EPOLLIN on both sides, so
    // the kernel is not called.
    if (w.added && mask == w.mask) continue;
    // A closed descriptor leaves epoll by itself and its number may come back for a new
    // socket, so a failed change is retried as an addition.
    if (!w.added || epoll_ctl(epoll_, EPOLL_CTL_MOD, int(fd), &ev) != 0) {
      // EEXIST means the descriptor is in the set after all, so it is modified instead. If that
      // fails too, added is false and the next change tries the addition again.
      w.added = epoll_ctl(epoll_, EPOLL_CTL_ADD, int(fd), &ev) == 0 ||
                (errno == EEXIST && epoll_ctl(epoll_, EPOLL_CTL_MOD, int(fd), &ev) == 0);
    }
    w.mask = mask;
  }
  dirty_.clear();
}

void EpollDispatcher::registerSocketNotifier(QSocketNotifier* n) {
  Watch& w = watches_[n->socket()];
  switch (n->type()) {
    case QSocketNotifier::Read: w.read = n; break;
    case QSocketNotifier::Write: w.write = n; break;
    case QSocketNotifier::Exception: w.exception = n; break;
  }
  update(n->socket(), w);
}

void EpollDispatcher::unregisterSocketNotifier(QSocketNotifier* n) {
  auto it = watches_.find(n->socket());
  if (it == watches_.end()) return;
  Watch& w = *it;
  // Comparing pointers keeps a notifier that has been replaced from clearing its successor.
  if (w.read == n) w.read = nullptr;
  if (w.write == n) w.write = nullptr;
  if (w.exception == n) w.exception = nullptr;
  update(n->socket(), w);
}

void EpollDispatcher::registerTimer(int id, qint64 interval, Qt::TimerType type, QObject* object) {
  const qint64 deadline = nowMs() + interval;
  timers_.insert(id, Timer{interval, type, object, deadline});
  due_.emplace(deadline, id);
}

bool EpollDispatcher::unregisterTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  // Timers may share a deadline, so the id picks the entry to erase. This relies on it->deadline
  // being the key used in due_.
  auto range = due_.equal_range(it->deadline);
  for (auto d = range.first; d != range.second; ++d)
    if (d->second == id) {
      due_.erase(d);
      break;
    }
  timers_.erase(it);
  return true;
}

bool EpollDispatcher::unregisterTimers(QObject* object) {
  // The ids are gathered first because unregisterTimer erases from timers_, which would upset the
  // iteration.
  QList<int> ids;
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->object == object) ids.append(it.key());
  for (int id : ids) unregisterTimer(id);
  return !ids.isEmpty();
}

QList<QAbstractEventDispatcher::TimerInfo> EpollDispatcher::registeredTimers(QObject* object) const {
  QList<TimerInfo> out;
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->object == object) out.append(TimerInfo(it.key(), int(it->interval), it->type));
  return out;
}

int EpollDispatcher::remainingTime(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return -1;
  return int(qMax<qint64>(0, it->deadline - nowMs()));
}

void EpollDispatcher::wakeUp() {
  // The eventfd adds up writes until it is read, so a wake-up sent before the wait begins still
  // ends it at once, and several merge into one.
  const quint64 one = 1;
  [[maybe_unused]] const auto r = write(wake_, &one, sizeof one);
}

void EpollDispatcher::interrupt() {
  interrupted_.storeRelaxed(1);
  wakeUp();
}

int EpollDispatcher::waitTimeout() const {
  if (due_.empty()) return -1;
  // An overdue timer gives 0. The cap of one day keeps the value within int; a longer wait just
  // ends early and the next pass computes the rest.
  return int(std::clamp<qint64>(due_.begin()->first - nowMs(), 0, 24 * 3600 * 1000));
}

bool EpollDispatcher::fireTimers() {
  const qint64 now = nowMs();
  QList<int> ready;
  // The ids are copied because rescheduling and the handlers change due_.
  for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it) ready.append(it->second);
  for (int id : ready) {
    auto it = timers_.find(id);
    // An earlier handler may have removed this timer, and firing stops an event loop nested in a
    // handler from delivering the same timer again.
    if (it == timers_.end() || it->firing) continue;
    // Reschedule before delivery: the handler may stop or restart the timer.
    auto range = due_.equal_range(it->deadline);
    for (auto d = range.first; d != range.second; ++d)
      if (d->second == id) {
        due_.erase(d);
        break;
      }
    // With interval 100 and deadline 1000, firing at 1030 gives 1100, which keeps the rhythm.
    // Firing at 1250 gives 1251, so missed ticks merge into one. Interval 0 gives now, due again
    // on the next pass.
    it->deadline = qMax(it->deadline + it->interval, now + (it->interval > 0 ? 1 : 0));
    if (it->deadline < now) it->deadline = now + it->interval;
    due_.emplace(it->deadline, id);
    it->firing = true;
    QObject* target = it->object;
    QTimerEvent e(id);
    QCoreApplication::sendEvent(target, &e);
    // The handler may have changed timers_, so the old iterator cannot be used.
    auto again = timers_.find(id);
    if (again != timers_.end()) again->firing = false;
  }
  return !ready.isEmpty();
}

bool EpollDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
  interrupted_.storeRelaxed(0);
  emit awake();
  QCoreApplication::sendPostedEvents();
  bool did = false;
  // Read after the posted events, so that an interrupt made by one of their handlers turns the
  // wait into a mere poll.
  const bool mayWait = (flags & QEventLoop::WaitForMoreEvents) && !interrupted_.loadRelaxed();
  applyChanges();
  int timeout = mayWait ? waitTimeout() : 0;
  if (mayWait) emit aboutToBlock();
  epoll_event events[512];
  const int n = epoll_wait(epoll_, events, 512, timeout);
  emit awake();
  // When epoll_wait fails, as on a signal, n is -1: the loop is skipped and timers still get their
  // turn.
  for (int i = 0; i < n; ++i) {
    const qintptr fd = qintptr(qint64(events[i].data.u64));
    if (fd == kWakeKey) {
      quint64 v;
      // One read resets the counter; left unread, it would end every later wait at once.
      [[maybe_unused]] const auto r = read(wake_, &v, sizeof v);
      continue;
    }
    // Epoll is level-triggered here, so skipped readiness is reported again by the next wait.
    if (flags & QEventLoop::ExcludeSocketNotifiers) continue;
    const quint32 got = events[i].events;
    // The kernel reports these two unasked. Both the read and the write notifier are told, so
    // whichever is registered meets the failure.
    const bool broken = got & (EPOLLERR | EPOLLHUP);
    // Look the notifiers up again before each delivery: a handler may remove them.
    for (QSocketNotifier::Type t : {QSocketNotifier::Read, QSocketNotifier::Write, QSocketNotifier::Exception}) {
      auto it = watches_.find(fd);
      if (it == watches_.end()) break;
      QSocketNotifier* sn = nullptr;
      if (t == QSocketNotifier::Read && (got & EPOLLIN || broken)) sn = it->read;
      if (t == QSocketNotifier::Write && (got & EPOLLOUT || broken)) sn = it->write;
      if (t == QSocketNotifier::Exception && (got & EPOLLPRI)) sn = it->exception;
      if (!sn) continue;
      QEvent activate(QEvent::SockAct);
      QCoreApplication::sendEvent(sn, &activate);
      did = true;
    }
  }
  if (!(flags & QEventLoop::X11ExcludeTimers) && fireTimers()) did = true;
  return did || n > 0;
}

void installEpollDispatcher() { QCoreApplication::setEventDispatcher(new EpollDispatcher); }

}  // namespace corvane::relay

#else
// Elsewhere the stock dispatcher serves.
namespace corvane::relay {
void installEpollDispatcher() {}
}  // namespace corvane::relay
#endif
