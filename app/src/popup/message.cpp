/*
 * Runs the chat panel for one line of text. Each change of the text is cut to the byte limit, the
 * send button and the return key both end in submit(), and a line that passes the wait and the
 * word check goes to the caller after the panel has closed. The time of the last sent line lives
 * in the app state, so the wait holds from one panel to the next.
 */
#include "src/popup/message.h"

#include <QDateTime>

#include "src/appState.h"
#include "src/popup/kit/fieldPopup.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace message {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

MessageController::MessageController(bool teamChat, OnSend onSend)
    : teamChat_(teamChat), onSend_(std::move(onSend)) {}

void MessageController::setText(const QString& text) {
  const QString cut = popupKit::cutToBytes(text, kMaxBytes);
  if (cut == text_) {
    // With 64 letters held and a 65th typed, the cut text equals the held one, yet the field still
    // shows 65 and needs the signal.
    if (cut != text) emit textChanged();  // the field shows the cut text again
    return;
  }
  text_ = cut;
  emit textChanged();
}

QString MessageController::audienceLabel() const {
  const QString to = toggled_ ? QStringLiteral("Send to: ") : QStringLiteral("Send To: ");
  return to + (teamChat_ ? QStringLiteral("Team Only") : QStringLiteral("Everyone"));
}

void MessageController::toggleAudience() {
  sfx::play(QStringLiteral("button"));
  teamChat_ = !teamChat_;
  toggled_ = true;
  emit audienceChanged();
}

void MessageController::sendPressed() {
  sfx::play(QStringLiteral("button"));
  submit(QDateTime::currentSecsSinceEpoch());
}

void MessageController::returnPressed() { submit(QDateTime::currentSecsSinceEpoch()); }

Verdict MessageController::submit(qint64 nowSeconds) {
  if (!isLive() || text_.isEmpty()) return Verdict::Empty;
  auto& app = corvane::AppState::instance();
  // With the last line sent at 100, a try at 102 is refused and one at 103 may pass. A refused try
  // does not move that time.
  if (nowSeconds - app.lastMsg() > 2 && profanity::check(text_)) {
    app.setLastMsg(nowSeconds);
    // Copied out before the close, so nothing after it reads this object.
    const OnSend cb = onSend_;
    const QString text = text_;
    const bool team = teamChat_;
    closeInstance();
    if (cb) cb(text, team);
    return Verdict::Sent;
  }
  // The text is not cleared here, so the refused line can be changed and sent again.
  popupKit::refuseOverFields(this, instance(), QStringLiteral("Warning"), QStringLiteral("Your message cannot be sent."),
                             [this](bool shown) {
                               fieldShown_ = shown;
                               emit fieldShownChanged();
                             });
  return Verdict::Refused;
}

void MessageController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  closeInstance();
}

QRectF MessageController::tapOutsideArea() const {
  const auto& a = corvane::AppState::instance();
  return popupKit::centredRect(QPointF(a.hW(), 0.33 * a.sH()), 540, 264);
}

void show(QQuickItem* view, bool teamChat, OnSend onSend) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Message.qml"), new MessageController(teamChat, std::move(onSend)));
}

void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace message
