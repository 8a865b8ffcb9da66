#pragma once
// The app's rules for typed texts, applied again on the server: a client that skips them
// must not get a text past them. They are the app's own code.
#include <QString>
#include <QStringList>
#include <vector>

#include "src/scripts/text/textRules.h"

namespace corvane::services::text {

using textRules::isTextOnly;
using textRules::isValidEmail;
using textRules::isValidPassword;
using textRules::isValidUsername;
// Length in UTF-8 bytes (the app counts bytes).
inline int byteLength(const QString& s) { return int(s.toUtf8().size()); }

// The bad-word check with a word list read from a file.
class Profanity {
 public:
  // Loads a JSON list of words; returns false when the file is missing or no list.
  bool load(const QString& path);
  void setWords(const QStringList& words);
  // True when the text is acceptable.
  bool check(const QString& text) const { return textRules::acceptable(text, words_); }
  int wordCount() const { return int(words_.size()); }

 private:
  std::vector<QByteArray> words_;
};

}  // namespace corvane::services::text
