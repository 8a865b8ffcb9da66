/*
 * Judges typed texts byte by byte, keeping no state between calls. The four field checks each scan
 * the UTF-8 form on their own. The word filter, acceptable, searches twice: the caller's words in
 * the normalised text, then the built-in patterns in a copy that is only lower-cased.
 */
#include "src/scripts/text/textRules.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>

namespace textRules {

namespace {
// Plain range tests, free of locale; a byte of a multi-byte character fails them all.
bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool asciiDigit(char c) { return c >= '0' && c <= '9'; }
bool asciiAlnum(char c) { return asciiLetter(c) || asciiDigit(c); }
bool isAsciiPunct(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

QByteArray asciiLower(QByteArray b) {
  for (char& c : b)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return b;
}

// Each pattern is a sequence of letter groups; between neighbouring groups any run of bytes
// that are not ASCII letters or digits may stand.
using Pattern = std::vector<const char*>;
const std::array<Pattern, 15> kPatterns = {{
    {"f", "u", "c", "k"}, {"f", "u", "k"}, {"f", "o", "k"}, {"ph", "u", "k"},
    {"s", "h", "i", "t"}, {"s", "h", "e", "t"}, {"s", "h", "1", "t"}, {"b", "i", "t", "c", "h"},
    {"b", "e", "t", "c", "h"}, {"c", "u", "n", "t"}, {"k", "u", "n", "t"}, {"a", "s", "s"},
    {"a", "z", "z"}, {"d", "i", "c", "k"}, {"d", "1", "c", "k"},
}};

// Text and pattern must both be lower case. For "a.z-z" it takes a, skips the dot, takes z, skips
// the dash, takes z. A gap inside a group, as in "p.h", is not skipped.
bool matchesAt(const QByteArray& text, qsizetype pos, const Pattern& pattern) {
  for (size_t g = 0; g < pattern.size(); ++g) {
    if (g > 0)
      while (pos < text.size() && !asciiAlnum(text[pos])) ++pos;
    const QByteArrayView group(pattern[g]);
    if (!QByteArrayView(text).sliced(pos).startsWith(group)) return false;
    pos += group.size();
  }
  return true;  // a repeated last letter only extends a match already found
}

bool found(const QByteArray& text, const Pattern& pattern) {
  for (qsizetype pos = 0; pos < text.size(); ++pos)
    if (matchesAt(text, pos, pattern)) return true;
  return false;
}
}  // namespace

bool isValidEmail(const QString& text) {
  const QByteArray b = text.toUtf8();
  const int at = b.indexOf('@');
  // Covers both a missing "@" and an empty part before it.
  if (at <= 0) return false;
  for (int i = 0; i < at; ++i) {
    const char c = b[i];
    if (!asciiAlnum(c) && !QByteArrayView("._%+-").contains(c)) return false;
  }
  // After "@": [A-Za-z0-9.-]+ "." [A-Za-z]+ to the end. The last "." splits them, since the
  // final run may hold letters only.
  const QByteArray domain = b.mid(at + 1);
  const int dot = domain.lastIndexOf('.');
  if (dot <= 0 || dot == domain.size() - 1) return false;
  for (int i = 0; i < dot; ++i) {
    const char c = domain[i];
    if (!asciiAlnum(c) && c != '.' && c != '-') return false;
  }
  for (int i = dot + 1; i < domain.size(); ++i)
    if (!asciiLetter(domain[i])) return false;
  return true;
}

bool isValidPassword(const QString& text) {
  const QByteArray b = text.toUtf8();
  // Counts bytes, not characters: four "é" and a "1" make 9 and pass.
  return b.size() >= 8 && std::any_of(b.begin(), b.end(), asciiDigit);
}

bool isValidUsername(const QString& text) {
  const QByteArray b = text.toUtf8();
  return b.size() >= 3 && b.size() <= 10 && std::all_of(b.begin(), b.end(), asciiAlnum);
}

bool isTextOnly(const QString& text) {
  const QByteArray b = text.toUtf8();
  // all_of is true for an empty range, so empty text is turned away here.
  if (b.isEmpty()) return false;
  return std::all_of(b.begin(), b.end(), [](char c) {
    return asciiAlnum(c) || QByteArrayView(" \t\n\r\v\f.!,()'").contains(c);
  });
}


// "B.0-0k" loses its punctuation, becomes "book" and folds to "bok". Folding comes last, so
// letters that were held apart or typed as digits fold too.
QByteArray normalise(const QString& text) {
  QByteArray stripped;
  for (char c : asciiLower(text.toUtf8())) {
    if (isAsciiPunct(c) || QByteArrayView(" \t\n\r\v\f").contains(c)) continue;
    switch (c) {
      case '0': c = 'o'; break;
      case '1': c = 'i'; break;
      case '3': c = 'e'; break;
      case '4': c = 'a'; break;
      case '5': c = 's'; break;
      case '7': c = 't'; break;
      default: break;
    }
    stripped += c;
  }
  QByteArray out;
  for (char c : stripped)
    if (out.isEmpty() || out.back() != c) out += c;
  return out;
}

// An empty word would be found in each text and refuse it.
bool acceptable(const QString& text, const std::vector<QByteArray>& normalisedWords) {
  const QByteArray normal = normalise(text);
  for (const QByteArray& word : normalisedWords)
    if (normal.contains(word)) return false;
  // Not the normalised form: folding leaves one "s" of "ss", so a pattern with a double letter
  // could not match there.
  const QByteArray typed = asciiLower(text.toUtf8());
  for (const Pattern& p : kPatterns)
    if (found(typed, p)) return false;
  return true;
}

}  // namespace textRules
