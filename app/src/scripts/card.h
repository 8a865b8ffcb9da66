#pragma once
// The table view's rules that are not pixels: the suit order of the hand layout and the
// places of hand slots, trick slots and the off-screen points by screen position.
#include <QPointF>
#include <array>

#include "src/scripts/match/deck.h"

namespace card {

// Hand layout: hearts, diamonds, spades, clubs.
inline constexpr std::array<corvane::Suit, 4> kSortOrder = {corvane::Hearts, corvane::Diamonds,
                                                           corvane::Spades, corvane::Clubs};

// Slot 1..12 of the hand: slots 1-6 the lower row from its right end, 7-12 the row above.
QPointF handSlot(int slot, double hW, double sH);
// Trick slot of a screen position 1..4, relative to the trick area's centre.
QPointF trickSlot(int pos);
// Where cards come from and go to for a screen position 1..4.
QPointF offScreen(int pos, double sW, double sH, double hW, double hH);

}  // namespace card
