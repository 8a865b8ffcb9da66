#pragma once
// The rule every popup panel follows while the ad banner takes the bottom of the screen:
// the panel's lower edge stays above the banner, so that none of its controls lies under
// the ad (a tap there would reach the ad). Without a banner nothing changes.
//
// In QML a panel takes the rule as its transform: `transform: ClearOfBanner { target: panel }`
// (kit/Panel.qml does so for every standard panel). The panel keeps its own x, y and size;
// the transform draws it where the rule puts it, and the popup's tap-outside test follows.
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QRectF>

namespace popupKit {

// Units kept free between a fitted panel and the top of the screen, and between it and the banner.
inline constexpr qreal kBannerMargin = 10;

// How a panel is drawn: scaled by `scale` about its centre, and moved down by `shift` (up
// when negative).
struct PanelFit {
  qreal scale = 1;
  qreal shift = 0;
  bool isIdentity() const { return scale == 1 && shift == 0; }
  // Where `rect`, given with the panel at `panel` (both in the panel's parent's
  // coordinates), is drawn.
  QRectF map(const QRectF& panel, const QRectF& rect) const;
};

// The height a panel may take in an area `areaHeight` high whose bottom `bannerHeight`
// units hold the banner, the margins kept.
qreal roomAboveBanner(qreal areaHeight, qreal bannerHeight);

// Where a panel whose own place is `panel` goes in an area `areaHeight` high whose bottom
// `bannerHeight` units hold the banner. With no banner it stays. With one, its centre keeps
// its share of the height in the space above the banner (a centred panel is centred there,
// one at a third stays at a third); a panel taller than that space allows is drawn smaller;
// either way it lies whole between the top and the banner, the margins kept.
PanelFit fitAboveBanner(const QRectF& panel, qreal areaHeight, qreal bannerHeight);

// The rule as a QML transform of a panel. The area is the panel's parent (a popup's root,
// which covers the content area); the banner's height comes from the ad plug-in. The popup
// whose root holds the panel maps its tap-outside rectangle through it.
class ClearOfBanner : public QQuickTransform, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  // The fit in force (1 and 0 without a banner).
  Q_PROPERTY(qreal fitScale READ fitScale NOTIFY fitChanged)
  Q_PROPERTY(qreal shift READ shift NOTIFY fitChanged)
  // The height a panel may take above the banner, for panels that give way instead of shrinking.
  Q_PROPERTY(qreal room READ room NOTIFY roomChanged)
 public:
  explicit ClearOfBanner(QObject* parent = nullptr);

  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  qreal fitScale() const { return fit_.scale; }
  qreal shift() const { return fit_.shift; }
  qreal room() const { return room_; }

  // Where `rect`, given with the target at its own place (the target's parent's
  // coordinates), is drawn.
  QRectF drawnRect(const QRectF& rect) const;

  void applyTo(QMatrix4x4* matrix) const override;
  void classBegin() override {}
  void componentComplete() override;

 signals:
  void targetChanged();
  void fitChanged();
  void roomChanged();

 private:
  QRectF ownPlace() const;
  void watchArea();
  void refit();
  void joinPopup();

  QPointer<QQuickItem> target_;
  QPointer<QQuickItem> area_;
  QMetaObject::Connection areaHeight_;
  PanelFit fit_;
  qreal room_ = 0;
};

}  // namespace popupKit
