/*
 * Supplies shared helpers: random numbers, chat-record ids, conversion between ISO 8601 texts and
 * points in time, JSON read from the app's resources, and number and colour formatting. The
 * generator, a timer and an id counter are function-local statics, created at first use and kept
 * between calls; GenerateUniqueId uses all three and re-seeds the generator for every other user
 * of appRandom. Texts that hold a time become a UTC QDateTime through utcDateTime and move to
 * another zone only for display. Failure comes back as an empty optional or, from the two
 * functions that make local times, as a fixed English message.
 */
#include "src/scripts/helper.h"

#include "src/scripts/match/Rng.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>

// ---------------------------------------------------------------------------------------
// The app's shared generator is the engine's: a seed gives the same sequence with every
// standard library.
namespace appRandom {
namespace {
// Until seed is called, the fixed start value gives the same sequence in every run.
corvane::Rng& generator() {
  static corvane::Rng rng(0x9E3779B97F4A7C15ull);
  return rng;
}
}  // namespace

void seed(std::uint64_t s) { generator().reseed(s); }

// An empty or one-value range returns low without drawing, so the sequence does not advance.
int range(int low, int high) { return high <= low ? low : generator().range(low, high); }
}  // namespace appRandom

// ---------------------------------------------------------------------------------------
namespace {
QElapsedTimer& sinceStart() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}

int& idCounter() {
  // Runs once, with the first id: it starts the timer that GenerateUniqueId reads and draws the
  // counter's start from 1 to 10000.
  static int counter = [] {
    sinceStart();
    return appRandom::range(1, 10000);
  }();
  return counter;
}

const QString kIdAlphabet =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}  // namespace

QString GenerateUniqueId(int count) {
  const int counter = ++idCounter();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // Seconds since the epoch plus milliseconds since the first id. Two ids made in the same
  // millisecond get the same seed and so the same letters; the risen counter keeps them apart.
  appRandom::seed(std::uint64_t(now + sinceStart().elapsed()));
  for (int i = 0; i < 3; ++i) appRandom::range(1, 62);
  const QString digits = QString::number(counter);
  QString id;
  for (int i = 0; i < count; ++i) {
    // The draw of 1 to 62 less 1 gives 0 to 61, the valid indexes of the alphabet. With count 2
    // and counter 4321 an id looks like "k4321Q4321"; the default count of 12 gives 60 characters.
    id += kIdAlphabet.at(appRandom::range(1, 62) - 1);
    id += digits;
  }
  return id;
}

// ---------------------------------------------------------------------------------------
namespace {
std::optional<QDateTime> utcDateTime(int y, int mo, int d, int h, int mi, int s) {
  const QDate date(y, mo, d);
  const QTime time(h, mi, s);
  // Impossible values such as 30 February or 24:00:00 give nothing instead of rolling over to the
  // next day.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, QTimeZone::utc());
}

// The first "digits-digits-digitsTdigits:digits:digits" anywhere in the text, as UTC.
std::optional<QDateTime> findUtcDateTime(const QString& text) {
  // The pattern has no anchors and ignores what follows the seconds, so even a "+02:00" there does
  // not shift the result.
  static const QRegularExpression re(QStringLiteral("(\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  int f[6];
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    f[i] = m.captured(i + 1).toInt(&ok);
    // A run of digits too long for an int ends here.
    if (!ok) return std::nullopt;
  }
  return utcDateTime(f[0], f[1], f[2], f[3], f[4], f[5]);
}
}  // namespace

std::optional<qint64> TimeStamp(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d+)?(Z|([+-])(\\d{2}):(\\d{2}))?$"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto at = utcDateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!at) return std::nullopt;
  qint64 seconds = at->toSecsSinceEpoch();
  // Group 8 is the sign; it is empty for "Z" and for no zone, and both count as UTC. A "+" zone is
  // ahead of UTC, so its offset is taken off: 12:00:00+02:00 loses 7200 seconds and becomes
  // 10:00:00 UTC.
  if (!m.captured(8).isEmpty()) {
    const qint64 offset = m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60;
    seconds += m.captured(8) == QLatin1String("+") ? -offset : offset;
  }
  return seconds;
}

std::optional<QString> toZuluUTC(const QVariant& t) {
  if (!t.isValid() || t.isNull()) return std::nullopt;
  double value;
  if (t.typeId() == QMetaType::QString) {
    bool ok = false;
    value = t.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else {
    bool ok = false;
    value = t.toDouble(&ok);
    if (!ok) return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  // 1700000000000 is above 10^12, so it is divided to 1700000000 and gives 2023-11-14T22:13:20Z.
  // Exactly 10^12 still counts as seconds.
  const double seconds = value > 1e12 ? std::floor(value / 1000) : std::floor(value);
  const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
  if (!at.isValid()) return std::nullopt;
  return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QString toLocalTime(const QVariant& text, const QTimeZone& zone) {
  const QString s = text.isValid() && !text.isNull() ? text.toString() : QString();
  const auto at = findUtcDateTime(s);
  if (!at) return QStringLiteral("Invalid timestamp format");
  // The zone can change the day: 2024-01-01T03:00:00 shows as 12/31/2023 five hours behind UTC.
  return at->toTimeZone(zone).toString(QStringLiteral("MM/dd/yyyy"));
}

QString convertToLocalTime(const QString& text, const QTimeZone& zone, const QDateTime& now) {
  const auto at = findUtcDateTime(text);
  if (!at) return QStringLiteral("Invalid timestamp format");
  if (*at <= now) return QStringLiteral("Time has already passed");
  const QDateTime local = at->toTimeZone(zone);
  const int hour = local.time().hour();
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 becomes 01 PM.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return local.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:%2 %3")
      .arg(hour12, 2, 10, QLatin1Char('0'))
      .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
      .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// ---------------------------------------------------------------------------------------
std::optional<QJsonValue> GetTableData(const QString& path) {
  QFile file(QStringLiteral(":/") + path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Data file %s is missing from the app's resources", qPrintable(path));
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    qWarning("Data file %s is not valid JSON: %s at offset %d", qPrintable(path),
             qPrintable(error.errorString()), error.offset);
    return std::nullopt;
  }
  if (doc.isArray()) return QJsonValue(doc.array());
  return QJsonValue(doc.object());
}

QString comma_value(const QVariant& n) {
  QString text;
  if (n.typeId() == QMetaType::QString) {
    text = n.toString();
  } else {
    const double v = n.toDouble();
    // Whole values print without a fraction; the 10^18 bound keeps the cast within qint64.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18)
      text = QString::number(qint64(v));
    else
      text = QString::number(v, 'f', QLocale::FloatingPointShortest);
  }
  // While the leading run of digits (after an optional "-") has four or more, put ","
  // before its last three; the inserted "," ends the run for the next round.
  const int sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  for (;;) {
    int run = sign;
    while (run < text.size() && text.at(run) >= QLatin1Char('0') && text.at(run) <= QLatin1Char('9'))
      ++run;
    // For "1234567" the run is 7, giving "1234,567", then 4, giving "1,234,567", then 1, which
    // ends the loop.
    if (run - sign < 4) break;
    text.insert(run - 3, QLatin1Char(','));
  }
  return text;
}

QColor teamColor(int team) {
  // Any index other than 1 gets the red.
  return team == 1 ? QColor::fromRgbF(0, 0.5, 1, 0.75) : QColor::fromRgbF(1, 0, 0, 0.5);
}
