#pragma once
// The scene layer: one full-screen scene at a time, entered by its module name
// ("src/scenes/launcher") with parameters; entering a scene removes the previous one,
// and with it every popup inserted into its view. Beneath the scenes lies BGGroup with
// the tiled wallpaper _BG; above them the top level, where popups that no caller
// inserts stay across scene changes.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>

namespace corvane {

class SceneManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* sceneLayer READ sceneLayer WRITE setSceneLayer NOTIFY layersChanged)
  Q_PROPERTY(QQuickItem* topLayer READ topLayer WRITE setTopLayer NOTIFY layersChanged)
  Q_PROPERTY(bool backgroundReady READ backgroundReady NOTIFY backgroundChanged)
  Q_PROPERTY(int wallpaper READ wallpaper NOTIFY backgroundChanged)
  Q_PROPERTY(QUrl wallpaperSource READ wallpaperSource NOTIFY backgroundChanged)
  Q_PROPERTY(QString currentName READ currentName NOTIFY sceneChanged)
  Q_PROPERTY(QQuickItem* currentScene READ currentScene NOTIFY sceneChanged)

 public:
  static SceneManager& instance();

  QQuickItem* sceneLayer() const { return sceneLayer_; }
  void setSceneLayer(QQuickItem* item);
  QQuickItem* topLayer() const { return topLayer_; }
  void setTopLayer(QQuickItem* item);

  // Enters the scene `name` (a module path under src/scenes) with `params`; the scene's
  // view is src/scenes/<Name>.qml. The previous scene is removed. A name that is not a
  // scene, or a view that does not load, leaves the current scene and says why.
  Q_INVOKABLE bool enter(const QString& name, const QVariant& params = QVariant());
  QString currentName() const { return currentName_; }
  QQuickItem* currentScene() const { return current_; }
  // The view file of a scene name, or an empty URL when the name is no scene's.
  static QUrl viewFor(const QString& name);

  // Creates BGGroup (once) with _BG filled with wallpaper tile `n`.
  void createBackground(int wallpaper);
  bool backgroundReady() const { return backgroundReady_; }
  int wallpaper() const { return wallpaper_; }
  QUrl wallpaperSource() const { return wallpaperSource_; }
  // Replaces _BG's fill (the wallpaper picker); tiles are 1 to 9.
  Q_INVOKABLE bool setWallpaper(int n);
  // Tile number to use for a stored wallpaper value: 1 when absent or not a tile.
  static int wallpaperFromStored(const QVariant& stored);

  // Back to a blank layer (tests).
  void reset();

 signals:
  void layersChanged();
  void backgroundChanged();
  void sceneChanged();

 private:
  SceneManager() = default;
  QPointer<QQuickItem> sceneLayer_;
  QPointer<QQuickItem> topLayer_;
  QPointer<QQuickItem> current_;
  QString currentName_;
  bool backgroundReady_ = false;
  int wallpaper_ = 1;
  QUrl wallpaperSource_;
};

}  // namespace corvane
