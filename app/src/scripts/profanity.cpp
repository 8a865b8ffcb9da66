/*
 * Tests typed text against a word list that is read from the app's data on first use.
 */
#include "src/scripts/profanity.h"

#include <QJsonArray>
#include <vector>

#include "src/scripts/helper.h"
#include "src/scripts/text/textRules.h"

namespace profanity {
namespace {

const std::vector<QByteArray>& wordList() {
  // The initialiser of a static runs once, so a missing file warns a single time and the empty
  // list then stays until exit.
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

}  // namespace

bool check(const QString& text) { return textRules::acceptable(text, wordList()); }
}  // namespace profanity
