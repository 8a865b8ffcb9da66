// The report form, opened from another player's profile, against the scripted backend.
#include "accountStart.h"
#include "profileFixture.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/playerReport.h"

using namespace profileTest;

namespace {

// Opens the report form through the settings list of another player's profile, so the form's name,
// avatar and frame come from the loaded record. The helpers address the live form through
// playerReport::group() and need it to be open.
class Report : public ProfileFixture {
 protected:
  QQuickItem* openReport(const QJsonObject& record = fullRecord()) {
    signIn();
    QQuickItem* p = openProfile("B7", false, record);
    choose("Report Player");
    QQuickItem* g = playerReport::group();
    EXPECT_NE(g, nullptr);
    if (g) EXPECT_EQ(g->parentItem(), p);
    popupTest::finishEntrance(g);
    return g;
  }
  // With a reason, taps the option whose number is the reason's index in reasons(); with nullopt,
  // closes the list, which clears an earlier choice. A text that is not in reasons() would give
  // index -1 and a tap on "option-1".
  void pickReason(const std::optional<QString>& reason) {
    tapNamed("reason", playerReport::group());
    QQuickItem* list = pickerScroll::group();
    ASSERT_NE(list, nullptr);
    popupTest::finishEntrance(list);
    if (reason)
      tapNamed(QStringLiteral("option%1").arg(playerReport::reasons().indexOf(*reason)), list);
    else
      tapNamed("closeBtn", list);
    popupTest::flushDeletes();
  }
  void typeComment(const QString& text) { launcherTest::typeInto(*h, playerReport::group(), "comment", text); }
  QString label() { return textOf("pillLabel", h->find("reason", playerReport::group())); }
  bool fieldShown() { return h->find("comment", playerReport::group())->isVisible(); }
};

TEST_F(Report, SendsTheReasonAsShownWithTheComment) {
  QQuickItem* g = openReport();
  ASSERT_NE(g, nullptr);
  const QStringList texts = h->texts(g);
  EXPECT_TRUE(texts.contains("Report Player"));
  EXPECT_TRUE(texts.contains("Bea"));
  EXPECT_EQ(h->find("avatarCircle", g)->property("avatar").toInt(), 17);
  EXPECT_EQ(h->find("avatarCircle", g)->property("frameIndex").toInt(), 4);
  EXPECT_EQ(label(), "Report Reason: Touch to Change");
  shot("reportForm", h->view());
  // The list of reasons; a pick shows on the button, closing the list clears it again.
  tapNamed("reason", g);
  ASSERT_NE(pickerScroll::group(), nullptr);
  EXPECT_FALSE(fieldShown());
  EXPECT_EQ(pickerOptions(), playerReport::reasons());
  popupTest::finishEntrance(pickerScroll::group());
  shot("reportReasons", h->view());
  // Options are numbered from zero, so "option1" is the second reason.
  tapNamed("option1", pickerScroll::group());
  popupTest::flushDeletes();
  EXPECT_TRUE(fieldShown());
  EXPECT_EQ(label(), "Report Reason: Harassment");
  pickReason(std::nullopt);
  EXPECT_EQ(label(), "Report Reason: Touch to Change");
  // Refusals: no sound of their own, the field back with the keyboard.
  sounds->names.clear();
  // The comment is long enough by itself, so the refusal below can come only from the missing
  // reason.
  typeComment("Calls me names in every game.");
  tapNamed("submit", g);
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Please select a reason for reporting this player.", "Okay"}));
  EXPECT_FALSE(fieldShown());
  dismissAlert();
  EXPECT_TRUE(fieldShown());
  EXPECT_TRUE(h->find("commentInput", g)->property("focus").toBool());
  pickReason("Display Name");
  // Eight characters, too few for the bound of more than 10. The reason is set this time, which
  // isolates the check of the comment.
  typeComment("Bad name");
  tapNamed("submit", g);
  EXPECT_TRUE(alertTexts().contains(
      "Please provide a more detailed reason for reporting this player. Report descriptions must be more than 10 "
      "characters and less than 256 characters."));
  dismissAlert();
  EXPECT_FALSE(sounds->names.contains("error"));
  // Neither refusal sent a request, so the successful send below is the first one and its body is
  // found at index 0.
  EXPECT_EQ(backend->count("ReportPlayer"), 0);
  // Sent.
  backend->succeed("ReportPlayer", {});
  typeComment("Their name is rude, (really) rude!");
  tapNamed("submit", g);
  ASSERT_TRUE(waitRequests("ReportPlayer"));
  // The comment goes out as typed, with its comma, parentheses and exclamation mark, and the
  // reason is sent as its displayed text, not as an index.
  EXPECT_EQ(backend->of("ReportPlayer")[0].body,
            (QJsonObject{{"ReporteeId", "B7"}, {"Comment", "Their name is rude, (really) rude!"},
                         {"Tags", QJsonObject{{"reason", "Display Name"}}}}));
  EXPECT_EQ(alertTexts(),
            (QStringList{"Thank You", "Your report has been submitted. We will review it as soon as possible.", "Okay"}));
  EXPECT_NE(playerReport::group(), nullptr) << "the form closes when the message goes";
  dismissAlert();
  EXPECT_EQ(playerReport::group(), nullptr);
  EXPECT_NE(player::group(), nullptr) << "the profile stays open";
  EXPECT_TRUE(actions.isEmpty());
}

TEST_F(Report, AFailedSendKeepsTheFormAndSubmitSendsAgain) {
  // A null avatar and empty custom data: the form falls back to avatar 1 and frame 1, where the
  // full record gave 17 and 4.
  QQuickItem* g = openReport(fullRecord({{"avatarUrl", QJsonValue()}, {"customData", QJsonObject{}}}));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(h->find("avatarCircle", g)->property("avatar").toInt(), 1);
  EXPECT_EQ(h->find("avatarCircle", g)->property("frameIndex").toInt(), 1);
  pickReason("Cheating");
  typeComment("Plays with a second device.");
  backend->fail("ReportPlayer", 1500);
  tapNamed("submit", g);
  ASSERT_TRUE(waitRequests("ReportPlayer"));
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Failed to submit report. Please try again later.", "Okay"}));
  dismissAlert();
  EXPECT_TRUE(fieldShown());
  EXPECT_EQ(textOf("commentInput", g), "Plays with a second device.");
  EXPECT_EQ(label(), "Report Reason: Cheating");
  backend->succeed("ReportPlayer", {});
  tapNamed("submit", g);
  ASSERT_TRUE(waitRequests("ReportPlayer", 2));
  // The second submit follows without touching the form, so equal bodies show that the failure
  // lost neither the reason nor the comment.
  EXPECT_EQ(backend->of("ReportPlayer")[1].body, backend->of("ReportPlayer")[0].body);
  dismissAlert();
  EXPECT_EQ(playerReport::group(), nullptr);
}

TEST_F(Report, CloseAndTapOutsideReportNothing) {
  QQuickItem* g = openReport();
  ASSERT_NE(g, nullptr);
  QList<std::optional<bool>> done;
  // Opened directly instead of through the settings list, so that the test receives the form's own
  // result. That result is optional: nullopt stands for a form closed without sending.
  playerReport::show(player::group(), "B7", "Bea", 17, 4, [&](std::optional<bool> d) { done << d; });
  popupTest::finishEntrance(playerReport::group());
  h->tapAt(QPointF(320, 60));  // the title
  EXPECT_NE(playerReport::group(), nullptr);
  tapNamed("closeBtn", playerReport::group());
  EXPECT_EQ(done, QList<std::optional<bool>>{std::nullopt});
  playerReport::show(player::group(), "B7", "Bea", 17, 4, [&](std::optional<bool> d) { done << d; });
  popupTest::finishEntrance(playerReport::group());
  h->tapAt(QPointF(320, 900));
  // One report for each of the two closings, the button and the tap outside; a second callback for
  // one closing would make it three.
  EXPECT_EQ(done.size(), 2);
  EXPECT_EQ(playerReport::group(), nullptr);
  EXPECT_EQ(backend->count("ReportPlayer"), 0);
}

}  // namespace
