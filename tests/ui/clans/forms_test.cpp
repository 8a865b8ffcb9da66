// The clan forms: "Create Clan" and "Edit Clan", their checks in order, the changed items
// of the edit form, the requests they send and every reply's text.
#include <QJsonArray>

#include "clanFixture.h"
#include "clanTouch.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanFrame.h"
#include "src/popup/clan/clanIcon.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/frame.h"
#include "src/popup/pickerScroll.h"

using namespace clanTest;

namespace {

// At 35 characters it lies within the allowed 16 to 124 and holds no blocked word, so a refusal in
// a test that uses it comes from another field.
const QString kGoodDescription = "We play every evening, all welcome.";

// A test opens a form, works it by touches, reads its state from the controller and submits; the
// outcome then shows in the backend's requests, in the message box or in `created` and `edited`.
// The helpers are public because the case tables call them through a ClanForms pointer.
class ClanForms : public ClanFixture {
 public:
  QQuickItem* openCreate() {
    clanCreate::show(view(), created.callback());
    // Ends the entrance before the form is handed back, so that the touches that follow meet it in
    // its final place.
    popupTest::finishEntrance(clanCreate::group());
    return clanCreate::group();
  }
  QQuickItem* openEdit(const QJsonObject& d) {
    // The stored settings reach the form through the same reading that a clan page result gets, so
    // a test sets them with `d` alone. The name "Night Owls" and the id "G7" are fixed here and
    // come back in the edit request.
    const clan::ClanView v =
        clan::ClanView::read(pageResult("Night Owls", "G7", d, {{kMe, kMeBackend, true}}, true), "Night Owls", kMe);
    clanEdit::show(view(), v, edited.callback());
    popupTest::finishEntrance(clanEdit::group());
    return clanEdit::group();
  }
  clanForm::FormController* form(QQuickItem* g) { return g->findChild<clanForm::FormController*>(); }
  void type(QQuickItem* g, const QString& field, const QString& text) { clanTouch::type(*h, g, field, text); }
  // Opens the tag picker of a slot; the texts it offers (the picker stays open).
  QStringList offered(QQuickItem* g, int slot) {
    tap(QStringLiteral("tag%1").arg(slot), g);
    QQuickItem* p = clanTagPicker::group();
    // EXPECT and not ASSERT, because a fatal check can't be used in a function that returns a
    // value; the line below leaves by hand instead.
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    return p->findChild<pickerScroll::PickerController*>()->options();
  }
  void pickTag(QQuickItem* g, int slot, const QString& tag) {
    const QStringList offer = offered(g, slot);
    // The place in the offer is also the number in the item's name: on a new form "Chill" is third
    // among the offered tags, so the item to tap is option2.
    const int i = int(offer.indexOf(tag));
    ASSERT_GE(i, 0) << qPrintable(tag);
    popupTest::finishEntrance(clanTagPicker::group());
    QQuickItem* option = h->find(QStringLiteral("option%1").arg(i), clanTagPicker::group());
    // The list scrolls: bring the option into view first.
    QQuickItem* list = h->find("list", clanTagPicker::group());
    // Puts the option 20 below the top edge of the list instead of right against it.
    list->setProperty("contentY", option->y() - 20);
    // Lets the scroll take effect before the tap works out where the option stands.
    QCoreApplication::processEvents();
    h->tap(option);
  }
  void pickBanner(QQuickItem* g, int banner) {
    // Beside the shield circle, which stands in the middle of the banner.
    QQuickItem* area = h->find("bannerArea", g);
    // The point is given in the banner's own coordinates, 40 in from its corner, and mapped to the
    // scene because tapAt takes a scene position. A tap in the middle would open the shield picker
    // instead.
    h->tapAt(area->mapToScene(QPointF(40, 40)));
    ASSERT_NE(clanFrame::group(), nullptr);
    popupTest::finishEntrance(clanFrame::group());
    QQuickItem* list = h->find("list", clanFrame::group());
    // The banners stand 196 apart and are counted from 1, and 16 is left above the chosen one:
    // banner 4 scrolls to 3 * 196 - 16 = 572.
    list->setProperty("contentY", (banner - 1) * 196.0 - 16);
    QCoreApplication::processEvents();
    tap(QStringLiteral("banner%1").arg(banner), clanFrame::group());
  }
  void pickShield(QQuickItem* g, int shield, std::optional<int> gradient = std::nullopt) {
    tap("shieldCircle", g);
    QQuickItem* p = clanIcon::group();
    ASSERT_NE(p, nullptr);
    popupTest::finishEntrance(p);
    // The frame comes before the shield, because the shield's tap settles the choice: the form
    // holds the new shield right after it. Without a gradient the picker keeps the frame it opened
    // with.
    if (gradient) {
      tap("frameBar", p);
      popupTest::finishEntrance(frame::group());
      // Gradients are counted from 1 but the circles from 0, so gradient 5 is circle4.
      tap(QStringLiteral("circle%1").arg(*gradient - 1), frame::group());
    }
    tap(QStringLiteral("shield%1").arg(shield), p);
  }
  void submit(QQuickItem* g) { tap("submit", g); }
  // Closes the message box and checks that the form's fields show again.
  void closeMessage(QQuickItem* g) {
    EXPECT_FALSE(form(g)->fieldsVisible()) << "the fields hide under the message";
    pressAlert(1);
    EXPECT_TRUE(form(g)->fieldsVisible());
  }

  // Each report adds one entry to `got`: the clan's name when the form did its work, no value when
  // it was closed. The group function lets the recorder see whether the form was still open while
  // the callback ran.
  popupTest::Reports<std::optional<QString>> created{clanCreate::group};
  popupTest::Reports<std::optional<QString>> edited{clanEdit::group};
};

TEST_F(ClanForms, ANewCreateFormStartsPlainAndEachSlotOffersNineTags) {
  QQuickItem* g = openCreate();
  ASSERT_NE(g, nullptr);
  const QStringList texts = h->texts(g);
  for (const char* t : {"Create Clan", "Clan Name...", "Clan Description...", "Casual", "Social", "Active", "Clan: Open",
                        "Required Hiscore", "None", "Submit", "Tap items to change clan details"})
    EXPECT_TRUE(texts.contains(t)) << t;
  auto* c = form(g);
  // The first shield is held to a range only, so a test that needs a certain shield has to pick
  // it, as the one that checks the whole create request does.
  EXPECT_GE(c->shield(), 2);
  EXPECT_LE(c->shield(), 10);
  EXPECT_EQ(c->banner(), 1);
  EXPECT_EQ(c->shieldFrame(), 1);
  shot("clanCreateForm");
  for (const Screen& sc : kScreens) {
    resize(sc.width, sc.height);
    // Opens the form anew at each size, so that it is laid out for that screen from the start and
    // not adapted to it later.
    openCreate();
    shot(QStringLiteral("clanCreateForm-%1").arg(sc.name));
  }
  resize(640, 960);
  // Fetches the form and its controller again: the pointers from before the loop belong to a form
  // that has since been replaced.
  g = openCreate();
  c = form(g);

  // The twelve tags without the three that a new form holds: Casual, Social and Active. The order
  // counts, since the lists are compared as a whole.
  const QStringList nine{"Friendly", "Serious", "Chill", "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};
  // All three slots give the same nine, so a slot leaves out its own tag as well as those of the
  // other two.
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(offered(g, slot), nine);
    clanTagPicker::remove();
    // Runs the pending deletion, so that the next slot's picker is a new one and the old one can't
    // be found in its place.
    popupTest::flushDeletes();
  }
  // Once slot 2's "Social" is replaced, no slot offers it again.
  pickTag(g, 1, "Chill");
  EXPECT_EQ(c->tagTexts(), (QStringList{"Casual", "Chill", "Active"}));
  for (int slot = 0; slot < 3; ++slot) {
    const QStringList offer = offered(g, slot);
    EXPECT_FALSE(offer.contains("Social"));
    EXPECT_FALSE(offer.contains("Chill"));
    clanTagPicker::remove();
    popupTest::flushDeletes();
  }
}

// The first row breaks two rules at once, a blocked word in the name and a description of 9
// characters, and expects the text for the word. That fixes the order of the checks.
TEST_F(ClanForms, CreateChecksBadWordsBeforeLengthsAndSendsNothingOnARefusal) {
  struct Case {
    const char* name;
    QString clanName, description, message;
  };
  const QString nameUnavailable = "Clan Name Unavailable. Please choose a different clan name.";
  const QString descriptionUnavailable = "Clan Description Unavailable. Please choose a different clan description.";
  const QString nameIssue =
      "Clan Name Issue. Please choose a different clan name that is between 3 and 20 characters. No special characters "
      "allowed.";
  const QString descriptionIssue =
      "Clan Description Issue. Please choose a different clan description that is between 16 and 124 characters. No "
      "special characters allowed.";
  // The lengths sit just past the limits: 2 and 21 for the name, 15 and 125 for the description;
  // the passing pairs further down sit right on them. The emoji line is long enough with its three
  // words, so it is refused for the character and not for its length.
  const Case cases[] = {
      {"a bad word in the name, a short description", "wanker club", "too short", nameUnavailable},
      {"a bad word in the description", "Night Owls", "we are all wankers here", descriptionUnavailable},
      {"two letters", "ab", kGoodDescription, nameIssue},
      {"21 letters", QString(21, 'a'), kGoodDescription, nameIssue},
      {"special characters", "a-b_c", kGoodDescription, nameIssue},
      {"an empty name", "", kGoodDescription, nameIssue},
      {"15 characters", "Night Owls", QString(15, 'd'), descriptionIssue},
      {"125 characters", "abc", QString(125, 'd'), descriptionIssue},
      {"a line of emoji", "Owls", QString::fromUtf8("\xf0\x9f\x98\x80 smile smile smile"), descriptionIssue},
  };
  // One form serves all the rows: a refusal leaves it open, and each row overwrites both fields.
  QQuickItem* g = openCreate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(g, "name", c.clanName);
    type(g, "description", c.description);
    // Cleared after the typing, so that the list holds just the sounds of the submit. The
    // comparison below is with the whole list, so a second sound would fail it.
    sounds->names.clear();
    submit(g);
    const QStringList texts = alertTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.contains("Error"));
    EXPECT_TRUE(texts.contains(c.message)) << qPrintable(texts.join(" | "));
    EXPECT_EQ(sounds->names, QStringList{"button"}) << "the clan forms refuse without the error sound";
    closeMessage(g);
  }
  EXPECT_TRUE(backend->requests.isEmpty());
  EXPECT_TRUE(created.got.isEmpty());
  // Names of 3 and of 20 letters and descriptions of 16 and 124 characters pass.
  backend->groups("groups/create", QJsonObject{{"success", false}});
  const std::pair<QString, QString> fine[] = {{"abc", QString(16, 'd')}, {QString(20, 'n'), QString(124, 'd')}};
  for (int i = 0; i < 2; ++i) {
    type(g, "name", fine[i].first);
    type(g, "description", fine[i].second);
    submit(g);
    ASSERT_TRUE(waitRequests("groups/create", i + 1));
    pressAlert(1);
  }
  EXPECT_EQ(backend->count("groups/create"), 2);
}

TEST_F(ClanForms, CreateSendsTheChosenLookAndSettings) {
  // Sends back the trimmed name while the form sends "Night Owls " with its space. The report at
  // the end must be "Night Owls", which shows that the form passes on the name from the reply and
  // not the one typed.
  backend->groups("groups/create", [](const QJsonObject& b) -> std::optional<QJsonObject> {
    return QJsonObject{{"success", true}, {"group", QJsonObject{{"name", b.value("request")["name"].toString().trimmed()}, {"id", "G9"}}}};
  });
  QQuickItem* g = openCreate();
  type(g, "name", "Night Owls ");
  type(g, "description", kGoodDescription);
  pickBanner(g, 3);
  pickShield(g, 8, 5);
  pickTag(g, 0, "Mature");
  tap("statusButton", g);
  // Four steps lead from "None" to the highest score; a fifth would come round to the start, as
  // the edit test with five steps relies on.
  for (int i = 0; i < 4; ++i) tap("scoreButton", g);
  auto* c = form(g);
  EXPECT_EQ(c->scoreText(), "1,000,000");
  // Built from the same fractions as the form's colour, because QColor compares its stored
  // components and a rounded 8-bit value could differ.
  EXPECT_EQ(c->scoreFill(), QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f));
  EXPECT_EQ(c->statusText(), "Clan: Closed");
  EXPECT_TRUE(h->texts(g).contains("Clan: Closed"));
  EXPECT_TRUE(h->texts(g).contains("1,000,000"));
  submit(g);
  ASSERT_TRUE(waitRequests("groups/create"));
  const QJsonObject request = backend->of("groups/create")[0].body.value("request").toObject();
  // Banner 3 goes out as `frame`, shield 8 as `sprite` and its gradient 5 as `iconFrame`. The tags
  // keep the order of the slots, with "Mature" in the first.
  EXPECT_EQ(request, (QJsonObject{{"name", "Night Owls "}, {"sprite", 8}, {"description", kGoodDescription},
                                  {"tags", QJsonArray{"Mature", "Social", "Active"}}, {"frame", 3},
                                  {"status", "Closed"}, {"score", 1000000}, {"iconFrame", 5}}));
  // The request's arrival at the backend comes before the form has its reply, so the report needs
  // a wait of its own.
  ASSERT_TRUE(h->waitFor([&] { return !created.got.isEmpty(); }));
  EXPECT_EQ(created.got, (QList<std::optional<QString>>{QString("Night Owls")}));
  // The form is gone before it reports, so the callback can open another popup without finding
  // this one in the way.
  EXPECT_FALSE(created.openDuringCallback);
  EXPECT_FALSE(sounds->names.contains("cuckoo")) << "a create plays no sound of its own";
}

TEST_F(ClanForms, EveryCreateReplyHasItsText) {
  // A row with a `done` name expects that report and a closed form; a row without one expects
  // `message` and a form that stays open. No value in `reply` stands for an answer without a body.
  struct Case {
    const char* name;
    std::optional<QJsonObject> reply;
    int status;
    std::optional<QString> done;
    QString message;
  };
  const QString notCreated = "The Clan was not created. Please try again later.";
  // Some rows carry two signs to fix which one wins: `score` comes before `inGroup`, a
  // `databaseFail` doesn't spoil a success, and the reply's own `message` is not what is shown. A
  // success without a group counts as not created.
  const Case cases[] = {
      {"made", QJsonObject{{"success", true}, {"group", QJsonObject{{"name", "Owls"}}}}, 200, QString("Owls"), ""},
      {"made, directory failed", QJsonObject{{"success", true}, {"group", QJsonObject{{"name", "Owls"}}}, {"databaseFail", true}},
       200, QString("Owls"), ""},
      {"score and inGroup", QJsonObject{{"success", false}, {"score", 4250}, {"inGroup", "Bats"}}, 200, std::nullopt,
       "You can not create a Clan with a required High Score to join greater than your current High Score. Your current "
       "High Score is 4,250."},
      {"in a clan", QJsonObject{{"success", false}, {"inGroup", "Bats"}}, 200, std::nullopt,
       "You are already in a Clan called: Bats. Please leave your current clan before creating a new one."},
      {"in a clan without a name", QJsonObject{{"success", false}, {"inGroup", ""}}, 200, std::nullopt,
       "You are already in a Clan. Please leave your current clan before creating a new one."},
      {"a reserved name", QJsonObject{{"success", false}, {"nameNotAllowed", true}, {"message", "no"}}, 200, std::nullopt,
       "Clan Name Not Allowed. The names of the chat channels and names with blocked words cannot be used. Please choose a "
       "different clan name."},
      {"a name in use", QJsonObject{{"success", false}, {"nameTaken", true}}, 200, std::nullopt,
       "Clan Name Taken. A Clan with this name already exists. Please choose a different clan name."},
      {"success without a group", QJsonObject{{"success", true}}, 200, std::nullopt, notCreated},
      {"an empty reply", std::nullopt, 200, std::nullopt, notCreated},
      {"a failed request", QJsonObject{{"boom", true}}, 500, std::nullopt, "Error creating clan. Please try again later."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler gets its own copy by value, so it doesn't depend on the row it was made from.
    const auto reply = c.reply;
    backend->groups("groups/create", [reply](const QJsonObject&) { return reply; }, c.status);
    // A report left from an earlier row would end the wait below before this row's reply is in.
    created.got.clear();
    QQuickItem* g = openCreate();
    type(g, "name", "Owls");
    type(g, "description", kGoodDescription);
    submit(g);
    // Waits for either outcome, so a wrong one fails in the checks below rather than by running
    // out of time.
    ASSERT_TRUE(h->waitFor([&] { return !created.got.isEmpty() || alertMessage::group(); }));
    if (c.done) {
      EXPECT_EQ(created.got, (QList<std::optional<QString>>{*c.done}));
      EXPECT_EQ(clanCreate::group(), nullptr);
    } else {
      EXPECT_TRUE(alertTexts().contains(c.message)) << qPrintable(alertTexts().join(" | "));
      EXPECT_TRUE(created.got.isEmpty());
      closeMessage(g);
      EXPECT_EQ(form(g)->name(), "Owls") << "the entries stay";
      // A refused form is still open and has to be taken down, so that the next row starts with a
      // new one; after a success it has already closed itself.
      clanCreate::remove();
      popupTest::flushDeletes();
    }
  }
}

TEST_F(ClanForms, CloseButtonAndTapOutsideReportNothingOnce) {
  QQuickItem* g = openCreate();
  tap("closeBtn", g);
  // Comparing the whole list checks the number too: each way of closing adds one entry without a
  // value, so there is one here and two after the tap outside.
  EXPECT_EQ(created.got, (QList<std::optional<QString>>{std::nullopt}));
  g = openCreate();
  h->tapAt(QPointF(4, 4));
  EXPECT_EQ(created.got, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(clanCreate::group(), nullptr);
}

TEST_F(ClanForms, TheEditFormStartsFromTheStoredSettings) {
  // The last three numbers are the banner, the shield's frame and the shield: 2, 4 and 3 in the
  // checks below. The tags are stored in mixed case on purpose, for the offers further down.
  QQuickItem* g = openEdit(details("Closed", 10000, {"casual", "SOCIAL", "Active"}, 2, 4, 3));
  ASSERT_NE(g, nullptr);
  auto* c = form(g);
  EXPECT_EQ(c->title(), "Edit Clan");
  EXPECT_EQ(c->banner(), 2);
  EXPECT_EQ(c->shield(), 3);
  EXPECT_EQ(c->shieldFrame(), 4);
  EXPECT_EQ(c->statusText(), "Clan: Closed");
  EXPECT_EQ(c->statusFill(), QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f));
  EXPECT_EQ(c->scoreText(), "10,000");
  const QStringList texts = h->texts(g);
  EXPECT_TRUE(texts.contains("Edit Clan"));
  EXPECT_FALSE(texts.contains("Clan Name...")) << "the name never changes";
  EXPECT_TRUE(texts.contains("A friendly clan for everyone who likes cards.")) << "the stored description is the placeholder";
  // The input itself stays empty, so an untouched description can be told from a typed one;
  // submitting it empty sends the stored text.
  EXPECT_TRUE(h->find("descriptionInput", g)->property("text").toString().isEmpty());
  shot("clanEditForm");
  // Every slot offers the nine others, the stored tags compared without regard to case.
  const QStringList nine{"Friendly", "Serious", "Chill", "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(offered(g, slot), nine);
    clanTagPicker::remove();
    popupTest::flushDeletes();
  }
  // A clan without stored values starts at the defaults.
  clanEdit::remove();
  popupTest::flushDeletes();
  // The empty record goes through the same reading as a full one, so the defaults have to come
  // from the code and not from the test's data.
  c = form(openEdit(QJsonObject{}));
  EXPECT_EQ(c->statusText(), "Clan: Open");
  EXPECT_EQ(c->scoreText(), "None");
  EXPECT_EQ(c->tagTexts(), (QStringList{"Casual", "Social", "Active"}));
  EXPECT_EQ(c->descriptionPlaceholder(), "Clan Description...");
}

TEST_F(ClanForms, EditCountsOnlyWhatDiffersFromWhatItShowed) {
  const QString noChanges = "No changes to made to clan details. Please make a change before submitting again.";
  struct Case {
    const char* name;
    std::function<void(ClanForms*, QQuickItem*)> act;
    bool changed;
  };
  // These rows act on the form opened in the loop: open, no required score, banner 2, shield frame
  // 4 and shield 3. What counts is where a setting ends up and not that it was touched, so banner
  // 4 followed by 2 is no change.
  const Case cases[] = {
      {"nothing touched", [](ClanForms*, QQuickItem*) {}, false},
      {"another banner, then the stored one",
       [](ClanForms* t, QQuickItem* g) {
         t->pickBanner(g, 4);
         t->pickBanner(g, 2);
       },
       false},
      {"two status toggles",
       [](ClanForms* t, QQuickItem* g) {
         t->tap("statusButton", g);
         t->tap("statusButton", g);
       },
       false},
      {"five score steps",
       [](ClanForms* t, QQuickItem* g) {
         // Five steps go once round the scores and end at the stored 0 again.
         for (int i = 0; i < 5; ++i) t->tap("scoreButton", g);
       },
       false},
      {"the stored shield and frame picked", [](ClanForms* t, QQuickItem* g) { t->pickShield(g, 3); }, false},
      {"the description focused and left empty", [](ClanForms* t, QQuickItem* g) { t->type(g, "description", ""); }, false},
      {"the stored description typed again",
       [](ClanForms* t, QQuickItem* g) { t->type(g, "description", "A friendly clan for everyone who likes cards."); }, false},
      {"a tag changed and the stored one picked back",
       [](ClanForms* t, QQuickItem* g) {
         t->pickTag(g, 1, "Chill");
         t->pickTag(g, 1, "Social");
       },
       true},
      {"a shield frame only", [](ClanForms* t, QQuickItem* g) { t->pickShield(g, 3, 6); }, true},
      {"one score step", [](ClanForms* t, QQuickItem* g) { t->tap("scoreButton", g); }, true},
  };
  backend->groups("groups/edit", QJsonObject{{"success", true}});
  // The backend's count runs on over the rows, so each changed row waits for one request more than
  // the last.
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickItem* g = openEdit(details("Open", 0, {"Casual", "Social", "Active"}, 2, 4, 3));
    c.act(this, g);
    submit(g);
    if (c.changed) {
      ASSERT_TRUE(waitRequests("groups/edit", ++sent));
      // The form closes only when the reply is in; opening the next one earlier would mix two
      // rows.
      ASSERT_TRUE(h->waitFor([&] { return clanEdit::group() == nullptr; }));
    } else {
      EXPECT_TRUE(alertTexts().contains(noChanges)) << qPrintable(alertTexts().join(" | "));
      pressAlert(1);
      EXPECT_TRUE(form(g)->fieldsVisible());
      // An unchanged form stays open after its message, so it is removed before the next row opens
      // its own.
      clanEdit::remove();
      popupTest::flushDeletes();
    }
  }
  // Shows that the rows without a change sent nothing, which the message alone would not prove.
  EXPECT_EQ(backend->count("groups/edit"), sent);
}

TEST_F(ClanForms, EditSendsTheChangedItemsWithTheOthersAsShown) {
  backend->groups("groups/edit", QJsonObject{{"success", true}});
  // A clan whose record has no status: shown as open, so closing it is a change.
  QJsonObject d = details("Open", 1000, {"Casual", "Chill"}, 2, 4, 3);
  d.remove("status");
  QQuickItem* g = openEdit(d);
  tap("statusButton", g);
  // Reports an edit that leaves the field empty: the stored description must go out, not an empty
  // one.
  type(g, "description", "");
  submit(g);
  ASSERT_TRUE(waitRequests("groups/edit"));
  const QJsonObject body = backend->of("groups/edit")[0].body;
  EXPECT_EQ(body.value("groupId").toString(), "G7");
  EXPECT_EQ(body.value("titlePlayerId").toString(), kMe);
  // Only the status was changed, yet the request holds every setting as the form shows it. Banner
  // 2 goes out as `frame`, shield 3 as `sprite` and its frame 4 as `iconFrame`.
  EXPECT_EQ(body.value("request").toObject(),
            (QJsonObject{{"name", "Night Owls"}, {"sprite", 3}, {"description", "A friendly clan for everyone who likes cards."},
                         {"frame", 2}, {"status", "Closed"}, {"score", 1000}, {"iconFrame", 4},
                         {"tag", QJsonArray{"Casual", "Chill", "Active"}}}));
  ASSERT_TRUE(h->waitFor([&] { return !edited.got.isEmpty(); }));
  // The reply holds no name, so the one reported is that of the clan the form was opened on.
  EXPECT_EQ(edited.got, (QList<std::optional<QString>>{QString("Night Owls")}));
  EXPECT_TRUE(sounds->names.contains("cuckoo"));
}

TEST_F(ClanForms, EditChecksAChangedDescriptionAndReadsEveryReply) {
  QQuickItem* g = openEdit(details());
  // Long enough to pass the length check, so it is the word that refuses it; "short" below has 5
  // characters and fails on length alone.
  type(g, "description", "wankers only here, all of us");
  submit(g);
  EXPECT_TRUE(alertTexts().contains("Clan Description Unavailable. Please choose a different clan description."));
  closeMessage(g);
  type(g, "description", "short");
  submit(g);
  EXPECT_TRUE(alertTexts().contains("Clan Description Issue. Please choose a different clan description that is between "
                                    "16 and 124 characters. No special characters allowed."));
  closeMessage(g);
  // Both refusals came from the form itself, before a request was made.
  EXPECT_TRUE(backend->requests.isEmpty());

  struct Case {
    const char* name;
    QJsonObject reply;
    int status;
    QString message;
  };
  const QString failed = "Clan Edit failed, please try again later.";
  // The error code has no text of its own: it gets the same general message as a request that
  // failed with 503.
  const Case cases[] = {
      {"score", {{"success", false}, {"score", 12345}}, 200,
       "You can not set a Clan required High Score greater than your current High Score. Your current High Score is 12,345."},
      {"not the leader", {{"success", false}, {"notLeader", true}}, 200, "Only the Clan Leader can change the clan details."},
      {"the clan is gone", {{"success", false}, {"errorCode", 1298}}, 200, failed},
      {"a failed request", {}, 503, failed},
  };
  // Typed once for all the rows: a failed edit keeps the entry, so each submit still has a change
  // to send.
  type(g, "description", kGoodDescription);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->groups("groups/edit", c.reply, c.status);
    // Cleared for each row, so that the check for the success sound covers this submit alone.
    sounds->names.clear();
    submit(g);
    ASSERT_TRUE(waitRequests("groups/edit", ++n));
    // The request is counted when it arrives and the message opens only once the reply is read, so
    // the two need separate waits.
    ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
    EXPECT_TRUE(alertTexts().contains(c.message)) << qPrintable(alertTexts().join(" | "));
    EXPECT_FALSE(sounds->names.contains("cuckoo"));
    closeMessage(g);
  }
  // A failed edit neither reports nor closes the form, which leaves the leader free to try again.
  EXPECT_TRUE(edited.got.isEmpty());
  EXPECT_NE(clanEdit::group(), nullptr);
}

TEST_F(ClanForms, TheEditShieldPickerAlwaysOpensOnTheStoredShield) {
  // Stored here are banner 1, shield frame 2 and shield 5; the pick below changes the last two to
  // 6 and 9.
  QQuickItem* g = openEdit(details("Open", 0, {}, 1, 2, 5));
  pickShield(g, 9, 6);
  EXPECT_EQ(form(g)->shield(), 9);
  tap("shieldCircle", g);
  QQuickItem* p = clanIcon::group();
  ASSERT_NE(p, nullptr);
  // The form already holds shield 9 with its new frame, but the picker opened again shows frame 2,
  // the stored one, and not the 6 picked a moment ago.
  EXPECT_EQ(p->findChild<clanIcon::ShieldController*>()->shieldFrame(), 2);
  EXPECT_TRUE(h->texts(p).contains("Shield Frame: Blue Grey"));
}

}  // namespace
