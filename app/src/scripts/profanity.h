#pragma once
// The one test every text typed for other players passes before it is sent or saved.
#include <QString>
#include <QStringList>

namespace profanity {
// True when the text is acceptable, false when it holds a bad word.
bool check(const QString& text);
}  // namespace profanity
