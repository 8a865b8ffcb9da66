#pragma once
// The connecting panel of the launcher: nine progress dots with suit pictures, a title,
// one of twelve tips (a tap shows the next) and the hint under it. One live panel.
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "src/popup/kit/popupKit.h"

namespace loader {

inline constexpr int kDots = 9;

// Builds a fresh panel inside `view` (replacing a shown one) and lights dot 1.
void show(QQuickItem* view, const QString& title = QStringLiteral("Connecting"));
// Lights dots 1 to count; never darkens one. Nothing when no panel is shown.
void updateState(int count);
// Harmless when none is shown.
void remove();
QQuickItem* group();

// The twelve tips in order; tip 3 ends with the web site's host from the settings.
QStringList tips();
// Sign sheet frames of the suits, in the order the dots cycle through them.
inline constexpr int kSuitFrames[4] = {5, 7, 6, 8};

class LoaderController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString tip READ tip NOTIFY tipChanged)
  Q_PROPERTY(int tipIndex READ tipIndex NOTIFY tipChanged)
  Q_PROPERTY(int lit READ lit NOTIFY litChanged)
  Q_PROPERTY(QList<int> dotFrames READ dotFrames CONSTANT)
  // Where each dot's suit lies on the sign sheet.
  Q_PROPERTY(QVariantList dotRects READ dotRects CONSTANT)
 public:
  LoaderController(QString title, int firstTip, int cycleStart);
  QString title() const { return title_; }
  QString tip() const;
  int tipIndex() const { return tip_; }  // 0 .. 11
  int lit() const { return lit_; }
  QList<int> dotFrames() const { return frames_; }
  QVariantList dotRects() const;
  void light(int count);
  Q_INVOKABLE void textTapped();

 signals:
  void tipChanged();
  void litChanged();

 private:
  QString title_;
  int tip_;
  int lit_ = 0;
  QList<int> frames_;
};

// The live panel's controller, or null.
LoaderController* controller();

}  // namespace loader
