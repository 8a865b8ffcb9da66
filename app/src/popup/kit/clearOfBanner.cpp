/*
 * Works out how far a panel must shrink and move to stay above the ad banner, and applies the
 * result as a QML transform. Changes of the banner's height, of the target's geometry or of its
 * parent lead to refit(), which stores the fit. applyTo() draws with that fit and drawnRect() maps
 * rectangles through it, so the picture and the tap test agree. joinPopup() hands the transform to
 * the popup's controller for that test.
 */
#include "src/popup/kit/clearOfBanner.h"

#include <QMatrix4x4>
#include <QQmlEngine>
#include <algorithm>

#include "platform/ads/adMediation.h"
#include "src/popup/kit/popupKit.h"
#include "src/qmlRegistry.h"

namespace popupKit {
namespace {
void registerClearOfBanner() { qmlRegisterType<ClearOfBanner>("Corvane", 1, 0, "ClearOfBanner"); }
CORVANE_QML_REGISTRAR(registerClearOfBanner);
}  // namespace

QRectF PanelFit::map(const QRectF& panel, const QRectF& rect) const {
  const QPointF c = panel.center();
  // The shift is added after scaling and is not scaled itself, as in applyTo().
  return QRectF(c.x() + scale * (rect.left() - c.x()), c.y() + shift + scale * (rect.top() - c.y()),
                scale * rect.width(), scale * rect.height());
}

// An area of 1000 with a banner of 100 leaves 880, the two margins taken off; a negative result
// becomes 0.
qreal roomAboveBanner(qreal areaHeight, qreal bannerHeight) {
  return std::max<qreal>(0, areaHeight - std::max<qreal>(0, bannerHeight) - 2 * kBannerMargin);
}

PanelFit fitAboveBanner(const QRectF& panel, qreal areaHeight, qreal bannerHeight) {
  const qreal room = roomAboveBanner(areaHeight, bannerHeight);
  // No banner, nothing laid out yet, or no room at all: the panel stays where it is.
  if (bannerHeight <= 0 || panel.height() <= 0 || room <= 0) return {};
  // With an area of 1000 and a banner of 100, a panel 1000 high centred at 500 gets scale 0.88 and
  // centre 450, so shift -50. One 600 high keeps scale 1 and moves by the same -50.
  const qreal free = areaHeight - bannerHeight;
  PanelFit fit;
  fit.scale = std::min<qreal>(1, room / panel.height());
  const qreal half = panel.height() * fit.scale / 2;
  const qreal centre = std::clamp(panel.center().y() * free / areaHeight, kBannerMargin + half,
                                  free - kBannerMargin - half);
  fit.shift = centre - panel.center().y();
  return fit;
}

ClearOfBanner::ClearOfBanner(QObject* parent) : QQuickTransform(parent) {
  connect(&AdMediation::instance(), &AdMediation::bannerHeightChanged, this, &ClearOfBanner::refit);
}

void ClearOfBanner::setTarget(QQuickItem* target) {
  if (target_ == target) return;
  // Drops every connection from the old target to this object, the parentChanged one included.
  if (target_) target_->disconnect(this);
  target_ = target;
  if (target_) {
    for (auto changed : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                         &QQuickItem::heightChanged})
      connect(target_, changed, this, &ClearOfBanner::refit);
    connect(target_, &QQuickItem::parentChanged, this, [this] {
      watchArea();
      joinPopup();
    });
  }
  watchArea();
  emit targetChanged();
}

void ClearOfBanner::watchArea() {
  QQuickItem* area = target_ ? target_->parentItem() : nullptr;
  if (area != area_) {
    // The parent sends this signal, not the target, so setTarget()'s disconnect does not cover it.
    disconnect(areaHeight_);
    area_ = area;
    if (area_) areaHeight_ = connect(area_, &QQuickItem::heightChanged, this, &ClearOfBanner::refit);
  }
  refit();
}

QRectF ClearOfBanner::ownPlace() const {
  if (!target_) return {};
  return QRectF(target_->x(), target_->y(), target_->width(), target_->height());
}

void ClearOfBanner::refit() {
  const qreal areaHeight = area_ ? area_->height() : 0;
  const qreal banner = AdMediation::instance().bannerHeight();
  const PanelFit fit = fitAboveBanner(ownPlace(), areaHeight, banner);
  const qreal room = roomAboveBanner(areaHeight, banner);
  const bool changed = fit.scale != fit_.scale || fit.shift != fit_.shift;
  // The matrix turns about the target's centre, so a new size moves it too.
  const bool drawnElsewhere = changed || !fit.isIdentity();
  fit_ = fit;
  if (drawnElsewhere) update();
  if (changed) emit fitChanged();
  // The room can change while the fit does not: without a banner it still follows the area's
  // height.
  if (room != room_) {
    room_ = room;
    emit roomChanged();
  }
}

QRectF ClearOfBanner::drawnRect(const QRectF& rect) const { return fit_.map(ownPlace(), rect); }

void ClearOfBanner::applyTo(QMatrix4x4* matrix) const {
  if (fit_.isIdentity() || !target_) return;
  // In the target's own coordinates: about its centre.
  const qreal cx = target_->width() / 2;
  const qreal cy = target_->height() / 2;
  // A point goes through these calls from last to first: centre to the origin, scale, then back
  // with the shift.
  matrix->translate(float(cx), float(cy + fit_.shift));
  matrix->scale(float(fit_.scale), float(fit_.scale));
  matrix->translate(float(-cx), float(-cy));
}

// setTarget() does not look for the popup. Slot::open() gives the controller its parent before it
// completes the view, so the search can find it here.
void ClearOfBanner::componentComplete() { joinPopup(); }

void ClearOfBanner::joinPopup() {
  // The popup is the nearest item above the panel that holds a popup controller (a popup
  // opened inside another popup's group finds its own first).
  for (QQuickItem* it = target_ ? target_->parentItem() : nullptr; it; it = it->parentItem()) {
    for (QObject* child : it->children()) {
      if (auto* controller = qobject_cast<PopupController*>(child)) {
        controller->setPanelFit(this);
        return;
      }
    }
  }
}

}  // namespace popupKit
