#pragma once
// The table log: line colours by device team (1 blue, 2 red, anything else white), and the
// lines themselves as a list model, so that a new line adds one row instead of resetting
// the strip (its scroll position and the lines already laid out stay).
#include <QAbstractListModel>
#include <QColor>
#include <QVariantList>

namespace terminal {

QColor lineColour(int team);

class LogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { TextRole = Qt::UserRole + 1, ColourRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void append(const QString& text, int team);
  // Every line as {text, color}, oldest first.
  QVariantList lines() const;

 private:
  struct Line {
    QString text;
    QColor colour;
  };
  QList<Line> lines_;
};

}  // namespace terminal
