// Local notifications on Android: the schedule goes to the system's alarm service through
// the app's Java side (android/Reminders.java), which posts each reminder when it falls
// due, whether or not the app runs. Built for Android only.
#include <QCoreApplication>
#include <QJniObject>

#include "platform/notifications/localNotifications.h"

namespace corvane::platform::notifications {

namespace {
constexpr const char* kJavaClass = "com/tavisk/corvane/Reminders";

class AndroidNotifications : public LocalNotifications {
 public:
  void cancelAll() override {
    QJniObject::callStaticMethod<void>(kJavaClass, "cancelAll", "(Landroid/content/Context;)V", context().object());
  }
  void schedule(qint64 seconds, const Notification& n) override {
    QJniObject::callStaticMethod<void>(
        kJavaClass, "schedule", "(Landroid/content/Context;JLjava/lang/String;ILjava/lang/String;)V",
        context().object(), jlong(seconds * 1000), QJniObject::fromString(n.alert).object<jstring>(), jint(n.badge),
        QJniObject::fromString(soundName(n.sound)).object<jstring>());
  }

 private:
  static QJniObject context() { return QNativeInterface::QAndroidApplication::context(); }
  // A raw resource's name: the file name without folder or extension ("sfx/cuckoo.wav" -> "cuckoo").
  static QString soundName(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.left(name.lastIndexOf(QLatin1Char('.')));
  }
};
}  // namespace

LocalNotifications& instance(const QString&) {
  static AndroidNotifications layer;
  return layer;
}

}  // namespace corvane::platform::notifications
