/*
 * Drives the login, registration, password recovery and ban popups as a player would, by typing,
 * tapping and raising the return key's signal. A test usually scripts the backend's answer first,
 * then submits, waits for the request to be recorded and waits again for its effect on the screen
 * or the callback. Results are read from the alert box, the saved tables, the recorded sounds and
 * the AppState singleton. Several tests put old values there beforehand, so that a reset can be
 * told from a value that was never set.
 */
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "platform/backend/backendClient.h"

#include "accountStart.h"
#include "credentialWait.h"
#include "launcherTestSupport.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/banned.h"
#include "src/popup/forgotPwd.h"
#include "src/popup/login.h"
#include "src/popup/register.h"

using namespace launcherTest;
using corvane::AppState;

namespace {
// Expected texts are looked up in the app by key, so the tests do not depend on the wording.
QString t(const char* key) { return AppState::instance().text(key); }

// Records what a login popup reports. An empty list means no report yet, an entry without a value
// means the popup ended without a sign-in, and an entry with a value is the signed-in account. The
// callback keeps this object's address, so it must outlive the popup.
struct LoginDone {
  QList<std::optional<login::Signed>> got;
  login::OnDone cb() {
    return [this](std::optional<login::Signed> s) { got << s; };
  }
};

class AccountPopups : public LauncherFixture {
 protected:
  // Finishes the entrance before handing out the group, so that taps meet controls in their final
  // place. The pointer is good only while the popup is open; after a close the tests ask
  // login::group() again.
  QQuickItem* openLogin(LoginDone& done) {
    login::show(h->view(), done.cb());
    popupTest::finishEntrance(login::group());
    return login::group();
  }
  void setText(QQuickItem* g, const QString& field, const QString& text) { typeInto(*h, g, field, text); }
  // The text sits in an inner item named after the field, so "email" is read from "emailInput".
  // The outer item "email" is the one whose visibility the tests check.
  QString fieldText(QQuickItem* g, const QString& field) {
    return h->find(field + "Input", g)->property("text").toString();
  }
};
}  // namespace

TEST_F(AccountPopups, LoginFillsItsFieldsFromTheStoredCredentials) {
  // Stored before the popup opens, because the e-mail is expected in its field without any
  // waiting.
  storeCredentials("kim@example.com", "pass1234", "Kim");
  LoginDone done;
  QQuickItem* g = openLogin(done);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(fieldText(g, "email"), "kim@example.com");
  // The password comes when the protected store answers.
  EXPECT_TRUE(h->waitFor([&] { return fieldText(g, "password") == "pass1234"; }));
  // An item has active focus only in an active window, so the check gives way when the test window
  // is not the active one.
  EXPECT_TRUE(h->find("passwordInput", g)->hasActiveFocus() || !h->window()->isActive());
  EXPECT_TRUE(h->find("acceptBtn", g)->isEnabled());
  h->screenshot("login");
}

TEST_F(AccountPopups, LoginRefusalsExplainThemselvesAndEmptyThePassword) {
  LoginDone done;
  QQuickItem* g = openLogin(done);
  EXPECT_FALSE(h->find("acceptBtn", g)->isEnabled());
  EXPECT_DOUBLE_EQ(h->find("acceptBtn", g)->opacity(), 0.35);
  // A malformed e-mail is refused before any request.
  setText(g, "email", "not-an-email");
  // One character is enough to enable the button, so the refusal below comes from the e-mail
  // alone.
  setText(g, "password", "x");
  tapNamed("acceptBtn", g);
  EXPECT_TRUE(alertTexts().contains(t("ValidEmail")));
  EXPECT_TRUE(alertTexts().contains("Alert"));
  EXPECT_FALSE(h->find("email", g)->isVisible()) << "fields hide under the box";
  EXPECT_EQ(sounds->names, QStringList{"error"});
  h->screenshot("loginInvalidEmail");
  // The box has to be dismissed before the fields show again and the next attempt can be typed.
  tapNamed("pill1", alertMessage::group());
  EXPECT_TRUE(h->find("email", g)->isVisible());
  EXPECT_TRUE(backend->requests.isEmpty());

  struct Case {
    int code;
    const char* key;
  };
  // 1003 and 1500 lead to the same text, while 1123 has its own. The popup stays open through all
  // three rounds.
  for (const Case& k : {Case{1003, "LoginInvalidParameters"}, Case{1123, "NoInternet"}, Case{1500, "LoginInvalidParameters"}}) {
    SCOPED_TRACE(k.code);
    backend->fail("LoginWithEmail", k.code);
    setText(g, "email", "kim@example.com");
    setText(g, "password", "wrong123");
    // Requests add up over the rounds, so each round waits for one more than it found: 1, then 2,
    // then 3.
    const int before = backend->count("LoginWithEmail");
    tapNamed("acceptBtn", g);
    ASSERT_TRUE(waitRequests("LoginWithEmail", before + 1));
    ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
    EXPECT_TRUE(alertTexts().contains(t(k.key)));
    // Only the password is emptied, which also disables the button until a new one is typed.
    EXPECT_EQ(fieldText(g, "password"), "");
    EXPECT_FALSE(h->find("acceptBtn", g)->isEnabled());
    tapNamed("pill1", alertMessage::group());
  }
  // A refusal is not an end of the popup, so the callback stays silent and the player can try
  // again.
  EXPECT_TRUE(done.got.isEmpty());
  EXPECT_FALSE(saveTable::loadTable("email.json").isValid()) << "a refusal stores nothing";
}

TEST_F(AccountPopups, TheReturnKeyOfAnEmptyPasswordStillSendsTheLogin) {
  LoginDone done;
  QQuickItem* g = openLogin(done);
  backend->fail("LoginWithEmail", 1003);
  setText(g, "email", "kim@example.com");
  QQuickItem* pw = h->find("passwordInput", g);
  pw->forceActiveFocus();
  // Emitting the signal directly goes past the button, which is what lets a login leave without a
  // password.
  QMetaObject::invokeMethod(pw, "accepted");
  ASSERT_TRUE(waitRequests("LoginWithEmail"));
  EXPECT_EQ(backend->of("LoginWithEmail")[0].body.value("Password").toString(), "");
}

TEST_F(AccountPopups, ASuccessfulLoginStoresTheAccountAndReportsIdAndName) {
  // Two leftovers of an earlier account with opposite fates: the avatar file keeps 77, as the
  // reply brings no avatar, while the high score of 500 falls back to 0.
  saveTable::saveTable(QString("77"), "avatar.json");
  AppState::instance().setHighScore(500);
  LoginDone done;
  QQuickItem* g = openLogin(done);
  // The profile has no display name, so the name becomes "Player". The shadowBan entry has no
  // Value and is read as false.
  backend->succeed("LoginWithEmail",
                   loginReply("P1", QJsonObject{{"PlayerProfile", QJsonObject{}},
                                                {"UserData", QJsonObject{{"emotes", QJsonObject{{"Value", ""}}},
                                                                         {"blocked", QJsonObject{{"Value", ""}}},
                                                                         {"shadowBan", QJsonObject{}}}}}));
  // The clan is fetched by a separate function call during the login, so it needs its own scripted
  // answer.
  backend->function("GetClientClanDetails", QJsonObject{{"groupName", "Owls"}, {"groupId", "G9"}});
  setText(g, "email", "kim@example.com");
  setText(g, "password", "pass1234");
  tapNamed("acceptBtn", g);
  // Checked straight after the tap, before the test waits for the backend's answer.
  EXPECT_TRUE(h->find("busyIndicator", g)->isVisible());
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  // The recorded request only proves that the clan was asked for. The callback is the later sign,
  // and the checks below rely on the account and clan being in place by then.
  ASSERT_TRUE(h->waitFor([&] { return !done.got.isEmpty(); }));
  ASSERT_TRUE(done.got[0].has_value());
  EXPECT_EQ(done.got[0]->backendId, "P1");
  EXPECT_EQ(done.got[0]->name, "Player") << "a profile without a display name";
  EXPECT_EQ(login::group(), nullptr);
  auto& app = AppState::instance();
  EXPECT_EQ(app.username(), "Player");
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Player");
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "77") << "no avatar: the file keeps its value";
  EXPECT_EQ(saveTable::loadTable("email.json").toString(), "kim@example.com");
  EXPECT_EQ(credentialWait::read().password.toString(), "pass1234");
  EXPECT_TRUE(saveTable::loadTable("emotes.json").isValid());
  EXPECT_TRUE(saveTable::loadTable("emotes.json").toStringList().isEmpty());
  EXPECT_TRUE(app.blockList().isEmpty());
  EXPECT_EQ(app.shadowBan(), QVariant(false));
  EXPECT_EQ(app.highScore(), 0) << "no statistic in the reply: the start value, not the previous account's";
  EXPECT_EQ(app.clan().value("Name").toString(), "Owls");
  EXPECT_TRUE(app.friendList().isEmpty());
}

TEST_F(AccountPopups, ABannedLoginClosesThePopupAndShowsTheBanNotice) {
  LoginDone done;
  QQuickItem* g = openLogin(done);
  QList<QUrl> opened;
  // Catches the link instead of opening a browser. The lambda refers to the local list, so the
  // opener is reset at the end of the test.
  banned::setUrlOpener([&](const QUrl& u) { opened << u; });
  // The details map a reason to a list of end times. Here "Cheating" becomes the reason line and
  // "Indefinite" the text for a permanent ban.
  backend->fail("LoginWithEmail", 1002, QJsonObject{{"Cheating", QJsonArray{"Indefinite"}}});
  setText(g, "email", "kim@example.com");
  setText(g, "password", "pass1234");
  tapNamed("acceptBtn", g);
  ASSERT_TRUE(h->waitFor([&] { return banned::group() != nullptr; }));
  // Unlike a wrong password, a ban ends the login: the callback gets one entry without a value and
  // the popup is gone.
  ASSERT_EQ(done.got.size(), 1);
  EXPECT_FALSE(done.got[0].has_value());
  EXPECT_EQ(login::group(), nullptr);
  QQuickItem* b = banned::group();
  popupTest::finishEntrance(b);
  const QStringList texts = h->texts(b);
  EXPECT_TRUE(texts.contains("Banned"));
  EXPECT_TRUE(texts.contains(t("Email") + ": kim@example.com"));
  EXPECT_TRUE(texts.contains(t("BanReason") + ": Cheating"));
  EXPECT_TRUE(texts.contains(t("BanPermanant")));
  EXPECT_TRUE(sounds->names.contains("error"));
  h->screenshot("banNotice");
  // The notice has already played its error sound, so the record is cleared to show what the link
  // alone adds.
  sounds->names.clear();
  tapNamed("cocLink", b);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].path(), "/code-of-conduct");
  EXPECT_EQ(opened[0].host(), "corvane.example");
  EXPECT_TRUE(sounds->names.isEmpty()) << "the link plays no sound";
  // Following the link leaves the notice open.
  EXPECT_NE(banned::group(), nullptr);
  banned::setUrlOpener({});
}

TEST_F(AccountPopups, TheBanNoticeNamesTheEndOrThatItPassed) {
  // Three forms of the end: the fixed word, a time in the past and a time to come. For the last
  // only the start is compared; 1 May 10:00 UTC falls in 2999 in every time zone, while the rest
  // may depend on local formatting.
  EXPECT_EQ(banned::expiryLine("Indefinite"), t("BanPermanant"));
  EXPECT_EQ(banned::expiryLine("2001-01-01T00:00:00Z"), t("BanTime") + ": Time has already passed");
  EXPECT_TRUE(banned::expiryLine("2999-05-01T10:00:00Z").startsWith(t("BanTime") + ": 2999-"));
  // The value starts as true so that a reported false can be told from a callback that never ran.
  bool closed = false, value = true;
  banned::show(h->view(), "a@b.co", "Spam", "2999-05-01T10:00:00Z", [&](bool v) { closed = true; value = v; });
  popupTest::finishEntrance(banned::group());
  // The close control calls nothing.
  tapNamed("closeBtn", banned::group());
  EXPECT_FALSE(closed);
  EXPECT_EQ(banned::group(), nullptr);
  banned::show(h->view(), "a@b.co", "Spam", "Indefinite", [&](bool v) { closed = true; value = v; });
  popupTest::finishEntrance(banned::group());
  // The tap lands at 316.8 + 190 = 506.8. It ends the notice as the close control does, but also
  // calls back with false.
  h->tapAt(QPointF(320, 0.33 * 960 + 180 + 10));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(value);
}

namespace {
// Same contract as LoginDone, for the registration's own result type: it must outlive the popup
// that holds its callback.
struct RegDone {
  QList<std::optional<register_::Signed>> got;
  register_::OnDone cb() {
    return [this](std::optional<register_::Signed> s) { got << s; };
  }
};
}  // namespace

TEST_F(AccountPopups, RegistrationRefusesBeforeAnyRequestInItsOrder) {
  struct Case {
    const char *user, *email, *pass, *key;
    // Whether the button's own sound is heard before the error sound.
    bool buttonSound;
  };
  // The first row breaks all three rules and the fourth only the last two, so the expected keys
  // fix the order: name, e-mail, password. "ab" is too short, "abcdefghijk" with 11 characters too
  // long, and "ab_cd" has a character that is not allowed. "abcdefgh" lacks a digit and "abc1234"
  // has only 7 characters. The last row is well formed and is refused for the word itself, after
  // the button sound.
  const Case cases[] = {
      {"ab", "bad", "short", "InvalidUsername", false},
      {"abcdefghijk", "a@b.co", "secret123", "InvalidUsername", false},
      {"ab_cd", "a@b.co", "secret123", "InvalidUsername", false},
      {"Ana", "bad", "short", "ValidEmail", false},
      {"Ana", "a@b.co", "abcdefgh", "ValidPassword", false},
      {"Ana", "a@b.co", "abc1234", "ValidPassword", false},
      {"wanker", "a@b.co", "secret123", "UsernameNotAvailable", true},
  };
  RegDone done;
  register_::show(h->view(), done.cb());
  QQuickItem* g = register_::group();
  popupTest::finishEntrance(g);
  h->screenshot("register");
  // One popup serves all rows, so each row types all three fields anew and dismisses its box
  // before the next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.user);
    sounds->names.clear();
    setText(g, "username", k.user);
    setText(g, "email", k.email);
    setText(g, "password", k.pass);
    tapNamed("acceptBtn", g);
    EXPECT_TRUE(alertTexts().contains(t(k.key)));
    EXPECT_EQ(sounds->names, k.buttonSound ? QStringList({"button", "error"}) : QStringList({"error"}));
    if (k.buttonSound) h->screenshot("registerRefused");
    tapNamed("pill1", alertMessage::group());
  }
  // Every row was refused locally, the unavailable name included.
  EXPECT_TRUE(backend->requests.isEmpty());
  EXPECT_TRUE(done.got.isEmpty());
}

TEST_F(AccountPopups, ARefusedRegistrationKeepsNameAndMailAndEmptiesThePassword) {
  RegDone done;
  register_::show(h->view(), done.cb());
  QQuickItem* g = register_::group();
  popupTest::finishEntrance(g);
  // Each code arrives after the local checks have passed, so these are the backend's own refusals.
  for (auto [code, key] : {std::pair{1006, "EmailInUse"}, std::pair{1058, "UsernameNotAvailable"},
                           std::pair{1123, "NoInternet"}, std::pair{1008, "LoginInvalidParameters"}}) {
    SCOPED_TRACE(code);
    backend->fail("RegisterAccount", code);
    setText(g, "username", "Ana");
    setText(g, "email", "ana@example.com");
    setText(g, "password", "secret123");
    // Taken before the tap, since earlier rounds have left their requests in the record.
    const int before = backend->count("RegisterAccount");
    tapNamed("acceptBtn", g);
    ASSERT_TRUE(waitRequests("RegisterAccount", before + 1));
    ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
    EXPECT_TRUE(alertTexts().contains(t(key)));
    EXPECT_EQ(fieldText(g, "password"), "");
    // Name and e-mail stay, so after a refusal the player has to type only the password again.
    EXPECT_EQ(fieldText(g, "username"), "Ana");
    EXPECT_EQ(fieldText(g, "email"), "ana@example.com");
    EXPECT_FALSE(h->find("acceptBtn", g)->isEnabled());
    tapNamed("pill1", alertMessage::group());
  }
  // The e-mail is saved only for an account that exists, so four refusals leave no file.
  EXPECT_FALSE(saveTable::loadTable("email.json").isValid());
  const QJsonObject body = backend->of("RegisterAccount")[0].body;
  EXPECT_EQ(body.value("DisplayName").toString(), "Ana");
  EXPECT_EQ(body.value("TitleId").toString(), AppState::backendAppId());
}

TEST_F(AccountPopups, ARegistrationKeepsTheNewAccountEvenWhenTheContactMailFails) {
  auto& app = AppState::instance();
  // State of an earlier account: a score of 800, one blocked player and a clan. All three must be
  // gone at the end.
  app.setHighScore(800);
  app.setBlockList({"X"});
  app.setClan(QVariantMap{{"Name", "Old"}});
  RegDone done;
  register_::show(h->view(), done.cb());
  QQuickItem* g = register_::group();
  popupTest::finishEntrance(g);
  // Two requests with different fates: the account is created, then setting its contact mail
  // fails. The failure must neither undo the account nor keep the callback from reporting it.
  backend->succeed("RegisterAccount", loginReply("R1"));
  backend->fail("SetContactEmail", 1008);
  setText(g, "username", "Rae");
  setText(g, "email", "rae@example.com");
  setText(g, "password", "secret123");
  QQuickItem* pw = h->find("passwordInput", g);
  // The return key in the password field submits the form just as the button does.
  QMetaObject::invokeMethod(pw, "accepted");
  ASSERT_TRUE(waitRequests("SetContactEmail"));
  ASSERT_TRUE(h->waitFor([&] { return !done.got.isEmpty(); }));
  ASSERT_TRUE(done.got[0].has_value());
  EXPECT_EQ(done.got[0]->backendId, "R1");
  EXPECT_EQ(done.got[0]->name, "Rae");
  EXPECT_EQ(register_::group(), nullptr);
  EXPECT_EQ(app.titlePlayerId(), "TR1");
  EXPECT_EQ(app.sessionTicket(), "ticket-R1");
  EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "R1");
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Rae");
  EXPECT_EQ(credentialWait::read().password.toString(), "secret123");
  EXPECT_EQ(backend->of("SetContactEmail")[0].body.value("EmailAddress").toString(), "rae@example.com");
  // A new account inherits nothing of the one before.
  EXPECT_EQ(app.highScore(), 0);
  EXPECT_TRUE(app.blockList().isEmpty());
  EXPECT_TRUE(app.clan().isEmpty());
}

TEST_F(AccountPopups, TheCreateAccountPanelNeverCancelsButJustBelowItDoes) {
  RegDone done;
  register_::show(h->view(), done.cb());
  popupTest::finishEntrance(register_::group());
  // The panel is centred at yOffset + 405 with 390 to each side, so it spans yOffset + 15 to
  // yOffset + 795. The taps fall at 315 and 793, both inside, and at 799, just below, which
  // cancels with an entry without a value.
  const double top = AppState::instance().yOffset() + 405 - 390, bottom = AppState::instance().yOffset() + 405 + 390;
  h->tapAt(QPointF(320, top + 300));
  h->tapAt(QPointF(320, bottom - 2));
  EXPECT_TRUE(done.got.isEmpty());
  h->tapAt(QPointF(320, bottom + 4));
  ASSERT_EQ(done.got.size(), 1);
  EXPECT_FALSE(done.got[0].has_value());
}

TEST_F(AccountPopups, ForgotPasswordRefusesAndSucceedsAsTheBackendAnswers) {
  // A list rather than a flag, so that a second call of the callback would be noticed.
  QList<bool> done;
  forgotPwd::show(h->view(), [&](bool v) { done << v; });
  QQuickItem* g = forgotPwd::group();
  popupTest::finishEntrance(g);
  h->screenshot("forgotPassword");
  setText(g, "email", "nope");
  // The return key with a malformed e-mail does nothing.
  QMetaObject::invokeMethod(h->find("emailInput", g), "accepted");
  EXPECT_EQ(alertMessage::group(), nullptr);
  // The button explains the same malformed address that the return key passes over in silence.
  tapNamed("acceptBtn", g);
  EXPECT_TRUE(alertTexts().contains(t("ValidEmail")));
  tapNamed("pill1", alertMessage::group());

  backend->fail("SendRecoveryMail", 1427);
  setText(g, "email", "kim@example.com");
  tapNamed("acceptBtn", g);
  ASSERT_TRUE(waitRequests("SendRecoveryMail"));
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains(t("EmailBounce")));
  // A refused recovery keeps the popup and the address, so the next attempt below taps the button
  // without typing again.
  EXPECT_NE(forgotPwd::group(), nullptr);
  EXPECT_EQ(fieldText(g, "email"), "kim@example.com");
  tapNamed("pill1", alertMessage::group());

  backend->succeed("SendRecoveryMail", {});
  sounds->names.clear();
  tapNamed("acceptBtn", g);
  // The second request in the record, after the refused one.
  ASSERT_TRUE(waitRequests("SendRecoveryMail", 2));
  ASSERT_TRUE(h->waitFor([&] { return !done.isEmpty(); }));
  EXPECT_EQ(done, QList<bool>{true});
  EXPECT_TRUE(sounds->names.contains("cuckoo"));
  EXPECT_EQ(forgotPwd::group(), nullptr);
  // Carries out the closed popup's pending deletion before the success box is read and pictured.
  popupTest::flushDeletes();
  const QStringList texts = alertTexts();
  EXPECT_TRUE(texts.contains("Success"));
  EXPECT_TRUE(texts.contains(t("EmailResetSuccess")));
  h->screenshot("forgotPasswordSent");
  EXPECT_EQ(backend->of("SendRecoveryMail")[1].body.value("TitleId").toString(), AppState::backendAppId());
}

TEST_F(AccountPopups, RecoveryRefusalCodesMapToTheirTexts) {
  // The mapping is a plain function, so it is checked here without opening a popup.
  EXPECT_EQ(forgotPwd::refusalKey(1005), "ForgotEmailError");
  EXPECT_EQ(forgotPwd::refusalKey(1123), "NoInternet");
  EXPECT_EQ(forgotPwd::refusalKey(1427), "EmailBounce");
  EXPECT_EQ(forgotPwd::refusalKey(1000), "ForgotPasswordError");
}

TEST_F(AccountPopups, ForgotPasswordFromTheLoginHidesAndRestoresItsFields) {
  LoginDone done;
  QQuickItem* g = openLogin(done);
  tapNamed("forgotBtn", g);
  ASSERT_NE(forgotPwd::group(), nullptr);
  // The login stays open underneath with its fields hidden; closing the recovery popup shows them
  // again and does not count as an end of the login.
  EXPECT_FALSE(h->find("email", g)->isVisible());
  popupTest::finishEntrance(forgotPwd::group());
  tapNamed("closeBtn", forgotPwd::group());
  EXPECT_TRUE(h->find("email", g)->isVisible());
  EXPECT_TRUE(done.got.isEmpty());
}

TEST_F(AccountPopups, WhileTheLoginRunsThePopupTakesNoTouches) {
  // A backend that accepts the request and never answers.
  QTcpServer silent;
  // Holding the accepted sockets without answering keeps the request in flight. They belong to the
  // server object and are deleted with it.
  QList<QTcpSocket*> held;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = silent.nextPendingConnection()) held << s;
  });
  // Port 0 lets the system choose a free port, so the address can be built only after listen().
  backend::BackendClient::instance().setBackendUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
  LoginDone done;
  QQuickItem* g = openLogin(done);
  setText(g, "email", "kim@example.com");
  setText(g, "password", "pass1234");
  tapNamed("acceptBtn", g);
  // An accepted connection shows that the login is under way, so the taps below meet a busy popup.
  ASSERT_TRUE(h->waitFor([&] { return !held.isEmpty(); }));
  EXPECT_TRUE(h->find("busyIndicator", g)->isVisible());
  // Lands at yOffset + 705. Neither this tap nor another one on the button may close the popup or
  // report anything while the request runs.
  h->tapAt(QPointF(320, AppState::instance().yOffset() + 355 + 340 + 10));
  tapNamed("acceptBtn", g);
  EXPECT_NE(login::group(), nullptr);
  EXPECT_TRUE(done.got.isEmpty());
  // No answer will ever end this login, so the popup is removed by hand, before the local objects
  // its callback refers to go out of scope.
  login::remove();
  popupTest::flushDeletes();
}
