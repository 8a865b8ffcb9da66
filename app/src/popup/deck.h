#pragma once
// The card-deck picker: nine card backs, the stored one marked; a pick is stored in
// "deck.json" at once and the picker stays open. onClose() on both ways out.
#include <QQuickItem>
#include <QVariantList>
#include <functional>

#include "src/popup/kit/tilePicker.h"

namespace deck {
using OnClose = popupKit::TilePicker::OnClose;
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();
// The stored deck number, 1 when absent or no deck.
int storedDeck();

class DeckController : public popupKit::TilePicker {
  Q_OBJECT
  Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
  Q_PROPERTY(QVariantList backs READ backs CONSTANT)
 public:
  explicit DeckController(OnClose onClose);
  int selected() const { return selected_; }
  // Card-sheet rectangles of the backs of decks 1 to 9.
  QVariantList backs() const;

 signals:
  void selectedChanged();

 protected:
  void picked(int deckNumber) override;

 private:
  int selected_;
};
}  // namespace deck
