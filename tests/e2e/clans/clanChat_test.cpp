// The chat follows the clan, end to end through the real home scene on a running
// corvane-services: a clan made or joined from home's clan button moves the chat to the
// clan's channel, and leaving it moves the chat back to Global.
#include <QTest>

#include "clanTouch.h"
#include "hubDevice.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"

using corvane::AppState;
using corvane::platform::realtime::ChannelMessage;

namespace e2e {
namespace {

const QString kClan = "Lantern Keepers";

class ClanChat : public HubE2e {
 protected:
  // The clan page the home scene opened, once it is drawn.
  clanHome::PageController* pageOnShow() {
    EXPECT_TRUE(runUntil([&] { return clanHome::group() || alertMessage::group(); }, 15000));
    QQuickItem* g = opened(clanHome::group);
    if (!g) return nullptr;
    auto* c = g->findChild<clanHome::PageController*>();
    EXPECT_TRUE(settles([&] { return c->loaded(); })) << qPrintable(alertTexts().join(" / "));
    return c;
  }
  // Accepts the page's question behind `button`; the page closes or opens anew.
  void acceptOnPage(const QString& button) {
    tap(button, clanHome::group());
    ASSERT_NE(alertMessage::group(), nullptr);
    clanTouch::pressAlert(*h, 1);
  }
};

}  // namespace

TEST_F(ClanChat, MakingOrJoiningAClanFromHomeMovesTheChatToItsChannelAndLeavingMovesItBackToGlobal) {
  HubDevice& ana = signIn("Ana", 10);
  HubDevice& bob = signIn("Bob", 10);
  if (HasFatalFailure()) return;

  // Ana: the clan button, the directory's add button, the form.
  ASSERT_NE(enterHome(ana), nullptr);
  ASSERT_TRUE(onChannel("Global"));
  tap("clanBtn", scene());
  QQuickItem* directory = opened(clanSearch::group);
  ASSERT_NE(directory, nullptr);
  auto* search = directory->findChild<clanSearch::SearchController*>();
  ASSERT_TRUE(settles([&] { return !search->busy(); }));
  tap("addBtn", directory);
  QQuickItem* form = opened(clanCreate::group);
  ASSERT_NE(form, nullptr);
  clanTouch::type(*h, form, "name", kClan);
  clanTouch::type(*h, form, "description", "Lights on till the last hand.");
  tap("submit", form);
  clanHome::PageController* page = pageOnShow();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isAdmin());
  ASSERT_TRUE(onChannel(kClan)) << qPrintable(home->chatLabel());
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: " + kClan);
  EXPECT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: " + kClan); }, 15000))
      << qPrintable(feedLines().join(";"));
  closePopup(clanHome::group);
  QList<ChannelMessage> anaHeard;
  ana.chat->onChannelMessages = [&](const QString& channel, const QList<ChannelMessage>& m) {
    if (channel == kClan) anaHeard += m;
  };

  // Bob: the directory lists the clan; its page as a visitor; Join.
  ASSERT_NE(enterHome(bob), nullptr);
  ASSERT_TRUE(onChannel("Global"));
  tap("clanBtn", scene());
  directory = opened(clanSearch::group);
  ASSERT_NE(directory, nullptr);
  search = directory->findChild<clanSearch::SearchController*>();
  ASSERT_TRUE(settles([&] { return !search->busy() && h->find("row0", directory); }));
  EXPECT_EQ(textOf("rowName", h->find("row0", directory)), kClan);
  tap("row0", directory);
  page = pageOnShow();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isMember());
  EXPECT_TRUE(onChannel("Global"));
  acceptOnPage("joinBtn");
  ASSERT_TRUE(runUntil([&] { return clanHome::group() && clanHome::group()->findChild<clanHome::PageController*>()->isMember(); },
                       15000))
      << qPrintable(alertTexts().join(" / "));
  EXPECT_EQ(AppState::instance().clan().value("Name"), kClan);
  ASSERT_TRUE(onChannel(kClan)) << qPrintable(home->chatLabel());
  // The label moves first; the feed tells when the channel is joined.
  ASSERT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: " + kClan); }, 15000))
      << qPrintable(feedLines().join(";"));
  closePopup(clanHome::group);
  // The channel is the clan's: Ana hears Bob there.
  say("Glad to be here");
  ASSERT_TRUE(runUntil([&] { return feedTexts().contains("me Bob: Glad to be here"); }, 15000))
      << qPrintable(feedTexts().join(";") + " / " + feedLines().join(";"));
  ASSERT_TRUE(runUntil([&] {
    for (const ChannelMessage& m : anaHeard)
      if (m.sender == bob.id && m.content.value("content") == "Glad to be here") return true;
    return false;
  }, 15000));

  // Bob leaves from his page: the chat goes back to Global.
  tap("clanBtn", scene());
  page = pageOnShow();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isMember());
  acceptOnPage("leaveBtn");
  ASSERT_TRUE(runUntil([] { return clanHome::group() == nullptr; }, 15000)) << qPrintable(alertTexts().join(" / "));
  EXPECT_FALSE(AppState::instance().clan().contains("Name"));
  ASSERT_TRUE(onChannel("Global")) << qPrintable(home->chatLabel());
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Global");
  EXPECT_TRUE(runUntil([&] { return feedLines().count("Joined Chat: Global") == 2; }, 15000))
      << qPrintable(feedLines().join(";"));
  // Without a clan the button opens the directory again.
  tap("clanBtn", scene());
  EXPECT_NE(opened(clanSearch::group), nullptr);
  EXPECT_EQ(clanHome::group(), nullptr);
}

}  // namespace e2e
