// Every popup of the hub and the table with the bottom banner up, on the shortest phone's
// content area and a 4:3 tablet's: each panel, and its lowest control, is drawn above the
// banner and on the screen; without the banner it is drawn where it always was, and it goes
// back there when the banner goes.
#include <QJsonArray>

#include "config.h"
#include "platform/ads/adMediation.h"
#include "platform/backend/backendClient.h"
#include "socialFixture.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clan.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/createGame.h"
#include "src/popup/customRules.h"
#include "src/popup/deck.h"
#include "src/popup/frame.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameModes.h"
#include "src/popup/gameover.h"
#include "src/popup/message.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerFrame.h"
#include "src/popup/profile/playerReport.h"
#include "src/popup/settings.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"
#include "src/popup/textEntry.h"
#include "src/popup/wallpaper.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/match/GameClass.h"
#include "startup.h"

using corvane::testing::QuickHarness;
using namespace socialTest;

namespace {

// An item's rectangle as drawn, in window (content) units.
QRectF drawnRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
// Rectangles equal to a thousandth of a unit: the scene's transforms are computed in floats.
void expectSame(const QRectF& a, const QRectF& b) {
  EXPECT_NEAR(a.left(), b.left(), 1e-3);
  EXPECT_NEAR(a.top(), b.top(), 1e-3);
  EXPECT_NEAR(a.width(), b.width(), 1e-3);
  EXPECT_NEAR(a.height(), b.height(), 1e-3);
}
// Lays out what waits for the next frame (columns, lists), as a frame on the screen would.
void settle(QuickHarness& screen) { (void)screen.grab(); }
// Until the popup's requests have been answered and it shows no busy indicator: its rows and
// texts in, as the player sees them.
bool loaded(QuickHarness& screen, QQuickItem* g) {
  return screen.waitFor(
      [&] {
        // Polled until both hold: nothing is waiting for an answer, and neither of the two
        // indicator names belongs to a visible item. A popup without such an item counts as not
        // busy.
        if (backend::BackendClient::instance().pendingRequests()) return false;
        for (const char* name : {"busyIndicator", "loading"}) {
          const QQuickItem* busy = screen.find(name, g);
          if (busy && busy->isVisible()) return false;
        }
        return true;
      },
      10000);
}
// Where the item stands by its own geometry, untransformed, in its parent's coordinates mapped to the window.
QRectF ownPlace(QQuickItem* item) {
  // The item's own scale and transform are left out because the mapping starts from its parent;
  // drawnRect starts from the item and includes them. Where the two differ, the panel has been
  // moved or shrunk by a transform, not by its geometry.
  return item->parentItem()->mapRectToScene(QRectF(item->x(), item->y(), item->width(), item->height()));
}

// One row of the table that both tests walk. show captures what its popup needs, so it is a
// std::function; group and remove are plain functions of the popup's own namespace, and group()
// returns null once the popup is closed.
struct Popup {
  const char* name;
  std::function<void(QQuickItem* view)> show;
  QQuickItem* (*group)();
  void (*remove)();
  const char* panel;   // its panel's objectName
  const char* lowest;  // the control lowest on the panel
  // Taps the lowest control (drawn where it is) reach it: whether the popup answered.
  std::function<bool()> answered = {};
};

struct Device {
  int width, height;  // pixels
};

class BannerFit : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    // The plug-in is shared by the whole process; a banner left by another test would change where
    // the popups are drawn.
    AdMediation::instance().resetForTests();
    signIn();
    scriptBackend();
    // Fixed answers, false and an empty room map, so that the game center needs no live source of
    // rooms.
    gameModes::setLinks({[] { return false; }, [] { return gameModes::RoomMap{}; }});
    // The game is handed pointers to members declared before game_, so they outlive it when the
    // fixture is destroyed.
    game_ = std::make_unique<corvane::GameClass>(corvane::MatchConfig{}, &clock_, &tableView_, &sender_, 3);
    game_->initGame();
    gameover::setPoster([](const gameover::Statistics&) {});
    clan::Links links;
    links.queryPresence = [](const QStringList&, clan::PresenceReply reply) { reply(0, {}); };
    clan::setLinks(links);
  }
  void TearDown() override {
    // A failed ASSERT leaves a popup open, so these are removed whatever happened, before the
    // links are reset and the base fixture is torn down.
    for (auto remove : {&settings::remove, &wallpaper::remove, &deck::remove, &playerBlocked::remove,
                        &playerEdit::remove, &playerReport::remove, &avatar::remove, &playerFrame::remove,
                        &frame::remove, &customRules::remove, &createGame::remove, &gameModes::remove,
                        &gameMenu::remove, &gameover::remove, &message::remove, &clanHome::remove, &clanSearch::remove,
                        &clanCreate::remove, &clanEdit::remove})
      remove();
    clan::setLinks({});
    corvane::AppState::instance().setClan({});
    gameover::setPoster({});
    gameModes::setLinks({});
    AdMediation::instance().resetForTests();
    SocialFixture::TearDown();
  }

  void scriptBackend() {
    QJsonArray friends, rows, news, members, profiles, clans;
    // Twelve entries for each list. Their ids tie the answers together: a member's entityId T3 is
    // also the Id of the profile named Member3. Member 0 alone has the admins role.
    for (int i = 0; i < 12; ++i) {
      const QString member = QStringLiteral("T%1").arg(i);
      members.append(QJsonObject{{"entityId", member}, {"backendId", QStringLiteral("B%1").arg(i)},
                                 {"roleId", i == 0 ? "admins" : "members"}});
      profiles.append(QJsonObject{{"Id", member}, {"DisplayName", QStringLiteral("Member%1").arg(i)}, {"AvatarUrl", QString::number(i + 1)}});
      clans.append(QJsonObject{{"id", QStringLiteral("G%1").arg(i)}, {"name", QStringLiteral("Clan %1").arg(i)},
                               {"description", "Cards every evening."}, {"clanIcon", 2 + i % 9}, {"tag", QJsonArray{"Casual"}},
                               {"playerCount", 3 + i}, {"score", 0}, {"status", "Open"}});
      friends.append(QJsonObject{{"Profile", QJsonObject{{"PlayerId", QStringLiteral("F%1").arg(i)},
                                                         {"DisplayName", QStringLiteral("Friend%1").arg(i)},
                                                         {"AvatarUrl", QString::number(i + 20)},
                                                         {"LastLogin", ago(i * 5000)}}}});
      // Scores fall by 1234 a place, from 90000 at position 0 to 76426 at position 11, so the rows
      // arrive in rank order.
      rows.append(QJsonObject{{"BackendId", QStringLiteral("P%1").arg(i)},
                              {"Position", i},
                              {"StatValue", 90000 - i * 1234},
                              {"Profile", QJsonObject{{"DisplayName", QStringLiteral("Player%1").arg(i)}}}});
      news.append(QJsonObject{{"NewsId", QStringLiteral("n%1").arg(i)},
                              {"Title", QStringLiteral("News item %1").arg(i)},
                              {"Body", "The tables open early this weekend."},
                              {"Timestamp", "2024-03-05T12:00:00.000Z"}});
    }
    backend->succeed("GetFriendsList", QJsonObject{{"Friends", friends}});
    backend->succeed("GetLeaderboard", QJsonObject{{"Leaderboard", rows}, {"Version", 1}});
    backend->succeed("GetTitleNews", QJsonObject{{"News", news}});
    // A member's page of a full clan, and a directory of more clans than a page shows.
    backend->function("GetClanFullDetails",
                      QJsonObject{{"group", QJsonObject{{"GroupName", "Night Owls"}, {"Group", QJsonObject{{"Id", "G7"}}}}},
                                  {"details", clanDetails()},
                                  {"notes", QJsonArray{}},
                                  {"isMember", true},
                                  {"members", members}});
    backend->function("GetPlayerProfiles", QJsonObject{{"Profiles", profiles}});
    backend->groups("groups", QJsonObject{{"success", true}, {"totalResults", 30}, {"results", clans}});
    backend->function("GetPlayerInfoAndRelations",
                      QJsonObject{{"data", QJsonObject{{"displayName", "Ana"}, {"avatarUrl", "17"}, {"created", "2024-03-05T07:08:09Z"}}}});
  }

  // Shared by the scripted answer for the clan page and by the clanEdit entry, so both popups lay
  // out the same details.
  static QJsonObject clanDetails() {
    return {{"status", "Open"}, {"score", 1000}, {"tag", QJsonArray{"Casual", "Chill"}}, {"frame", 2},
            {"iconFrame", 4}, {"sprite", 3}, {"description", "A friendly clan for everyone who likes cards."}};
  }

  // The popups a player meets at home and at the table, each with its lowest control.
  std::vector<Popup> popups() {
    // One sentence with its space is 52 characters, so eight make 416 and the cut at 384 falls in
    // the eighth: 7 x 52 = 364, and 20 more end inside the word "runs".
    const QString tall = QString("A long notice that runs over many lines of the box. ").repeated(8).left(384);
    const QStringList options{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"};
    // Bound to the object that game_ owns, so the lambda that captures it stays valid after this
    // function returns.
    const corvane::GameClass& game = *game_;
    // An entry without the last field, answered, is measured but not tapped. Where the tap is
    // meant to raise an alert, as in the game menu and the two clan forms, the check is that
    // alertMessage has a group. The entries that capture this write to answers or read screen_, so
    // the table must not outlive the fixture.
    return {
        {"profile", [](QQuickItem* v) { player::show(v, "ME", true, {}); }, &player::group, &player::remove, "panel", "content"},
        {"profileEditor", [](QQuickItem* v) { playerEdit::show(v, QJsonObject{{"displayName", "Ana"}}, {}); },
         &playerEdit::group, &playerEdit::remove, "panel", "submit"},
        {"reportPlayer", [](QQuickItem* v) { playerReport::show(v, "P1", "Bea", 3, 1, {}); }, &playerReport::group,
         &playerReport::remove, "panel", "submit"},
        {"avatarPicker", [](QQuickItem* v) { avatar::show(v, 5, 1, {}); }, &avatar::group, &avatar::remove, "panel", "grid"},
        {"frames", [](QQuickItem* v) { frame::show(v, 5, std::nullopt, {}); }, &frame::group, &frame::remove, "panel", "grid"},
        {"playerFrames", [](QQuickItem* v) { playerFrame::show(v, {}); }, &playerFrame::group, &playerFrame::remove, "panel", "list"},
        {"friendList", [](QQuickItem* v) { friendList::show(v, {}); }, &friendList::group, &friendList::remove, "panel", "list"},
        {"boards", [](QQuickItem* v) { hiscore::show(v, {}, {}); }, &hiscore::group, &hiscore::remove, "panel", "list"},
        {"inbox", [](QQuickItem* v) { inbox::show(v, {}); }, &inbox::group, &inbox::remove, "panel", "list"},
        {"noteReader",
         [](QQuickItem* v) {
           messageScroll::show(v, QString("News"), messageScroll::NoteItem{QString("Weekend"), QString("Tables open early."), 2, {}, QString("Corvane")},
                               true, {});
         },
         &messageScroll::group, &messageScroll::remove, "panel", "list"},
        {"homeMenu", [](QQuickItem* v) { settings::show(v, "Ana", {}); }, &settings::group, &settings::remove, "panel", "list"},
        {"wallpapers", [](QQuickItem* v) { wallpaper::show(v, [] {}); }, &wallpaper::group, &wallpaper::remove, "panel", "list"},
        {"decks", [](QQuickItem* v) { deck::show(v, [] {}); }, &deck::group, &deck::remove, "panel", "list"},
        {"blockedPlayers", [](QQuickItem* v) { playerBlocked::show(v, {}); }, &playerBlocked::group, &playerBlocked::remove, "panel", "list"},
        {"tallMessage",
         [this, tall](QQuickItem* v) {
           // A box closed without a choice is noted as "-", so only the pill with "Yes" counts as
           // an answer.
           alertMessage::show(v, QString("Notice"), tall, QString("Yes"), QString("No"), [this](std::optional<QString> l) { answers << l.value_or("-"); });
         },
         &alertMessage::group, &alertMessage::remove, "panel", "pill1", [this] { return answers.contains("Yes"); }},
        {"textPrompt", [](QQuickItem* v) { textEntry::show(v, QString("Name your table"), 3, 20, {}); }, &textEntry::group,
         &textEntry::remove, "panel", "entryRow"},
        {"picker", [options](QQuickItem* v) { pickerScroll::show(v, QString("Pick"), options, {}); }, &pickerScroll::group,
         &pickerScroll::remove, "panel", "list"},
        {"gameCenter", [this](QQuickItem*) { gameModes::show(nullptr, [this](const gameModes::Result&) { answers << "center"; }); },
         &gameModes::group, &gameModes::remove, "panel", "createGame", [this] { return answers.contains("center"); }},
        {"createGame",
         [this](QQuickItem* v) { createGame::show(v, {}, [this](std::optional<createGame::RoomSettings> s) { answers << (s ? "created" : "-"); }); },
         &createGame::group, &createGame::remove, "createPanel", "submit", [this] { return answers.contains("created"); }},
        {"ruleSheet",
         [](QQuickItem* v) {
           customRules::show(v, QString("Game Rules"), roomSettings::ruleOptions(), std::make_shared<roomSettings::GameRules>(), {}, true);
         },
         &customRules::group, &customRules::remove, "panel", "list"},
        {"gameMenu",
         [this](QQuickItem* v) { gameMenu::show(v, [this](std::optional<bool>, bool) { answers << "menu"; }, {}); },
         &gameMenu::group, &gameMenu::remove, "panel", "menu_last", [] { return alertMessage::group() != nullptr; }},
        {"gameOver", [&game](QQuickItem* v) { gameover::show(v, false, {3, 14}, game, [] {}); }, &gameover::group,
         &gameover::remove, "gameoverPanel", "playerRows"},
        {"clanPage",
         [](QQuickItem* v) {
           // Set before the page opens, with the id G7 that the scripted details also carry.
           // Nothing here undoes it when the popup goes; TearDown clears it.
           corvane::AppState::instance().setClan(QVariantMap{{"Name", "Night Owls"}, {"Id", "G7"}});
           clanHome::show(v, "Night Owls", {});
         },
         &clanHome::group, &clanHome::remove, "panel", "body"},
        {"clanDirectory", [](QQuickItem* v) { clanSearch::show(v, {}); }, &clanSearch::group, &clanSearch::remove, "panel", "list"},
        {"clanCreate", [](QQuickItem* v) { clanCreate::show(v, {}); }, &clanCreate::group, &clanCreate::remove, "panel", "submit",
         [] { return alertMessage::group() != nullptr; }},
        {"clanEdit",
         [](QQuickItem* v) {
           clan::ClanView clan;
           clan.name = "Night Owls";
           clan.id = "G7";
           // clan is the variable on the left but the namespace before ::, since a name followed
           // by :: is looked up without regard to variables.
           clan.details = clan::ClanDetails::read(clanDetails());
           clan.isMember = clan.isAdmin = true;
           clanEdit::show(v, clan, {});
         },
         &clanEdit::group, &clanEdit::remove, "panel", "submit", [] { return alertMessage::group() != nullptr; }},
        {"tableChat", [](QQuickItem* v) { message::show(v, false, {}); }, &message::group, &message::remove, "panel", "audienceBtn",
         [this] {
           QQuickItem* label = screen_ && message::group() ? screen_->find("audienceLabel", message::group()) : nullptr;
           return label && label->property("text").toString().endsWith("Team Only");
         }},
    };
  }

  // Runs `body` on a window of the device's content area, the app state filled for it and the
  // popups' top layer on it, as the app starts on that device.
  void onDevice(const Device& device, const std::function<void(QuickHarness& screen, const QString& size)>& body);

  // Written by the popups' callbacks and cleared for each popup in the test that reads it, so an
  // answer belongs to the popup being tapped.
  QStringList answers;
  QuickHarness* screen_ = nullptr;  // the window of the device under test
  corvane::VirtualScheduler clock_;
  corvane::ITableView tableView_;
  corvane::ITableSender sender_;
  std::unique_ptr<corvane::GameClass> game_;
};

void BannerFit::onDevice(const Device& device, const std::function<void(QuickHarness&, const QString&)>& body) {
  // One content area serves both the app state and the window; if they differed, popups could be
  // laid out for another size than the one they are drawn on.
  const config::ContentArea area = config::contentArea(device.width, device.height);
  corvane::Startup::fillAppState(area);
  signIn();  // start-up empties the account slots
  QuickHarness screen(int(area.width), int(area.height));
  // The game center is shown without a view, so the top layer has to be this window's.
  corvane::SceneManager::instance().setTopLayer(screen.view());
  screen_ = &screen;
  body(screen, QStringLiteral("%1x%2").arg(device.width).arg(device.height));
  // Put back before screen is destroyed at the end of this function, or the scene manager would be
  // left with the layer of a window that is gone. A failed ASSERT in body returns from body alone,
  // so these lines still run.
  corvane::SceneManager::instance().setTopLayer(h->view());
  screen_ = nullptr;
}

}  // namespace

TEST_F(BannerFit, EveryPopupLiesAboveTheBannerAndIsUnchangedWithoutIt) {
  // A failed ASSERT ends the lambda and with it the remaining popups of this device, while the
  // next device still runs.
  for (const Device device : {Device{640, 960}, Device{1536, 2048}}) onDevice(device, [&](QuickHarness& screen, const QString& size) {
    for (const Popup& p : popups()) {
      SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(p.name, size)));
      answers.clear();
      // Cleared so that the presence answer below is sent only when this popup has asked for it.
      presenceAsked.clear();
      p.show(screen.view());
      QQuickItem* g = p.group();
      ASSERT_NE(g, nullptr);
      EXPECT_TRUE(loaded(screen, g));
      // F0 and F1 are friends from the scripted list: one is sent an empty text, the other "Room
      // 2", so the list is measured with both kinds of answer.
      if (!presenceAsked.isEmpty()) room->onPresenceResult(0, "", {{"F0", {true, ""}}, {"F1", {true, "Room 2"}}});
      // An entrance still under way would move the panel between the measurements, so it is ended
      // first; settle then lays out what waits for a frame.
      popupTest::finishEntrance(g);
      settle(screen);
      QQuickItem* panel = screen.find(p.panel, g);
      QQuickItem* lowest = screen.find(p.lowest, g);
      ASSERT_NE(panel, nullptr);
      ASSERT_NE(lowest, nullptr);

      // Without the banner: where it always was.
      const QRectF before = drawnRect(panel);
      // Equal rectangles mean that no transform is applied while no banner shows.
      expectSame(before, ownPlace(panel));
      const QRectF lowestBefore = drawnRect(lowest);

      // With it: whole above the banner and on the screen, smaller only where it must be.
      QQuickItem* banner = popupTest::showBanner(screen);
      ASSERT_NE(banner, nullptr);
      settle(screen);
      const QRectF ad = drawnRect(banner);
      EXPECT_EQ(ad.height(), 100);
      // Height left for a panel: the space above the banner less 20. With the banner's top at 860
      // it is 840, so a panel 900 high must be drawn 840 high and one 700 high stays at 700. From
      // here the name hides the fixture's room, used above for presence.
      const qreal room = ad.top() - 20;
      const QRectF fitted = drawnRect(panel);
      const QRectF lowestFitted = drawnRect(lowest);
      EXPECT_GE(fitted.top(), 0);
      EXPECT_LE(fitted.bottom(), ad.top());
      EXPECT_LE(lowestFitted.bottom(), ad.top());
      EXPECT_FALSE(lowestFitted.intersects(ad));
      // Grown by half a unit on each side, so rounding at a shared edge is not taken for a control
      // sticking out.
      EXPECT_TRUE(fitted.adjusted(-0.5, -0.5, 0.5, 0.5).contains(lowestFitted));
      EXPECT_NEAR(fitted.center().x(), screen.view()->width() / 2, 0.5);
      EXPECT_NEAR(fitted.height(), std::min(before.height(), room), 0.5);
      shot(QStringLiteral("banner-%1-%2").arg(p.name, size), g, &screen);

      // The banner goes: so does the fit, to the unit.
      popupTest::hideBanner();
      settle(screen);
      // Compared with the first measurements, not with new ones, so a small drift left by the fit
      // would show.
      expectSame(drawnRect(panel), before);
      expectSame(drawnRect(lowest), lowestBefore);
      shot(QStringLiteral("noBanner-%1-%2").arg(p.name, size), g, &screen);

      // And with it up again, a tap on the lowest control reaches the popup, not the ad.
      if (p.answered) {
        ASSERT_NE(popupTest::showBanner(screen), nullptr);
        // The place is taken after the banner is back, so the tap lands where the control is drawn
        // now; where it stood before may lie under the ad.
        screen.tapAt(drawnRect(lowest).center());
        EXPECT_TRUE(p.answered());
        popupTest::hideBanner();
      }
      // The tap may have closed the popup or raised an alert, so both are removed, and the deletes
      // are carried out before the next popup looks up the same object names.
      p.remove();
      alertMessage::remove();
      popupTest::flushDeletes();
    }
  });
}

// The tap-outside test goes with the drawn panel: with the banner up, a tap on the panel's top
// edge (above where it would stand without the banner) keeps it open, and one in the gap
// between the panel and the banner (where it would stand) closes it.
TEST_F(BannerFit, TapsOutsideFollowTheDrawnPanel) {
  // The names must match those in popups(): an entry renamed there alone would be skipped below
  // without a failure.
  const QStringList closingOnTapOutside{"profile",    "friendList", "boards",   "inbox",         "homeMenu",  "gameCenter",
                                        "createGame", "gameMenu",   "gameOver", "clanPage",      "clanDirectory", "clanCreate",
                                        "clanEdit"};
  for (const Device device : {Device{640, 960}, Device{1536, 2048}}) onDevice(device, [&](QuickHarness& screen, const QString& size) {
    // Here the banner is up before any popup opens, so each has to fit itself on opening; the test
    // above brings the banner in afterwards.
    QQuickItem* banner = popupTest::showBanner(screen);
    ASSERT_NE(banner, nullptr);
    const qreal bannerTop = drawnRect(banner).top();
    for (const Popup& p : popups()) {
      if (!closingOnTapOutside.contains(p.name)) continue;
      SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(p.name, size)));
      p.show(screen.view());
      ASSERT_NE(p.group(), nullptr);
      EXPECT_TRUE(loaded(screen, p.group()));
      popupTest::finishEntrance(p.group());
      settle(screen);
      QQuickItem* panel = screen.find(p.panel, p.group());
      ASSERT_NE(panel, nullptr);
      const QRectF drawn = drawnRect(panel);
      const QRectF own = ownPlace(panel);
      // These two make the taps telling: one point must lie inside drawn but above own, the other
      // below drawn but inside own and above the banner. With own from 60 to 900, drawn from 10 to
      // 850 and the banner at 860, the taps fall at 13 and 855, and a popup that went by own would
      // answer both the wrong way round.
      ASSERT_LT(drawn.top() + 3, own.top());
      ASSERT_LT(drawn.bottom() + 5, std::min(own.bottom(), bannerTop));
      screen.tapAt(QPointF(drawn.center().x(), drawn.top() + 3));
      EXPECT_NE(p.group(), nullptr) << "a tap on the panel closed it";
      screen.tapAt(QPointF(drawn.center().x(), drawn.bottom() + 5));
      EXPECT_EQ(p.group(), nullptr) << "a tap between the panel and the banner left it open";
      // Clears away a popup that stayed open, so that it cannot catch the taps meant for the next
      // one.
      p.remove();
      popupTest::flushDeletes();
    }
    popupTest::hideBanner();
  });
}
