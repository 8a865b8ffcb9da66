/*
 * Shows a message box and reports how it was answered. show() builds a controller from the
 * optional texts and opens it in the one slot that remove() and group() also use. A press on a
 * pill or the close button plays a sound, closes the box and then runs the callback.
 */
#include "src/popup/alertMessage.h"

#include "src/scripts/sfx.h"

namespace alertMessage {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// Defaults replace absent texts only; an empty title stays empty. The buttons stay optional, as
// their presence decides whether the close button shows.
AlertController::AlertController(std::optional<QString> title, std::optional<QString> message,
                                 std::optional<QString> button1, std::optional<QString> button2,
                                 OnButton onButton)
    : title_(title.value_or(QStringLiteral("Alert"))),
      message_(popupKit::shorten(message.value_or(QStringLiteral("Alert Message Missing")), kMessageMaxBytes)),
      button1_(std::move(button1)),
      button2_(std::move(button2)),
      onButton_(std::move(onButton)) {}

void AlertController::pillPressed(int which) {
  // Any number other than 1 picks button2.
  const std::optional<QString>& label = which == 1 ? button1_ : button2_;
  if (!label || !isLive()) return;
  sfx::play(QStringLiteral("button"));
  // The box is closed before the callback, so that the callback may open another box.
  const OnButton callback = onButton_;
  // Copied, since `label` refers to a member and nothing after closeInstance() should read the
  // controller.
  const QString chosen = *label;
  closeInstance();
  if (callback) callback(chosen);
}

void AlertController::closePressed() {
  // With both pills present the close button is off, so such a call does nothing.
  if (!showClose() || !isLive()) return;
  sfx::play(QStringLiteral("button"));
  const OnButton callback = onButton_;
  closeInstance();
  if (callback) callback(std::nullopt);
}

void show(QQuickItem* view, std::optional<QString> title, std::optional<QString> message,
          std::optional<QString> button1, std::optional<QString> button2, OnButton onButton) {
  auto* controller = new AlertController(std::move(title), std::move(message), std::move(button1),
                                         std::move(button2), std::move(onButton));
  slot().open(view, QStringLiteral("qrc:/src/popup/AlertMessage.qml"), controller);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace alertMessage
