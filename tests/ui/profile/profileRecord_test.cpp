// The profile's texts and rules without a window: the record as drawn, the last-login and
// joined forms, the statistics order, the block-list rules, the editor's changes and
// checks, and the report's checks.
#include <QJsonArray>
#include <gtest/gtest.h>

#include "src/appState.h"
#include "src/popup/login.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerReport.h"

namespace {

// A fixed present moment passed into the code under test, so the expected texts do not depend on
// the day the tests run.
const qint64 kNow = 1'720'000'000;  // 2024-07-03T09:46:40Z

// Negative seconds give a time after kNow, which the case of a clock ahead of ours uses.
QString isoBefore(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(kNow - seconds, QTimeZone::utc()).toString(Qt::ISODate);
}

TEST(ProfileRecord, LastLoginFormsAtTheirBoundaries) {
  struct Case {
    QJsonValue lastLogin;
    const char* shown;
  };
  const qint64 hour = 3600;
  const Case cases[] = {
      {isoBefore(0), "Last Login: Today"},
      {isoBefore(35 * hour), "Last Login: Today"},          // 1.46 days rounds to 1
      {isoBefore(36 * hour - 1), "Last Login: Today"},
      {isoBefore(36 * hour), "Last Login: 2 days ago"},     // a day and a half rounds up
      {isoBefore(60 * hour - 1), "Last Login: 2 days ago"},
      {isoBefore(60 * hour), "Last Login: 3 days ago"},
      {isoBefore(400 * 24 * hour), "Last Login: 400 days ago"},
      {isoBefore(-50 * hour), "Last Login: Today"},         // a clock ahead of ours
      {QJsonValue(), "Last Login: Unknown"},
      {QJsonValue("yesterday"), "Last Login: Unknown"},
      {QJsonValue(1719000000), "Last Login: Unknown"},      // not a time text
      {QJsonValue(QJsonObject{}), "Last Login: Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(player::lastLoginText(c.lastLogin, kNow), c.shown) << c.lastLogin.toString().toStdString();
}

// The backend's rank counts from zero and is shown one higher, so 0 reads as 1 and 1233 as 1,234.
// A shown 0 therefore means no usable rank: the entry is missing, negative, fractional, or a text.
// A numeric text such as "7" is refused here, although the avatar number accepts one.
TEST(ProfileRecord, RankJoinedAndAboutTexts) {
  struct RankCase {
    QJsonValue rank;
    const char* shown;
  };
  auto high = [](const QJsonValue& r) { return QJsonObject{{"High Score", QJsonObject{{"rank", r}}}}; };
  const RankCase ranks[] = {
      {QJsonValue(), "Game Rank: 0"},
      {QJsonObject{{"Best Score", QJsonObject{{"rank", 4}}}}, "Game Rank: 0"},
      {high(0), "Game Rank: 1"},
      {high(1233), "Game Rank: 1,234"},
      {high(999999), "Game Rank: 1,000,000"},
      {high("7"), "Game Rank: 0"},
      {high(-1), "Game Rank: 0"},
      {high(2.5), "Game Rank: 0"},
      {QJsonValue("High Score"), "Game Rank: 0"},
  };
  for (const RankCase& c : ranks) EXPECT_EQ(player::rankText(c.rank), c.shown);

  const QTimeZone utc = QTimeZone::utc();
  // Two hours ahead of UTC, so 23:30 on 31 December becomes 01:30 on 1 January, and both the month
  // and the year change.
  const QTimeZone east(2 * 3600);
  EXPECT_EQ(player::joinedText("2024-03-05T07:08:09Z", utc), "Joined: March 2024");
  EXPECT_EQ(player::joinedText("2023-12-31T23:30:00Z", utc), "Joined: December 2023");
  EXPECT_EQ(player::joinedText("2023-12-31T23:30:00Z", east), "Joined: January 2024") << "shown in local time";
  EXPECT_EQ(player::joinedText("2024-13-40", utc), "Joined: Unknown");

  // A creation time alone is enough to make a player; every other field then falls back to its
  // default text instead of staying empty.
  const player::ProfileView noStatus = player::readProfile(QJsonObject{{"created", "2024-03-05T07:08:09Z"}}, kNow);
  EXPECT_EQ(noStatus.about, "I am a Quillmere player!");
  EXPECT_EQ(noStatus.displayName, "Player");
  EXPECT_EQ(noStatus.clanName, "No Clan");
  EXPECT_FALSE(noStatus.hasClan);
  EXPECT_EQ(noStatus.lastLogin, "Last Login: Unknown");
  EXPECT_TRUE(noStatus.stats.isEmpty());
}

// QJsonObject hands out its keys with capitals before small letters, which would put "games Won"
// and "high Cards" after "Zero". The expected order therefore shows that the rows are sorted again
// without regard to case. Whole numbers get thousands separators, fractions keep their decimals,
// null reads as "0", and a list is shown as compact JSON.
TEST(ProfileRecord, StatisticsSortByNameIgnoringCaseAndShowEveryValueAsText) {
  const QJsonObject stats{{"games Won", 3},         {"Aces Kicked", 1234567}, {"Beg", "often"},
                          {"Zero", QJsonValue()},   {"Cards", true},          {"Rounds", 12.5},
                          {"Low", QJsonArray{1, 2}}, {"high Cards", -4500}};
  QStringList names, values;
  for (const player::StatRow& r : player::statRows(stats)) {
    names << r.name;
    values << r.value;
  }
  EXPECT_EQ(names, (QStringList{"Aces Kicked", "Beg", "Cards", "games Won", "high Cards", "Low", "Rounds", "Zero"}));
  EXPECT_EQ(values, (QStringList{"1,234,567", "often", "true", "3", "-4,500", "[1,2]", "12.5", "0"}));
}

// Each case feeds one odd or boundary value into readProfile and checks only the fields it
// affects. An out-of-range picture number falls back to 1 instead of to the nearest valid number,
// while long texts are cut and get "..." at the end.
TEST(ProfileRecord, OutsideValuesAreClampedAndCappedNeverTrusted) {
  struct Case {
    const char* what;
    QJsonObject record;
    std::function<void(const player::ProfileView&)> check;
  };
  // Adds the creation time without which the record would not count as a player, so that a case
  // tests only its own field.
  auto with = [](QJsonObject o) {
    o.insert("created", "2024-03-05T07:08:09Z");
    return o;
  };
  // Custom data wraps each value in an object under "Value"; the helper builds that nesting for a
  // single key.
  auto custom = [](const char* key, const QJsonValue& v) {
    return QJsonObject{{"customData", QJsonObject{{key, QJsonObject{{"Value", v}}}}}};
  };
  // The avatar has two results. avatarNumber is empty when the record holds no valid number, while
  // avatar is what gets drawn and falls back to 1; "181" gives empty and 1, but a stored "1" gives
  // a real 1. The editor relies on this difference. The status limit counts UTF-8 bytes: 127
  // letters plus a two-byte character make 129, and a cut at 128 would split that character, so it
  // is dropped whole and 127 letters remain.
  const Case cases[] = {
      {"no created: no player", QJsonObject{{"displayName", "Bea"}}, [](auto& v) { EXPECT_FALSE(v.isPlayer); }},
      {"created not a text: no player", QJsonObject{{"created", 1709622489}}, [](auto& v) { EXPECT_FALSE(v.isPlayer); }},
      {"avatar as text", with({{"avatarUrl", "17"}}), [](auto& v) { EXPECT_EQ(v.avatarNumber, 17); }},
      {"avatar as number", with({{"avatarUrl", 180}}), [](auto& v) { EXPECT_EQ(v.avatarNumber, 180); }},
      {"avatar past the sheet", with({{"avatarUrl", "181"}}),
       [](auto& v) { EXPECT_EQ(v.avatarNumber, std::nullopt); EXPECT_EQ(v.avatar, 1); }},
      {"avatar 0", with({{"avatarUrl", 0}}), [](auto& v) { EXPECT_EQ(v.avatar, 1); }},
      {"avatar not whole", with({{"avatarUrl", "7.5"}}), [](auto& v) { EXPECT_EQ(v.avatar, 1); }},
      {"avatar a list", with({{"avatarUrl", QJsonArray{3}}}), [](auto& v) { EXPECT_EQ(v.avatarNumber, std::nullopt); }},
      {"avatar 1 is an avatar", with({{"avatarUrl", "1"}}), [](auto& v) { EXPECT_EQ(v.avatarNumber, 1); }},
      {"avatar frame 6", with(custom("avatarFrame", "6")), [](auto& v) { EXPECT_EQ(v.avatarFrame, 6); }},
      {"avatar frame 7", with(custom("avatarFrame", "7")), [](auto& v) { EXPECT_EQ(v.avatarFrame, 1); }},
      {"avatar frame a number", with(custom("avatarFrame", 3)), [](auto& v) { EXPECT_EQ(v.avatarFrame, 3); }},
      {"player frame 4", with(custom("playerFrame", "4")), [](auto& v) { EXPECT_EQ(v.playerFrame, 1); }},
      {"player frame true", with(custom("playerFrame", true)), [](auto& v) { EXPECT_EQ(v.playerFrame, 1); }},
      {"long name", with({{"displayName", QString(5000, 'n')}}),
       [](auto& v) { EXPECT_EQ(v.displayName, QString(32, 'n') + "..."); }},
      {"name not a text", with({{"displayName", 42}}), [](auto& v) { EXPECT_EQ(v.displayName, "Player"); }},
      {"long status", with(custom("status", QString(600, 's'))),
       [](auto& v) { EXPECT_EQ(v.about, QString(128, 's') + "..."); }},
      {"status cut inside a character", with(custom("status", QString(127, 's') + QString::fromUtf8("\xC3\xA9"))),
       [](auto& v) { EXPECT_EQ(v.about, QString(127, 's') + "..."); }},
      {"markup stays text", with({{"displayName", "<b>Bea</b>"}}), [](auto& v) { EXPECT_EQ(v.displayName, "<b>Bea</b>"); }},
      {"group not a record", with({{"group", "Owls"}}), [](auto& v) { EXPECT_FALSE(v.hasClan); }},
      {"clan look out of range", with({{"group", QJsonObject{{"GroupName", "Owls"}}}, {"groupData", QJsonObject{{"frame", 9}, {"sprite", "x"}}}}),
       [](auto& v) { EXPECT_EQ(v.clanName, "Owls"); EXPECT_EQ(v.clanBanner, 1); EXPECT_EQ(v.clanShield, 1); }},
      {"clan look in range", with({{"groupData", QJsonObject{{"frame", 4}, {"sprite", 10}}}}),
       [](auto& v) { EXPECT_EQ(v.clanBanner, 4); EXPECT_EQ(v.clanShield, 10); }},
      {"statistics a list", with({{"statistics", QJsonArray{1, 2}}}), [](auto& v) { EXPECT_TRUE(v.stats.isEmpty()); }},
  };
  for (const Case& c : cases) {
    // The checks run inside the table's lambdas, so a failure there would not tell which case it
    // belongs to without this trace.
    SCOPED_TRACE(c.what);
    c.check(player::readProfile(c.record, kNow));
  }
  QJsonObject many;
  // The index is padded to three digits, so 500 distinct names come out, "stat 000" to "stat 499",
  // more than the list may show.
  for (int i = 0; i < 500; ++i) many.insert(QStringLiteral("stat %1").arg(i, 3, 10, QLatin1Char('0')), i);
  EXPECT_EQ(player::statRows(many).size(), player::kStatRowsMax);
}

// The first argument says whether the player is a friend, the second whether they are blocked.
// Blocked wins: the friend entry disappears and only unblocking and reporting are left, whatever
// the first argument is.
TEST(ProfileRecord, OptionsListPerFriendAreaState) {
  EXPECT_EQ(player::optionsFor(false, false), (QStringList{"Add Friend", "Block Player", "Report Player"}));
  EXPECT_EQ(player::optionsFor(true, false), (QStringList{"Remove Friend", "Block Player", "Report Player"}));
  EXPECT_EQ(player::optionsFor(false, true), (QStringList{"Unblock Player", "Report Player"}));
  EXPECT_EQ(player::optionsFor(true, true), (QStringList{"Unblock Player", "Report Player"}));
}

// The first occurrence of an id keeps its place, and later repeats, empty ids and the own id are
// dropped. An empty own id matches nothing that would be kept, so "ME" stays in the list when
// signed out.
TEST(BlockList, HoldsEachIdOnceAndNeverTheOwnId) {
  struct Case {
    QStringList in;
    QString own;
    QStringList kept;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, "ME", {"A", "B", "C"}},
      {{"A", "B", "A", "A"}, "ME", {"A", "B"}},
      {{"ME", "A", "ME"}, "ME", {"A"}},
      {{"", "A", ""}, "ME", {"A"}},
      {{"ME", "A"}, "", {"ME", "A"}},  // signed out: no own id to drop
  };
  for (const Case& c : cases) EXPECT_EQ(playerBlocked::kept(c.in, c.own), c.kept) << c.in.join(',').toStdString();
  // Splitting at the commas yields empty entries at both ends and in the middle; these go, as do
  // the second A and ME, leaving A and B.
  EXPECT_EQ(playerBlocked::fromStored(",A,,B,A,ME,", "ME"), (QStringList{"A", "B"}));

  // The login fills the list through the same rule, with the reply's own id.
  corvane::AppState::instance().setBlockList({});
  // The list was emptied just before, so what is read back comes from this call alone. "B,ME,B,,C"
  // loses its own id, the repeat and the gap, and becomes B, C.
  login::applyStatisticsAndUserData(QJsonObject{
      {"BackendId", "ME"},
      {"InfoResultPayload", QJsonObject{{"UserData", QJsonObject{{"blocked", QJsonObject{{"Value", "B,ME,B,,C"}}}}}}}});
  EXPECT_EQ(corvane::AppState::instance().blockList(), (QStringList{"B", "C"}));
  // AppState outlives the test, so the list is emptied again for the tests that follow in the same
  // process.
  corvane::AppState::instance().setBlockList({});
}

// Only the stored and the final choices are compared, so picking another avatar and returning to
// the first sends nothing. Numbers are sent as texts, and a key is present only when its value
// changed.
TEST(ProfileEditor, ChangesHoldOnlyWhatDiffersFromTheStoredProfile) {
  using playerEdit::Choices;
  struct Case {
    const char* what;
    // The three values are the avatar, the avatar frame and the player frame. The avatar is
    // optional: an unset one differs from 1, so picking avatar 1 on a profile without an avatar is
    // still sent.
    Choices stored, now;
    // Empty means the about text was not edited. An edited text is sent exactly as typed, with its
    // outer spaces.
    std::optional<QString> about;
    QJsonObject sent;
  };
  const Case cases[] = {
      {"nothing picked", {5, 1, 1}, {5, 1, 1}, {}, {}},
      {"avatar 5 to 7 and back to 5", {5, 1, 1}, {5, 1, 1}, {}, {}},
      {"avatar 7", {5, 1, 1}, {7, 1, 1}, {}, {{"AvatarUrl", "7"}}},
      {"the current avatar on a new frame", {5, 1, 1}, {5, 3, 1}, {}, {{"avatarFrame", "3"}}},
      {"a profile without an avatar: 1 counts", {std::nullopt, 1, 1}, {1, 1, 1}, {}, {{"AvatarUrl", "1"}}},
      {"player frame", {5, 2, 1}, {5, 2, 3}, {}, {{"playerFrame", "3"}}},
      {"about text as typed", {5, 1, 1}, {5, 1, 1}, QString(" Hi there "), {{"status", " Hi there "}}},
      {"everything", {std::nullopt, 1, 1}, {9, 6, 2}, QString("All new."),
       {{"AvatarUrl", "9"}, {"avatarFrame", "6"}, {"playerFrame", "2"}, {"status", "All new."}}},
  };
  for (const Case& c : cases) EXPECT_EQ(playerEdit::changes(c.stored, c.now, c.about), c.sent) << c.what;
}

// No changes at all is refused first. The status is checked only when it is among the changes, so
// an avatar change alone passes. Lengths 3 and 128 are accepted, 2 and 129 are not. Apostrophes,
// commas, brackets and exclamation marks pass, while a question mark or hyphen is refused.
TEST(ProfileEditor, SubmitChecksInOrder) {
  const QString noChanges = "No changes to made to your profile. Please make a change before submitting again.";
  const QString badWord = "Player Status Unavailable. Please choose a different player status.";
  const QString aboutIssue =
      "Player About Me Issue. Please choose a different player about me that is between 3 and 128 characters. No special "
      "characters allowed.";
  struct Case {
    QJsonObject changes;
    std::optional<QString> refused;
    // Whether the refusal also asks for the text field to be focused; in these cases only the
    // bad-word refusal does.
    bool focus = false;
  };
  auto status = [](const QString& s) { return QJsonObject{{"status", s}}; };
  const Case cases[] = {
      {{}, noChanges},
      {{{"AvatarUrl", "7"}}, std::nullopt},
      {status("ab"), aboutIssue},
      {status("abc"), std::nullopt},
      {status(QString(128, 'a')), std::nullopt},
      {status(QString(129, 'a')), aboutIssue},
      {status(""), aboutIssue},  // edited, then emptied: the stored text cannot be cleared
      {status("Who am I?"), aboutIssue},
      {status("well-known"), aboutIssue},
      {status("It's me, (really) Bea!"), std::nullopt},
      {status("what a twat"), badWord, true},
      {status("a twat? #"), badWord, true},  // the bad-word check comes first
  };
  for (const Case& c : cases) {
    const auto r = playerEdit::refusal(c.changes);
    // An ASSERT, because the loop goes on to read the expected text: once both sides agree that
    // there is a refusal, c.refused is known to hold a value.
    ASSERT_EQ(r.has_value(), c.refused.has_value()) << c.changes.value("status").toString().toStdString();
    if (r) {
      EXPECT_EQ(r->text, *c.refused);
      EXPECT_EQ(r->focusField, c.focus);
    }
  }
}

// The length is measured in UTF-8 bytes, and both 10 and 256 pass. It is checked before the
// characters, so a short comment with an accented letter gets the length message, and the same
// letters at 10 bytes get the special-character message. A bad word is likewise reported ahead of
// a special character in the same comment.
TEST(ReportForm, ChecksInOrderAtTheByteBoundaries) {
  const QString noReason = "Please select a reason for reporting this player.";
  const QString length =
      "Please provide a more detailed reason for reporting this player. Report descriptions must be more than 10 "
      "characters and less than 256 characters.";
  const QString badWord = "Please remove any inappropriate language from your report description.";
  const QString special = "Please remove any special characters from your report description.";
  // One character but two bytes, and itself a refused character. It separates a byte count from a
  // character count: 255 letters plus this one are 256 characters but 257 bytes, which is too
  // long.
  const QString e = QString::fromUtf8("\xC3\xA9");  // two bytes
  struct Case {
    std::optional<QString> reason;
    QString comment;
    std::optional<QString> refused;
  };
  const Case cases[] = {
      {std::nullopt, "A long enough comment", noReason},
      {"Other", QString(9, 'x'), length},
      {"Other", QString(10, 'x'), std::nullopt},
      {"Other", QString(256, 'x'), std::nullopt},
      {"Other", QString(257, 'x'), length},
      {"Other", QString(5, 'x') + e + e, length},    // 9 bytes, 7 characters
      {"Other", QString(6, 'x') + e + e, special},   // 10 bytes pass the length, not the characters
      {"Other", QString(254, 'x') + e, special},     // 256 bytes
      {"Other", QString(255, 'x') + e, length},      // 257 bytes, though 256 characters
      {"Harassment", "what a twat you are #", badWord},
      {"Harassment", "Stop it # & now", special},
      {"Display Name", "It's rude, (really) bad. Stop!", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto r = playerReport::refusal(c.reason, c.comment);
    // Prints the byte count because the limits are in bytes, and the visible length of a comment
    // with accented letters would mislead.
    EXPECT_EQ(r, c.refused) << c.comment.toStdString() << " (" << c.comment.toUtf8().size() << " bytes)";
  }
  // The order matters as well as the texts, since the lists are compared entry by entry.
  EXPECT_EQ(playerReport::reasons(),
            (QStringList{"Time Wasting", "Harassment", "Obscene Language", "Display Name", "Cheating", "Other"}));
}

}  // namespace
