#include "src/scripts/profanity.h"

#include <QJsonArray>
#include <array>
#include <vector>

#include "src/scripts/helper.h"

namespace profanity {
namespace {

const std::vector<QByteArray>& wordList() {
  static const std::vector<QByteArray> words = [] {
    std::vector<QByteArray> list;
    const auto data = GetTableData(QStringLiteral("src/data/badwords.json"));
    if (!data || !data->isArray()) {
      qWarning("The bad-word list src/data/badwords.json is missing or not a list; "
               "only the fixed patterns are checked");
      return list;
    }
    for (const QJsonValue& v : data->toArray())
      if (v.isString() && !v.toString().isEmpty()) list.push_back(v.toString().toUtf8());
    return list;
  }();
  return words;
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

bool isSeparator(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

bool matchesAt(const QByteArray& text, qsizetype pos, const Pattern& pattern) {
  for (size_t g = 0; g < pattern.size(); ++g) {
    if (g > 0)
      while (pos < text.size() && isSeparator(text[pos])) ++pos;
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

QByteArray asciiLower(QByteArray b) {
  for (char& c : b)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return b;
}

bool isAsciiPunct(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}
}  // namespace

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

bool check(const QString& text) {
  const QByteArray normal = normalise(text);
  for (const QByteArray& word : wordList())
    if (normal.contains(word)) return false;
  const QByteArray typed = asciiLower(text.toUtf8());
  for (const Pattern& p : kPatterns)
    if (found(typed, p)) return false;
  return true;
}
}  // namespace profanity
