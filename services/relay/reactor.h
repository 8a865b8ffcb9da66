#pragma once
// The relay's sockets on one thread: one epoll set for all of them, watched by a single
// notifier of the thread's event loop, so that a turn costs the same however many
// connections are open. What the roles queue during a turn goes out at its end, one
// write per socket, after the roles' own end-of-turn work.
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace corvane::relay {

class Reactor;

// Anything with a descriptor in the set.
class Pollable {
 public:
  virtual ~Pollable() = default;
  virtual void ready(quint32 events) = 0;
  // Called at the end of the turn for what asked for it (markDirty).
  virtual void flush() {}
  bool dirty = false;
};

class Reactor : public QObject {
  Q_OBJECT
 public:
  // The thread's reactor while anyone holds it; made by the first hold.
  static Reactor* hold();
  static void release(Reactor* r);

  bool add(int fd, Pollable* p, quint32 events);
  bool modify(int fd, Pollable* p, quint32 events);
  void remove(int fd);
  // `p` is flushed at the end of this turn (or of the next one, when outside a turn).
  void markDirty(Pollable* p);
  // Runs before every end-of-turn flush; the id removes it.
  int onTurnEnd(std::function<void()> fn);
  // Something for the end-of-turn work came up: a turn ends soon, also when none runs now.
  void needEndOfTurn() { postEndOfTurn(); }
  void removeTurnEnd(int id);
  // Handles whatever the sockets have ready now, without waiting: the keep-alive sweep
  // reads what arrived while the thread was busy before it judges a connection silent.
  void pollNow();
  // `p` is deleted once nothing in this turn can still reach it.
  void retire(Pollable* p);
  // `p` is about to be deleted by its owner: no flush may reach it.
  void discard(Pollable* p);

 private:
  Reactor();
  ~Reactor() override;
  void turn(int timeoutMs, int maxBatches);
  void endTurn();
  void postEndOfTurn();
  void runHooks();
  void flushDirty(bool interleave);
  void readBetween();

  int epoll_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QList<Pollable*> dirty_;
  QList<Pollable*> retired_;
  QList<std::pair<int, std::function<void()>>> turnEnd_;
  int nextHook_ = 1;
  bool inTurn_ = false;
  bool flushPosted_ = false;
  int holders_ = 0;
};

}  // namespace corvane::relay
