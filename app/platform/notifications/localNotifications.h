#pragma once
// Our layer for the device's local notifications: cancel the app's pending ones, and
// schedule one after a delay with an alert text, a badge number and a sound. On Android
// and iOS it hands them to the platform, which shows them whether or not the app runs.
// On desktops the schedule is kept in the app's storage and a reminder that falls due
// while the app runs goes to the desktop's notification service.
#include <QString>

namespace corvane::platform::notifications {

struct Notification {
  QString alert;
  int badge = 0;
  // A sound of the app's resources, as its path there ("sfx/cuckoo.wav"); empty: none.
  QString sound;
  bool operator==(const Notification&) const = default;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  // Cancels every pending notification of the app.
  virtual void cancelAll() = 0;
  // Schedules one notification `seconds` from now.
  virtual void schedule(qint64 seconds, const Notification& notification) = 0;
};

// The platform's layer, made on first use. On desktops its schedule lives in `folder`
// (the app's storage); a later call with another folder moves it there (tests).
LocalNotifications& instance(const QString& folder);

}  // namespace corvane::platform::notifications
