/*
 * Checks the application's shared state object, the fixed palettes, tags and leaderboard names
 * that go with it, and the table of user-visible texts. AppState is a single instance for the
 * whole process, so whatever one test sets is still there when the next begins. Tests that read
 * instance state therefore call freshState first, which runs startUp again with fixed inputs, and
 * only then set the values they need. Service settings, versions and the raw text table are static
 * and need no such reset.
 */
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>

#include "src/appState.h"
#include "src/keys.h"

using corvane::AppState;

namespace {
// Returns the shared instance, not a copy, after running startUp with a 1080 by 1920 screen and a
// fixed time. A second call resets the same object that earlier references point to.
AppState& freshState(qint64 now = 1700000000) {
  AppState& s = AppState::instance();
  s.startUp(config::contentArea(1080, 1920), QStringLiteral("linux"), QStringLiteral("simulator"), now);
  return s;
}
}  // namespace

// Fills some slots with leftovers before startUp, so the empty checks prove that startUp clears
// them and do not just see a new object's defaults.
TEST(AppState, StartUpFillsMetricsVersionsAndEmptySlots) {
  AppState& s = AppState::instance();
  s.setUsername(QStringLiteral("left over"));
  s.setHighScore(77);
  s.setBlockList({QStringLiteral("x")});
  freshState(1700000123);
  // The content is always 640 wide here: 1080 by 1920 scales by 640/1080, giving a height of 1920
  // × 640 / 1080 = 1137.78 and a half width of 320.
  EXPECT_DOUBLE_EQ(s.sW(), 640);
  EXPECT_NEAR(s.sH(), 1137.78, 0.005);
  EXPECT_DOUBLE_EQ(s.hW(), 320);
  EXPECT_TRUE(s.isShort());
  EXPECT_EQ(s.yOffset(), 0);
  EXPECT_EQ(AppState::appVersion(), QStringLiteral("1.2.1"));
  EXPECT_EQ(AppState::multiplayerVersion(), QStringLiteral("1.2"));
  // Both times start at the moment passed to startUp, not at zero and not at the system clock.
  EXPECT_EQ(s.lastInter(), 1700000123);
  EXPECT_EQ(s.lastMsg(), 1700000123);
  EXPECT_TRUE(s.username().isEmpty());
  EXPECT_TRUE(s.backendId().isEmpty());
  EXPECT_EQ(s.highScore(), 0);
  EXPECT_FALSE(s.shadowBan().isValid());
  EXPECT_TRUE(s.clan().isEmpty());
  EXPECT_TRUE(s.friendList().isEmpty());
  EXPECT_TRUE(s.blockList().isEmpty());
  EXPECT_EQ(s.lang(), QStringLiteral("en"));
  EXPECT_EQ(s.platform(), QStringLiteral("linux"));
  EXPECT_TRUE(s.inSimulator());
}

// Logging out clears the username, session ticket, backend id and clan. The title player id, high
// score, shadow ban, block list and friend list are set here as well to show that they survive.
TEST(AppState, LogoutEmptiesOnlyTheFourAccountSlots) {
  AppState& s = freshState();
  s.setUsername(QStringLiteral("ann"));
  s.setSessionTicket(QStringLiteral("t"));
  s.setBackendId(QStringLiteral("B1"));
  s.setTitlePlayerId(QStringLiteral("T1"));
  s.setClan({{QStringLiteral("Name"), QStringLiteral("Owls")}});
  s.setHighScore(1200);
  s.setShadowBan(QStringLiteral("true"));
  s.setBlockList({QStringLiteral("B9")});
  s.setFriendList({QVariantMap{{QStringLiteral("id"), QStringLiteral("B7")}}});
  s.clearAccount();
  EXPECT_TRUE(s.username().isEmpty());
  EXPECT_TRUE(s.sessionTicket().isEmpty());
  EXPECT_TRUE(s.backendId().isEmpty());
  EXPECT_TRUE(s.clan().isEmpty());
  EXPECT_EQ(s.titlePlayerId(), QStringLiteral("T1"));
  EXPECT_EQ(s.highScore(), 1200);
  EXPECT_TRUE(s.isShadowBanned());
  EXPECT_EQ(s.blockList(), QStringList{QStringLiteral("B9")});
  EXPECT_EQ(s.friendList().size(), 1);
}

// The ban may arrive as a bool or as text, and both are judged by their string form.
// QVariant(true) becomes "true" and counts; "TRUE" does not, because the comparison is case
// sensitive; an unset value becomes empty text and means no ban.
TEST(AppState, ShadowBanIsItsTextFormTrue) {
  AppState& s = freshState();
  const std::pair<QVariant, bool> cases[] = {
      {QVariant(), false},           {QVariant(false), false}, {QVariant(QStringLiteral("true")), true},
      {QVariant(true), true},        {QVariant(QStringLiteral("false")), false},
      {QVariant(QStringLiteral("")), false}, {QVariant(QStringLiteral("TRUE")), false},
  };
  for (const auto& [value, banned] : cases) {
    s.setShadowBan(value);
    EXPECT_EQ(s.isShadowBanned(), banned) << value.toString().toStdString();
  }
}

TEST(AppState, PalettesAndLists) {
  const auto& g = corvane::frameGradients();
  const char* names[] = {"Dark Grey", "Blue Grey", "Pastel Pink", "Sunset", "Ocean Blue", "Green"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(g[i].name, names[i]);
  EXPECT_DOUBLE_EQ(g[3].color1.g, 0.6);
  EXPECT_DOUBLE_EQ(g[0].color1.a, 0.95);
  // The lookup counts from 1 while the array counts from 0, so 6 gives g[5], "Green". Both 0 and 7
  // fall outside the range and give no value.
  EXPECT_STREQ(corvane::frameGradient(6)->name, "Green");
  EXPECT_FALSE(corvane::frameGradient(0).has_value());
  EXPECT_FALSE(corvane::frameGradient(7).has_value());

  const QVariantList qmlG = freshState().gradientsForQml();
  ASSERT_EQ(qmlG.size(), 6);
  // The QML list keeps the array's order, so index 3 is Sunset here too. Each colour is handed
  // over as a list of four entries.
  const QVariantMap sunset = qmlG[3].toMap();
  EXPECT_EQ(sunset.value("type").toString(), QStringLiteral("gradient"));
  EXPECT_EQ(sunset.value("direction").toString(), QStringLiteral("down"));
  EXPECT_EQ(sunset.value("color2").toList().size(), 4);

  const auto& tags = corvane::clanTags();
  ASSERT_EQ(tags.size(), 12);
  EXPECT_EQ(tags[0].txt, QStringLiteral("Casual"));
  EXPECT_EQ(tags[6].icon, QStringLiteral("iconAllAges"));
  EXPECT_EQ(tags[11].icon, QStringLiteral("iconHardcore"));
  // Collecting the icons in a set drops duplicates, so a size of 12 at the end proves that each of
  // the 12 tags has its own icon.
  QSet<QString> icons;
  for (const auto& t : tags) {
    EXPECT_FALSE(t.icon.contains(QLatin1Char(' ')));
    icons.insert(t.icon);
  }
  EXPECT_EQ(icons.size(), 12);
  // The colour channels are compared with a tolerance because QColor stores them as integers, and
  // 0.85 does not come back exactly.
  EXPECT_NEAR(tags[4].color.redF(), 0.85, 0.01);   // Serious: red
  EXPECT_NEAR(tags[1].color.blueF(), 0.7, 0.01);   // Social: blue
  EXPECT_NEAR(tags[3].color.greenF(), 0.75, 0.01); // Friendly: green

  // Order matters as well as content, since a board's name can be looked up by its position.
  EXPECT_EQ(corvane::leaderboardNames(),
            (QStringList{"High Score", "Weekly Leaderboard", "Daily Leaderboard", "Around You", "Best Score",
                         "Jack Hanged"}));
  EXPECT_EQ(corvane::leaderboardNames().at(2), QStringLiteral("Daily Leaderboard"));
}

// Compares against the constants in keys.h and not against literal values, so changing a key does
// not break this test.
TEST(AppState, ServiceSettingsComeFromTheKeys) {
  EXPECT_EQ(AppState::backendAppId(), QString::fromUtf8(keys::BACKEND_APP_ID));
  EXPECT_EQ(AppState::cloudFunctionKeyPromotePlayer(), QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_PROMOTE_PLAYER));
  EXPECT_EQ(AppState::cloudFunctionKeyDeleteAccount(), QString::fromUtf8(keys::CLOUD_FUNCTION_DELETE_ACCOUNT_KEY));
  EXPECT_EQ(AppState::relayRegion(), QStringLiteral("US"));
  const QString coc = AppState::codeOfConductUrl();
  EXPECT_TRUE(coc.endsWith(QStringLiteral("/code-of-conduct")));
  EXPECT_TRUE(coc.contains(QString::fromUtf8(keys::WEB_SITE_HOST)));
}

TEST(TextTable, HoldsEveryKeyInEnglish) {
  const char* keys[] = {
      "AppVersion", "JoinNow", "Login", "PlayGuest", "CodeOfConduct", "ConnectAlertTitle",
      "ConnectAlertDescription", "ConnectAlertButton1", "LoginDescription", "Email", "Password",
      "ForgotPassword", "ValidEmail", "NoInternet", "LoginInvalidParameters", "BanReason", "BanTime",
      "BanPermanant", "RegisterDescription", "Username", "PrivatePolicy", "InvalidUsername",
      "ValidPassword", "EmailInUse", "UsernameNotAvailable", "ForgotPasswordDescription",
      "EmailResetSuccess", "ForgotEmailError", "EmailBounce", "ForgotPasswordError",
      "PlayGuestAlertDescription", "ChatChannel", "WelcomeBack", "GameStarted", "Host", "JoinedChat",
      "Players"};
  // Guards the list above. With 37 distinct names that all have text and a table of exactly 37
  // entries, the two sets must match, so adding a text means updating the list and both counts.
  ASSERT_EQ(std::size(keys), 37u);
  AppState& s = freshState();
  for (const char* k : keys) EXPECT_FALSE(s.text(QString::fromLatin1(k)).isEmpty()) << k;
  EXPECT_EQ(AppState::textTable().value("en").toObject().size(), 37);
}

// A missing key and an unknown language both give an empty string; there is no fallback to
// English.
TEST(TextTable, MissingKeyOrLanguageGivesEmptyText) {
  AppState& s = freshState();
  EXPECT_TRUE(s.text(QStringLiteral("NoSuchKey")).isEmpty());
  s.setLang(QStringLiteral("xx"));
  EXPECT_TRUE(s.text(QStringLiteral("Email")).isEmpty());
  // Restores English on the shared instance before reading the text again, which also shows that
  // the unknown language did no lasting harm.
  s.setLang(QStringLiteral("en"));
  EXPECT_EQ(s.text(QStringLiteral("Email")), AppState::textTable().value("en").toObject().value("Email").toString());
}
