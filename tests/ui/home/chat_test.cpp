// The home chat's channels and sending: the first subscription, Change Chat, the
// subscription result, the chat field and the checks a text passes, on a clock of the test.
#include <QTest>

#include "homeFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/message.h"
#include "src/popup/pickerScroll.h"
#include "src/scripts/profanity.h"

using namespace homeTest;
using corvane::AppState;

namespace {

class HomeChat : public HomeFixture {
 protected:
  // Home on show, its first subscription made and answered.
  HomeScene* onChannel(const QString& channel = "Global") {
    HomeScene* home = enterHome();
    if (!home) return nullptr;
    runLaters();
    answerSubscription();
    if (channel != "Global") {
      rec->currentChannel = channel;
      rec->subscribedChannels = {channel};
    }
    rec->published.clear();
    return home;
  }
  // What the player types, as the field reports an edit.
  void type(const QString& text) {
    QQuickItem* field = named("chatInput");
    ASSERT_NE(field, nullptr);
    field->setProperty("text", text);
    QMetaObject::invokeMethod(field, "textEdited");
    settle();
  }
  QString fieldText() const { return named("chatInput")->property("text").toString(); }
  // The open message box's message, or nothing.
  QString boxMessage() {
    QQuickItem* box = alertMessage::group();
    if (!box) return {};
    popupTest::finishEntrance(box);
    return h->find("message", box)->property("text").toString();
  }
  void closeBox() {
    QQuickItem* box = alertMessage::group();
    ASSERT_NE(box, nullptr);
    h->tap(h->find("pill1", box));
    QCoreApplication::processEvents();
  }
  // The texts published, in order.
  QStringList sentTexts() const {
    QStringList out;
    for (const auto& [channel, record] : rec->published)
      if (record.value("code") == 102 || record.value("code") == 999) out << channel + "|" + record.value("content").toString();
    return out;
  }
};

}  // namespace

TEST_F(HomeChat, TheFirstSubscriptionASecondAfterEntryJoinsTheClanOrGlobalAndAnnouncesIt) {
  struct Case {
    QVariantMap clan;
    const char* channel;
  };
  const Case cases[] = {{{}, "Global"}, {{{"Id", "G1"}}, "Global"}, {{{"Name", "Owls"}, {"Sprite", 3}}, "Owls"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    rec->subscribes.clear();
    rec->unsubscribes.clear();
    rec->published.clear();
    rec->laters.clear();
    // A channel left over from the last visit.
    rec->subscribedChannels = {"Limers"};
    rec->currentChannel = "Limers";
    saveTable::saveTable(QVariant(), "avatar.json");
    signIn("Ana", QVariant(), c.clan, 10);
    rec->dice = {77};  // the visit's avatar
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(texts().contains("Chat connecting..."));
    EXPECT_FALSE(named("changeChatBtn")->isVisible());
    ASSERT_EQ(rec->laters.size(), 1);
    EXPECT_EQ(rec->laters[0].ms, 1000);
    EXPECT_TRUE(rec->subscribes.isEmpty());
    runLaters();
    EXPECT_EQ(rec->unsubscribes, QList<QStringList>{{"Limers"}});
    ASSERT_EQ(rec->subscribes.size(), 1);
    EXPECT_EQ(rec->subscribes[0], std::make_pair(QStringList{c.channel}, 3));
    answerSubscription();
    EXPECT_EQ(rec->currentChannel, c.channel);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(QString("Chat: ") + c.channel)) << qPrintable(shown.join("|"));
    EXPECT_TRUE(shown.contains(QString("Joined Chat: ") + c.channel));
    EXPECT_TRUE(named("changeChatBtn")->isVisible());
    // The join notice carries the visit's avatar, although none is stored.
    ASSERT_EQ(rec->published.size(), 1);
    EXPECT_EQ(rec->published[0].first, c.channel);
    const QVariantMap notice = rec->published[0].second;
    EXPECT_EQ(notice.value("code"), 101);
    EXPECT_EQ(notice.value("username"), "Ana");
    EXPECT_EQ(notice.value("content"), "Ana");
    EXPECT_EQ(notice.value("avatar"), 77);
    EXPECT_FALSE(notice.value("id").toString().isEmpty());
  }
  // A result while home is not the scene on show: no line, the notice all the same.
  rec->current = false;
  rec->published.clear();
  const int lines = drawnLines().size();
  answerSubscription();
  EXPECT_EQ(drawnLines().size(), lines);
  EXPECT_EQ(rec->published.size(), 1);
}

TEST_F(HomeChat, ChangeChatOffersGlobalTheClanLimersAndProsOnlyFromAHighScoreOf100000) {
  struct Case {
    QVariantMap clan;
    qint64 highScore;
    QStringList offered;
  };
  const Case cases[] = {
      {{}, 99999, {"Global", "Limers"}},
      {{}, 100000, {"Global", "Limers", "Pros Only"}},
      {{{"Name", "Owls"}}, 0, {"Global", "Owls", "Limers"}},
      {{{"Name", "Owls"}, {"Sprite", 2}}, 250000, {"Global", "Owls", "Limers", "Pros Only"}},
  };
  // The options drawn in the picker, in order.
  auto drawnOptions = [this] {
    QStringList out;
    QQuickItem* picker = pickerScroll::group();
    if (!picker) return out;
    popupTest::finishEntrance(picker);
    for (int i = 0; QQuickItem* option = h->find(QString("option%1").arg(i), picker); ++i)
      out << popupTest::visibleTexts(*h, option).join("");
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highScore);
    signIn("Ana", 42, c.clan, c.highScore);
    ASSERT_NE(onChannel(), nullptr);
    tapNamed("changeChatBtn");
    EXPECT_EQ(drawnOptions(), c.offered);
    pickerScroll::remove();
  }

  signIn("Ana", 42, {{"Name", "Owls"}}, 100000);
  HomeScene* home = onChannel("Owls");
  ASSERT_NE(home, nullptr);
  tapNamed("changeChatBtn");
  QQuickItem* picker = pickerScroll::group();
  ASSERT_NE(picker, nullptr);
  popupTest::finishEntrance(picker);
  const QStringList shown = h->texts(picker);
  EXPECT_TRUE(shown.contains("Change Chat"));
  for (const char* channel : {"Global", "Owls", "Limers", "Pros Only"}) EXPECT_TRUE(shown.contains(channel)) << channel;
  EXPECT_FALSE(named("chatField")->isVisible());
  shot("home_changeChat");
  // The channel on now: nothing changes.
  const int subscribes = rec->subscribes.size();
  const int unsubscribes = rec->unsubscribes.size();
  h->tap(h->find("option1", picker));
  QCoreApplication::processEvents();
  EXPECT_EQ(pickerScroll::group(), nullptr);
  EXPECT_TRUE(named("chatField")->isVisible());
  EXPECT_EQ(rec->subscribes.size(), subscribes);
  EXPECT_EQ(rec->unsubscribes.size(), unsubscribes);
  // Another: every channel left, that one joined at once with its last three records.
  tapNamed("changeChatBtn");
  picker = pickerScroll::group();
  ASSERT_NE(picker, nullptr);
  popupTest::finishEntrance(picker);
  h->tap(h->find("option3", picker));
  QCoreApplication::processEvents();
  EXPECT_EQ(rec->unsubscribes.last(), QStringList{"Owls"});
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Pros Only"}, 3));
  EXPECT_TRUE(rec->laters.isEmpty());
  answerSubscription();
  EXPECT_TRUE(texts().contains("Chat: Pros Only"));
  EXPECT_TRUE(drawnLines().contains("Joined Chat: Pros Only"));
  // Closing the picker changes nothing.
  tapNamed("changeChatBtn");
  ASSERT_NE(pickerScroll::group(), nullptr);
  popupTest::finishEntrance(pickerScroll::group());
  h->tap(h->find("closeBtn", pickerScroll::group()));
  QCoreApplication::processEvents();
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Pros Only"}, 3));
  EXPECT_TRUE(named("chatField")->isVisible());
}

TEST_F(HomeChat, AResubscriptionWaitsASecondAndSubscribesOnlyWhileTheChatIsConnected) {
  signIn("Ana", 42, {}, 10);
  HomeScene* home = onChannel();
  ASSERT_NE(home, nullptr);
  rec->subscribes.clear();
  home->resubscribeChat(QString("Owls"));
  EXPECT_EQ(rec->unsubscribes.last(), QStringList{"Global"});
  EXPECT_TRUE(rec->subscribes.isEmpty());
  ASSERT_EQ(rec->laters.size(), 1);
  EXPECT_EQ(rec->laters[0].ms, 1000);
  runLaters();
  EXPECT_EQ(rec->subscribes, (QList<std::pair<QStringList, int>>{{{"Owls"}, 3}}));
  EXPECT_TRUE(texts().contains("Chat: Owls"));
  // Disconnected: the label moves all the same, nothing is asked.
  rec->chatConnected = false;
  home->resubscribeChat(std::nullopt);
  runLaters();
  EXPECT_EQ(rec->subscribes.size(), 1);
  EXPECT_TRUE(texts().contains("Chat: Global"));
}

TEST_F(HomeChat, ARefusedSubscriptionFallsBackToGlobalWithALineAndAnnouncesNothingWhereItWasRefused) {
  signIn("Ana", 42, {{"Name", "Owls"}}, 10);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  runLaters();
  ASSERT_EQ(rec->subscribes.last().first, QStringList{"Owls"});
  answerSubscription(false);
  EXPECT_TRUE(drawnLines().contains("Cannot join chat: Owls"));
  EXPECT_FALSE(drawnLines().contains("Joined Chat: Owls"));
  EXPECT_EQ(rec->currentChannel, "Global");
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Global"}, 3));
  EXPECT_TRUE(rec->published.isEmpty());
  answerSubscription();
  EXPECT_TRUE(drawnLines().contains("Joined Chat: Global"));
  EXPECT_TRUE(texts().contains("Chat: Global"));
  ASSERT_EQ(rec->published.size(), 1);
  EXPECT_EQ(rec->published[0].first, "Global");
  // Global itself refused: a line, and no loop of subscriptions.
  const int subscribes = rec->subscribes.size();
  home->subscribed({{"Global", false}});
  EXPECT_EQ(rec->subscribes.size(), subscribes);
  EXPECT_TRUE(drawnLines().contains("Cannot join chat: Global"));
}

TEST_F(HomeChat, TheSendChecksGoInOrderOnTheClock) {
  signIn("Ana", 42, {}, 0);
  HomeScene* home = onChannel();
  ASSERT_NE(home, nullptr);
  auto& app = AppState::instance();
  const qint64 t = rec->now;
  app.setLastMsg(t - 100);

  // 1. A new account in Global: the box, then an empty field with Change Chat back.
  type("hello everyone");
  EXPECT_TRUE(named("sendBtn")->isVisible());
  EXPECT_FALSE(named("changeChatBtn")->isVisible());
  tapNamed("sendBtn");
  EXPECT_EQ(boxMessage(), "New accounts cannot send messages in Global chat. Please complete one game before messaging in this chat.");
  EXPECT_FALSE(named("chatField")->isVisible());
  closeBox();
  EXPECT_TRUE(named("chatField")->isVisible());
  EXPECT_EQ(fieldText(), "");
  EXPECT_FALSE(named("sendBtn")->isVisible());
  EXPECT_TRUE(named("changeChatBtn")->isVisible());
  // The same player in Limers talks.
  rec->currentChannel = "Limers";
  type("hello Limers");
  tapNamed("sendBtn");
  EXPECT_EQ(sentTexts(), QStringList{"Limers|hello Limers"});
  EXPECT_EQ(app.lastMsg(), t);
  EXPECT_EQ(fieldText(), "");
  rec->currentChannel = "Global";
  app.setHighScore(50);

  // 3. At t + 2 the rate refuses, and the text stays; 4. a bad word inside the window is
  // refused for the rate, not for the word.
  struct Step {
    qint64 at;
    const char* text;
    HomeScene::Sent sent;
    const char* box;
  };
  const Step steps[] = {
      {t + 2, "second one", HomeScene::Sent::TooSoon, "Please wait before sending another message."},
      {t + 2, "you moron", HomeScene::Sent::TooSoon, "Please wait before sending another message."},
      {t + 3, "you moron", HomeScene::Sent::BadWord, "Your message cannot be sent."},
      {t + 3, "second one", HomeScene::Sent::Published, ""},
      {t + 5, "third", HomeScene::Sent::TooSoon, "Please wait before sending another message."},
      {t + 6, "third", HomeScene::Sent::Published, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    rec->now = s.at;
    type(s.text);
    EXPECT_EQ(home->sendChatMessage(), s.sent);
    EXPECT_EQ(boxMessage(), s.box);
    if (*s.box) {
      closeBox();
      EXPECT_EQ(fieldText(), s.text);
    } else {
      EXPECT_EQ(fieldText(), "");
    }
  }
  EXPECT_EQ(sentTexts(), (QStringList{"Limers|hello Limers", "Global|second one", "Global|third"}));
  EXPECT_EQ(app.lastMsg(), t + 6);
  // The record of a text: name, stored avatar, text, a fresh id; 999 when shadow-banned.
  const QVariantMap text = rec->published.last().second;
  EXPECT_EQ(text.value("code"), 102);
  EXPECT_EQ(text.value("username"), "Ana");
  EXPECT_EQ(text.value("avatar"), 42);
  EXPECT_FALSE(text.value("id").toString().isEmpty());
  EXPECT_NE(text.value("id"), rec->published[rec->published.size() - 2].second.value("id"));
  app.setShadowBan("true");
  rec->now = t + 9;
  type("only I see this");
  tapNamed("sendBtn");
  EXPECT_EQ(rec->published.last().second.value("code"), 999);
  EXPECT_EQ(rec->published.last().second.value("content"), "only I see this");
  app.setShadowBan(QVariant());
  // Without a stored avatar the text carries none.
  saveTable::saveTable(QVariant(), "avatar.json");
  rec->now = t + 12;
  type("no picture");
  tapNamed("sendBtn");
  EXPECT_FALSE(rec->published.last().second.contains("avatar"));
  // Nothing went out (the chat dropped): a line, the text kept, the clock not spent.
  rec->publishGoesOut = false;
  rec->now = t + 15;
  type("lost?");
  EXPECT_EQ(home->sendChatMessage(), HomeScene::Sent::Failed);
  EXPECT_EQ(fieldText(), "lost?");
  EXPECT_EQ(app.lastMsg(), t + 12);
  EXPECT_TRUE(drawnLines().contains("Your message could not be sent. Please try again."));
  // 2. An empty field sends nothing and asks nothing.
  rec->publishGoesOut = true;
  type("");
  EXPECT_EQ(home->sendChatMessage(), HomeScene::Sent::Nothing);
  EXPECT_EQ(alertMessage::group(), nullptr);
}

TEST_F(HomeChat, TheFieldKeeps256BytesAndCutsAtACharacterBoundary) {
  signIn("Ana", 42, {}, 10);
  AppState::instance().setLastMsg(rec->now - 100);
  HomeScene* home = onChannel();
  ASSERT_NE(home, nullptr);
  const QString full = QString("Good game partner ").repeated(15).left(256);
  ASSERT_TRUE(profanity::check(full));
  // Typed key by key: the 256th byte stays, the 257th does not.
  QQuickItem* field = named("chatInput");
  field->forceActiveFocus();
  for (const QChar c : full) QTest::keyClick(h->window(), c.toLatin1());
  settle();
  EXPECT_EQ(fieldText(), full);
  QTest::keyClick(h->window(), 'X');
  settle();
  EXPECT_EQ(fieldText(), full);
  EXPECT_EQ(home->chatText(), full);
  // Editing fades the chat button.
  EXPECT_LT(named("chatBtn")->opacity(), 0.5);
  EXPECT_FALSE(named("chatBtn")->isEnabled());
  tapNamed("sendBtn");
  EXPECT_EQ(rec->published.size(), 1);
  EXPECT_EQ(rec->published[0].second.value("content").toString().toUtf8().size(), 256);
  EXPECT_DOUBLE_EQ(named("chatBtn")->opacity(), 1);
  // A character of several bytes across the limit goes whole.
  struct Case {
    QString typed;
    QString kept;
  };
  const QString a255(255, QChar('a'));
  const Case cases[] = {
      {a255 + QString::fromUtf8("\xc3\xa9"), a255},                          // é: two bytes
      {QString(254, QChar('a')) + QString::fromUtf8("\xc3\xa9"), QString(254, QChar('a')) + QString::fromUtf8("\xc3\xa9")},
      {QString(253, QChar('a')) + QString::fromUtf8("\xf0\x9f\x83\x8f"), QString(253, QChar('a'))},  // 4 bytes
  };
  for (const Case& c : cases) {
    type(c.typed);
    EXPECT_EQ(fieldText(), c.kept);
    EXPECT_LE(fieldText().toUtf8().size(), 256);
  }
}

TEST_F(HomeChat, OneSendClockServesTheHomeChatAndTheTablesChatPanel) {
  signIn("Ana", 42, {}, 10);
  HomeScene* home = onChannel();
  ASSERT_NE(home, nullptr);
  auto& app = AppState::instance();
  const qint64 t = rec->now;
  app.setLastMsg(t - 100);
  // The table's panel, as the table opens it.
  auto panel = [this](const QString& line) {
    message::show(view(), false, [](const QString&, bool) {});
    auto* ctl = message::group() ? qobject_cast<message::MessageController*>(message::group()->property("ctl").value<QObject*>())
                                 : nullptr;
    if (ctl) ctl->setText(line);
    return ctl;
  };
  // A line said at the table at t holds home's next text until t + 3.
  message::MessageController* table = panel("gg");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->submit(t), message::Verdict::Sent);
  rec->now = t + 2;
  type("back in the hub");
  EXPECT_EQ(home->sendChatMessage(), HomeScene::Sent::TooSoon);
  closeBox();
  rec->now = t + 3;
  EXPECT_EQ(home->sendChatMessage(), HomeScene::Sent::Published);
  // And home's text holds the table's next line.
  message::MessageController* later = panel("again");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->submit(t + 5), message::Verdict::Refused);
  EXPECT_EQ(app.lastMsg(), t + 3);
  message::remove();
}

TEST_F(HomeChat, APublishTheServiceRefusesShowsALineAndALostChannelGoesBackToGlobal) {
  signIn("Ana", 42, {{"Name", "Owls"}}, 10);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  runLaters();
  answerSubscription();
  ASSERT_EQ(rec->currentChannel, "Owls");
  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {
      {3407, "Please wait before sending another message."},
      {3408, "Please wait before sending another message."},
      {3405, "Your message cannot be sent."},
      {3409, "Your message could not be sent. Please try again."},
      {4242, "Your message cannot be sent."},
  };
  for (const Case& c : cases) {
    const int before = drawnLines().count(c.line);
    home->publishRefused("Owls", c.code, "whatever the service said");
    EXPECT_EQ(drawnLines().count(c.line), before + 1) << c.code;
  }
  EXPECT_TRUE(drawnTexts().isEmpty());
  EXPECT_EQ(rec->currentChannel, "Owls");
  // Out of the clan while on its channel: the next publish is refused, and the chat moves on.
  home->publishRefused("Owls", 3402, {});
  EXPECT_TRUE(drawnLines().contains("Cannot join chat: Owls"));
  EXPECT_EQ(rec->currentChannel, "Global");
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Global"}, 3));
  // A refusal for a channel already left, while another subscription is on its way: a line only.
  const int subscribes = rec->subscribes.size();
  home->publishRefused("Owls", 3401, {});
  home->publishRefused("Global", 3401, {});
  EXPECT_EQ(rec->subscribes.size(), subscribes);
}
