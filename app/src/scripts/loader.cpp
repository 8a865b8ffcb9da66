/*
 * Drives a connecting panel that lives in a single popup slot shared by the free functions. show()
 * creates a controller and hands it to the slot with the QML source, and updateState() finds that
 * controller again among the children of the slot's group, so no pointer to it is kept here. The
 * controller's lit count only rises, and its tip index wraps around.
 */
#include "src/scripts/loader.h"

#include <QUrl>

#include "src/appState.h"
#include "src/scripts/helper.h"

namespace loader {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

QStringList tips() {
  const QString host = QUrl(corvane::AppState::codeOfConductUrl()).host();
  return {
      QStringLiteral("You can now add friends and see when they are online and playing."),
      QStringLiteral("If you are disconnected in a game, you can rejoin before it ends."),
      QStringLiteral("Soon you will be able to play Corvane on computer at ") + host,
      QStringLiteral("You can play offline without an account."),
      QStringLiteral("You can block and mute players by clicking on their profile."),
      QStringLiteral("Weekly scores are reset at the end of every Sunday."),
      QStringLiteral("Scores are awarded in the order of High, Low, Jack, Game."),
      QStringLiteral("The first team to 14 points wins."),
      QStringLiteral("Partner Signs can be turned on and off in the game settings menu."),
      QStringLiteral("Like us on Facebook & share with your friends to support future updates."),
      QStringLiteral("You can add Bots to multiplayer games to play with less than 4 people."),
      QStringLiteral("The Host of a game can change players seating position before a game begins."),
  };
}

LoaderController::LoaderController(QString title, int firstTip, int cycleStart)
    : title_(std::move(title)), tip_(firstTip) {
  // The four suit frames repeat over the nine dots from the given start: cycleStart 2 gives 6, 8,
  // 5, 7, 6 and so on.
  for (int i = 0; i < kDots; ++i) frames_ << kSuitFrames[(cycleStart + i) % 4];
}

QVariantList LoaderController::dotRects() const {
  QVariantList rects;
  for (int f : frames_) rects << popupKit::sheetFrame(QStringLiteral("sprites/sign"), f);
  return rects;
}

QString LoaderController::tip() const { return tips().value(tip_); }

void LoaderController::light(int count) {
  const int n = qBound(0, count, kDots);
  // A count that is not higher returns without a signal, so 5 followed by 3 leaves five dots lit.
  if (n <= lit_) return;
  lit_ = n;
  emit litChanged();
}

void LoaderController::textTapped() {
  // The 12 has to match the length of tips(), because tip() yields an empty string for an index
  // past the end.
  tip_ = (tip_ + 1) % 12;
  emit tipChanged();
}

void show(QQuickItem* view, const QString& title) {
  auto* c = new LoaderController(title.isEmpty() ? QStringLiteral("Connecting") : title,
                                 appRandom::range(1, 12) - 1, appRandom::range(1, 4) - 1);
  if (slot().open(view, QStringLiteral("qrc:/src/scripts/LoaderPanel.qml"), c)) c->light(1);
}

LoaderController* controller() {
  QQuickItem* g = slot().group();
  return g ? g->findChild<LoaderController*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void updateState(int count) {
  if (LoaderController* c = controller()) c->light(count);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace loader
