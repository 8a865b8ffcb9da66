#pragma once
// The "Send Message" panel of the in-game chat: a line of at most 64 bytes, its audience
// (everyone or the own team), and the checks a line passes before it goes out.
#include <QQuickItem>
#include <QString>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace message {

inline constexpr int kMaxBytes = 64;
using OnSend = std::function<void(const QString& text, bool teamChat)>;

void show(QQuickItem* view, bool teamChat, OnSend onSend);
void remove();
QQuickItem* group();

// Why a line is refused: too soon after the last one, or a bad word.
enum class Verdict { Empty, Sent, Refused };

class MessageController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool teamChat READ teamChat NOTIFY audienceChanged)
  Q_PROPERTY(QString audienceLabel READ audienceLabel NOTIFY audienceChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
  Q_PROPERTY(bool fieldShown READ fieldShown NOTIFY fieldShownChanged)
 public:
  MessageController(bool teamChat, OnSend onSend);
  QString text() const { return text_; }
  // Cuts the text to its first 64 bytes.
  void setText(const QString& text);
  bool teamChat() const { return teamChat_; }
  QString audienceLabel() const;
  bool canSend() const { return !text_.isEmpty(); }
  bool fieldShown() const { return fieldShown_; }
  Q_INVOKABLE void toggleAudience();
  Q_INVOKABLE void sendPressed();
  Q_INVOKABLE void returnPressed();
  Q_INVOKABLE void closePressed();
  // The send at the given time (whole seconds).
  Verdict submit(qint64 nowSeconds);

 signals:
  void textChanged();
  void audienceChanged();
  void fieldShownChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override { closeInstance(); }

 private:
  QString text_;
  bool teamChat_;
  bool toggled_ = false;
  bool fieldShown_ = true;
  OnSend onSend_;
};

}  // namespace message
