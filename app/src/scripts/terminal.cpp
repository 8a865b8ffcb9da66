/*
 * Holds the log lines with the colour they got when appended. Views read them row by row through
 * data and its roles; lines hands out the whole list as maps at once.
 */
#include "src/scripts/terminal.h"

#include <QVariantMap>

namespace terminal {

QColor lineColour(int team) {
  if (team == 1) return QColor::fromRgbF(0, 0.5, 1);
  if (team == 2) return QColor::fromRgbF(1, 0.3, 0.3);
  return QColor::fromRgbF(1, 1, 1);
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
  // Out-of-range rows give an empty value, not a failed list access.
  if (!index.isValid() || index.row() < 0 || index.row() >= lines_.size()) return {};
  const Line& l = lines_[index.row()];
  if (role == TextRole || role == Qt::DisplayRole) return l.text;
  if (role == ColourRole) return l.colour;
  return {};
}

QHash<int, QByteArray> LogModel::roleNames() const { return {{TextRole, "text"}, {ColourRole, "lineColor"}}; }

void LogModel::append(const QString& text, int team) {
  const int row = int(lines_.size());
  // Views must hear of the new row before the list grows.
  beginInsertRows({}, row, row);
  lines_.append({text, lineColour(team)});
  endInsertRows();
}

QVariantList LogModel::lines() const {
  QVariantList out;
  for (const Line& l : lines_) out << QVariantMap{{QStringLiteral("text"), l.text}, {QStringLiteral("color"), l.colour}};
  return out;
}

}  // namespace terminal
