#pragma once
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace corvane::testing {

// An offscreen window of the app's logical size whose content item stands in for a
// scene's view: popups and scenes are created inside view().
class QuickHarness {
 public:
  explicit QuickHarness(int width = 640, int height = 960);
  ~QuickHarness();

  QQuickWindow* window() const { return window_.get(); }
  QQuickItem* view() const { return window_->contentItem(); }

  // Creates the QML file (a qrc: or file: URL) inside view(); null with the errors on failure.
  QQuickItem* load(const QString& url, const QVariantMap& properties = {});
  QString lastError() const { return lastError_; }

  // The first item under view() (or under `from`) with this objectName.
  QQuickItem* find(const QString& objectName, QQuickItem* from = nullptr) const;
  // Every visible item's text (Text, Label, Button...) under view(), in tree order.
  QStringList texts(QQuickItem* from = nullptr) const;

  void tap(QQuickItem* item);
  void tapAt(QPointF windowPos);
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000);
  void wait(int ms);

  // Saves the window to $CORVANE_SCREENSHOTS/<name>.png when that variable names a folder.
  // Returns the path written, or an empty text when screenshots are off.
  QString screenshot(const QString& name);
  QImage grab();

 private:
  std::unique_ptr<QQuickWindow> window_;
  QString lastError_;
};

}  // namespace corvane::testing
