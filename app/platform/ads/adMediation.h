#pragma once
// Stand-in for the advertising mediation plug-in. It never contacts a network: after a
// short delay it "loads" a house banner or a house interstitial of the app's own art, draws
// them over the app when asked, and reports the plug-in's events to the one handler.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <functional>

class AdMediation : public QObject {
  Q_OBJECT
  // Where the house ads are drawn: the app's root view gives its top layer.
  Q_PROPERTY(QQuickItem* overlay READ overlayParent WRITE setOverlayParent NOTIFY overlayChanged)
  // How much of the bottom of the screen the shown banner takes, in the overlay's units
  // (content units); 0 while no banner is shown.
  Q_PROPERTY(qreal bannerHeight READ bannerHeight NOTIFY bannerHeightChanged)
 public:
  enum class Kind { Banner, Interstitial };
  // DisplayFailed: a loaded ad had nowhere to be drawn; it stays loaded.
  enum class Phase { Init, Loaded, Failed, Displayed, DisplayFailed, Closed, PlaybackBegan, PlaybackEnded, Clicked };
  struct Event {
    Phase phase;
    Kind type;
  };
  using Handler = std::function<void(const Event&)>;

  static AdMediation& instance();

  void start(const QString& sdkKey, bool testMode, bool verboseLogging, Handler handler);
  bool isStarted() const { return started_; }
  void load(Kind kind, const QString& iosUnitId, const QString& androidUnitId);
  bool isLoaded(Kind kind) const;
  void showBannerAtBottom();
  void showInterstitial();
  void hideBanner();

  void setOverlayParent(QQuickItem* parent);
  QQuickItem* overlayParent() const { return overlayParent_; }
  // How long a load takes; 0 loads on the next turn of the event loop.
  void setLoadDelay(int ms) { loadDelayMs_ = ms; }

  // What the player does to a shown ad; the house views call these, and so may tests.
  Q_INVOKABLE void clickAd(int kind);
  Q_INVOKABLE void closeInterstitial();

  bool bannerVisible() const { return banner_ != nullptr; }
  qreal bannerHeight() const { return bannerHeight_; }
  bool interstitialVisible() const { return interShown_; }
  // Forgets everything (tests).
  void resetForTests();

 signals:
  void overlayChanged();
  void bannerHeightChanged();

 private:
  AdMediation() = default;
  void report(Phase phase, Kind kind);
  QQuickItem* createView(const QString& url);
  void updateBannerHeight();

  Handler handler_;
  bool started_ = false;
  bool bannerLoaded_ = false;
  bool interLoaded_ = false;
  bool bannerLoading_ = false;
  bool interLoading_ = false;
  int loadDelayMs_ = 1500;
  int generation_ = 0;  // loads begun before a reset report nothing
  QPointer<QQuickItem> overlayParent_;
  QPointer<QQuickItem> banner_;
  qreal bannerHeight_ = 0;
  QPointer<QQuickItem> interstitial_;
  bool interShown_ = false;  // until its close is reported, however the view goes
};
