/*
 * Walks the item tree under the home feed and turns what is visible into lists and short strings
 * that tests can compare. One shared walk finds items by object name and orders them by height on
 * the screen; the readers differ in the names they ask for. Nothing is waited for here, so a
 * caller lets the scene settle first.
 */
#include "feedReading.h"

#include <algorithm>
#include <functional>

namespace feedReading {

namespace {
// Visible items under `root` with one of these names, top to bottom.
QList<QQuickItem*> drawn(QQuickItem* root, const QStringList& names) {
  QList<QQuickItem*> out;
  if (!root) return out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
    if (!i->isVisible()) return;
    if (names.contains(i->objectName())) out << i;
    for (QQuickItem* c : i->childItems()) walk(c);
  };
  walk(root);
  // Child order need not be screen order, so items are sorted by scene position; equal heights
  // keep the order of the walk.
  std::stable_sort(out.begin(), out.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
  return out;
}
}  // namespace

QList<QQuickItem*> drawnBubbles(QQuickItem* feed) { return drawn(feed, {QStringLiteral("chatBubble")}); }

QStringList drawnTexts(corvane::testing::QuickHarness& h, QQuickItem* feed) {
  QStringList out;
  for (QQuickItem* b : drawnBubbles(feed)) {
    const bool own = h.find(QStringLiteral("ownBubble"), b) != nullptr;
    out << QString(own ? QStringLiteral("me ") : QString()) + h.find(QStringLiteral("bubbleName"), b)->property("text").toString() +
               QStringLiteral(": ") + h.find(QStringLiteral("bubbleText"), b)->property("text").toString();
  }
  return out;
}

QStringList drawnLines(QQuickItem* feed) {
  QStringList out;
  for (QQuickItem* i : drawn(feed, {QStringLiteral("systemLine"), QStringLiteral("joinLine")}))
    out << i->property("text").toString();
  return out;
}

QString heartOf(corvane::testing::QuickHarness& h, QQuickItem* bubble) {
  QQuickItem* heart = bubble ? h.find(QStringLiteral("heart"), bubble) : nullptr;
  if (!heart) return QStringLiteral("no bubble");
  if (!heart->isVisible()) return QStringLiteral("hidden");
  const QString source = heart->property("source").toString();
  // A source ending in "/3" at full opacity gives "3@1"; without a slash lastIndexOf gives -1, so
  // mid starts at 0 and keeps the whole source.
  return source.mid(source.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('@') + QString::number(heart->opacity());
}

}  // namespace feedReading
