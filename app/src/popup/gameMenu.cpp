/*
 * Runs the menu shown during a match. show() puts a controller into the one static slot, and the
 * view sends its buttons to press() by name: a press switches a stored setting, opens a page or
 * the support mail, or asks before leaving the match. The two switch labels are read from the
 * store each time, so labelsChanged is all the view needs after a switch. A confirmed leave, the
 * close button and a tap outside end in finish(), which runs onClose at most once.
 */
#include "src/popup/gameMenu.h"

#include <QUrlQuery>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/instructions.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace gameMenu {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
popupKit::UrlHandOff mailer;
// Only a stored value that reads as the number zero means off: 0 and "0.0" do, while nothing
// stored, plain text or the bool false (which turns into "false") leave the sound on.
bool soundIsOff(const QVariant& v) {
  bool ok = false;
  const double d = v.toString().toDouble(&ok);
  return v.isValid() && ok && d == 0;
}
const QString kSound = stored::kSoundOff;
const QString kSigns = stored::kPartnerSign;
}  // namespace

QString soundLabel(const QVariant& soundOff) {
  return soundIsOff(soundOff) ? QStringLiteral("Sound: Off") : QStringLiteral("Sound: On");
}

// The mere presence of a value is the flag: even a stored false would read as off. press()
// therefore writes an invalid QVariant to switch the signs on again.
QString partnerSignsLabel(const QVariant& partnerSign) {
  return partnerSign.isValid() ? QStringLiteral("Partner Signs: Off") : QStringLiteral("Partner Signs: On");
}

QString hostLine(const MatchInfo& match) {
  if (match.offline) return {};
  for (const auto& [actor, name] : match.seats)
    if (actor == match.hostNr && !name.isEmpty()) return QStringLiteral("Host: ") + name;
  return QStringLiteral("Host: Player");
}

QUrl supportMail(const QVariant& backendId) {
  const QString id = backendId.toString().isEmpty() ? QStringLiteral("Guest") : backendId.toString();
  QUrl url(QStringLiteral("mailto:") + QString::fromUtf8(keys::SUPPORT_MAIL));
  QUrlQuery q;
  // One arg() call fills all three places, so a %1 inside a value is not taken for a placeholder.
  q.addQueryItem(QStringLiteral("subject"),
                 QStringLiteral("Corvane Support - Version: %1, Platform:%2, User ID: %3")
                     .arg(corvane::AppState::appVersion(), corvane::AppState::instance().platform(), id));
  q.addQueryItem(QStringLiteral("body"), QStringLiteral("Corvane Support, \n"));
  url.setQuery(q);
  return url;
}

void setMailOpener(MailOpener o) { mailer.set(std::move(o)); }

GameMenuController::GameMenuController(OnClose onClose, MatchInfo match)
    : onClose_(std::move(onClose)), match_(std::move(match)) {}

QString GameMenuController::sound() const { return soundLabel(saveTable::loadTable(kSound)); }
QString GameMenuController::partner() const { return partnerSignsLabel(saveTable::loadTable(kSigns)); }

void GameMenuController::press(const QString& button) {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  if (button == QLatin1String("sound")) {
    const sfx::Toggle t = sfx::toggled(saveTable::loadTable(kSound));
    sfx::setVolume(t.volume);
    saveTable::saveTable(t.stored, kSound);
  } else if (button == QLatin1String("partnerSigns")) {
    // The old off is the new on, so wasOff goes to the match unchanged: with nothing stored it is
    // false, true gets stored, and the match is told false, signs off.
    const bool wasOff = saveTable::loadTable(kSigns).isValid();
    saveTable::saveTable(wasOff ? QVariant() : QVariant(true), kSigns);
    if (match_.partnerSigns) match_.partnerSigns(wasOff);
  } else if (button == QLatin1String("signsInfo")) {
    instructions::show(instance(), QStringLiteral("partnerSigns.html"));
  } else if (button == QLatin1String("rules")) {
    instructions::show(instance(), QStringLiteral("instructions.html"));
  } else if (button == QLatin1String("conduct")) {
    instructions::show(instance(), QStringLiteral("coc.html"));
  } else if (button == QLatin1String("support")) {
    mailer.open(supportMail(saveTable::loadTable(stored::kBkId)));
  } else if (button == QLatin1String("last")) {
    const bool leave = match_.offline;
    const QString word = leave ? QStringLiteral("Leave") : QStringLiteral("Resign");
    const QString text = leave ? QStringLiteral("Are you sure you want to leave this game?")
                               : QStringLiteral("Are you sure you want leave this game? You will lose all of your points so far.");
    // The answer can come after the menu is destroyed, when self is null. "Cancel", or an answer
    // without a label, does not equal word and leaves the menu open.
    QPointer<GameMenuController> self(this);
    alertMessage::show(instance(), leave ? QStringLiteral("Leave Game") : QStringLiteral("Resign Game"), text,
                       QStringLiteral("Cancel"), word, [self, word, leave](std::optional<QString> label) {
                         if (self && label == word) self->finish(true, leave);
                       });
  }
  emit labelsChanged();
}

// The callback is taken out first, so a second call finds none, and it runs last, after the popups
// are closed. Nothing after closeInstance() reads a member, so the controller need not outlive
// that call.
void GameMenuController::finish(std::optional<bool> confirmed, bool leave) {
  const OnClose cb = onClose_;
  onClose_ = {};
  alertMessage::remove();
  instructions::remove();
  closeInstance();
  if (cb) cb(confirmed, leave);
}

void GameMenuController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish(false, false);
}

QRectF GameMenuController::tapOutsideArea() const {
  const auto& a = corvane::AppState::instance();
  return popupKit::centredRect(QPointF(a.hW(), a.hH()), 440, 700);
}

void GameMenuController::tappedOutside() { finish(std::nullopt, false); }

void show(QQuickItem* view, OnClose onClose, MatchInfo match) {
  auto* c = new GameMenuController(std::move(onClose), std::move(match));
  slot().open(view, QStringLiteral("qrc:/src/popup/GameMenu.qml"), c);
}

void remove() {
  instructions::remove();
  slot().close();
}

QQuickItem* group() { return slot().group(); }

}  // namespace gameMenu
