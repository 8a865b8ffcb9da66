#pragma once
// The stand-in for a screen that is not built yet: it writes one console line and keeps
// the call, so that the way to it is whole now and tests can see it was taken.
#include <QList>
#include <QString>
#include <QVariantList>

namespace homeStandIn {

struct Call {
  QString opener;  // "openClanHome", ...
  QVariantList arguments;
};

void record(const QString& opener, const QVariantList& arguments = {});
const QList<Call>& calls();
void clear();

}  // namespace homeStandIn
