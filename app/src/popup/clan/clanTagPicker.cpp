#include "src/popup/clan/clanTagPicker.h"

#include "src/popup/kit/popupKit.h"
#include "src/popup/pickerScroll.h"

namespace clanTagPicker {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// The option picker's behaviour to the letter (report, then close), in a slot of its own.
void show(QQuickItem* view, const QStringList& tags, OnPick onPick) {
  slot().open(view, QStringLiteral("qrc:/src/popup/PickerScroll.qml"),
              new pickerScroll::PickerController(QStringLiteral("Select Tag"), tags, std::move(onPick)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanTagPicker
