/*
 * Checks typed text, turns service replies into messages and runs the state that the clan forms
 * share. A control's release passes through tapped(), then changes a value directly or hides the
 * fields and opens a picker, whose callback shows them again and stores the pick. Changed values
 * are announced by lookChanged, typed text by fieldsChanged. Submit goes to the derived form's
 * submit(), which has setBusy() for the time of its request and refuse() for messages. Cancelling
 * and success meet in finish(), which closes the form and reports once.
 */
#include "src/popup/clan/clanForm.h"

#include <QJsonValue>
#include <QPointer>

#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clan.h"
#include "src/popup/clan/clanFrame.h"
#include "src/popup/clan/clanIcon.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace clanForm {

namespace {
// Both ends count, and the measure is bytes: with the limits 3 and 20, lengths 3 and 20 pass while
// 2 and 21 fail.
bool withinBytes(const QString& text, int low, int high) {
  const int n = popupKit::byteLength(text);
  return n >= low && n <= high;
}
const QString kDescriptionUnavailable =
    QStringLiteral("Clan Description Unavailable. Please choose a different clan description.");
const QString kDescriptionIssue = QStringLiteral(
    "Clan Description Issue. Please choose a different clan description that is between 16 and 124 characters. No "
    "special characters allowed.");
// A field of the reply counts when it is present; a flag when it is true.
bool present(const QJsonObject& r, const char* key) { return r.contains(QLatin1String(key)) && !r.value(QLatin1String(key)).isNull(); }
bool flag(const QJsonObject& r, const char* key) { return r.value(QLatin1String(key)).toBool(false); }
// Clamped before the cast because converting a double outside qint64's range is undefined; a value
// that is no number reads as 0.
QString scoreText(const QJsonValue& v) { return comma_value(qint64(std::clamp(v.toDouble(), -1e15, 1e15))); }
}  // namespace

// Both texts go through the word check before either is measured, so a two-byte name with a
// blocked description gets the description's message first.
std::optional<QString> createRefusal(const QString& name, const QString& description) {
  if (!profanity::check(name)) return QStringLiteral("Clan Name Unavailable. Please choose a different clan name.");
  if (!profanity::check(description)) return kDescriptionUnavailable;
  if (!isTextOnly(name) || !withinBytes(name, kNameMin, kNameMax))
    return QStringLiteral(
        "Clan Name Issue. Please choose a different clan name that is between 3 and 20 characters. No special "
        "characters allowed.");
  if (!isTextOnly(description) || !withinBytes(description, kDescriptionMin, kDescriptionMax)) return kDescriptionIssue;
  return std::nullopt;
}

std::optional<QString> descriptionRefusal(const QString& description) {
  if (!profanity::check(description)) return kDescriptionUnavailable;
  if (!isTextOnly(description) || !withinBytes(description, kDescriptionMin, kDescriptionMax)) return kDescriptionIssue;
  return std::nullopt;
}

// The first matching branch decides. A missing reply becomes an empty object, which matches none
// of them and gets the closing message. So does a success without a group object, since each
// refusal branch requires success to be false.
Outcome createOutcome(const std::optional<QJsonObject>& reply, const QString& typedName) {
  const QJsonObject r = reply.value_or(QJsonObject());
  const bool success = flag(r, "success");
  if (success && r.value(QStringLiteral("group")).isObject()) {
    const QString name = clan::textOf(r.value(QStringLiteral("group")).toObject().value(QStringLiteral("name")),
                                      clan::kNameMaxBytes)
                             .value_or(QString());
    // The service stores the name trimmed; a reply without it means the name as typed.
    const QString created = name.isEmpty() ? typedName.trimmed() : name;
    // The clan is made even when its directory entry failed: it is the player's clan now,
    // and a second try would only be refused as "already in a clan".
    if (flag(r, "databaseFail")) qInfo("Clan Created but DB Issue, need to delete");
    return {created, std::nullopt};
  }
  if (!success && present(r, "score"))
    return {std::nullopt, QStringLiteral("You can not create a Clan with a required High Score to join greater than your "
                                         "current High Score. Your current High Score is %1.")
                              .arg(scoreText(r.value(QStringLiteral("score"))))};
  if (!success && present(r, "inGroup")) {
    // A clan name that can't be read still gives the already-in-a-clan message, just without the
    // name.
    const QString in = clan::textOf(r.value(QStringLiteral("inGroup")), clan::kNameMaxBytes).value_or(QString());
    return {std::nullopt, in.isEmpty() ? QStringLiteral("You are already in a Clan. Please leave your current clan before "
                                                        "creating a new one.")
                                       : QStringLiteral("You are already in a Clan called: %1. Please leave your current "
                                                        "clan before creating a new one.")
                                             .arg(in)};
  }
  if (!success && flag(r, "nameNotAllowed"))
    return {std::nullopt, QStringLiteral("Clan Name Not Allowed. The names of the chat channels and names with blocked "
                                         "words cannot be used. Please choose a different clan name.")};
  if (!success && flag(r, "nameTaken"))
    return {std::nullopt,
            QStringLiteral("Clan Name Taken. A Clan with this name already exists. Please choose a different clan name.")};
  return {std::nullopt, QStringLiteral("The Clan was not created. Please try again later.")};
}

// Success outranks any other field in the reply. Without it, a score is looked at before
// notLeader, and a missing reply ends as kEditFailed.
std::optional<QString> editRefusal(const std::optional<QJsonObject>& reply) {
  const QJsonObject r = reply.value_or(QJsonObject());
  if (flag(r, "success")) return std::nullopt;
  if (present(r, "score"))
    return QStringLiteral("You can not set a Clan required High Score greater than your current High Score. Your current "
                          "High Score is %1.")
        .arg(scoreText(r.value(QStringLiteral("score"))));
  if (flag(r, "notLeader")) return QStringLiteral("Only the Clan Leader can change the clan details.");
  return kEditFailed;
}

QStringList createTagList(const QStringList& shown) {
  QStringList out;
  for (const corvane::ClanTag& t : corvane::clanTags())
    if (t.txt != QLatin1String("Social") && !shown.contains(t.txt)) out << t.txt;
  return out;
}

QStringList editTagList(const QStringList& shown) {
  QStringList out;
  // A shown "social" takes "Social" off the list here, which an exact comparison would not do.
  for (const corvane::ClanTag& t : corvane::clanTags())
    if (!shown.contains(t.txt, Qt::CaseInsensitive)) out << t.txt;
  return out;
}

// Reduces a stored status to the two spellings that statusFill() and statusToggled() compare
// exactly: "OPEN" gives "Open", while an empty or unknown text gives "Closed".
QString shownStatus(const std::optional<QString>& stored) {
  if (!stored || stored->compare(QLatin1String("open"), Qt::CaseInsensitive) == 0) return QStringLiteral("Open");
  return QStringLiteral("Closed");
}

// --- the controller ---

FormController::FormController(int banner, int shield, int shieldFrame, QStringList tags, QString status, qint64 score)
    : banner_(banner),
      shield_(shield),
      shieldFrame_(shieldFrame),
      tags_(std::move(tags)),
      status_(std::move(status)),
      score_(score),
      scoreFill_(clan::scoreButtonFill(score).value_or(*clan::scoreButtonFill(0))) {}

QVariantList FormController::tags() const { return clan::tagChips(tags_); }

QColor FormController::statusFill() const {
  return status_ == QLatin1String("Closed") ? QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f)
                                            : QColor::fromRgbF(0.2f, 0.6f, 0.2f, 0.8f);
}

QString FormController::scoreText() const { return clan::scoreValueText(score_); }

void FormController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

// Hidden fields also block submitReleased(), so Submit can't run under an open picker or message.
void FormController::setFieldsVisible(bool v) {
  if (v == fieldsVisible_) return;
  fieldsVisible_ = v;
  emit fieldsVisibleChanged();
}

void FormController::showFieldsAgain() {
  emit keyboardHidden();
  setFieldsVisible(true);
}

// Leaves the fields hidden, so afterClose has to bring them back. The box's answer is ignored,
// since it offers a single button, and a form closed in the meantime skips afterClose.
void FormController::refuse(const QString& text, std::function<void()> afterClose) {
  setFieldsVisible(false);
  QPointer<FormController> self(this);
  alertMessage::show(instance(), QStringLiteral("Error"), text, QStringLiteral("Okay"), std::nullopt,
                     [self, afterClose](std::optional<QString>) {
                       if (self && self->isLive() && afterClose) afterClose();
                     });
}

void FormController::finish(std::optional<QString> name) {
  if (reported_) return;
  // Set before closing, so a call made while the form closes returns at once and can't report
  // twice.
  reported_ = true;
  emit keyboardHidden();
  closeInstance();
  reportDone(std::move(name));
}

void FormController::nameEdited(const QString& text) {
  if (text == name_) return;
  name_ = text;
  emit fieldsChanged();
}

void FormController::descriptionEdited(const QString& text) {
  if (text != description_) {
    description_ = text;
    emit fieldsChanged();
  }
  // Runs for unchanged text too. The edit form answers with lookChanged, the signal its hasChanges
  // property listens to; fieldsChanged alone would not refresh that property.
  descriptionChanged();
}

void FormController::nameReturn() {
  if (takesTouches()) emit focusRequested(QStringLiteral("description"));
}

// The gate for the controls other than Submit and close. Sound and keyboard come after all the
// checks, so a drag or a tap on a busy form has no effect here.
bool FormController::tapped(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return false;
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  return true;
}

void FormController::bannerReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!tapped(sx, sy, ex, ey, inside)) return;
  setFieldsVisible(false);
  // The picker can answer after this form has gone, hence the QPointer and the live test. An empty
  // answer means no pick: the fields return and the banner stays.
  QPointer<FormController> self(this);
  clanFrame::show(instance(), [self](std::optional<int> banner) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    if (banner) self->bannerPicked(*banner);
  });
}

void FormController::shieldReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!tapped(sx, sy, ex, ey, inside)) return;
  setFieldsVisible(false);
  // The derived form chooses where the picker starts; the edit form gives the stored shield and
  // frame, not a pick made since.
  const auto [shield, shieldFrame] = shieldPickerStart();
  QPointer<FormController> self(this);
  clanIcon::show(instance(), shield, shieldFrame, [self](std::optional<clanIcon::Pick> pick) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    if (pick) self->shieldPicked(pick->shield, pick->shieldFrame);
  });
}

void FormController::tagReleased(int slot, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // The slot is tested first because it later indexes tags_, which therefore needs three entries;
  // a bad slot makes no sound.
  if (slot < 0 || slot > 2 || !tapped(sx, sy, ex, ey, inside)) return;
  setFieldsVisible(false);
  QPointer<FormController> self(this);
  clanTagPicker::show(instance(), tagList(), [self, slot](std::optional<QString> tag) {
    if (!self || !self->isLive()) return;
    self->setFieldsVisible(true);
    if (tag) self->tagPicked(slot, *tag);
  });
}

void FormController::statusReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (tapped(sx, sy, ex, ey, inside)) statusToggled();
}

void FormController::scoreReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (tapped(sx, sy, ex, ey, inside)) scoreStepped();
}

void FormController::submitReleased(bool inside) {
  // Submit acts on any touch that ends on it.
  if (!takesTouches() || !inside || !fieldsVisible_) return;
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  submit();
}

void FormController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  finish(std::nullopt);
}

void FormController::panelTapped() { emit keyboardHidden(); }

void FormController::shieldPicked(int shield, int shieldFrame) {
  shield_ = shield;
  shieldFrame_ = shieldFrame;
  emit lookChanged();
}

void FormController::bannerPicked(int banner) {
  banner_ = banner;
  emit lookChanged();
}

void FormController::tagPicked(int slot, const QString& tag) {
  tags_[slot] = tag;
  emit lookChanged();
}

void FormController::statusToggled() {
  // Any status other than exactly "Open" turns to "Open", so the constructor has to be given the
  // spelling from shownStatus().
  status_ = status_ == QLatin1String("Open") ? QStringLiteral("Closed") : QStringLiteral("Open");
  emit lookChanged();
}

void FormController::scoreStepped() {
  score_ = clan::nextRequiredScore(score_);
  // A score outside the five steps keeps the fill the button had.
  if (const auto fill = clan::scoreButtonFill(score_)) scoreFill_ = *fill;
  emit lookChanged();
}

QRectF FormController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  // The panel's own rectangle, centred in the popup. For an 800 by 1200 popup and the 746-high
  // edit form it runs from x 100 to 700 and y 227 to 973.
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 600, panelHeight());
}

void FormController::tappedOutside() {
  // A form that waits for a reply ignores the tap. Unlike closePressed(), an accepted one plays no
  // sound.
  if (busy_) return;
  finish(std::nullopt);
}

}  // namespace clanForm
