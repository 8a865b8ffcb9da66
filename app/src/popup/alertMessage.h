#pragma once
// The message box: a title, a message and up to two pill buttons (button1 green, button2
// red). onButton receives the pressed pill's label, or no value for the close button.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace alertMessage {

using OnButton = std::function<void(std::optional<QString> label)>;

inline constexpr int kMessageMaxBytes = 384;

// Opens the box inside `view`, replacing a box that is still open (whose onButton then
// never runs). Every argument may be absent.
void show(QQuickItem* view, std::optional<QString> title = std::nullopt,
          std::optional<QString> message = std::nullopt, std::optional<QString> button1 = std::nullopt,
          std::optional<QString> button2 = std::nullopt, OnButton onButton = {});
// Closes the box without calling onButton.
void remove();
// The live box, or null.
QQuickItem* group();

class AlertController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString button1 READ button1 CONSTANT)
  Q_PROPERTY(QString button2 READ button2 CONSTANT)
  Q_PROPERTY(bool hasButton1 READ hasButton1 CONSTANT)
  Q_PROPERTY(bool hasButton2 READ hasButton2 CONSTANT)
  Q_PROPERTY(bool showClose READ showClose CONSTANT)
 public:
  AlertController(std::optional<QString> title, std::optional<QString> message,
                  std::optional<QString> button1, std::optional<QString> button2, OnButton onButton);

  QString title() const { return title_; }
  QString message() const { return message_; }
  QString button1() const { return button1_.value_or(QString()); }
  QString button2() const { return button2_.value_or(QString()); }
  bool hasButton1() const { return button1_.has_value(); }
  bool hasButton2() const { return button2_.has_value(); }
  bool showClose() const { return !(hasButton1() && hasButton2()); }

  // 1 for the green pill, 2 for the red one.
  Q_INVOKABLE void pillPressed(int which);
  Q_INVOKABLE void closePressed();

 private:
  QString title_;
  QString message_;
  std::optional<QString> button1_;
  std::optional<QString> button2_;
  OnButton onButton_;
};

}  // namespace alertMessage
