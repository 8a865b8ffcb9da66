#pragma once
// An event dispatcher for the relay's process on Linux that waits with epoll, so the
// cost of a wake-up does not grow with the number of open connections (the stock
// dispatchers poll every socket on every wake-up). Install it before the
// QCoreApplication is made: corvane::relay::installEpollDispatcher().
#include <QAbstractEventDispatcher>
#include <QHash>
#include <QList>
#include <map>

namespace corvane::relay {

#ifdef __linux__
class EpollDispatcher : public QAbstractEventDispatcher {
  Q_OBJECT
 public:
  explicit EpollDispatcher(QObject* parent = nullptr);
  ~EpollDispatcher() override;

  bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
  void registerSocketNotifier(QSocketNotifier* notifier) override;
  void unregisterSocketNotifier(QSocketNotifier* notifier) override;
  void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
  bool unregisterTimer(int timerId) override;
  bool unregisterTimers(QObject* object) override;
  QList<TimerInfo> registeredTimers(QObject* object) const override;
  int remainingTime(int timerId) override;
  void wakeUp() override;
  void interrupt() override;

 private:
  struct Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    QSocketNotifier* exception = nullptr;
    quint32 mask = 0;
    bool added = false;
  };
  struct Timer {
    qint64 interval;
    Qt::TimerType type;
    QObject* object;
    qint64 deadline;
    bool firing = false;
  };
  void update(qintptr fd, Watch& w);
  void applyChanges();
  bool fireTimers();
  int waitTimeout() const;

  int epoll_ = -1;
  int wake_ = -1;
  QHash<qintptr, Watch> watches_;
  QList<qintptr> dirty_;  // changed since the last wait; applied just before it
  QHash<int, Timer> timers_;
  std::multimap<qint64, int> due_;  // deadline -> timer id
  QAtomicInt interrupted_;
};
#endif

// Makes the next QCoreApplication of this thread use the epoll dispatcher (Linux; elsewhere
// it does nothing).
void installEpollDispatcher();

}  // namespace corvane::relay
