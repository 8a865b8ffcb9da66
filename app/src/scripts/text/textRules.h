#pragma once
// The rules every typed text passes, in the app before it is sent and again on the server.
// They work on UTF-8 bytes; letters and digits are the ASCII ones.
#include <QByteArray>
#include <QString>
#include <vector>

namespace textRules {

bool isValidEmail(const QString& text);
bool isValidPassword(const QString& text);
bool isValidUsername(const QString& text);
bool isTextOnly(const QString& text);

// The form the bad-word list is searched in: lower case, no punctuation or blanks, common
// digit stand-ins turned into letters, runs of one letter folded into one.
QByteArray normalise(const QString& text);
// True when the text holds none of the words (given in normalised form) and none of the fixed
// spaced-out patterns.
bool acceptable(const QString& text, const std::vector<QByteArray>& normalisedWords);

}  // namespace textRules
