// The chat service's rules on the server, whatever the client checked: the sender and the
// name are the server's, clan channels for members, "Pros Only" from 100000, one text per
// 2 seconds, shadow bans, and a history of 100 that survives a kill -9.
#include <QCborArray>

#include "chatKit.h"
#include "chat/chatServer.h"
#include "relayKit.h"

using namespace e2e;
using corvane::testkit::spinFor;
using corvane::testkit::spinUntil;
namespace chatCode = corvane::chat::code;

namespace {

QString contentOf(const QCborMap& m) {
  return m.value(QStringLiteral("content")).toMap().value(QStringLiteral("content")).toString();
}

QStringList contents(const QList<QCborMap>& ms) {
  QStringList out;
  for (const QCborMap& m : ms) out.append(contentOf(m));
  return out;
}

}  // namespace

class ChatRules : public ChatServicesTest {};
CORVANE_ENGINES(ChatRules);

TEST_P(ChatRules, TheSenderAndTheShownNameAreStampedByTheServer) {
  const Account ann = s->registerPlayer("AnnTalks");
  const Account bob = s->registerPlayer("BobListens");
  auto a = raw(ann);
  auto b = raw(bob);
  a->sub({"Global"});
  b->sub({"Global"});
  ASSERT_TRUE(spinUntil([&] { return !a->frames("subscribed").isEmpty() && !b->frames("subscribed").isEmpty(); }));
  // Another player's id and name, written everywhere a client could write them.
  QCborMap forged = chatRecord(102, "I am Bob");
  forged.insert(QStringLiteral("username"), bob.name);
  forged.insert(QStringLiteral("sender"), bob.backendId);
  QCborMap body;
  body.insert(QStringLiteral("channel"), QStringLiteral("Global"));
  body.insert(QStringLiteral("content"), forged);
  body.insert(QStringLiteral("sender"), bob.backendId);
  body.insert(QStringLiteral("name"), bob.name);
  a->send(QStringLiteral("pub"), body);
  ASSERT_TRUE(spinUntil([&] { return b->messages("Global").size() == 1 && a->messages("Global").size() == 1; }));
  for (RawChat* c : {a.get(), b.get()}) {
    const QCborMap m = c->messages("Global").first();
    EXPECT_EQ(m.value(QStringLiteral("sender")).toString(), ann.backendId);
    EXPECT_EQ(m.value(QStringLiteral("name")).toString(), ann.name) << "the display name the store holds";
    EXPECT_EQ(m.value(QStringLiteral("content")).toMap(), forged) << "the record itself is carried as published";
  }
  // The app's client hears the same sender.
  auto bobApp = app(bob);
  QList<corvane::ChannelMessage> seen;
  bobApp->onChannelMessages = [&](const QString&, const QList<corvane::ChannelMessage>& m) { seen += m; };
  bobApp->subscribe({"Global"}, {3});
  ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
  EXPECT_EQ(seen.first().sender, ann.backendId);
}

TEST_P(ChatRules, AClanChannelAdmitsTheClansMembersOnlyAndDropsThoseWhoLeave) {
  const Account lead = s->registerPlayer("OwlLead");
  const Account member = s->registerPlayer("OwlMember");
  const Account outsider = s->registerPlayer("NotAnOwl");
  ASSERT_TRUE(createClan(lead, "Night Owls").json.value("success").toBool());
  ASSERT_TRUE(joinClan(member, "Night Owls").json.value("success").toBool());
  auto l = raw(lead);
  auto m = raw(member);
  auto o = raw(outsider);

  struct Case {
    RawChat* who;
    QString channel;
    bool admitted;
  };
  // The clan's name in any case or spacing is still the clan's channel.
  const QList<Case> cases{{l.get(), "Night Owls", true},  {m.get(), "Night Owls", true},   {o.get(), "Night Owls", false},
                          {o.get(), "night owls", false}, {o.get(), " Night Owls", false}, {o.get(), "Night  Owls", false},
                          {o.get(), "Limers", true}};
  for (const Case& k : cases) {
    k.who->clear();
    k.who->sub({k.channel});
    ASSERT_TRUE(spinUntil([&] { return !k.who->frames("subscribed").isEmpty(); }));
    const QCborMap result = k.who->frames("subscribed").first().value(QStringLiteral("result")).toMap();
    EXPECT_EQ(result.value(k.channel).toBool(), k.admitted) << k.channel.toStdString();
    if (!k.admitted) {
      ASSERT_TRUE(spinUntil([&] { return !k.who->refusals("sub", k.channel).isEmpty(); }));
      EXPECT_EQ(k.who->refusals("sub", k.channel), QList<int>{chatCode::NotAMember});
    }
  }
  // The outsider cannot talk into it either, and hears nothing of it.
  o->clear();
  o->pub("Night Owls", chatRecord(102, "let me in"));
  ASSERT_TRUE(spinUntil([&] { return !o->refusals("pub").isEmpty(); }));
  EXPECT_EQ(o->refusals("pub", "Night Owls"), QList<int>{chatCode::NotSubscribed});
  m->pub("Night Owls", chatRecord(102, "owls only"));
  ASSERT_TRUE(spinUntil([&] { return l->messages("Night Owls").size() == 1; }));
  EXPECT_EQ(contentOf(l->messages("Night Owls").first()), "owls only");
  EXPECT_TRUE(o->messages("Night Owls").isEmpty());

  // Once out of the clan, the member is dropped from its channel and hears no more of it.
  ASSERT_TRUE(leaveClan(member, "Night Owls").json.value("success").toBool());
  ASSERT_TRUE(spinUntil([&] { return !m->refusals("sub", "Night Owls").isEmpty(); }, 15000));
  EXPECT_EQ(m->refusals("sub", "Night Owls"), QList<int>{chatCode::NotAMember});
  l->pub("Night Owls", chatRecord(101, "OwlLead"));
  ASSERT_TRUE(spinUntil([&] { return l->messages("Night Owls").size() == 2; }));
  spinFor(200);
  EXPECT_EQ(m->messages("Night Owls").size(), 1);
  m->clear();
  m->sub({"Night Owls"});
  ASSERT_TRUE(spinUntil([&] { return !m->refusals("sub", "Night Owls").isEmpty(); }));
  EXPECT_EQ(m->refusals("sub", "Night Owls"), QList<int>{chatCode::NotAMember});
}

TEST_P(ChatRules, ProsOnlyNeedsAHighScoreOf100000) {
  struct Case {
    const char* name;
    qint64 highScore;
    bool admitted;
  };
  for (const Case& k : {Case{"ProAlmost", 99999, false}, Case{"ProExactly", 100000, true}, Case{"ProFresh", 0, false}}) {
    const Account who = s->registerPlayer(k.name);
    setStatistic(who, "High Score", k.highScore);
    auto c = app(who);
    QMap<QString, bool> result;
    QList<int> refusedPublishes;
    c->onSubscribed = [&](const QMap<QString, bool>& r) { result = r; };
    c->onPublishRefused = [&](const QString&, int code, const QString&) { refusedPublishes.append(code); };
    QList<corvane::ChannelMessage> seen;
    c->onChannelMessages = [&](const QString&, const QList<corvane::ChannelMessage>& m) { seen += m; };
    c->subscribe({"Pros Only"}, {3});
    ASSERT_TRUE(spinUntil([&] { return !result.isEmpty(); })) << k.name;
    EXPECT_EQ(result.value("Pros Only"), k.admitted) << k.name;
    // As the app does whatever the answer: announce itself on the channel.
    c->publishMessage("Pros Only", chatRecord(101, k.name).toVariantMap());
    ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty() || !refusedPublishes.isEmpty(); })) << k.name;
    if (k.admitted) EXPECT_EQ(seen.last().sender, who.backendId);
    else EXPECT_EQ(refusedPublishes, QList<int>{chatCode::NotSubscribed}) << k.name;
  }
}

TEST_P(ChatRules, OneTextPerTwoSecondsPerUserOnAllOfTheirConnections) {
  const Account ann = s->registerPlayer("AnnFast");
  const Account bob = s->registerPlayer("BobCalm");
  auto annApp = app(ann);
  QList<QPair<QString, int>> refused;
  annApp->onPublishRefused = [&](const QString& ch, int code, const QString&) { refused.append({ch, code}); };
  bool subscribed = false;
  annApp->onSubscribed = [&](const QMap<QString, bool>&) { subscribed = true; };
  annApp->subscribe({"Limers"});
  auto annRaw = raw(ann);  // the same player on a second connection
  auto b = raw(bob);
  annRaw->sub({"Limers"});
  b->sub({"Limers"});
  ASSERT_TRUE(spinUntil([&] { return subscribed && !annRaw->frames("subscribed").isEmpty() && !b->frames("subscribed").isEmpty(); }));

  annApp->publishMessage("Limers", chatRecord(102, "one").toVariantMap());
  ASSERT_TRUE(spinUntil([&] { return b->messages("Limers").size() == 1; }));
  annApp->publishMessage("Limers", chatRecord(102, "two").toVariantMap());
  annRaw->pub("Limers", chatRecord(102, "three"));
  QCborMap asText = chatRecord(102, "four");
  asText.insert(QStringLiteral("code"), QStringLiteral("102"));  // a code written as text is still a text
  annRaw->pub("Limers", asText);
  // Join notices and likes are no texts; another player's text has its own turn.
  annRaw->pub("Limers", chatRecord(101, "AnnFast"));
  annRaw->pub("Limers", chatRecord(103, "true", "m-one"));
  b->pub("Limers", chatRecord(102, "bob's turn"));
  ASSERT_TRUE(spinUntil([&] { return refused.size() == 1 && annRaw->refusals("pub").size() == 2 && b->messages("Limers").size() == 4; }));
  EXPECT_EQ(refused.first(), qMakePair(QStringLiteral("Limers"), chatCode::TextTooSoon));
  EXPECT_EQ(annRaw->refusals("pub", "Limers"), (QList<int>{chatCode::TextTooSoon, chatCode::TextTooSoon}));

  spinFor(2100);
  annApp->publishMessage("Limers", chatRecord(102, "five").toVariantMap());
  ASSERT_TRUE(spinUntil([&] { return b->messages("Limers").size() == 5; }));
  // "one" first and "five" last; what came from two connections at once may come in either order.
  QStringList got = contents(b->messages("Limers"));
  EXPECT_EQ(got.takeFirst(), "one");
  EXPECT_EQ(got.takeLast(), "five");
  got.sort();
  EXPECT_EQ(got, (QStringList{"AnnFast", "bob's turn", "true"}));
  EXPECT_EQ(refused.size(), 1);
}

TEST_P(ChatRules, AShadowBannedSendersRecordsGoBackToThemAloneAndNeverIntoTheHistory) {
  const Account ann = s->registerPlayer("AnnHidden");
  const Account bob = s->registerPlayer("BobSees");
  const Account cat = s->registerPlayer("CatSpeaks");
  QString out;
  ASSERT_EQ(s->admin({"shadowban", ann.name, "on"}, &out), 0) << out.toStdString();
  auto annApp = app(ann);
  QList<corvane::ChannelMessage> annSaw;
  annApp->onChannelMessages = [&](const QString&, const QList<corvane::ChannelMessage>& m) { annSaw += m; };
  annApp->subscribe({"Global"});
  auto b = raw(bob);
  auto c = raw(cat);
  b->sub({"Global"});
  c->sub({"Global"});
  ASSERT_TRUE(spinUntil([&] { return !annApp->subscribedChannels().isEmpty() && !b->frames("subscribed").isEmpty() &&
                                     !c->frames("subscribed").isEmpty(); }));
  // What the app sends when shadow-banned, then a join notice; then another player speaks.
  annApp->publishMessage("Global", chatRecord(999, "can anyone hear me").toVariantMap());
  annApp->publishMessage("Global", chatRecord(101, ann.name).toVariantMap());
  ASSERT_TRUE(spinUntil([&] { return annSaw.size() == 2; }));
  c->pub("Global", chatRecord(102, "hello all"));
  // Records of one channel arrive in publish order: once Cat's is in, Ann's would have been too.
  ASSERT_TRUE(spinUntil([&] { return b->messages("Global").size() == 1 && annSaw.size() == 3; }));
  EXPECT_EQ(contents(b->messages("Global")), QStringList{"hello all"});
  EXPECT_EQ(annSaw[0].sender, ann.backendId);
  EXPECT_EQ(annSaw[0].content.value("content").toString(), "can anyone hear me");
  EXPECT_EQ(annSaw[0].content.value("code").toInt(), 999);

  const Account dan = s->registerPlayer("DanLater");
  auto d = raw(dan);
  d->sub({"Global"}, 100);
  ASSERT_TRUE(spinUntil([&] { return d->messages("Global").size() == 1; }));
  spinFor(200);
  EXPECT_EQ(contents(d->messages("Global")), QStringList{"hello all"}) << "nothing of Ann's was kept";
}

TEST_P(ChatRules, TheHistoryKeepsTheLast100OfAChannelAcrossAKill9InFramesTheAppAccepts) {
  // Six players, eighteen large join notices each (notices are no texts: no 2 s turns).
  QList<Account> talkers;
  auto conns = crowd(6, "Talker", "Limers", &talkers);
  const QString bulk(1800, QChar('x'));
  for (int n = 0; n < 108; ++n) conns[n % 6]->pub("Limers", chatRecord(101, QString::number(n) + "|" + bulk));
  // Delivered means kept: once all are in, all are committed.
  ASSERT_TRUE(spinUntil([&] { return conns[0]->messages("Limers").size() == 108; }, 20000));
  const QStringList delivered = contents(conns[0]->messages("Limers")).mid(8);
  conns.clear();
  s->kill9();
  ASSERT_TRUE(s->start()) << s->error.toStdString();

  // The app's own client, which drops any frame over 64 KiB, gets all 100 it asks for.
  auto viewer = app(talkers[0]);
  QList<corvane::ChannelMessage> history;
  viewer->onChannelMessages = [&](const QString&, const QList<corvane::ChannelMessage>& m) { history += m; };
  viewer->subscribe({"Limers"}, {100});
  ASSERT_TRUE(spinUntil([&] { return history.size() >= 100; }));
  spinFor(200);
  ASSERT_EQ(history.size(), 100);
  QStringList kept;
  for (const corvane::ChannelMessage& m : history) kept.append(m.content.value("content").toString());
  EXPECT_TRUE(kept == delivered) << "the last 100, in the order they went out";
  EXPECT_TRUE(viewer->isChatConnected());

  // Asking for more gets what is kept, in frames within the client's limit.
  auto greedy = raw(talkers[1]);
  greedy->sub({"Limers"}, 1000);
  ASSERT_TRUE(spinUntil([&] { return greedy->messages("Limers").size() >= 100; }));
  spinFor(200);
  EXPECT_EQ(greedy->messages("Limers").size(), 100);
  EXPECT_LE(greedy->largestFrame(), corvane::relay::kMaxFrameBytes);
  EXPECT_GE(greedy->frames("msgs").size(), 3);
}
