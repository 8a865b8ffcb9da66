#pragma once
// Each module that exposes C++ types to QML registers them through one function of
// its own, added here by a static initialiser; registerQmlTypes() runs them all once.
namespace corvane {
using QmlRegistrar = void (*)();
bool addQmlRegistrar(QmlRegistrar fn);
void registerQmlTypes();
}  // namespace corvane

#define CORVANE_QML_REGISTRAR(fn) \
  static const bool corvane_qml_registered_##fn = ::corvane::addQmlRegistrar(&fn)
