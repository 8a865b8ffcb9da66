#pragma once
// The table log: line colours by device team (1 blue, 2 red, anything else white).
#include <QColor>

namespace terminal {
QColor lineColour(int team);
}  // namespace terminal
