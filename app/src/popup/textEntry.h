#pragma once
// The text prompt: one line of text, handed back only when its byte length lies within
// the caller's bounds and it holds nothing but letters, digits, white space and . ! , ( ) '.
// onDone receives the text exactly as typed, or no value when the user cancels.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace textEntry {

using OnDone = std::function<void(std::optional<QString> text)>;

inline constexpr int kDescriptionMaxBytes = 384;

void show(QQuickItem* view, std::optional<QString> description, std::optional<int> minLen,
          std::optional<int> maxLen, OnDone onDone, std::optional<QString> title = std::nullopt);
void remove();
QQuickItem* group();

// The refusal text for the bounds.
QString refusalText(int minLen, int maxLen);
// Whether a submitted text is accepted.
bool accepts(const QString& text, int minLen, int maxLen);

class TextEntryController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(int minLen READ minLen CONSTANT)
  Q_PROPERTY(int maxLen READ maxLen CONSTANT)
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptEnabledChanged)
  Q_PROPERTY(bool fieldVisible READ fieldVisible NOTIFY fieldVisibleChanged)
  // The body's laid-out height, written by the view; the tap-outside test needs it.
  Q_PROPERTY(qreal bodyHeight READ bodyHeight WRITE setBodyHeight NOTIFY bodyHeightChanged)
 public:
  TextEntryController(QString description, int minLen, int maxLen, OnDone onDone, QString title);

  QString title() const { return title_; }
  QString description() const { return description_; }
  int minLen() const { return minLen_; }
  int maxLen() const { return maxLen_; }
  bool acceptEnabled() const { return acceptEnabled_; }
  bool fieldVisible() const { return fieldVisible_; }
  qreal bodyHeight() const { return bodyHeight_; }
  void setBodyHeight(qreal h);

  // An input event of the field with its text; answers the text the field must hold (cut
  // to maxLen bytes while editing).
  Q_INVOKABLE QString input(const QString& text, bool editing);
  Q_INVOKABLE void acceptPressed(const QString& text);
  Q_INVOKABLE void returnPressed(const QString& text);
  Q_INVOKABLE void closePressed();

 signals:
  void acceptEnabledChanged();
  void fieldVisibleChanged();
  void bodyHeightChanged();
  // The field takes (true) or releases (false) the keyboard focus.
  void focusRequested(bool focus);

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void submit(const QString& text);
  void setFieldVisible(bool v);
  QString title_;
  QString description_;
  int minLen_;
  int maxLen_;
  OnDone onDone_;
  bool acceptEnabled_ = false;
  bool fieldVisible_ = true;
  qreal bodyHeight_ = 0;
};

}  // namespace textEntry
