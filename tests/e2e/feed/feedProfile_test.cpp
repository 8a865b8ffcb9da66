// A sender's profile from the home feed, end to end: Ana's device has the real home scene
// on screen; Bea and Cyd talk on Global through their own chat clients. Ana taps Bea's
// text, her profile opens from the services, a block there takes Bea out of the feed, and an
// unblock from Ana's blocked list brings her back.
#include <QTest>

#include "clanTouch.h"
#include "feedReading.h"
#include "hubDevice.h"
#include "popupTestSupport.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/player.h"

using corvane::AppState;

namespace e2e {
namespace {

class FeedProfile : public HubE2e {
 protected:
  // Another player's client on `channel`.
  void listen(HubDevice& d, const QString& channel) {
    bool joined = false;
    d.chat->onSubscribed = [&joined, channel](const QMap<QString, bool>& r) { joined = joined || r.value(channel); };
    d.chat->subscribe({channel}, {});
    ASSERT_TRUE(runUntil([&] { return joined; }, 15000)) << qPrintable(d.name);
    d.chat->onSubscribed = {};
  }
  // A text of `d` on Global; a player's texts go out at most one per 2 s.
  void says(HubDevice& d, const QString& text) {
    const qint64 gap = QDateTime::currentMSecsSinceEpoch() - lastText[d.id];
    if (gap < 2300) pause(int(2300 - gap));
    lastText[d.id] = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(d.chat->publishMessage("Global", {{"code", 102}, {"username", d.name}, {"avatar", 3},
                                                  {"content", text}, {"id", d.name + text}}));
  }
  bool feedShows(const QString& text) {
    return runUntil([&] { return feedTexts().contains(text); }, 15000);
  }
  QQuickItem* bubbleOf(const QString& text) {
    const QList<QQuickItem*> bubbles = feedReading::drawnBubbles(inHome("feed"));
    const int i = int(feedTexts().indexOf(text));
    return i >= 0 && i < bubbles.size() ? bubbles[i] : nullptr;
  }
  QHash<QString, qint64> lastText;
};

}  // namespace

TEST_F(FeedProfile, ATextOpensItsSendersProfileABlockThereTakesThemOutOfTheFeedAndAnUnblockBringsThemBack) {
  HubDevice& bea = signIn("Bea");
  HubDevice& cyd = signIn("Cyd");
  HubDevice& ana = signIn("Ana", 10);
  if (HasFatalFailure()) return;
  listen(bea, "Global");
  listen(cyd, "Global");
  ASSERT_NE(enterHome(ana), nullptr);
  ASSERT_TRUE(onChannel("Global"));
  says(bea, "Anyone for a game?");
  says(cyd, "Count me in");
  ASSERT_TRUE(feedShows("Bea: Anyone for a game?")) << qPrintable(feedTexts().join(";"));
  ASSERT_TRUE(feedShows("Cyd: Count me in"));

  // Ana taps Bea's text: Bea's profile, read from the services, with the other-player face.
  QQuickItem* bubble = bubbleOf("Bea: Anyone for a game?");
  ASSERT_NE(bubble, nullptr);
  tap("bubbleText", bubble);
  QQuickItem* profile = profileOnShow();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(textOf("displayName", profile), "Bea");
  EXPECT_EQ(textOf("clanName", profile), "No Clan");
  EXPECT_TRUE(h->find("addFriend", profile)->isVisible());
  for (const char* own : {"inbox", "friends", "leaderboards"}) {
    QQuickItem* b = h->find(own, profile);
    EXPECT_TRUE(!b || !b->isVisible()) << own;
  }
  shot("feed-profile-of-sender");

  // Options, Block Player: the services keep the block, and Bea's texts leave the feed.
  QQuickItem* options = openBy("settingsBtn", profile, pickerScroll::group, "Options");
  ASSERT_NE(options, nullptr);
  const QStringList offered = options->findChild<pickerScroll::PickerController*>()->options();
  ASSERT_TRUE(offered.contains("Block Player")) << qPrintable(offered.join(";"));
  clanTouch::pickIn(*h, options, QStringLiteral("Block Player"));
  ASSERT_TRUE(settles([] { return alertMessage::group() != nullptr; }));
  EXPECT_EQ(alertTexts(), (QStringList{"Success", "You will no longer receive messages from this player.", "Okay"}));
  tap("pill1", alertMessage::group());
  EXPECT_EQ(AppState::instance().blockList(), QStringList{bea.id});
  closePopup(player::group);
  EXPECT_TRUE(runUntil([&] { return !feedTexts().contains("Bea: Anyone for a game?"); }, 5000))
      << qPrintable(feedTexts().join(";"));
  EXPECT_TRUE(feedTexts().contains("Cyd: Count me in"));

  // What Bea says now is not drawn: Cyd's later text comes, Bea's never does.
  says(bea, "Hello?");
  says(cyd, "Dealing now");
  ASSERT_TRUE(feedShows("Cyd: Dealing now")) << qPrintable(feedTexts().join(";"));
  pause(300);
  for (const QString& t : feedTexts()) EXPECT_FALSE(t.startsWith("Bea:")) << qPrintable(t);
  shot("feed-after-block");

  // Ana unblocks Bea from her own profile's blocked list: what Bea said before the block is
  // back in its place, and what she says now is drawn; what she said while blocked never came.
  tap("profileBtn", scene());
  profile = profileOnShow();
  ASSERT_NE(profile, nullptr);
  QQuickItem* settings = openBy("settingsBtn", profile, pickerScroll::group, "Settings");
  ASSERT_NE(settings, nullptr);
  clanTouch::pickIn(*h, settings, QStringLiteral("Blocked"));
  QQuickItem* blocked = opened(playerBlocked::group);
  ASSERT_NE(blocked, nullptr);
  ASSERT_TRUE(settles([&] { return h->find("row0", blocked) != nullptr; }));
  EXPECT_TRUE(popupTest::visibleTexts(*h, h->find("row0", blocked)).contains("Bea"));
  tap("row0", blocked);
  ASSERT_NE(alertMessage::group(), nullptr);
  EXPECT_EQ(alertTexts().value(1), "Do you want to unblock Bea?");
  tap("pill1", alertMessage::group());
  ASSERT_TRUE(settles([&] { return h->find("row0", blocked) == nullptr; })) << qPrintable(alertTexts().join(" / "));
  EXPECT_TRUE(AppState::instance().blockList().isEmpty());
  closePopup(playerBlocked::group);
  closePopup(player::group);
  const QStringList back = feedTexts();
  ASSERT_TRUE(back.contains("Bea: Anyone for a game?")) << qPrintable(back.join(";"));
  EXPECT_LT(back.indexOf("Bea: Anyone for a game?"), back.indexOf("Cyd: Count me in"));
  EXPECT_FALSE(back.contains("Bea: Hello?"));
  says(bea, "Back again");
  ASSERT_TRUE(feedShows("Bea: Back again")) << qPrintable(feedTexts().join(";"));
}

}  // namespace e2e
