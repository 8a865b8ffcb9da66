/*
 * Runs a prompt for text and passes the result to a callback, or no value when the prompt is
 * dismissed. Typing goes through input, which trims to the limit and switches the accept button;
 * submitting then checks length and characters. Refused text hides the field behind an error box
 * and brings it back afterwards, so the prompt stays open until a text passes or the user leaves.
 */
#include "src/popup/textEntry.h"

#include "src/popup/kit/fieldPopup.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace textEntry {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

QString refusalText(int minLen, int maxLen) {
  return QStringLiteral("Please enter text that is between %1 and %2 characters. No special characters allowed only letters and numbers.")
      .arg(minLen)
      .arg(maxLen);
}

bool accepts(const QString& text, int minLen, int maxLen) {
  const int bytes = popupKit::byteLength(text);
  return isTextOnly(text) && bytes >= minLen && bytes <= maxLen;
}

TextEntryController::TextEntryController(QString description, int minLen, int maxLen, OnDone onDone, QString title)
    : title_(std::move(title)),
      description_(popupKit::shorten(description, kDescriptionMaxBytes)),
      minLen_(minLen),
      maxLen_(maxLen),
      onDone_(std::move(onDone)) {}

void TextEntryController::setBodyHeight(qreal h) {
  if (h == bodyHeight_) return;
  bodyHeight_ = h;
  emit bodyHeightChanged();
}

void TextEntryController::setFieldVisible(bool v) {
  if (v == fieldVisible_) return;
  fieldVisible_ = v;
  emit fieldVisibleChanged();
}

QString TextEntryController::input(const QString& text, bool editing) {
  // Cut only while editing; the return value is the text the field should hold. qMax turns a
  // negative limit into 0 before the cut.
  const QString kept = editing ? popupKit::cutToBytes(text, qMax(0, maxLen_)) : text;
  // Only the minimum matters here: with a minimum of 3, "ab" disables the button and "abc" enables
  // it. Forbidden characters are found at submit.
  const bool enabled = popupKit::byteLength(kept) >= minLen_;
  if (enabled != acceptEnabled_) {
    acceptEnabled_ = enabled;
    emit acceptEnabledChanged();
  }
  return kept;
}

void TextEntryController::acceptPressed(const QString& text) {
  if (!isLive() || !acceptEnabled_ || !fieldVisible_) return;
  sfx::play(QStringLiteral("button"));
  submit(text);
}

void TextEntryController::returnPressed(const QString& text) {
  // This path skips the button's enabled check, so a text that is too short reaches submit and
  // gets the refusal box.
  if (!isLive() || !fieldVisible_) return;
  submit(text);
}

void TextEntryController::submit(const QString& text) {
  // Hiding the field also locks both ways to submit, as each checks fieldVisible_, until the error
  // box brings it back.
  setFieldVisible(false);
  emit focusRequested(false);
  if (!accepts(text, minLen_, maxLen_)) {
    // The box stands inside the prompt; the field comes back with the focus when it closes.
    popupKit::refuseOverFields(this, instance(), QStringLiteral("Error"), refusalText(minLen_, maxLen_),
                               [this](bool shown) {
                                 setFieldVisible(shown);
                                 emit focusRequested(shown);
                               });
    return;
  }
  // The member is emptied before the call, so the callback runs at most once, and the local copy
  // outlasts closeInstance.
  const OnDone callback = onDone_;
  onDone_ = {};
  closeInstance();
  if (callback) callback(text);
}

void TextEntryController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  emit focusRequested(false);
  const OnDone callback = onDone_;
  onDone_ = {};
  if (callback) callback(std::nullopt);
  closeInstance();
}

QRectF TextEntryController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  // The area follows the body height: a body of 200 gives 284. Its centre sits about a third down
  // the popup, at 297 of 900.
  return popupKit::centredRect(QPointF(item->width() / 2, 0.33 * item->height()), 540, bodyHeight_ + 84);
}

void TextEntryController::tappedOutside() {
  emit focusRequested(false);
  const OnDone callback = onDone_;
  onDone_ = {};
  if (callback) callback(std::nullopt);
  closeInstance();
}

void show(QQuickItem* view, std::optional<QString> description, std::optional<int> minLen,
          std::optional<int> maxLen, OnDone onDone, std::optional<QString> title) {
  // Only absent arguments take the defaults; a given minimum of 0 is kept and lets an empty text
  // through the length check.
  auto* controller = new TextEntryController(description.value_or(QStringLiteral("Description Message Missing")),
                                             minLen.value_or(1), maxLen.value_or(768), std::move(onDone),
                                             title.value_or(QStringLiteral("Enter Text")));
  slot().open(view, QStringLiteral("qrc:/src/popup/TextEntry.qml"), controller);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace textEntry
