/*
 * Plain size arithmetic with no shared state. Start-up runs parseDeviceSize, portrait, contentArea
 * and desktopWindowSize in that order; contentArea relies on portrait input, since it holds the
 * width against 640 and the height against 960. The functions that divide return a fallback for
 * empty or non-positive sizes.
 */
#include "config.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace config {

ContentArea contentArea(double pixelWidth, double pixelHeight) {
  ContentArea area{pixelWidth, pixelHeight, 1, pixelHeight / pixelWidth};
  // Written as !(x > 0) so that NaN is turned away too: a comparison with NaN is false.
  if (!(pixelWidth > 0) || !(pixelHeight > 0) || !std::isfinite(pixelWidth) ||
      !std::isfinite(pixelHeight))
    return ContentArea{};  // no usable screen size: the base itself
  for (double f : {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0}) {
    if (pixelWidth / f < kBaseWidth || pixelHeight / f < kBaseHeight) break;
    area.width = pixelWidth / f;
    area.height = pixelHeight / f;
    area.factor = f;
  }
  // Below factor 2 the area is rescaled to just cover the base, while factor keeps its value:
  // 1080x1920 fits at 1.5 but is 540 wide at 2, so k is 640/1080 and the area 640 by about 1138.
  if (area.factor < 2) {
    const double k = std::max(kBaseWidth / pixelWidth, kBaseHeight / pixelHeight);
    area.width = pixelWidth * k;
    area.height = pixelHeight * k;
  }
  return area;
}

Letterbox letterbox(QSizeF content, QSizeF viewport) {
  if (content.isEmpty() || viewport.isEmpty()) return {};
  const double scale =
      std::min(viewport.width() / content.width(), viewport.height() / content.height());
  return {scale, (viewport.width() - content.width() * scale) / 2,
          (viewport.height() - content.height() * scale) / 2};
}

QString imageSuffix(double scale) {
  if (scale >= 2.1) return QStringLiteral("@4x");
  if (scale >= 1.1) return QStringLiteral("@2x");
  return {};
}

std::optional<QSize> parseDeviceSize(const QString& text) {
  // At most five digits, so toInt cannot overflow; zero matches and is refused below.
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX*]\\s*(\\d{1,5})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int w = m.captured(1).toInt();
  const int h = m.captured(2).toInt();
  if (w <= 0 || h <= 0) return std::nullopt;
  return QSize(w, h);
}

QSize portrait(QSize pixels) {
  return pixels.width() > pixels.height() ? pixels.transposed() : pixels;
}

QSize desktopWindowSize(QSize devicePixels, QSize available) {
  if (devicePixels.isEmpty()) return {};
  if (available.isEmpty()) return devicePixels;
  // Leave room for window decorations and panels.
  const QSizeF room(available.width() * 0.9, available.height() * 0.9);
  // The 1.0 prevents enlarging. 1080x1920 on a 1920x1080 desktop gives k = 972/1920, so 1080
  // becomes 546.75 and is floored to 546.
  const double k = std::min({1.0, room.width() / devicePixels.width(),
                             room.height() / devicePixels.height()});
  return QSize(std::max(1, int(std::floor(devicePixels.width() * k))),
               std::max(1, int(std::floor(devicePixels.height() * k))));
}

}  // namespace config
