#include "src/scripts/terminal.h"

namespace terminal {
QColor lineColour(int team) {
  if (team == 1) return QColor::fromRgbF(0, 0.5, 1);
  if (team == 2) return QColor::fromRgbF(1, 0.3, 0.3);
  return QColor::fromRgbF(1, 1, 1);
}
}  // namespace terminal
