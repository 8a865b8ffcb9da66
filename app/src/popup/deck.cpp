/*
 * Shows the card backs and saves the tapped deck number, reading the saved one back as the initial
 * selection.
 */
#include "src/popup/deck.h"

#include <cmath>

#include "src/com/saveTable.h"
#include "src/com/storedNames.h"

namespace deck {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

int storedDeck() {
  const QVariant v = saveTable::loadTable(stored::kDeck);
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || v.typeId() == QMetaType::QString || d < 1 || d > 9 || d != std::floor(d)) return 1;
  return int(d);
}

DeckController::DeckController(OnClose onClose) : TilePicker(9, std::move(onClose)), selected_(storedDeck()) {}

QVariantList DeckController::backs() const {
  QVariantList r;
  // Deck 1 is frame 53 of the sheet and deck 9 is frame 61.
  for (int k = 1; k <= 9; ++k) r << popupKit::sheetFrame(QStringLiteral("sprites/cardSheet"), 52 + k);
  return r;
}

void DeckController::picked(int n) {
  selected_ = n;
  emit selectedChanged();
  saveTable::saveTable(n, stored::kDeck);
}

void show(QQuickItem* view, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Deck.qml"), new DeckController(std::move(onClose)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace deck
