/*
 * Gathers registrars during static initialisation and later runs them once.
 */
#include "src/qmlRegistry.h"

#include <vector>

namespace corvane {
namespace {
// The function-local static is built on first call, whatever order the initialisers run in.
std::vector<QmlRegistrar>& registrars() {
  static std::vector<QmlRegistrar> list;
  return list;
}
bool registered = false;
}  // namespace

bool addQmlRegistrar(QmlRegistrar fn) {
  registrars().push_back(fn);
  return true;
}

void registerQmlTypes() {
  if (registered) return;
  registered = true;
  for (QmlRegistrar fn : registrars()) fn();
}
}  // namespace corvane
