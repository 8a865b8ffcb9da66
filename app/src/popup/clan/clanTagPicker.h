#pragma once
// "Select Tag": one green button per given tag text; a tap reports the text and the picker
// closes, the close button and a tap outside report nothing.
#include <QQuickItem>
#include <QStringList>
#include <functional>
#include <optional>

namespace clanTagPicker {

using OnPick = std::function<void(std::optional<QString> tag)>;

void show(QQuickItem* view, const QStringList& tags, OnPick onPick);
void remove();
QQuickItem* group();

}  // namespace clanTagPicker
