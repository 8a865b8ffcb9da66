#pragma once
// Small functions every module of the app uses: seat rotation, chat-record ids, the
// backend's ISO 8601 times, the validation rules of typed texts, the app's JSON data
// files, thousands separators and the two team colours.
#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

#include "src/scripts/match/seat.h"
#include "src/scripts/text/textRules.h"

// The next seat in turn order (1 -> 2 -> 3 -> 4 -> 1), shared with the match engine.
using corvane::nextP;

// An id for a chat record: `count` times one random letter or digit followed by the
// module's counter, which rises on every call. Re-seeds the app's shared generator.
QString GenerateUniqueId(int count = 12);

// Seconds since the epoch of a text that begins "YYYY-MM-DDTHH:MM:SS", optionally followed
// by a fraction and then "Z", nothing, or "+HH:MM"/"-HH:MM". Nothing for any other text.
std::optional<qint64> TimeStamp(const QString& text);

// "YYYY-MM-DDTHH:MM:SSZ" of seconds (or milliseconds above 10^12) given as a number or a
// text. Nothing for nothing or a text that is no number.
std::optional<QString> toZuluUTC(const QVariant& t);

// The local date ("MM/DD/YYYY") of the first date-time found in the text, read as UTC.
QString toLocalTime(const QVariant& text, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The local date and time "YYYY-MM-DD hh:mm AM|PM" of a future UTC date-time in the text,
// "Time has already passed" when it is not later than now.
QString convertToLocalTime(const QString& text, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

// The validation rules of typed texts, the same on the server.
using textRules::isTextOnly;
using textRules::isValidEmail;
using textRules::isValidPassword;
using textRules::isValidUsername;

// Reads and decodes a JSON data file of the app's resources ("src/data/comps.json").
// Nothing (with a console message) when the file is missing or not valid JSON.
std::optional<QJsonValue> GetTableData(const QString& path);

// The number's decimal text (or the text as given) with "," before every group of three
// in its leading run of digits: 1234567 -> "1,234,567".
QString comma_value(const QVariant& n);

// Fill colour of team 1 (the local player's, blue) and team 2 (red); index 1 or 2.
QColor teamColor(int team);

// The app's shared pseudo-random generator: uniform whole numbers in an inclusive range.
namespace appRandom {
void seed(std::uint64_t s);
int range(int low, int high);
}  // namespace appRandom
