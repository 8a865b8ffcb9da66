/*
 * Keeps the list of pending reminders in memory, sorted by due time, and mirrors it to a JSON file
 * so that it outlives the process. One single-shot timer serves the whole list: arm() sets it for
 * the first entry, and postDue() takes out what is due, saves, arms again and then posts. Each
 * change to the list must therefore keep the order and be followed by save() and arm(). Posting
 * goes to the replaceable poster if one is set, otherwise over D-Bus with the sound copied out of
 * the app's resources.
 */
#include "platform/notifications/desktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace corvane::platform::notifications {

namespace {
// The timer never waits longer than this before it looks again, so that a changed clock
// or a sleeping machine delays a reminder by at most this much.
constexpr qint64 kLongestWaitSeconds = 3600;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QJsonObject toJson(const DesktopNotifications::Entry& e) {
  return QJsonObject{{QStringLiteral("due"), e.due},
                     {QStringLiteral("alert"), e.notification.alert},
                     {QStringLiteral("badge"), e.notification.badge},
                     {QStringLiteral("sound"), e.notification.sound}};
}

std::optional<DesktopNotifications::Entry> fromJson(const QJsonValue& v) {
  const QJsonObject o = v.toObject();
  // An entry needs a numeric due time and a text alert, otherwise load() skips it and keeps the
  // others. A missing badge becomes 0 and a missing sound stays empty.
  if (!o.value(QStringLiteral("due")).isDouble() || !o.value(QStringLiteral("alert")).isString()) return std::nullopt;
  DesktopNotifications::Entry e;
  e.due = qint64(o.value(QStringLiteral("due")).toDouble());
  e.notification.alert = o.value(QStringLiteral("alert")).toString();
  e.notification.badge = o.value(QStringLiteral("badge")).toInt();
  e.notification.sound = o.value(QStringLiteral("sound")).toString();
  return e;
}
}  // namespace

DesktopNotifications::DesktopNotifications(const QString& folder, Clock clock, QObject* parent)
    : QObject(parent), folder_(folder), clock_(std::move(clock)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &DesktopNotifications::postDue);
  load();
  arm();
}

QString DesktopNotifications::scheduleFile(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("reminders.json"));
}

void DesktopNotifications::setFolder(const QString& folder) {
  // instance() calls this on each use, so an unchanged folder must not read the file again.
  if (folder == folder_) return;
  folder_ = folder;
  load();
  arm();
}

void DesktopNotifications::setClock(Clock clock) {
  clock_ = std::move(clock);
  // The wait was computed from the old clock. Entries the new clock puts in the past are not
  // dropped as in load(); they get a wait of 0 and are posted.
  arm();
}

void DesktopNotifications::setPoster(Poster poster) { poster_ = std::move(poster); }

qint64 DesktopNotifications::now() const {
  return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

void DesktopNotifications::load() {
  entries_.clear();
  QFile f(scheduleFile(folder_));
  if (!f.open(QIODevice::ReadOnly)) return;
  const QJsonArray list = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("reminders")).toArray();
  const qint64 t = now();
  int dropped = 0;
  for (const QJsonValue& v : list) {
    const auto e = fromJson(v);
    if (!e) continue;
    // An entry due exactly now counts as missed here, while postDue() would post it.
    if (e->due <= t) {
      ++dropped;
      continue;
    }
    entries_ << *e;
  }
  // arm() and postDue() look only at the front of the list, so the order in the file is not relied
  // on. The stable sort keeps entries with equal due times in their file order.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
  if (dropped > 0) {
    qInfo().noquote() << "Notifications:" << dropped << "reminder(s) fell due while the app was closed";
    save();
  }
}

void DesktopNotifications::save() const {
  if (folder_.isEmpty()) return;
  QDir().mkpath(folder_);
  QJsonArray list;
  for (const Entry& e : entries_) list.append(toJson(e));
  // QSaveFile replaces the old file only on commit(), so a failed write leaves the previous
  // schedule in place.
  QSaveFile f(scheduleFile(folder_));
  if (!f.open(QIODevice::WriteOnly) ||
      f.write(QJsonDocument(QJsonObject{{QStringLiteral("reminders"), list}}).toJson(QJsonDocument::Compact)) < 0 ||
      !f.commit())
    qWarning().noquote() << "Notifications: the schedule could not be written to" << f.fileName();
}

void DesktopNotifications::arm() {
  timer_.stop();
  if (entries_.isEmpty()) return;
  // A reminder 7200 s away waits 3600 s; postDue() then finds nothing due and arms again for the
  // rest. An overdue one gives 0 and fires on the next pass of the event loop. The upper limit
  // also keeps the milliseconds, at most 3600000, within int.
  const qint64 wait = std::clamp<qint64>(entries_.first().due - now(), 0, kLongestWaitSeconds);
  timer_.start(int(wait * 1000));
}

void DesktopNotifications::cancelAll() {
  entries_.clear();
  save();
  arm();
}

void DesktopNotifications::schedule(qint64 seconds, const Notification& notification) {
  Entry e{now() + std::max<qint64>(seconds, 0), notification};
  // upper_bound puts a new entry behind those with the same due time: adding 20 to 10, 20, 30
  // inserts it before 30. A negative delay counts as 0, so such a reminder is due at once.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), e.due,
                                   [](qint64 due, const Entry& x) { return due < x.due; });
  entries_.insert(at, e);
  save();
  arm();
}

void DesktopNotifications::postDue() {
  const qint64 t = now();
  QList<Notification> due;
  while (!entries_.isEmpty() && entries_.first().due <= t) due << entries_.takeFirst().notification;
  // The list is saved and the timer armed before anything is posted, so a poster that calls
  // schedule() or cancelAll() meets a finished state. The result of post() is not used: a reminder
  // that could not be shown is not tried again.
  if (!due.isEmpty()) save();
  arm();
  for (const Notification& n : due) post(n);
}

bool DesktopNotifications::post(const Notification& notification) {
  if (poster_) return poster_(notification);
  return postOverDBus(QDBusConnection::sessionBus(), notification, soundFileFor(notification.sound));
}

QString DesktopNotifications::soundFileFor(const QString& resource) const {
  if (resource.isEmpty() || folder_.isEmpty()) return {};
  // "sfx/cuckoo.wav" becomes "notification-cuckoo.wav" in the storage folder, copied once and
  // reused afterwards. An empty result means the reminder goes out without a sound hint.
  const QString target = QDir(folder_).filePath(QStringLiteral("notification-") + QFileInfo(resource).fileName());
  if (QFile::exists(target)) return target;
  QDir().mkpath(folder_);
  if (!QFile::copy(QStringLiteral(":/") + resource, target)) return {};
  return target;
}

bool DesktopNotifications::postOverDBus(const QDBusConnection& bus, const Notification& notification,
                                        const QString& soundFile) {
  if (!bus.isConnected()) {
    qInfo().noquote() << "Notifications: no session bus; the reminder is not shown:" << notification.alert;
    return false;
  }
  QVariantMap hints;
  if (!soundFile.isEmpty()) hints.insert(QStringLiteral("sound-file"), soundFile);
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  const QString app = QCoreApplication::applicationName();
  // The argument types must match the service's Notify signature, hence the explicit uint and int.
  // An id of 0 asks for a new notification instead of replacing one, and -1 leaves the display
  // time to the service.
  call << app << uint(0) << QString() << (app.isEmpty() ? notification.alert : app) << notification.alert
       << QStringList() << hints << int(-1);
  // The watcher has no parent and deletes itself once the answer is in. The call does not block,
  // so the true returned below means sent, not shown.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError())
      qInfo().noquote() << "Notifications: the desktop's notification service did not take the reminder:"
                        << reply.error().message();
    w->deleteLater();
  });
  return true;
}

LocalNotifications& instance(const QString& folder) {
  static DesktopNotifications* layer = new DesktopNotifications(folder);
  layer->setFolder(folder);
  return *layer;
}

}  // namespace corvane::platform::notifications
