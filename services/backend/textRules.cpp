/*
 * Reads a JSON list of words and keeps them as UTF-8 bytes for the text check.
 */
#include "textRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::services::text {

bool Profanity::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isArray()) return false;
  QStringList words;
  // Entries that are not strings are skipped. A file that fails above leaves the earlier words in
  // place.
  for (const auto& v : doc.array())
    if (v.isString()) words.append(v.toString());
  setWords(words);
  return true;
}

void Profanity::setWords(const QStringList& words) {
  words_.clear();
  for (const QString& w : words)
    if (!w.isEmpty()) words_.push_back(w.toUtf8());
}

}  // namespace corvane::services::text
