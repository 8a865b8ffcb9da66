#pragma once
// The launcher scene's controller: the start menu, the auto-login from the stored
// credentials, the clan call, the connect gate (room progress + chat progress = 9) with
// its 20000 ms watchdog, the connect alert, the rejoin visit and the guest start. Built
// fresh on every entry; the scene is destroyed on every exit.
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <functional>

#include "src/com/saveTable.h"

namespace corvane {

// `reconnect`: the name of a room to rejoin, or false (also when no record is given).
struct LauncherSceneParams {
  QString reconnect;  // empty: a normal start
  static LauncherSceneParams from(const QVariant& params);
};

class LauncherScene;

// What the launcher does to the world outside it. The defaults drive the shared room and
// chat clients and the scene layer; tests put their own in.
struct LauncherLinks {
  // Fills the clients' onStateChange and onError slots with the gate's handlers.
  std::function<void(LauncherScene*)> installHandlers;
  // setUserId (with the session ticket), setLocalActorName, connectToRegion.
  std::function<void(const QString& id, const QString& name, const QString& ticket, const QString& region)> connectRoom;
  std::function<void(const QString& id, const QString& ticket)> startChat;
  // The chat client is connected already (kept from a rejoin visit that started it).
  std::function<bool()> chatConnected;
  std::function<void()> disconnectRoom;
  std::function<void()> disconnectChat;
  std::function<bool(const QString& scene, const QVariant& params)> enterScene;
  // Whether the launcher's view is the scene on show.
  std::function<bool(const LauncherScene*)> isCurrent;
  std::function<void(int repeats)> firework;
  static LauncherLinks defaults();
};

class LauncherScene : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QVariant params READ params WRITE setParams NOTIFY paramsChanged)
  Q_PROPERTY(QString rejoinRoom READ rejoinRoom NOTIFY paramsChanged)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY menuChanged)
  Q_PROPERTY(bool pulsing READ pulsing NOTIFY pulsingChanged)
  Q_PROPERTY(QString idLabel READ idLabel NOTIFY idLabelChanged)
  Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
  Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY paramsChanged)

 public:
  static constexpr const char* kName = "src/scenes/launcher";
  static constexpr int kWatchdogMs = 20000;
  static constexpr int kChatConnected = 4;
  explicit LauncherScene(QObject* parent = nullptr);
  ~LauncherScene() override;

  static QString name() { return QString::fromLatin1(kName); }
  QVariant params() const { return params_; }
  void setParams(const QVariant& params);
  QString rejoinRoom() const { return parsed_.reconnect; }
  QString panelTitle() const;
  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* v);

  bool menuVisible() const { return menuVisible_; }
  bool pulsing() const { return pulsing_; }
  QString idLabel() const { return idLabel_; }
  QString versionLabel() const;

  // Builds the scene (once): in QML when the view has set every property.
  Q_INVOKABLE void start();
  void classBegin() override {}
  void componentComplete() override { start(); }

  // The text table.
  Q_INVOKABLE QString text(const QString& key) const;
  // Start menu entries.
  Q_INVOKABLE void joinNowPressed();
  Q_INVOKABLE void loginPressed();
  Q_INVOKABLE void guestPressed();
  Q_INVOKABLE void codeOfConductPressed();

  // The gate's handlers (the clients' slots call these).
  void roomStateChanged(int state);
  void roomError(int code);
  void chatStateChanged(int state);
  void chatError(int code);
  // The watchdog's timeout.
  void watchdogFired();

  // For tests and the view.
  bool signedIn() const { return signedIn_; }
  bool failureShown() const { return failureShown_; }
  bool watchdogArmed() const { return watchdog_.isActive(); }
  int roomProgress() const { return roomProgress_; }
  int chatProgress() const { return chatProgress_; }
  bool autoLoginSent() const { return autoLoginSent_; }

  // Tests replace the outside world; an empty set restores the defaults.
  static void setLinks(const LauncherLinks& links);
  static LauncherLinks& links();

 signals:
  void paramsChanged();
  void viewChanged();
  void menuChanged();
  void pulsingChanged();
  void idLabelChanged();

 private:
  void enterScene();
  void passwordRead(const saveTable::CredentialRead& read);
  void autoLogin(const QString& password);
  void applyAutoLoginReply(const QJsonObject& reply);
  void signedInWith(const QString& id, const QString& name, bool registered);
  void startConnections();
  void startChat(const QString& id);
  void updateConnectProgress();
  void reportConnectFailure();
  void startGuestGame();
  void armWatchdog();
  void leave(const QString& scene, const QVariant& params);
  bool isCurrent() const;
  void setMenuVisible(bool v);
  void setPulsing(bool p);
  void showIdLabel(const QString& id);

  QVariant params_;
  LauncherSceneParams parsed_;
  QPointer<QQuickItem> view_;
  bool entered_ = false;
  bool left_ = false;
  bool menuVisible_ = false;
  bool pulsing_ = false;
  QString idLabel_;
  bool signedIn_ = false;
  bool failureShown_ = false;
  bool autoLoginSent_ = false;
  int roomProgress_ = 0;
  int chatProgress_ = 0;
  QString actorName_;
  QTimer watchdog_;
};

}  // namespace corvane
