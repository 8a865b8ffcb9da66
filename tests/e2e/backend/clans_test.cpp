// Clans through the HTTP functions and the backend's group operations.
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

#include "harness.h"

using namespace e2e;

namespace {
QJsonObject form(const QString& name, const QString& status = "Open", int score = 0) {
  return {{"name", name}, {"sprite", 3}, {"description", "A friendly clan for everyone."},
          {"tags", QJsonArray{"Casual", "chill", "All Ages"}}, {"frame", 2}, {"status", status}, {"score", score}, {"iconFrame", 4}};
}
}  // namespace

class Clans : public ServicesTest {
 protected:
  HttpResult create(const Account& who, const QJsonObject& f) {
    return s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP",
                 {{"titlePlayerId", who.titleId}, {"backendId", who.backendId}, {"request", f}}, who);
  }
  HttpResult join(const Account& who, const QString& clan) {
    return s->fn("/api/groups/join", "CLOUD_FUNCTION_KEY_JOIN_GROUP",
                 {{"titlePlayerId", who.titleId}, {"backendId", who.backendId}, {"groupName", clan}}, who);
  }
  HttpResult leader(const char* path, const char* key, const Account& who, const Account& target, const QString& clan,
                    bool block = false) {
    QJsonObject body{{"adminPlayerId", who.titleId}, {"targetPlayerId", target.titleId}, {"groupName", clan}};
    if (block) body.insert("isBlock", true);
    return s->fn(path, key, body, who);
  }
  QJsonObject page(const Account& who, const QString& clan) {
    return s->call(who, "GetClanFullDetails", {{"groupName", clan}, {"clientEntityId", who.titleId}})
        .data().value("FunctionResult").toObject();
  }
  static QJsonObject noteWrite(const QString& groupId, const QString& slot, bool remove = false,
                               const QString& title = "Weekly meet") {
    QJsonObject obj{{"ObjectName", slot}};
    if (remove)
      obj.insert("DeleteObject", true);
    else
      obj.insert("DataObject", QJsonObject{{"title", title}, {"body", "We meet every Friday evening for games."},
                                           {"icon", 2}, {"sender", "Someone Else"}, {"created", "2026-03-05T07:08:09Z"}, {"id", 9}});
    return {{"Entity", QJsonObject{{"Id", groupId}, {"Type", "group"}}}, {"Objects", QJsonArray{obj}}};
  }
  HttpResult note(const Account& who, const QString& groupId, const QString& slot, bool remove = false) {
    return s->post("/api/SetObjects", noteWrite(groupId, slot, remove), who.ticket);
  }
  QString groupId(const Account& who, const QString& clan) {
    return page(who, clan).value("group").toObject().value("Group").toObject().value("Id").toString();
  }
  HttpResult objects(const Account& who, const QString& groupId) {
    return s->post("/api/GetObjects", {{"Entity", QJsonObject{{"Id", groupId}, {"Type", "group"}}}}, who.ticket);
  }
};
CORVANE_ENGINES(Clans);

TEST_P(Clans, CreateMakesTheLeaderAndThePageFindsItAtOnce) {
  const Account a = s->registerPlayer("Chief1");
  HttpResult r = create(a, form("Night Owls"));
  ASSERT_EQ(r.status, 200) << r.body.constData();
  ASSERT_TRUE(r.json.value("success").toBool()) << r.body.constData();
  EXPECT_EQ(r.json.value("group").toObject().value("name").toString(), "Night Owls");

  const QJsonObject p = page(a, "night owls");
  EXPECT_TRUE(p.value("isMember").toBool());
  const QJsonArray members = p.value("members").toArray();
  ASSERT_EQ(members.size(), 1);
  EXPECT_EQ(members.at(0).toObject().value("entityId").toString(), a.titleId);
  EXPECT_EQ(members.at(0).toObject().value("backendId").toString(), a.backendId);
  EXPECT_EQ(members.at(0).toObject().value("roleId").toString(), "admins");
  const QJsonObject details = p.value("details").toObject();
  EXPECT_EQ(details.value("tag").toArray(), (QJsonArray{"Casual", "Chill", "All Ages"}));
  EXPECT_EQ(details.value("sprite").toInt(), 3);
  EXPECT_FALSE(details.contains("name"));
  const QJsonObject own = s->call(a, "GetClientClanDetails", {}).data().value("FunctionResult").toObject();
  EXPECT_EQ(own.value("groupName").toString(), "Night Owls");
  EXPECT_EQ(own.value("groupId").toString(), p.value("group").toObject().value("Group").toObject().value("Id").toString());
  EXPECT_EQ(page(a, "Nobody Here").value("errorCode").toInt(), 1298);

  // One clan per player.
  r = create(a, form("Second Clan"));
  EXPECT_FALSE(r.json.value("success").toBool());
  EXPECT_EQ(r.json.value("inGroup").toString(), "Night Owls");
}

TEST_P(Clans, NameAndFormRulesOnTheServer) {
  s->registerPlayer("Holder1");
  const Account holder = s->registerPlayer("Holder2");
  ASSERT_TRUE(create(holder, form("Red Kings")).json.value("success").toBool());
  const Account a = s->registerPlayer("Maker1");
  for (const char* name : {"Global", "  limers ", "PROS ONLY", "red kings", " Red Kings ", "ab", "Twentyone characters!",
                           "Bad-Name", "S h i t heads"}) {
    const HttpResult r = create(a, form(name));
    EXPECT_FALSE(r.json.value("success").toBool()) << name << " " << r.body.constData();
  }
  QJsonObject f = form("Good Name");
  f.insert("description", "too short");
  EXPECT_EQ(create(a, f).status, 400);
  f = form("Good Name");
  f.insert("tags", QJsonArray{"Casual", "Nonsense"});
  EXPECT_EQ(create(a, f).status, 400);
  f = form("Good Name");
  f.insert("score", 500);
  EXPECT_EQ(create(a, f).status, 400);
  f = form("Good Name");
  f.remove("iconFrame");
  EXPECT_EQ(create(a, f).status, 400);
  // A required score above the creator's high score: refused with that score.
  const HttpResult r = create(a, form("Good Name", "Open", 1000));
  EXPECT_FALSE(r.json.value("success").toBool());
  EXPECT_EQ(r.json.value("score").toInt(-1), 0);
  EXPECT_TRUE(create(a, form("Good Name")).json.value("success").toBool());
}

TEST_P(Clans, JoinRefusalsThenJoin) {
  const Account lead = s->registerPlayer("Lead1");
  ASSERT_TRUE(create(lead, form("Closed Door", "Closed")).json.value("success").toBool());
  const Account lead2 = s->registerPlayer("Lead2");
  s->post("/api/UpdateStatistics", {{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", 3000}}}}}, lead2.ticket);
  ASSERT_TRUE(create(lead2, form("High Bar", "Open", 1000)).json.value("success").toBool());

  const Account p = s->registerPlayer("Joiner1");
  HttpResult r = join(p, "Closed Door");
  EXPECT_FALSE(r.json.value("success").toBool());
  EXPECT_FALSE(r.json.contains("groupName"));
  r = join(p, "High Bar");
  EXPECT_EQ(r.json.value("score").toObject().value("clanScore").toInt(), 1000);
  EXPECT_EQ(r.json.value("score").toObject().value("playerScore").toInt(-1), 0);
  EXPECT_FALSE(r.json.contains("groupName"));
  EXPECT_EQ(join(p, "No Such Clan").json.value("errorCode").toInt(), 1298);

  s->post("/api/UpdateStatistics", {{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "High Score"}, {"Value", 1000}}}}}, p.ticket);
  r = join(p, "high bar");
  EXPECT_TRUE(r.json.value("success").toBool());
  EXPECT_EQ(r.json.value("groupName").toString(), "High Bar");
  r = join(p, "High Bar");
  EXPECT_EQ(r.json.value("inGroup").toString(), "High Bar");
  EXPECT_TRUE(page(p, "High Bar").value("isMember").toBool());
  EXPECT_FALSE(page(lead, "High Bar").value("isMember").toBool());
}

TEST_P(Clans, FunctionsCheckKeySessionAndActingPlayer) {
  const Account a = s->registerPlayer("Own1");
  const Account b = s->registerPlayer("Other1");
  const QJsonObject body{{"titlePlayerId", a.titleId}, {"backendId", a.backendId}, {"request", form("Keyed Clan")}};
  // Wrong key, another route's key, no key.
  for (const char* key : {"CLOUD_FUNCTION_KEY_JOIN_GROUP", "NO_SUCH_KEY"})
    EXPECT_EQ(s->fn("/api/groups/create", key, body, a).status, 401) << key;
  // b's ticket with a's ids (in the body or in X-PlayerId) acts for nobody.
  Account forged = b;
  EXPECT_EQ(s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP", body, forged).status, 403);
  forged.titleId = a.titleId;
  EXPECT_EQ(s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP", {{"titlePlayerId", b.titleId}, {"request", form("Keyed Clan")}}, forged).status, 403);
  Account noTicket = a;
  noTicket.ticket.clear();
  EXPECT_EQ(s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP", body, noTicket).status, 401);
  EXPECT_EQ(s->postRaw("fn:/api/groups", "{}", {{"x-functions-key", s->key("CLOUD_FUNCTION_KEY_GET_GROUPS").toUtf8()}}).status, 401);
  EXPECT_EQ(s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP", {{"titlePlayerId", a.titleId}, {"request", 5}}, a).status, 400);
  EXPECT_EQ(s->fn("/api/groups/nothing", "CLOUD_FUNCTION_KEY_CREATE_GROUP", body, a).status, 404);
  // Nothing above made a clan.
  const HttpResult r = s->fn("/api/groups", "CLOUD_FUNCTION_KEY_GET_GROUPS", {}, a, false);
  EXPECT_EQ(r.json.value("totalResults").toInt(-1), 0);
}

TEST_P(Clans, LeaderToolsNotesAndBlocks) {
  const Account lead = s->registerPlayer("Boss1");
  const Account m1 = s->registerPlayer("Mate1");
  const Account m2 = s->registerPlayer("Mate2");
  ASSERT_TRUE(create(lead, form("Card Sharks")).json.value("success").toBool());
  ASSERT_TRUE(join(m1, "Card Sharks").json.value("success").toBool());
  ASSERT_TRUE(join(m2, "Card Sharks").json.value("success").toBool());
  const QString gid = groupId(lead, "Card Sharks");

  // A member is no leader: notes, edits, removals, promotions and the block list are refused.
  EXPECT_EQ(note(m1, gid, "note1").status, 403);
  EXPECT_FALSE(leader("/api/groups/remove", "CLOUD_FUNCTION_KEY_REMOVE_PLAYER", m1, m2, "Card Sharks").json.value("success").toBool());
  EXPECT_FALSE(leader("/api/groups/promote", "CLOUD_FUNCTION_KEY_PROMOTE_PLAYER", m1, m1, "Card Sharks").json.value("success").toBool());
  QJsonObject edit = form("Card Sharks", "Closed");
  edit.remove("tags");
  edit.insert("tag", QJsonArray{"Serious"});
  EXPECT_FALSE(s->fn("/api/groups/edit", "CLOUD_FUNCTION_KEY_EDIT_GROUP",
                     {{"titlePlayerId", m1.titleId}, {"groupId", gid}, {"request", edit}}, m1).json.value("success").toBool());
  EXPECT_TRUE(s->call(m1, "GetBlockedProfiles", {{"GroupId", gid}}).data().value("FunctionResult").toObject().contains("error"));

  // The leader writes a note; the sender is the leader whatever the request says.
  ASSERT_EQ(note(lead, gid, "note2").status, 200);
  EXPECT_EQ(note(lead, gid, "note4").status, 400);
  QJsonObject objs = s->post("/api/GetObjects", {{"Entity", QJsonObject{{"Id", gid}, {"Type", "group"}}}}, m1.ticket)
                         .data().value("Objects").toObject();
  const QJsonObject n2 = objs.value("note2").toObject().value("DataObject").toObject();
  EXPECT_EQ(n2.value("title").toString(), "Weekly meet");
  EXPECT_EQ(n2.value("sender").toString(), "Boss1");
  EXPECT_EQ(n2.value("id").toInt(), 2);
  // The time is the server's (the request said 2026-03-05T07:08:09Z).
  const QString created = page(m1, "Card Sharks").value("notes").toArray().at(0).toObject().value("created").toString();
  EXPECT_EQ(created, n2.value("created").toString());
  const QDateTime stamped = QDateTime::fromString(created, Qt::ISODate);
  EXPECT_TRUE(stamped.isValid()) << created.toStdString();
  EXPECT_LT(qAbs(stamped.secsTo(QDateTime::currentDateTimeUtc())), 600) << created.toStdString();
  ASSERT_EQ(note(lead, gid, "note2", true).status, 200);
  objs = s->post("/api/GetObjects", {{"Entity", QJsonObject{{"Id", gid}, {"Type", "group"}}}}, m1.ticket).data().value("Objects").toObject();
  EXPECT_FALSE(objs.contains("note2"));

  // Edit keeps the name and stores `tag`.
  ASSERT_TRUE(s->fn("/api/groups/edit", "CLOUD_FUNCTION_KEY_EDIT_GROUP",
                    {{"titlePlayerId", lead.titleId}, {"groupId", gid}, {"request", edit}}, lead).json.value("success").toBool());
  QJsonObject p = page(m1, "Card Sharks");
  EXPECT_EQ(p.value("details").toObject().value("status").toString(), "Closed");
  EXPECT_EQ(p.value("details").toObject().value("tag").toArray(), QJsonArray{"Serious"});

  // Block m2: out of the clan, listed, and cannot join again until unblocked.
  ASSERT_TRUE(leader("/api/groups/remove", "CLOUD_FUNCTION_KEY_REMOVE_PLAYER", lead, m2, "Card Sharks", true).json.value("success").toBool());
  EXPECT_EQ(page(lead, "Card Sharks").value("members").toArray().size(), 2);
  const QJsonArray blocked = s->call(lead, "GetBlockedProfiles", {{"GroupId", gid}}).data().value("FunctionResult").toObject().value("Profiles").toArray();
  ASSERT_EQ(blocked.size(), 1);
  EXPECT_EQ(blocked.at(0).toObject().value("Id").toString(), m2.titleId);
  EXPECT_TRUE(join(m2, "Card Sharks").json.value("isBlocked").toBool());
  const QJsonObject unblock{{"Group", QJsonObject{{"Id", gid}, {"Type", "group"}}},
                            {"Entity", QJsonObject{{"Id", m2.titleId}, {"Type", "title_player_account"}}}};
  EXPECT_EQ(s->post("/api/UnblockFromGroup", unblock, m1.ticket).status, 403);
  EXPECT_EQ(s->post("/api/UnblockFromGroup", unblock, lead.ticket).status, 200);
  EXPECT_FALSE(join(m2, "Card Sharks").json.value("isBlocked").toBool());

  // Promote: roles swap.
  ASSERT_TRUE(leader("/api/groups/promote", "CLOUD_FUNCTION_KEY_PROMOTE_PLAYER", lead, m1, "Card Sharks").json.value("success").toBool());
  for (const auto& m : page(lead, "Card Sharks").value("members").toArray()) {
    const QJsonObject o = m.toObject();
    EXPECT_EQ(o.value("roleId").toString(), o.value("entityId").toString() == m1.titleId ? "admins" : "members");
  }
  EXPECT_EQ(note(lead, gid, "note1").status, 403);
  EXPECT_EQ(note(m1, gid, "note1").status, 200);

  // The leader leaves: the oldest member takes over; the last one out removes the clan.
  auto leave = [&](const Account& who) {
    return s->fn("/api/groups/leave", "CLOUD_FUNCTION_KEY_LEAVE_GROUP", {{"titlePlayerId", who.titleId}, {"groupName", "Card Sharks"}}, who);
  };
  ASSERT_TRUE(leave(m1).json.value("success").toBool());
  p = page(lead, "Card Sharks");
  ASSERT_EQ(p.value("members").toArray().size(), 1);
  EXPECT_EQ(p.value("members").toArray().at(0).toObject().value("roleId").toString(), "admins");
  EXPECT_TRUE(leave(m1).json.value("isNotMember").toBool());
  ASSERT_TRUE(leave(lead).json.value("success").toBool());
  EXPECT_EQ(page(lead, "Card Sharks").value("errorCode").toInt(), 1298);
}

TEST_P(Clans, DirectoryFiltersAndPages) {
  QList<QString> names;
  for (int i = 0; i < 12; ++i) {
    const Account a = s->registerPlayer(QStringLiteral("Dir%1").arg(i));
    QJsonObject f = form(QStringLiteral("Team %1").arg(i), i % 3 == 0 ? "Closed" : "Open");
    if (i == 5) f.insert("tags", QJsonArray{"Hardcore"});
    ASSERT_TRUE(create(a, f).json.value("success").toBool());
  }
  const Account viewer = s->registerPlayer("Looker1");
  auto query = [&](const QJsonObject& q) { return s->fn("/api/groups", "CLOUD_FUNCTION_KEY_GET_GROUPS", q, viewer, false).json; };

  QJsonObject r = query({{"status", "All"}});
  EXPECT_TRUE(r.value("success").toBool());
  EXPECT_EQ(r.value("totalResults").toInt(), 12);
  const QJsonArray first = r.value("results").toArray();
  ASSERT_EQ(first.size(), 10);
  QJsonArray visited;
  for (const auto& row : first) visited.append(row.toObject().value("id"));
  const QJsonObject row0 = first.at(0).toObject();
  EXPECT_EQ(row0.value("clanIcon").toInt(), 3);
  EXPECT_EQ(row0.value("playerCount").toInt(), 1);
  EXPECT_FALSE(row0.value("description").toString().isEmpty());
  r = query({{"status", "All"}, {"visitedGroups", visited}});
  const QJsonArray second = r.value("results").toArray();
  ASSERT_EQ(second.size(), 2);
  for (const auto& row : second) EXPECT_FALSE(visited.contains(row.toObject().value("id")));

  EXPECT_EQ(query({}).value("totalResults").toInt(), 12);
  EXPECT_EQ(query({{"status", "Closed"}}).value("totalResults").toInt(), 4);
  EXPECT_EQ(query({{"status", "Open"}}).value("totalResults").toInt(), 8);
  EXPECT_EQ(query({{"status", "Full"}}).value("totalResults").toInt(), 0);
  EXPECT_EQ(query({{"status", "Not Full"}}).value("totalResults").toInt(), 12);
  EXPECT_EQ(query({{"tag", "hardcore"}}).value("totalResults").toInt(), 1);
  EXPECT_EQ(query({{"name", "team 1"}}).value("totalResults").toInt(), 3);  // 1, 10, 11
  EXPECT_EQ(query({{"status", "Closed"}, {"tag", "Casual"}}).value("totalResults").toInt(), 4);
  EXPECT_EQ(s->fn("/api/groups", "CLOUD_FUNCTION_KEY_GET_GROUPS", {{"status", "Sideways"}}, viewer, false).status, 400);
}

TEST_P(Clans, NamesAreComparedWithWhiteSpaceCollapsedAndMeasuredTrimmed) {
  const Account holder = s->registerPlayer("Holder3");
  ASSERT_TRUE(create(holder, form("Red Kings")).json.value("success").toBool());
  const Account a = s->registerPlayer("Maker2");
  struct Case {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"Pros  Only", "nameNotAllowed"}, {"Pros\tOnly", "nameNotAllowed"}, {" pros \t only ", "nameNotAllowed"},
      {"Red  Kings", "nameTaken"},  {"red\tkings", "nameTaken"},          {" RED \n KINGS ", "nameTaken"},
      {"  ab  ", "nameNotAllowed"}, {" \t  ", "nameNotAllowed"},
  };
  for (const Case& c : cases) {
    const HttpResult r = create(a, form(QString::fromUtf8(c.name)));
    EXPECT_FALSE(r.json.value("success").toBool()) << c.name << " " << r.body.constData();
    EXPECT_TRUE(r.json.value(c.refusal).toBool()) << c.name << " " << r.body.constData();
  }
  const Account b = s->registerPlayer("Maker3");
  // Length counts the trimmed name: twenty characters between blanks are fine, stored trimmed.
  const HttpResult made = create(b, form("   Exactly twenty chars  "));
  ASSERT_TRUE(made.json.value("success").toBool()) << made.body.constData();
  EXPECT_EQ(made.json.value("group").toObject().value("name").toString(), "Exactly twenty chars");
  EXPECT_FALSE(create(s->registerPlayer("Maker4"), form("Exactly twenty chars!")).json.value("success").toBool());
  // The holder's clan is unharmed, and found under any spacing of its name.
  for (const char* spelling : {"Red Kings", "red   kings", "\tRED KINGS "}) {
    const QJsonObject p = page(holder, spelling);
    EXPECT_EQ(p.value("group").toObject().value("GroupName").toString(), "Red Kings") << spelling;
    EXPECT_TRUE(p.value("isMember").toBool()) << spelling;
    EXPECT_EQ(p.value("members").toArray().size(), 1) << spelling;
  }
}

TEST_P(Clans, NotesAreForMembersStampedHereAndNeverWrittenOver) {
  const Account lead = s->registerPlayer("Scribe1");
  const Account member = s->registerPlayer("Reader1");
  const Account visitor = s->registerPlayer("Guest1");
  ASSERT_TRUE(create(lead, form("Note Keepers")).json.value("success").toBool());
  ASSERT_TRUE(join(member, "Note Keepers").json.value("success").toBool());
  const QString gid = groupId(lead, "Note Keepers");
  ASSERT_EQ(note(lead, gid, "note1").status, 200);

  // A visitor reads no notes: refused on the objects, none on the page (which it still sees).
  HttpResult r = objects(visitor, gid);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.errorCode(), 1011);
  EXPECT_FALSE(r.body.contains("Weekly meet"));
  QJsonObject visited = page(visitor, "Note Keepers");
  EXPECT_EQ(visited.value("group").toObject().value("GroupName").toString(), "Note Keepers");
  EXPECT_TRUE(visited.value("notes").toArray().isEmpty());
  EXPECT_EQ(visited.value("members").toArray().size(), 2);
  // A member reads them, stamped with the server's time in the app's form (not the request's).
  r = objects(member, gid);
  ASSERT_EQ(r.status, 200);
  const QString created = r.data().value("Objects").toObject().value("note1").toObject().value("DataObject").toObject()
                              .value("created").toString();
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(created).hasMatch()) << created.toStdString();
  EXPECT_NE(created, "2026-03-05T07:08:09Z");
  EXPECT_EQ(page(member, "Note Keepers").value("notes").toArray().size(), 1);

  // A write into the held slot is refused with its code; the note stays.
  r = note(lead, gid, "note1");
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.errorCode(), 1024);
  // Two devices of the leader race for the same free slot: one note is kept, the other is told.
  const QString secondTicket = s->login(lead.email, lead.password).data().value("SessionTicket").toString();
  QTcpSocket one, two;
  for (QTcpSocket* c : {&one, &two}) {
    c->connectToHost("127.0.0.1", s->backendPort);
    ASSERT_TRUE(c->waitForConnected(5000));
  }
  one.write(rawPost("/api/SetObjects", QJsonDocument(noteWrite(gid, "note2", false, "First one")).toJson(), lead.ticket));
  two.write(rawPost("/api/SetObjects", QJsonDocument(noteWrite(gid, "note2", false, "Second one")).toJson(), secondTicket));
  one.flush();
  two.flush();
  const QList<HttpResult> first = readReplies(one, 1), second = readReplies(two, 1);
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 1);
  ASSERT_EQ(first[0].status + second[0].status, 200 + 409) << first[0].body.constData() << second[0].body.constData();
  const QJsonObject kept = objects(member, gid).data().value("Objects").toObject();
  EXPECT_EQ(kept.value("note1").toObject().value("DataObject").toObject().value("title").toString(), "Weekly meet");
  EXPECT_EQ(kept.value("note2").toObject().value("DataObject").toObject().value("title").toString(),
            first[0].status == 200 ? "First one" : "Second one");
  // Deleting frees the slot for a new note.
  ASSERT_EQ(note(lead, gid, "note2", true).status, 200);
  EXPECT_EQ(note(lead, gid, "note2").status, 200);
}
