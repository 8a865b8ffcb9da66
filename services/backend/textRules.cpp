#include "textRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::services::text {

namespace {
bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool asciiDigit(char c) { return c >= '0' && c <= '9'; }
bool asciiAlnum(char c) { return asciiLetter(c) || asciiDigit(c); }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool asciiPunct(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

struct Pattern {
  std::initializer_list<const char*> groups;
};
const Pattern kPatterns[] = {
    {{"f", "u", "c", "k"}}, {{"f", "u", "k"}}, {{"f", "o", "k"}}, {{"ph", "u", "k"}}, {{"s", "h", "i", "t"}},
    {{"s", "h", "e", "t"}}, {{"s", "h", "1", "t"}}, {{"b", "i", "t", "c", "h"}}, {{"b", "e", "t", "c", "h"}},
    {{"c", "u", "n", "t"}}, {{"k", "u", "n", "t"}}, {{"a", "s", "s"}}, {{"a", "z", "z"}}, {{"d", "i", "c", "k"}},
    {{"d", "1", "c", "k"}},
};

// Groups in order, separated by runs of non-alphanumeric bytes (the trailing repeat of the
// last letter cannot change whether a match exists, so it needs no test).
bool patternAt(const QByteArray& s, int pos, const Pattern& p) {
  int i = pos;
  bool first = true;
  for (const char* g : p.groups) {
    if (!first)
      while (i < s.size() && !asciiAlnum(s[i])) ++i;
    first = false;
    const int n = int(strlen(g));
    if (i + n > s.size() || memcmp(s.constData() + i, g, n) != 0) return false;
    i += n;
  }
  return true;
}
}  // namespace

bool isTextOnly(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar ch : s) {
    const ushort u = ch.unicode();
    if (u > 127) return false;
    const char c = char(u);
    if (!(asciiAlnum(c) || blank(c) || c == '.' || c == '!' || c == ',' || c == '(' || c == ')' || c == '\''))
      return false;
  }
  return true;
}

bool isValidEmail(const QString& str) {
  const QByteArray s = str.toUtf8();
  const int at = s.indexOf('@');
  if (at <= 0) return false;
  for (int i = 0; i < at; ++i) {
    const char c = s[i];
    if (!(asciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-')) return false;
  }
  const QByteArray domain = s.mid(at + 1);
  const int dot = domain.lastIndexOf('.');
  if (dot <= 0 || dot == domain.size() - 1) return false;
  for (int i = 0; i < dot; ++i) {
    const char c = domain[i];
    if (!(asciiAlnum(c) || c == '.' || c == '-')) return false;
  }
  for (int i = dot + 1; i < domain.size(); ++i)
    if (!asciiLetter(domain[i])) return false;
  return true;
}

bool isValidPassword(const QString& s) {
  const QByteArray b = s.toUtf8();
  if (b.size() < 8) return false;
  for (char c : b)
    if (asciiDigit(c)) return true;
  return false;
}

bool isValidUsername(const QString& s) {
  const QByteArray b = s.toUtf8();
  if (b.size() < 3 || b.size() > 10) return false;
  for (char c : b)
    if (!asciiAlnum(c)) return false;
  return true;
}

bool Profanity::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isArray()) return false;
  words_.clear();
  for (const auto& v : doc.array())
    if (v.isString() && !v.toString().isEmpty()) words_.append(v.toString());
  return true;
}

bool Profanity::check(const QString& text) const {
  const QByteArray typed = text.toUtf8();
  QByteArray norm;
  norm.reserve(typed.size());
  for (char c : typed) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (asciiPunct(c) || blank(c)) continue;
    switch (c) {
      case '0': c = 'o'; break;
      case '1': c = 'i'; break;
      case '3': c = 'e'; break;
      case '4': c = 'a'; break;
      case '5': c = 's'; break;
      case '7': c = 't'; break;
      default: break;
    }
    if (!norm.isEmpty() && norm.back() == c) continue;
    norm.append(c);
  }
  for (const QString& w : words_)
    if (norm.contains(w.toUtf8())) return false;
  QByteArray lower = typed;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const Pattern& p : kPatterns)
    for (int i = 0; i < lower.size(); ++i)
      if (patternAt(lower, i, p)) return false;
  return true;
}

}  // namespace corvane::services::text
