#pragma once
// The card-deck picker: nine card backs, the stored one marked; a pick is stored in
// "deck.json" at once and the picker stays open. onClose() on both ways out.
#include <QQuickItem>
#include <QVariantList>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace deck {
using OnClose = std::function<void()>;
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();
// The stored deck number, 1 when absent or no deck.
int storedDeck();

class DeckController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
  Q_PROPERTY(int pressed READ pressed NOTIFY pressedChanged)
  Q_PROPERTY(QVariantList backs READ backs CONSTANT)
 public:
  explicit DeckController(OnClose onClose);
  int selected() const { return selected_; }
  int pressed() const { return pressed_; }
  // Card-sheet rectangles of the backs of decks 1 to 9.
  QVariantList backs() const;
  Q_INVOKABLE void tilePressed(int deckNumber);
  // Released (or dragged away / cancelled when `tap` is false).
  Q_INVOKABLE void tileReleased(int deckNumber, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void tileCancelled();
  Q_INVOKABLE void closePressed();

 signals:
  void selectedChanged();
  void pressedChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  OnClose onClose_;
  int selected_;
  int pressed_ = 0;
};
}  // namespace deck
