/*
 * Loads a scene's QML by module name, puts it into the scene layer and retires the scene before
 * it; it also holds the wallpaper state that QML binds to. enter() makes every check that can fail
 * before it touches the current scene, so a false return leaves that scene on show. The scene
 * layer has to be set first, since it supplies the parent item, the size and the QML engine.
 * Setters store their new state before they emit, so a listener reads current values.
 */
#include "src/scenes/sceneManager.h"

#include <QDebug>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <cmath>

#include "src/appState.h"
#include "src/qmlRegistry.h"

namespace corvane {

namespace {
// A singleton handed to QML would otherwise belong to the engine and be deleted with it;
// CppOwnership keeps the shared instance alive.
void registerSceneManager() {
  qmlRegisterSingletonType<SceneManager>("Corvane", 1, 0, "SceneManager",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* {
                                           QObject* s = &SceneManager::instance();
                                           QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
                                           return s;
                                         });
}
CORVANE_QML_REGISTRAR(registerSceneManager);

QString tileResource(int n) { return QStringLiteral(":/gfx/bgTile-%1.png").arg(n); }

// setProperty() on an undeclared name would silently add a dynamic property, so views that lack
// the property are skipped.
void setIfDeclared(QObject* obj, const char* name, const QVariant& value) {
  if (obj->metaObject()->indexOfProperty(name) >= 0) obj->setProperty(name, value);
}
}  // namespace

SceneManager& SceneManager::instance() {
  static SceneManager* manager = new SceneManager;
  return *manager;
}

void SceneManager::setSceneLayer(QQuickItem* item) {
  if (sceneLayer_ == item) return;
  sceneLayer_ = item;
  emit layersChanged();
}

void SceneManager::setTopLayer(QQuickItem* item) {
  if (topLayer_ == item) return;
  topLayer_ = item;
  emit layersChanged();
}

// "src/scenes/launcher" becomes "qrc:/src/scenes/Launcher.qml". The pattern wants a lower-case
// first letter and no further slash, so a name cannot point into another folder.
QUrl SceneManager::viewFor(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^src/scenes/([a-z][A-Za-z0-9]*)$"));
  const auto m = re.match(name);
  if (!m.hasMatch()) return {};
  QString module = m.captured(1);
  module[0] = module[0].toUpper();
  return QUrl(QStringLiteral("qrc:/src/scenes/%1.qml").arg(module));
}

bool SceneManager::enter(const QString& name, const QVariant& params) {
  const QUrl view = viewFor(name);
  if (view.isEmpty()) {
    qWarning().noquote() << "Corvane: no scene is called" << name;
    return false;
  }
  // QFile wants the ":/src/..." form of a resource path, not the "qrc:" URL.
  if (!QFile::exists(QLatin1Char(':') + view.path())) {
    qWarning().noquote() << "Corvane: the view of scene" << name << "(" << view.toString()
                         << ") is missing from the app's resources";
    return false;
  }
  if (!sceneLayer_) {
    qWarning().noquote() << "Corvane: scene" << name << "cannot be entered before the scene layer exists";
    return false;
  }
  QQmlEngine* engine = qmlEngine(sceneLayer_);
  if (!engine) {
    qWarning().noquote() << "Corvane: the scene layer has no QML engine";
    return false;
  }
  QQmlComponent component(engine, view);
  if (component.isError()) {
    qWarning().noquote() << "Corvane: scene" << name << "does not load:" << component.errorString();
    return false;
  }
  // Creation is split in two: the name, params, parent and size set below are in place before
  // completeCreate() runs the componentComplete handlers, where LauncherScene, for one, starts.
  QObject* object = component.beginCreate(engine->rootContext());
  auto* scene = qobject_cast<QQuickItem*>(object);
  if (!scene) {
    qWarning().noquote() << "Corvane: scene" << name << "is not a visual item:" << component.errorString();
    delete object;
    return false;
  }
  setIfDeclared(scene, "sceneName", name);
  setIfDeclared(scene, "params", params);
  scene->setParentItem(sceneLayer_);
  scene->setSize(QSizeF(sceneLayer_->width(), sceneLayer_->height()));
  component.completeCreate();
  // A view without an objectName of its own gets the last part of its module name, such as
  // "launcher".
  if (scene->objectName().isEmpty()) scene->setObjectName(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));

  // The old scene goes at once from the screen; its objects are destroyed once the
  // event that led here (often a tap inside it) has finished.
  if (QQuickItem* old = current_) {
    old->setVisible(false);
    old->setParentItem(nullptr);
    old->deleteLater();
  }
  current_ = scene;
  currentName_ = name;
  emit sceneChanged();
  return true;
}

int SceneManager::wallpaperFromStored(const QVariant& stored) {
  switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      break;
    default:
      return 1;
  }
  const double v = stored.toDouble();
  // Written as a negated range so that NaN fails too. 3.0 passes as 3, while 2.5 and 10 fall back
  // to 1.
  if (!(v >= 1 && v <= 9) || v != std::floor(v)) return 1;
  return int(v);
}

bool SceneManager::setWallpaper(int n) {
  if (n < 1 || n > 9) {
    qWarning().noquote() << "Corvane: there is no wallpaper tile" << n;
    return false;
  }
  // The number is kept even when its image is missing: the source is then empty and the call still
  // returns true.
  wallpaper_ = n;
  if (QFile::exists(tileResource(n))) {
    wallpaperSource_ = QUrl(QStringLiteral("qrc") + tileResource(n));
  } else {
    qWarning().noquote() << "Corvane: the wallpaper tile" << QStringLiteral("gfx/bgTile-%1.png").arg(n)
                         << "is missing from the app's resources; the background stays plain";
    wallpaperSource_ = QUrl();
  }
  emit backgroundChanged();
  return true;
}

void SceneManager::createBackground(int wallpaper) {
  // Set before setWallpaper(), whose backgroundChanged signal also announces this flag.
  backgroundReady_ = true;
  if (!setWallpaper(wallpaper)) setWallpaper(1);
}

// Deletes the scene immediately, unlike enter(), so it must not be called from a handler running
// inside that scene.
void SceneManager::reset() {
  if (current_) {
    current_->setParentItem(nullptr);
    delete current_.data();
  }
  current_ = nullptr;
  currentName_.clear();
  backgroundReady_ = false;
  wallpaper_ = 1;
  wallpaperSource_ = QUrl();
  sceneLayer_ = nullptr;
  topLayer_ = nullptr;
  emit layersChanged();
  emit backgroundChanged();
  emit sceneChanged();
}

}  // namespace corvane
