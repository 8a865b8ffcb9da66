/*
 * Checks the general helpers: ids, time parsing and formatting, input validation, number grouping,
 * resource loading and the shared random source. Time zones and the current time are passed in, so
 * results do not depend on the machine's clock or region.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "src/scripts/helper.h"

TEST(Helper, NextSeatWrapsAfterFour) {
  // Index 0 is a filler so that the seat number can be used directly.
  const int expected[] = {0, 2, 3, 4, 1};
  for (int seat = 1; seat <= 4; ++seat) EXPECT_EQ(nextP(seat), expected[seat]) << seat;
}

TEST(Helper, UniqueIdsRepeatTheCounterAndDifferByIt) {
  // Each repetition is one random character followed by the counter's digits.
  const QString a = GenerateUniqueId(2);
  // Two repetitions have length 2 * (1 + digits). With a counter of 37 the id looks like x37y37:
  // size 6 gives 2 digits, found at positions 1 and 4.
  const int digits = a.size() / 2 - 1;
  ASSERT_EQ(a.size() % 2, 0);
  const QString counter = a.mid(1, digits);
  EXPECT_EQ(a.mid(digits + 2, digits), counter);
  bool ok = false;
  const int value = counter.toInt(&ok);
  ASSERT_TRUE(ok);

  // The length is taken from the next value, so the test holds when the counter grows by a digit,
  // as from 9 to 10.
  const QString next = QString::number(value + 1);
  const QString b = GenerateUniqueId();
  ASSERT_EQ(b.size(), 12 * (1 + next.size()));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b.mid(i * (1 + next.size()) + 1, next.size()), next);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(b).hasMatch());
}

TEST(Helper, TimeStampReadsOffsetsAndRefusesOtherForms) {
  const auto z = TimeStamp(QStringLiteral("2024-01-15T12:00:00Z"));
  ASSERT_TRUE(z);
  EXPECT_EQ(*z, 1705320000);
  // Noon at five and a half hours behind UTC is 17:30 UTC, hence the added 19800 seconds.
  EXPECT_EQ(*TimeStamp(QStringLiteral("2024-01-15T12:00:00-05:30")), *z + 5 * 3600 + 30 * 60);
  EXPECT_EQ(*TimeStamp(QStringLiteral("2024-01-15T12:00:00+02:00")),
            *TimeStamp(QStringLiteral("2024-01-15T10:00:00.000Z")));
  // A stamp without an offset is read as UTC, and fractions of a second are dropped.
  EXPECT_EQ(*TimeStamp(QStringLiteral("2024-01-15T12:00:00")), *z);
  EXPECT_EQ(*TimeStamp(QStringLiteral("2024-01-15T12:00:00.123456")), *z);
  for (const char* bad : {"", "2024-1-15T12:00:00Z", "2024-01-15 12:00:00Z", "2024-02-30T12:00:00Z",
                          "2024-01-15T12:00:00 Z", "2024-01-15T12:00:00+0200", "yesterday"})
    EXPECT_FALSE(TimeStamp(QString::fromLatin1(bad))) << bad;
}

TEST(Helper, ToZuluTellsSecondsFromMilliseconds) {
  EXPECT_EQ(*toZuluUTC(0), QStringLiteral("1970-01-01T00:00:00Z"));
  // The switch lies just above 10^12: that number itself is still taken as seconds, and one more
  // is taken as milliseconds.
  EXPECT_EQ(*toZuluUTC(qint64(1000000000000)), QStringLiteral("33658-09-27T01:46:40Z"));
  EXPECT_EQ(*toZuluUTC(qint64(1000000000001)), QStringLiteral("2001-09-09T01:46:40Z"));
  EXPECT_EQ(*toZuluUTC(QStringLiteral("1705320000")), QStringLiteral("2024-01-15T12:00:00Z"));
  // The 999 milliseconds are cut off, not rounded up to the next second.
  EXPECT_EQ(*toZuluUTC(1705320000999.0), QStringLiteral("2024-01-15T12:00:00Z"));
  EXPECT_FALSE(toZuluUTC(QVariant()));
  EXPECT_FALSE(toZuluUTC(QStringLiteral("soon")));
}

TEST(Helper, LocalDatesUseTheGivenZone) {
  const QTimeZone newYork("America/New_York");
  const QTimeZone kolkata("Asia/Kolkata");
  ASSERT_TRUE(newYork.isValid() && kolkata.isValid());
  // 03:00 UTC is 22:00 the evening before in New York, so the date moves back a day.
  EXPECT_EQ(toLocalTime(QStringLiteral("2024-01-15T03:00:00Z"), newYork), QStringLiteral("01/14/2024"));
  // The stamp is found inside other text, and 20:00 UTC is 01:30 the next day in Kolkata.
  EXPECT_EQ(toLocalTime(QStringLiteral("at 2024-01-15T20:00:00.5Z!"), kolkata), QStringLiteral("01/16/2024"));
  EXPECT_EQ(toLocalTime(QVariant(), newYork), QStringLiteral("Invalid timestamp format"));
  EXPECT_EQ(toLocalTime(QStringLiteral("15/01/2024"), newYork), QStringLiteral("Invalid timestamp format"));
}

TEST(Helper, ExpiryTimesUseATwelveHourClock) {
  const QTimeZone newYork("America/New_York");
  // With now fixed at noon UTC, the first two cases show that a time equal to now already counts
  // as passed.
  const QDateTime now(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc());
  struct Case { const char* utc; const char* shown; };
  const Case cases[] = {
      {"2024-01-15T11:59:59Z", "Time has already passed"},
      {"2024-01-15T12:00:00Z", "Time has already passed"},
      {"2024-01-16T05:00:00Z", "2024-01-16 12:00 AM"},  // local midnight (EST, UTC-5)
      {"2024-01-16T17:00:00Z", "2024-01-16 12:00 PM"},  // local noon
      {"2024-01-16T18:07:00Z", "2024-01-16 01:07 PM"},
      {"2024-07-16T04:30:00Z", "2024-07-16 12:30 AM"},  // daylight saving (EDT, UTC-4)
      {"never", "Invalid timestamp format"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(convertToLocalTime(QString::fromLatin1(c.utc), newYork, now), QString::fromLatin1(c.shown))
        << c.utc;
}

TEST(Helper, ValidationRules) {
  struct Case { bool (*fn)(const QString&); const char* text; bool ok; };
  // The rows sit on the limits: usernames of 3 and 10 characters pass while 2 and 11 fail, and a
  // password needs 8 characters with a digit among them. The address ending in a newline guards
  // against a pattern whose end anchor would let it through.
  const Case cases[] = {
      {isValidUsername, "ab", false},        {isValidUsername, "abcdefghijk", false},
      {isValidUsername, "ab_cd", false},     {isValidUsername, "ab1", true},
      {isValidUsername, "abcdefghij", true}, {isValidUsername, "caf\xc3\xa9", false},
      {isValidPassword, "abcdefgh", false},  {isValidPassword, "abcdefg1", true},
      {isValidPassword, "1234567", false},   {isValidPassword, "12345678", true},
      {isTextOnly, "", false},               {isTextOnly, "Why?", false},
      {isTextOnly, "well-known", false},     {isTextOnly, "Hello there, friends!", true},
      {isTextOnly, "It's (mostly) fine.\n\tYes", true}, {isTextOnly, "na\xc3\xafve", false},
      {isValidEmail, "ann@example", false},  {isValidEmail, "ann@example.c0m", false},
      {isValidEmail, "ann lee@example.com", false}, {isValidEmail, "ann.lee+cards@mail-1.example.com", true},
      {isValidEmail, "@example.com", false}, {isValidEmail, "ann@.com", false},
      {isValidEmail, "ann@example.com\n", false}, {isValidEmail, "a%b_c-d@x.io", true},
      {isValidEmail, "ann@b@example.com", false},
  };
  // The texts are decoded as UTF-8 so that accented letters arrive as one letter and are refused
  // for being outside the allowed set.
  for (const Case& c : cases) EXPECT_EQ(c.fn(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(Helper, CommaValueGroupsTheLeadingDigits) {
  // Grouping stops at the decimal point, so .6789 gets no comma, and text that does not begin with
  // a number comes back unchanged.
  const std::pair<QVariant, const char*> cases[] = {
      {999, "999"},           {1234567, "1,234,567"},    {-1000, "-1,000"},
      {1234.5, "1,234.5"},    {QStringLiteral("5607"), "5,607"}, {0, "0"},
      {QStringLiteral("12345.6789"), "12,345.6789"}, {1e6, "1,000,000"},
      {QStringLiteral("abc1234"), "abc1234"},
  };
  for (const auto& [n, shown] : cases) EXPECT_EQ(comma_value(n), QString::fromLatin1(shown)) << shown;
}

TEST(Helper, TableDataDecodesResourcesAndAnswersNothingOtherwise) {
  const auto words = GetTableData(QStringLiteral("src/data/badwords.json"));
  ASSERT_TRUE(words);
  // A missing resource and a path that climbs out of the data folder both give an empty result.
  EXPECT_TRUE(words->isArray());
  EXPECT_FALSE(GetTableData(QStringLiteral("src/data/none.json")));
  EXPECT_FALSE(GetTableData(QStringLiteral("../../etc/passwd")));
}

TEST(Helper, SharedRandomStaysInRangeAndFollowsItsSeed) {
  appRandom::seed(42);
  std::vector<int> first;
  for (int i = 0; i < 200; ++i) first.push_back(appRandom::range(1, 6));
  appRandom::seed(42);
  // Seeding again must replay the sequence from its start, whatever was drawn before.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(appRandom::range(1, 6), first[i]);
  // Both ends must turn up in the 200 draws, which shows that the range includes 1 and 6.
  EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 6);
  EXPECT_EQ(appRandom::range(5, 5), 5);
}
