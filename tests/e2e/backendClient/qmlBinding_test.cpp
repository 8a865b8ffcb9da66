// The activity indicator's binding: QML reads BackendClient.busy of the app's one client.
#include <QQmlComponent>
#include <QQmlEngine>

#include "servicesProcess.h"
#include "src/qmlRegistry.h"

namespace e2e {
namespace {

TEST(BackendClientQml, BusyFollowsTheAppsClient) {
  qtApp();
  corvane::registerQmlTypes();
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQml\nimport Corvane 1.0\nQtObject { property bool shown: BackendClient.busy }", {});
  std::unique_ptr<QObject> item(component.create());
  ASSERT_TRUE(item) << component.errorString().toStdString();
  backend::BackendClient& client = backend::BackendClient::instance();
  EXPECT_FALSE(item->property("shown").toBool());
  client.showActivity();
  EXPECT_TRUE(item->property("shown").toBool());
  client.hideActivity();
  EXPECT_FALSE(item->property("shown").toBool());
}

}  // namespace
}  // namespace e2e
