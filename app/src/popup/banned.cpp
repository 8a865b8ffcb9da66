/*
 * Shows the ban notice in one shared popup slot and gives QML its text. show() hands a new
 * controller to the slot, and that controller answers the link, the close control and taps
 * outside. The two ways out differ: the close control drops the callback unused, while a tap
 * outside calls it with false.
 */
#include "src/popup/banned.h"

#include "src/appState.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace banned {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
popupKit::UrlHandOff browser;
QString t(const char* key) { return corvane::AppState::instance().text(QLatin1String(key)); }
}  // namespace

void setUrlOpener(UrlOpener o) { browser.set(std::move(o)); }

QString expiryLine(const QString& expiry) {
  // The match is exact, so any other text, "indefinite" included, goes to convertToLocalTime as a
  // time.
  if (expiry == QLatin1String("Indefinite")) return t("BanPermanant");
  return t("BanTime") + QStringLiteral(": ") + convertToLocalTime(expiry);
}

BannedController::BannedController(QString email, QString reason, QString expiry, OnClose onClose)
    : email_(std::move(email)), reason_(std::move(reason)), expiry_(std::move(expiry)), onClose_(std::move(onClose)) {}

QString BannedController::emailLine() const { return t("Email") + QStringLiteral(": ") + email_; }
QString BannedController::reasonLine() const { return t("BanReason") + QStringLiteral(": ") + reason_; }
QString BannedController::linkText() const { return t("CodeOfConduct"); }

void BannedController::linkPressed() {
  if (!isLive()) return;
  // The link plays no sound; the notice stays open.
  browser.open(QUrl(corvane::AppState::codeOfConductUrl()));
}

void BannedController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  // Emptied before closing, so a tappedOutside() that still arrives finds nothing to call.
  onClose_ = {};
  closeInstance();
}

QRectF BannedController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, 0.33 * item->height()), 500, 360);
}

void BannedController::tappedOutside() {
  // Taken out before the call, so it runs at most once even if the callback leads back here.
  const OnClose callback = std::exchange(onClose_, {});
  if (callback) callback(false);
  closeInstance();
}

void show(QQuickItem* view, const QString& email, const QString& reason, const QString& expiry, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Banned.qml"),
              new BannedController(email, reason, expiry, std::move(onClose)));
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace banned
