/*
 * Keeps one process-wide list of calls: recording prints a console line and appends the opener
 * with its unconverted arguments, and the list grows until it is cleared.
 */
#include "src/scenes/home/standIn.h"

#include <QDebug>

namespace homeStandIn {

namespace {
QList<Call>& log() {
  static QList<Call> calls;
  return calls;
}
}  // namespace

void record(const QString& opener, const QVariantList& arguments) {
  QStringList shown;
  for (const QVariant& a : arguments) shown << a.toString();
  qInfo().noquote() << "Home:" << opener << "(" + shown.join(QStringLiteral(", ")) + ")"
                    << "opens a screen that is not built yet";
  log().append(Call{opener, arguments});
}

const QList<Call>& calls() { return log(); }

void clear() { log().clear(); }

}  // namespace homeStandIn
