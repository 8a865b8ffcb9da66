#pragma once
// The start-up sequence of the app: fills the app state, shows the brand logo, clears
// the rejoin names, and after 1500 ms lays the wallpaper and enters the launcher.
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "config.h"

namespace corvane {

class Startup : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool logoVisible READ logoVisible NOTIFY logoChanged)
  Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY logoChanged)

 public:
  static constexpr int kLogoMs = 1500;
  static Startup& instance();

  // The device platform and environment as the app names them.
  static QString platformName();
  static QString environmentName();

  // Versions, screen metrics, palettes, time stamps and empty account slots.
  static void fillAppState(const config::ContentArea& area);

  // Shows the logo, arms the timer and removes the rejoin names; when the timer fires
  // the logo goes, BGGroup and _BG are made and the launcher is entered.
  void begin(int logoMs = kLogoMs);
  bool finished() const { return finished_; }

  bool logoVisible() const { return logoVisible_; }
  QUrl logoSource() const { return logoSource_; }

 signals:
  void logoChanged();
  void launcherEntered();

 private:
  Startup() = default;
  void afterLogo();
  QTimer timer_;
  bool logoVisible_ = false;
  bool finished_ = false;
  QUrl logoSource_;
};

}  // namespace corvane
