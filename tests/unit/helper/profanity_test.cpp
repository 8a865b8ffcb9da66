/*
 * Feeds profanity::check texts it must refuse and texts it must accept; a false result means
 * refused. The last test reads the JSON word list itself and checks that its entries are already
 * in the form textRules::normalise gives.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/text/textRules.h"

TEST(Profanity, RefusesSpacedRepeatedAndEmbeddedPatterns) {
  const char* refused[] = {"f u c k", "s.h.i.t", "what the fuckkkk", "shittt", "FUCK", "ph_uk",
                           "b-i-t-c-h", "a class act", "passing", "jazz", "sh1t", "d1ck", "k\xc3\xa9unt"};
  // The last text needs fromUtf8: its bytes C3 A9 are one é, which a Latin-1 reading would turn
  // into two characters.
  for (const char* t : refused) EXPECT_FALSE(profanity::check(QString::fromUtf8(t))) << t;
}

TEST(Profanity, FindsListWordsThroughSubstitutionsAndPunctuation) {
  // "moron" and "bastard" are list entries; typed with digits, tripled letters and dots.
  const char* refused[] = {"m0r0n", "mooorrron", "b.a.s.t.a.r.d", "Ba5tard!", "you moron"};
  for (const char* t : refused) EXPECT_FALSE(profanity::check(QString::fromLatin1(t))) << t;
}

TEST(Profanity, AcceptsOrdinaryTexts) {
  const char* fine[] = {"", "Good game, partner!", "Jack of spades, nice kick", "Hello from Limers",
                        "See you tomorrow 7pm"};
  for (const char* t : fine) EXPECT_TRUE(profanity::check(QString::fromLatin1(t))) << t;
}

TEST(Profanity, WordListEntriesAreInNormalisedForm) {
  // An entry with a doubled letter, a capital or punctuation could never be found.
  const auto words = GetTableData(QStringLiteral("src/data/badwords.json"));
  ASSERT_TRUE(words && words->isArray());
  // An empty list would let the loop below pass without checking a single word.
  ASSERT_FALSE(words->toArray().isEmpty());
  for (const QJsonValue& w : words->toArray()) {
    ASSERT_TRUE(w.isString());
    EXPECT_EQ(textRules::normalise(w.toString()), w.toString().toUtf8()) << w.toString().toStdString();
  }
}
