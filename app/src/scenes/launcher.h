#pragma once
// The launcher scene's controller. Start-up enters it with no parameters; the table
// scene returns to it with a LauncherSceneParams record. What the launcher does on entry
// (sign-in, the connect gate, guest play) is built on top of this.
#include <QObject>
#include <QVariant>

namespace corvane {

// `reconnect`: the name of a room to rejoin, or false (also when no record is given).
struct LauncherSceneParams {
  QString reconnect;  // empty: a normal start
  static LauncherSceneParams from(const QVariant& params);
};

class LauncherScene : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QVariant params READ params WRITE setParams NOTIFY paramsChanged)
  Q_PROPERTY(QString rejoinRoom READ rejoinRoom NOTIFY paramsChanged)

 public:
  static constexpr const char* kName = "src/scenes/launcher";
  explicit LauncherScene(QObject* parent = nullptr) : QObject(parent) {}

  static QString name() { return QString::fromLatin1(kName); }
  QVariant params() const { return params_; }
  void setParams(const QVariant& params);
  QString rejoinRoom() const { return parsed_.reconnect; }

 signals:
  void paramsChanged();

 private:
  QVariant params_;
  LauncherSceneParams parsed_;
};

}  // namespace corvane
