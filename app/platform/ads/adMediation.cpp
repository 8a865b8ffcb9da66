/*
 * Runs the life of two ad kinds, banner and interstitial, as flags plus a QML view, and tells one
 * handler about each step. The order is start, load, then show: load is ignored before start, and
 * showing is ignored until the load timer has set the loaded flag. Views are children of the
 * overlay item, so they can vanish without a call here; the destroyed connections keep the flags
 * and the banner height right when that happens.
 */
#include "platform/ads/adMediation.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "src/qmlRegistry.h"

namespace {
void registerAdMediation() {
  qmlRegisterSingletonType<AdMediation>("Corvane", 1, 0, "AdMediation", [](QQmlEngine*, QJSEngine*) -> QObject* {
    // Without this the QML engine would own the singleton and delete it on shutdown, though C++
    // code still holds the same instance.
    QQmlEngine::setObjectOwnership(&AdMediation::instance(), QQmlEngine::CppOwnership);
    return &AdMediation::instance();
  });
}
CORVANE_QML_REGISTRAR(registerAdMediation);
}  // namespace

AdMediation& AdMediation::instance() {
  static AdMediation* plugin = new AdMediation;
  return *plugin;
}

// Init is reported from the event loop, so the handler does not run while its caller is still
// inside start. An empty key brings a warning and nothing more.
void AdMediation::start(const QString& sdkKey, bool, bool, Handler handler) {
  handler_ = std::move(handler);
  started_ = true;
  if (sdkKey.isEmpty()) qWarning("Advertising started without an SDK key");
  QTimer::singleShot(0, this, [this] { report(Phase::Init, Kind::Banner); });
}

void AdMediation::report(Phase phase, Kind kind) {
  if (handler_) handler_(Event{phase, kind});
}

void AdMediation::load(Kind kind, const QString& iosUnitId, const QString& androidUnitId) {
  if (!started_) return;
  // Each kind has its own flag, so a banner and an interstitial can load side by side, while a
  // second request for the same kind is dropped until the first ends.
  bool& loading = kind == Kind::Banner ? bannerLoading_ : interLoading_;
  if (loading) return;
  loading = true;
  const bool haveUnit = !iosUnitId.isEmpty() || !androidUnitId.isEmpty();
  QTimer::singleShot(loadDelayMs_, this, [this, kind, haveUnit, generation = generation_] {
    // A load begun before resetForTests carries the old number and stops here, before it could
    // clear the loading flag of a newer load.
    if (generation != generation_) return;
    (kind == Kind::Banner ? bannerLoading_ : interLoading_) = false;
    if (!haveUnit) {
      report(Phase::Failed, kind);
      return;
    }
    (kind == Kind::Banner ? bannerLoaded_ : interLoaded_) = true;
    report(Phase::Loaded, kind);
  });
}

bool AdMediation::isLoaded(Kind kind) const {
  return kind == Kind::Banner ? bannerLoaded_ : interLoaded_;
}

QQuickItem* AdMediation::createView(const QString& url) {
  if (!overlayParent_) return nullptr;
  QQmlEngine* engine = qmlEngine(overlayParent_);
  // The overlay may have no QML engine of its own, so its window's content item is tried next, and
  // last a private engine that is kept for later views.
  if (!engine) engine = qmlEngine(overlayParent_->window() ? overlayParent_->window()->contentItem() : nullptr);
  if (!engine) {
    static QQmlEngine* own = new QQmlEngine;
    engine = own;
  }
  QQmlComponent component(engine, QUrl(url));
  if (component.isError()) {
    qWarning("House ad view %s could not be loaded: %s", qPrintable(url), qPrintable(component.errorString()));
    return nullptr;
  }
  auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"plugin", QVariant::fromValue(this)}}));
  if (!item) {
    qWarning("House ad view %s could not be made: %s", qPrintable(url), qPrintable(component.errorString()));
    return nullptr;
  }
  item->setParentItem(overlayParent_);
  item->setParent(overlayParent_);  // it goes with its layer
  item->setZ(10000);  // above every scene and popup, as a native ad view would be
  return item;
}

void AdMediation::showBannerAtBottom() {
  // bannerLoaded_ is not cleared by showing, so after hideBanner the same banner can be shown
  // again without another load.
  if (!bannerLoaded_ || banner_) return;
  banner_ = createView(QStringLiteral("qrc:/platform/ads/HouseBanner.qml"));
  if (banner_) {
    // A banner that goes with its layer frees the bottom of the screen as well.
    connect(banner_, &QObject::destroyed, this, &AdMediation::updateBannerHeight);
    connect(banner_, &QQuickItem::heightChanged, this, &AdMediation::updateBannerHeight);
    connect(banner_, &QQuickItem::visibleChanged, this, &AdMediation::updateBannerHeight);
  }
  updateBannerHeight();
  report(banner_ ? Phase::Displayed : Phase::DisplayFailed, Kind::Banner);
}

void AdMediation::updateBannerHeight() {
  const qreal height = banner_ && banner_->isVisible() ? banner_->height() : 0;
  // qFuzzyCompare is of no use when one side is 0, which is the usual height without a banner;
  // adding 1 to both sides makes 0 against 0 compare as 1 against 1.
  if (qFuzzyCompare(height + 1, bannerHeight_ + 1)) return;
  bannerHeight_ = height;
  emit bannerHeightChanged();
}

void AdMediation::showInterstitial() {
  if (!interLoaded_ || interShown_) return;
  QQuickItem* view = createView(QStringLiteral("qrc:/platform/ads/HouseInterstitial.qml"));
  if (!view) {
    report(Phase::DisplayFailed, Kind::Interstitial);
    return;
  }
  interLoaded_ = false;  // an interstitial is shown once
  interstitial_ = view;
  interShown_ = true;
  // A view that goes with its layer still ends the ad for whoever waits on it.
  connect(view, &QObject::destroyed, this, [this] {
    if (!interShown_) return;
    interShown_ = false;
    report(Phase::Closed, Kind::Interstitial);
  });
  report(Phase::Displayed, Kind::Interstitial);
}

void AdMediation::hideBanner() {
  if (banner_) {
    // Disconnected first, because deleteLater leaves the view alive for a while and its later
    // signals are no longer of interest. For the same reason banner_ is cleared by hand before the
    // height is worked out.
    banner_->disconnect(this);
    banner_->deleteLater();
  }
  banner_ = nullptr;
  updateBannerHeight();
}

void AdMediation::clickAd(int kind) {
  report(Phase::Clicked, kind == 0 ? Kind::Banner : Kind::Interstitial);
}

void AdMediation::closeInterstitial() {
  if (!interShown_) return;
  // Cleared before the view goes, so that its destroyed handler finds nothing to do and Closed is
  // reported once. The report comes last, when the handler can already show another ad.
  interShown_ = false;
  if (interstitial_) interstitial_->deleteLater();
  interstitial_ = nullptr;
  report(Phase::Closed, Kind::Interstitial);
}

void AdMediation::resetForTests() {
  hideBanner();
  // Cleared before the deletion so that no Closed follows. The overlay and the load delay outlive
  // the reset.
  interShown_ = false;
  if (interstitial_) interstitial_->deleteLater();
  interstitial_ = nullptr;
  handler_ = nullptr;
  ++generation_;
  started_ = bannerLoaded_ = interLoaded_ = bannerLoading_ = interLoading_ = false;
}

void AdMediation::setOverlayParent(QQuickItem* parent) {
  if (overlayParent_ == parent) return;
  overlayParent_ = parent;
  emit overlayChanged();
}
