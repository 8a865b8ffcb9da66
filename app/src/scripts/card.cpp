/*
 * Computes fixed table positions as plain offsets from the screen measures passed in; an unknown
 * slot or position falls back to the first.
 */
#include "src/scripts/card.h"

namespace card {

QPointF handSlot(int slot, double hW, double sH) {
  if (slot < 1 || slot > 12) slot = 1;
  const int row = (slot - 1) / 6;
  // Column 1 lies 262.5 right of hW and column 6 as far left; slot 7 is column 1 again, 150
  // higher.
  const int c = (slot - 1) % 6 + 1;
  return {hW - 105 * (c - 3.5), row == 0 ? sH - 220 : sH - 370};
}

QPointF trickSlot(int pos) {
  switch (pos) {
    case 2: return {105, 0};
    case 3: return {0, -75};
    case 4: return {-105, 0};
    default: return {0, 75};
  }
}

QPointF offScreen(int pos, double sW, double sH, double hW, double hH) {
  switch (pos) {
    case 2: return {sW + 100, hH - 200};
    case 3: return {hW, -100};
    case 4: return {-100, hH - 200};
    default: return {hW, sH + 100};
  }
}

}  // namespace card
