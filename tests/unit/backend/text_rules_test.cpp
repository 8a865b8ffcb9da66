/*
 * Runs tables of sample strings through the validators for usernames, passwords, plain text and
 * e-mails, and through the bad word check, and compares each verdict with the one expected.
 */
#include <gtest/gtest.h>

#include "textRules.h"

using namespace corvane::services::text;

TEST(TextRules, Validators) {
  struct Case {
    // A plain function pointer lets one table drive all four validators, which must therefore
    // share this signature.
    bool (*fn)(const QString&);
    const char* text;
    bool ok;
  } cases[] = {
      {isValidUsername, "ab", false},          {isValidUsername, "abcdefghijk", false}, {isValidUsername, "ab_c", false},
      {isValidUsername, "ab1", true},          {isValidPassword, "abcdefgh", false},    {isValidPassword, "abcdefg1", true},
      {isValidPassword, "1234567", false},     {isTextOnly, "", false},                 {isTextOnly, "why?", false},
      {isTextOnly, "a-b", false},              {isTextOnly, "Hello, you (all)!\n'ok'.", true},
      {isTextOnly, "caf\u00e9", false},        {isValidEmail, "a@b", false},            {isValidEmail, "a@b.c0m", false},
      {isValidEmail, "a b@c.com", false},      {isValidEmail, "a.b+c@d-e.org", true},   {isValidEmail, "@b.com", false},
  };
  // The text is printed on a mismatch, since the loop gives no other hint which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.fn(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(TextRules, BadWordCheck) {
  Profanity p;
  // The given word joins those the check already knows: "sh1t" is refused below without being
  // passed in. True means that the text may be used.
  p.setWords({"grot"});
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},           {"hello there", true}, {"f u c k", false},   {"s.h.i.t", false},  {"shittt", false},
      {"class", false},     {"jazz", false},       {"sh1t", false},      {"d1ck", false},     {"GROT", false},
      {"gr0t", false},      {"grrrot", false},     {"g.r.o.t", false},   {"phuk", false},     {"p h u k", true},
      {"good game", true},
  };
  for (const Case& c : cases) EXPECT_EQ(p.check(QString::fromUtf8(c.text)), c.ok) << c.text;
}
