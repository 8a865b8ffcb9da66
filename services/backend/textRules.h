#pragma once
// The app's rules for typed texts, applied again on the server: a client that skips them
// must not get a text past them.
#include <QString>
#include <QStringList>

namespace corvane::services::text {

bool isTextOnly(const QString& s);
bool isValidEmail(const QString& s);
bool isValidPassword(const QString& s);
bool isValidUsername(const QString& s);
// Length in UTF-8 bytes (the app counts bytes).
inline int byteLength(const QString& s) { return int(s.toUtf8().size()); }

// The bad-word check: a word list searched in a normalised copy, plus fixed patterns.
class Profanity {
 public:
  // Loads a JSON list of words; returns false when the file is missing or no list.
  bool load(const QString& path);
  void setWords(QStringList words) { words_ = std::move(words); }
  // True when the text is acceptable.
  bool check(const QString& text) const;
  int wordCount() const { return int(words_.size()); }

 private:
  QStringList words_;
};

}  // namespace corvane::services::text
