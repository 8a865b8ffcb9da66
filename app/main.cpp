#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "src/qmlRegistry.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  corvane::registerQmlTypes();
  QQmlApplicationEngine engine;
  engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return app.exec();
}
