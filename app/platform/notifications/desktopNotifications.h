#pragma once
// Local notifications on a desktop: the schedule is a file in the app's storage, kept
// across runs, and a reminder that falls due while the app runs is posted to the
// desktop's notification service (org.freedesktop.Notifications on the session bus).
// Reminders that fell due while no app ran are dropped when the schedule is read: a
// reminder to come back is no use to a player who is already here.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "platform/notifications/localNotifications.h"

namespace corvane::platform::notifications {

class DesktopNotifications : public QObject, public LocalNotifications {
  Q_OBJECT
 public:
  struct Entry {
    qint64 due = 0;  // seconds since the epoch
    Notification notification;
    bool operator==(const Entry&) const = default;
  };
  // Seconds since the epoch.
  using Clock = std::function<qint64()>;
  // Shows one notification; false when nothing could take it.
  using Poster = std::function<bool(const Notification&)>;

  // The schedule of `folder`, read at once; the clock is the device's unless given.
  explicit DesktopNotifications(const QString& folder, Clock clock = {}, QObject* parent = nullptr);

  QString folder() const { return folder_; }
  // Reads the schedule kept in another folder (the timer follows it).
  void setFolder(const QString& folder);
  void setClock(Clock clock);
  // Where due reminders go: the session bus's notification service unless replaced.
  void setPoster(Poster poster);

  void cancelAll() override;
  void schedule(qint64 seconds, const Notification& notification) override;

  // Pending reminders, earliest first.
  QList<Entry> pending() const { return entries_; }
  // Posts every reminder that is due by now, keeps the rest, and sets the timer for the next.
  void postDue();
  // When the timer will next look, in ms; -1 when nothing is pending.
  int nextCheckMs() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

  // The file that holds the schedule of `folder`.
  static QString scheduleFile(const QString& folder);
  // Sends the notification to org.freedesktop.Notifications on `bus`, the sound given as a
  // file the service can play. False when the bus is not there; a service that is missing
  // or refuses only writes a console line when its answer comes.
  static bool postOverDBus(const QDBusConnection& bus, const Notification& notification,
                           const QString& soundFile);

 private:
  void load();
  void save() const;
  void arm();
  qint64 now() const;
  bool post(const Notification& notification);
  // A resource sound copied out to the storage folder, where the service can read it.
  QString soundFileFor(const QString& resource) const;

  QString folder_;
  QList<Entry> entries_;
  Clock clock_;
  Poster poster_;
  QTimer timer_;
};

}  // namespace corvane::platform::notifications
