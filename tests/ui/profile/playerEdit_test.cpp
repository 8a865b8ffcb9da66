// The profile editor and its pickers, opened from the own profile, against the scripted
// backend: what Submit sends, what a save changes on the device, and the refusals.
#include <QJsonArray>

#include "accountStart.h"
#include "profileFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/frame.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerFrame.h"

using namespace profileTest;

namespace {

// Opens the editor from a loaded own profile and offers shortcuts for its controls. The helpers
// look the editor up through playerEdit::group() at each call, so they need it to be open;
// editor() and fieldShown() would dereference null otherwise.
class Editor : public ProfileFixture {
 protected:
  // The own profile with avatar 5 on frame 1 and player frame 1, its editor open.
  QQuickItem* openEditor(bool throughSettings = false) {
    signIn();
    QJsonObject record = fullRecord({{"avatarUrl", "5"}});
    record.insert("customData", QJsonObject{{"status", QJsonObject{{"Value", "Old status"}}}});
    QQuickItem* p = openProfile("ME", true, record);
    if (throughSettings)
      choose("Edit Profile");
    else
      tapNamed("avatarCircle", p);
    QQuickItem* g = playerEdit::group();
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function returning
    // void. A null editor is therefore passed on: finishEntrance() tolerates it, and the tests
    // check the returned pointer where they go on to use it.
    EXPECT_NE(g, nullptr);
    if (g) EXPECT_EQ(g->parentItem(), p) << "the editor opens inside the profile";
    popupTest::finishEntrance(g);
    return g;
  }
  playerEdit::EditController* editor() { return playerEdit::group()->findChild<playerEdit::EditController*>(); }
  // Picks one avatar and waits until the picker is gone. The ASSERT ends just this helper, so the
  // calling test runs on after a failure here.
  void pickAvatar(int n) {
    tapNamed("avatarCircle", playerEdit::group());
    QQuickItem* a = avatar::group();
    ASSERT_NE(a, nullptr);
    popupTest::finishEntrance(a);
    tapNamed(QStringLiteral("avatar%1").arg(n), a);
    popupTest::flushDeletes();
    EXPECT_EQ(avatar::group(), nullptr);
  }
  void typeAbout(const QString& text) { launcherTest::typeInto(*h, playerEdit::group(), "about", text); }
  void submit() { tapNamed("submit", playerEdit::group()); }
  // The profile's load is itself an ExecuteFunction request, so the first save is request 2 and
  // counts as update 1. The waits for 2 and 3 requests in the tests follow from this.
  int updates() { return backend->count("ExecuteFunction") - 1; }  // less the profile's load
  QJsonObject lastUpdate() { return backend->of("ExecuteFunction").last().body; }
  bool fieldShown() { return h->find("about", playerEdit::group())->isVisible(); }
};

TEST_F(Editor, SavesOnlyWhatChangedAndTheProfileReportsTheUpdate) {
  QQuickItem* g = openEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h->texts(g).contains("Edit Profile"));
  EXPECT_EQ(textOf("aboutInput", g), "") << "the stored status is not loaded into the field";
  EXPECT_EQ(editor()->avatar(), 5);
  shot("profileEditor", h->view());
  // Avatar 5 -> 7 -> 5 is no change of the avatar.
  pickAvatar(7);
  EXPECT_EQ(h->find("avatarCircle", g)->property("avatar").toInt(), 7);
  pickAvatar(5);
  typeAbout("Fresh status.");
  // The reply is scripted before the tap, so that it is ready when the request arrives.
  backend->function("UpdatePlayerProfile", QJsonObject{{"updated", QJsonArray{"status"}}});
  submit();
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  const QJsonObject body = lastUpdate();
  EXPECT_EQ(body.value("FunctionName").toString(), "UpdatePlayerProfile");
  // The request carries the changed fields alone. The avatar went back to 5, so neither it nor the
  // two frames appear beside the status.
  EXPECT_EQ(body.value("FunctionParameter").toObject(), (QJsonObject{{"status", "Fresh status."}}));
  EXPECT_TRUE(body.value("GeneratePlayStreamEvent").toBool());
  popupTest::flushDeletes();
  EXPECT_EQ(playerEdit::group(), nullptr);
  EXPECT_EQ(player::group(), nullptr);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "update");
  EXPECT_FALSE(actions[0].argument.isValid()) << "no avatar number when the avatar did not change";
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "5");
  // With no new avatar the report has no argument, the stored number stays 5 and no actor is told
  // to redraw. The next test shows the opposite case with avatar 9.
  EXPECT_TRUE(actorAvatars.isEmpty());
}

TEST_F(Editor, EachPickerAndASavedAvatarOnTheDevice) {
  QQuickItem* g = openEditor(true);
  ASSERT_NE(g, nullptr);
  // The avatar picker: its bar opens the frame popup with the avatar on every circle.
  tapNamed("avatarCircle", g);
  QQuickItem* a = avatar::group();
  ASSERT_NE(a, nullptr);
  popupTest::finishEntrance(a);
  auto* ac = a->findChild<avatar::AvatarController*>();
  // 180 avatars in 60 rows make three to a row.
  EXPECT_EQ(ac->count(), 180);
  EXPECT_EQ(ac->rows(), 60);
  EXPECT_EQ(textOf("frameName", a), "Avatar Frame: Dark Grey");
  shot("avatarPicker", h->view());
  tapNamed("frameBar", a);
  QQuickItem* f = frame::group();
  ASSERT_NE(f, nullptr);
  popupTest::finishEntrance(f);
  shot("avatarFrameSelection", h->view());
  // The circles are named from zero and the frames count from one, so "circle2" yields frame 3.
  // The choice shows at once in the picker's title and on its tiles, but reaches the editor only
  // with the avatar picked next.
  tapNamed("circle2", f);  // gradient 3
  EXPECT_EQ(textOf("frameName", a), "Avatar Frame: Pastel Pink");
  EXPECT_EQ(h->find("avatar1", a)->childItems().first()->property("frameIndex").toInt(), 3);
  tapNamed("avatar9", a);
  popupTest::flushDeletes();
  EXPECT_EQ(editor()->avatar(), 9);
  EXPECT_EQ(editor()->avatarFrame(), 3);
  // The player-frame picker.
  tapNamed("playerFrameBox", g);
  QQuickItem* pf = playerFrame::group();
  ASSERT_NE(pf, nullptr);
  EXPECT_FALSE(fieldShown()) << "the native field hides under a picker";
  popupTest::finishEntrance(pf);
  shot("playerFramePicker", h->view());
  tapNamed("playerFrame3", pf);
  popupTest::flushDeletes();
  EXPECT_TRUE(fieldShown());
  EXPECT_EQ(h->find("playerFrameFill", g)->property("source").toUrl().toString(), "qrc:/gfx/playerFrame-3.png");
  backend->function("UpdatePlayerProfile", QJsonObject{{"updated", QJsonArray{"AvatarUrl"}}});
  submit();
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  popupTest::flushDeletes();
  // The request holds the numbers as strings, under keys of differing case, while the report to
  // the profile's opener carries the avatar as the integer 9. A change of key or type on one side
  // does not show on the other.
  EXPECT_EQ(lastUpdate().value("FunctionParameter").toObject(),
            (QJsonObject{{"AvatarUrl", "9"}, {"avatarFrame", "3"}, {"playerFrame", "3"}}));
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "update");
  EXPECT_EQ(actions[0].argument, QVariant(9));
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "9");
  EXPECT_EQ(actorAvatars, QList<int>{9});
}

TEST_F(Editor, RefusalsAndFailuresKeepTheEditorAndSendAgain) {
  QQuickItem* g = openEditor();
  ASSERT_NE(g, nullptr);
  // Opening the editor has already played sounds; the list is emptied so that the check for
  // "error" further down covers the refusals alone.
  sounds->names.clear();
  submit();
  EXPECT_EQ(alertTexts(),
            (QStringList{"Error", "No changes to made to your profile. Please make a change before submitting again.", "Okay"}));
  EXPECT_FALSE(fieldShown());
  dismissAlert();
  EXPECT_TRUE(fieldShown());
  typeAbout("what a twat");
  submit();
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Player Status Unavailable. Please choose a different player status.", "Okay"}));
  dismissAlert();
  EXPECT_TRUE(h->find("aboutInput", g)->property("focus").toBool()) << "the field takes the keyboard";
  // An untouched field and an emptied one differ: the first submit, with nothing edited, was
  // answered with "No changes", this one with the length message, since the edit counts even
  // though the text is empty again.
  typeAbout("");  // edited, then emptied: the stored text cannot be cleared
  submit();
  EXPECT_TRUE(alertTexts().contains(
      "Player About Me Issue. Please choose a different player about me that is between 3 and 128 characters. No special "
      "characters allowed."));
  dismissAlert();
  // The three refusals so far were decided on the device, and no update went out.
  EXPECT_EQ(updates(), 0);
  EXPECT_FALSE(sounds->names.contains("error")) << "the editor's refusals play no error sound";
  // A failed store and a reply without a function result: the same text, the editor stays.
  typeAbout("Back again.");
  backend->functionFails("UpdatePlayerProfile", 1500);
  submit();
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Failed to update profile. Please try again.", "Okay"}));
  dismissAlert();
  EXPECT_TRUE(fieldShown());
  // nullopt scripts a reply that succeeds but has no function result. The editor treats it like
  // the failure before it, and the unsent change is kept, so the third request again holds "Back
  // again." without retyping.
  backend->function("UpdatePlayerProfile", std::nullopt);
  submit();
  ASSERT_TRUE(waitRequests("ExecuteFunction", 3));
  EXPECT_TRUE(alertTexts().contains("Failed to update profile. Please try again."));
  dismissAlert();
  EXPECT_EQ(lastUpdate().value("FunctionParameter").toObject(), (QJsonObject{{"status", "Back again."}}));
  EXPECT_NE(playerEdit::group(), nullptr);
  EXPECT_TRUE(actions.isEmpty());
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "5");
}

TEST_F(Editor, AFrameChangeWithoutAPickIsDroppedAndClosingStoresNothing) {
  QQuickItem* g = openEditor();
  ASSERT_NE(g, nullptr);
  tapNamed("avatarCircle", g);
  QQuickItem* a = avatar::group();
  popupTest::finishEntrance(a);
  tapNamed("frameBar", a);
  popupTest::finishEntrance(frame::group());
  // "circle4" is frame 5. The picker's title follows, but closing the picker without choosing an
  // avatar throws the frame away, so the editor stays on frame 1 with nothing pending.
  tapNamed("circle4", frame::group());
  EXPECT_EQ(textOf("frameName", a), "Avatar Frame: Ocean Blue");
  sounds->names.clear();
  tapNamed("closeBtn", a);
  EXPECT_EQ(sounds->names, QStringList{"button"});
  popupTest::flushDeletes();
  EXPECT_EQ(editor()->avatarFrame(), 1);
  EXPECT_TRUE(editor()->pending().isEmpty());
  // Picking the current avatar on a new frame changes the frame alone.
  tapNamed("avatarCircle", g);
  a = avatar::group();
  popupTest::finishEntrance(a);
  // Calls the controller directly, which skips the frame popup. Avatar 5 is the current one, so
  // the tap below leaves avatarFrame as the single pending change.
  a->findChild<avatar::AvatarController*>()->framePicked(2);
  tapNamed("avatar5", a);
  EXPECT_EQ(editor()->pending(), (QJsonObject{{"avatarFrame", "2"}}));
  // The editor's close button and a tap outside report nothing; the profile stays.
  sounds->names.clear();
  tapNamed("closeBtn", g);
  EXPECT_EQ(sounds->names, QStringList{"button"});
  EXPECT_EQ(playerEdit::group(), nullptr);
  EXPECT_NE(player::group(), nullptr);
  tapNamed("avatarCircle", player::group());
  popupTest::finishEntrance(playerEdit::group());
  h->tapAt(QPointF(320, 960 - 20));
  EXPECT_EQ(playerEdit::group(), nullptr);
  EXPECT_NE(player::group(), nullptr);
  EXPECT_EQ(updates(), 0);
  EXPECT_TRUE(actions.isEmpty());
}

TEST_F(Editor, APickerClosedByATapOutsideReportsNothing) {
  QQuickItem* g = openEditor();
  tapNamed("playerFrameBox", g);
  popupTest::finishEntrance(playerFrame::group());
  // Emptied after the picker opened, because the tap on the frame box may add a sound of its own;
  // what remains would come from the tap outside at y = 480 + 350 + 20 = 850.
  sounds->names.clear();
  h->tapAt(QPointF(320, 480 + 350 + 20));
  EXPECT_EQ(playerFrame::group(), nullptr);
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_TRUE(fieldShown());
  EXPECT_TRUE(editor()->pending().isEmpty());
  // A drag that starts on a tile scrolls and picks nothing.
  tapNamed("avatarCircle", g);
  QQuickItem* a = avatar::group();
  popupTest::finishEntrance(a);
  const QPointF from = popupTest::centreOf(h->find("avatar8", a));
  // The press lands in the middle of a tile and moves up by 80 in eight steps of 10. The picker
  // must take this as a scroll: it stays open and the avatar is still 5, though the press began on
  // avatar 8.
  popupTest::drag(*h, from, from + QPointF(0, -80));
  EXPECT_NE(avatar::group(), nullptr);
  EXPECT_EQ(editor()->avatar(), 5);
}

}  // namespace
