// Local notifications on iOS: the user notification centre keeps and shows them, whether
// or not the app runs. Built for iOS only.
#import <UserNotifications/UserNotifications.h>

#include <QString>

#include "platform/notifications/localNotifications.h"

namespace corvane::platform::notifications {

namespace {
class IosNotifications : public LocalNotifications {
 public:
  IosNotifications() {
    // The kinds asked for once; the player's answer decides what is shown.
    [[UNUserNotificationCenter currentNotificationCenter]
        requestAuthorizationWithOptions:(UNAuthorizationOptionBadge | UNAuthorizationOptionSound |
                                         UNAuthorizationOptionAlert)
                      completionHandler:^(BOOL, NSError*) {
                      }];
  }
  void cancelAll() override {
    [[UNUserNotificationCenter currentNotificationCenter] removeAllPendingNotificationRequests];
  }
  void schedule(qint64 seconds, const Notification& n) override {
    UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
    content.body = n.alert.toNSString();
    content.badge = @(n.badge);
    if (!n.sound.isEmpty()) {
      // The sound ships in the app bundle under its file name.
      const QString file = n.sound.mid(n.sound.lastIndexOf(QLatin1Char('/')) + 1);
      content.sound = [UNNotificationSound soundNamed:file.toNSString()];
    }
    UNTimeIntervalNotificationTrigger* trigger =
        [UNTimeIntervalNotificationTrigger triggerWithTimeInterval:(seconds > 0 ? seconds : 1) repeats:NO];
    UNNotificationRequest* request =
        [UNNotificationRequest requestWithIdentifier:[[NSUUID UUID] UUIDString] content:content trigger:trigger];
    [[UNUserNotificationCenter currentNotificationCenter] addNotificationRequest:request withCompletionHandler:nil];
  }
};
}  // namespace

LocalNotifications& instance(const QString&) {
  static IosNotifications layer;
  return layer;
}

}  // namespace corvane::platform::notifications
