/*
 * Runs the app's start in two steps joined by a timer. The first, begin, shows the logo, arms the
 * timer and clears the rejoin entries; the second, afterLogo, hides the logo, builds the
 * background and enters the launcher. QML sees the same single instance as the C++ code and
 * follows the logo through its change signal.
 */
#include "startup.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QQmlEngine>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/qmlRegistry.h"
#include "src/scenes/launcher.h"
#include "src/scenes/sceneManager.h"
#include "src/com/storedNames.h"

namespace corvane {

namespace {
constexpr const char* kLogo = ":/gfx/quillmereLogo.png";

void registerStartup() {
  qmlRegisterSingletonType<Startup>("Corvane", 1, 0, "Startup", [](QQmlEngine*, QJSEngine*) -> QObject* {
    QObject* s = &Startup::instance();
    // Without this the QML engine would own the singleton and delete it along with itself.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
  });
}
CORVANE_QML_REGISTRAR(registerStartup);
}  // namespace

Startup& Startup::instance() {
  static Startup* s = new Startup;
  return *s;
}

QString Startup::platformName() {
#if defined(Q_OS_ANDROID)
  return QStringLiteral("android");
#elif defined(Q_OS_IOS)
  return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
  return QStringLiteral("win32");
#else
  return QStringLiteral("linux");
#endif
}

QString Startup::environmentName() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
  return QStringLiteral("device");
#else
  // A desktop run stands in for the phone: the development simulator.
  return QStringLiteral("simulator");
#endif
}

void Startup::fillAppState(const config::ContentArea& area) {
  AppState::instance().startUp(area, platformName(), environmentName(),
                               QDateTime::currentSecsSinceEpoch());
}

void Startup::begin(int logoMs) {
  finished_ = false;
  if (QFile::exists(QString::fromLatin1(kLogo))) {
    // QFile takes ":/gfx/..." while a QUrl needs "qrc:/gfx/...", hence the prefix.
    logoSource_ = QUrl(QStringLiteral("qrc") + QString::fromLatin1(kLogo));
  } else {
    qWarning().noquote() << "Corvane: the brand logo gfx/quillmereLogo.png is missing from the app's"
                            " resources; start-up goes on without it";
    logoSource_ = QUrl();
  }
  // Set even when the image is missing, so the sequence and its timing stay the same.
  logoVisible_ = true;
  emit logoChanged();

  timer_.stop();
  // A second call would otherwise connect afterLogo twice and run it twice per timeout.
  timer_.disconnect(this);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5 % early
  timer_.setInterval(logoMs);
  connect(&timer_, &QTimer::timeout, this, &Startup::afterLogo);
  timer_.start();

  saveTable::saveTable(QVariant(), stored::kGameRejoinName);
  saveTable::saveTable(QVariant(), stored::kGameRejoinTime);
}

void Startup::afterLogo() {
  logoVisible_ = false;
  emit logoChanged();
  SceneManager& scenes = SceneManager::instance();
  scenes.createBackground(
      SceneManager::wallpaperFromStored(saveTable::loadTable(stored::kWallpaper)));
  scenes.enter(QString::fromLatin1(LauncherScene::kName));
  // Set before the signal, so its receivers already see finished() as true.
  finished_ = true;
  emit launcherEntered();
}

}  // namespace corvane
