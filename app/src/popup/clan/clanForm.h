#pragma once
// What the clan's create and edit forms share: the banner area with the shield circle, the
// three tag slots, the status and required-score buttons, Submit, the text fields that
// hide under the form's own pickers and messages, and the request behind the busy
// indicator. The checks and the readings of the replies are plain functions, so that their
// order and texts can be tested on their own.
#include <QColor>
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace clanForm {

inline constexpr int kNameMin = 3, kNameMax = 20;
inline constexpr int kDescriptionMin = 16, kDescriptionMax = 124;

// --- checks, in the forms' orders; the first refusal's text, or nothing ---
std::optional<QString> createRefusal(const QString& name, const QString& description);
// A changed description of the edit form (bad words, then length and characters).
std::optional<QString> descriptionRefusal(const QString& description);

// --- replies ---
struct Outcome {
  std::optional<QString> created;  // the clan's name: the form reports it and closes
  std::optional<QString> message;  // the refusal shown, the form stays
};
// A create reply (nothing: the function answered without one).
Outcome createOutcome(const std::optional<QJsonObject>& reply, const QString& typedName);
inline const QString kCreateFailed = QStringLiteral("Error creating clan. Please try again later.");
// An edit reply: nothing when the settings were stored, else the refusal.
std::optional<QString> editRefusal(const std::optional<QJsonObject>& reply);
inline const QString kEditFailed = QStringLiteral("Clan Edit failed, please try again later.");

// --- the tags a slot's picker offers ---
// Create: every tag but "Social", less the shown texts (exact).
QStringList createTagList(const QStringList& shown);
// Edit: all twelve, less the shown texts (case ignored).
QStringList editTagList(const QStringList& shown);

// "Open" or "Closed": a stored status as the forms show it ("Open" when absent).
QString shownStatus(const std::optional<QString>& stored);

class FormController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool hasNameField READ hasNameField CONSTANT)
  Q_PROPERTY(int panelHeight READ panelHeight CONSTANT)
  Q_PROPERTY(QString descriptionPlaceholder READ descriptionPlaceholder CONSTANT)
  Q_PROPERTY(int banner READ banner NOTIFY lookChanged)
  Q_PROPERTY(int shield READ shield NOTIFY lookChanged)
  Q_PROPERTY(int shieldFrame READ shieldFrame NOTIFY lookChanged)
  Q_PROPERTY(QStringList tagTexts READ tagTexts NOTIFY lookChanged)
  Q_PROPERTY(QVariantList tags READ tags NOTIFY lookChanged)
  Q_PROPERTY(QString status READ status NOTIFY lookChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY lookChanged)
  Q_PROPERTY(QColor statusFill READ statusFill NOTIFY lookChanged)
  Q_PROPERTY(qint64 score READ score NOTIFY lookChanged)
  Q_PROPERTY(QString scoreText READ scoreText NOTIFY lookChanged)
  Q_PROPERTY(QColor scoreFill READ scoreFill NOTIFY lookChanged)
  Q_PROPERTY(QString name READ name NOTIFY fieldsChanged)
  Q_PROPERTY(QString description READ description NOTIFY fieldsChanged)
  Q_PROPERTY(bool fieldsVisible READ fieldsVisible NOTIFY fieldsVisibleChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  virtual QString title() const = 0;
  virtual bool hasNameField() const = 0;
  // The panel's height: the edit form has no name field.
  int panelHeight() const { return hasNameField() ? 840 : 746; }
  virtual QString descriptionPlaceholder() const = 0;
  int banner() const { return banner_; }
  int shield() const { return shield_; }
  int shieldFrame() const { return shieldFrame_; }
  QStringList tagTexts() const { return tags_; }
  QVariantList tags() const;
  QString status() const { return status_; }
  QString statusText() const { return QStringLiteral("Clan: ") + status_; }
  QColor statusFill() const;
  qint64 score() const { return score_; }
  QString scoreText() const;
  QColor scoreFill() const { return scoreFill_; }
  QString name() const { return name_; }
  QString description() const { return description_; }
  bool fieldsVisible() const { return fieldsVisible_; }
  bool busy() const { return busy_; }

  // Input events of the fields (the edit form counts the gain of focus and the end of
  // editing too).
  Q_INVOKABLE void nameEdited(const QString& text);
  Q_INVOKABLE void descriptionEdited(const QString& text);
  Q_INVOKABLE void nameReturn();
  Q_INVOKABLE virtual void descriptionReturn() = 0;
  // Ends of touches: (sx, sy) to (ex, ey) in the popup's coordinates; `inside` when the
  // touch ended on the control.
  Q_INVOKABLE void bannerReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void shieldReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void tagReleased(int slot, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void statusReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void scoreReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void submitReleased(bool inside);
  Q_INVOKABLE void closePressed();
  Q_INVOKABLE void panelTapped();

 signals:
  void lookChanged();
  void fieldsChanged();
  void fieldsVisibleChanged();
  void busyChanged();
  // No field keeps the keyboard focus.
  void keyboardHidden();
  // The named field ("name", "description") takes the keyboard focus.
  void focusRequested(const QString& field);

 protected:
  FormController(int banner, int shield, int shieldFrame, QStringList tags, QString status, qint64 score);

  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void setFieldsVisible(bool v);
  // The message box "Error" / text / "Okay" over the hidden fields; afterClose runs when
  // it closes while the form is still open.
  void refuse(const QString& text, std::function<void()> afterClose);
  // Dismisses the keyboard and shows the fields again.
  void showFieldsAgain();
  // Reports once (a name, or nothing for a cancel) and closes.
  void finish(std::optional<QString> name);

  // The hooks of the two forms.
  virtual void submit() = 0;
  virtual std::pair<int, int> shieldPickerStart() const = 0;
  virtual QStringList tagList() const = 0;
  virtual void shieldPicked(int shield, int shieldFrame);
  virtual void bannerPicked(int banner);
  virtual void tagPicked(int slot, const QString& tag);
  virtual void statusToggled();
  virtual void scoreStepped();
  virtual void descriptionChanged() {}
  virtual void reportDone(std::optional<QString> name) = 0;

  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

  int banner_, shield_, shieldFrame_;
  QStringList tags_;
  QString status_;
  qint64 score_;
  QColor scoreFill_;
  QString name_, description_;

 private:
  // A control's tap: plays "button" and dismisses the keyboard; false for a drag or a busy form.
  bool tapped(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  bool fieldsVisible_ = true;
  bool busy_ = false;
  bool reported_ = false;
};

}  // namespace clanForm
