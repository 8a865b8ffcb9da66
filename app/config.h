#pragma once
// Engine configuration: the content area the app lays itself out in, how it is fitted
// into a window, and the build record. Everything here is fixed before the first frame.
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

namespace config {

// The layout base every screen is designed for.
inline constexpr double kBaseWidth = 640;
inline constexpr double kBaseHeight = 960;
inline constexpr int kFrameRate = 60;

struct ContentArea {
  double width = kBaseWidth;
  double height = kBaseHeight;
  double factor = 1;  // the chosen pixel factor, 1 when none fits
  // height / width, taken from the pixels: the area is a uniform scale of the screen,
  // and this keeps a 1:2 screen at exactly 2 whatever the rounding of the area.
  double aspectRatio = kBaseHeight / kBaseWidth;
};

// Content area for a portrait screen of pixelWidth x pixelHeight pixels.
ContentArea contentArea(double pixelWidth, double pixelHeight);

// Uniform letterbox fit of a content area into a viewport: the whole area visible,
// centred, bars where the aspect ratios differ.
struct Letterbox {
  double scale = 1;
  double x = 0;  // left edge of the content area inside the viewport
  double y = 0;
};
Letterbox letterbox(QSizeF content, QSizeF viewport);

// Image variant suffix for a scale of screen pixels per content unit: "@4x" from 2.1,
// "@2x" from 1.1, else none.
QString imageSuffix(double scale);

// "1080x1920" (also with "X" or "*"); portrait or landscape is kept as given.
std::optional<QSize> parseDeviceSize(const QString& text);

// Portrait pixel size: the longer side is the height.
QSize portrait(QSize pixels);

// Window size for trying a device on a desktop: the device's aspect ratio, as large as
// fits into `available` (with a margin) but never larger than the device itself.
QSize desktopWindowSize(QSize devicePixels, QSize available);

// The build record.
struct BuildRecord {
  const char* appName;
  const char* version;
  const char* packageId;
  const char* mode;
  const char* build;
  const char* engineBuild;
};
inline constexpr BuildRecord kBuild{"Corvane", "1.2.1", "com.tavisk.corvane", "release", "2026.3728",
                                    "2026.3728"};

// Notification types asked for on iPhone.
inline constexpr const char* kNotificationTypes[] = {"badge", "sound", "alert"};

}  // namespace config
