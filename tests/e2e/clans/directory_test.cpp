// The clan directory follows every write that changes a clan: new clans, edits, members who
// join, leave, are removed or delete their account, and the last member's leave.
#include "harness.h"

using namespace e2e;

namespace {

class ClanDirectory : public ServicesTest {
 protected:
  HttpResult fn(const char* route, const char* key, const Account& who, const QJsonObject& body) {
    return s->fn(route, key, body, who);
  }
  QJsonObject form(const QString& name, const QString& status = "Open", const QJsonArray& tags = {"Casual"}) {
    return {{"name", name}, {"sprite", 3}, {"description", "A friendly clan for everyone."}, {"tags", tags},
            {"frame", 2}, {"status", status}, {"score", 0}, {"iconFrame", 4}};
  }
  QString create(const Account& who, const QString& name) {
    const HttpResult r = fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP", who,
                            {{"titlePlayerId", who.titleId}, {"request", form(name)}});
    EXPECT_TRUE(r.json.value("success").toBool()) << r.body.constData();
    return r.json.value("group").toObject().value("id").toString();
  }
  bool join(const Account& who, const QString& name) {
    return fn("/api/groups/join", "CLOUD_FUNCTION_KEY_JOIN_GROUP", who, {{"titlePlayerId", who.titleId}, {"groupName", name}})
        .json.contains("groupName");
  }
  bool leave(const Account& who, const QString& name) {
    return fn("/api/groups/leave", "CLOUD_FUNCTION_KEY_LEAVE_GROUP", who, {{"titlePlayerId", who.titleId}, {"groupName", name}})
        .json.value("success").toBool();
  }
  // "name members" of every clan the query finds, in the directory's order, and the total.
  std::pair<QStringList, int> search(const QJsonObject& query) {
    const HttpResult r = s->fn("/api/groups", "CLOUD_FUNCTION_KEY_GET_GROUPS", query, *viewer, false);
    EXPECT_EQ(r.status, 200) << r.body.constData();
    QStringList rows;
    for (const auto& v : r.json.value("results").toArray()) {
      const QJsonObject o = v.toObject();
      rows << QStringLiteral("%1 %2").arg(o.value("name").toString()).arg(o.value("playerCount").toInt());
    }
    return {rows, r.json.value("totalResults").toInt(-1)};
  }
  std::optional<Account> viewer;
};
CORVANE_ENGINES(ClanDirectory);

TEST_P(ClanDirectory, FollowsEveryWriteThatChangesAClan) {
  viewer = s->registerPlayer("Viewer1");
  const Account a = s->registerPlayer("Alder1"), b = s->registerPlayer("Birch1"), c = s->registerPlayer("Cedar1"),
                d = s->registerPlayer("Dogwood1");
  create(a, "Alpha Owls");
  // The directory is read here, before the writes below.
  EXPECT_EQ(search({}), (std::pair<QStringList, int>{{"Alpha Owls 1"}, 1}));

  const QString beta = create(b, "Beta Owls");
  EXPECT_EQ(search({{"name", "owls"}}), (std::pair<QStringList, int>{{"Alpha Owls 1", "Beta Owls 1"}, 2}))
      << "a new clan, after the older one of the same size";
  ASSERT_TRUE(join(c, "Beta Owls"));
  ASSERT_TRUE(join(d, "beta owls"));
  EXPECT_EQ(search({}).first, (QStringList{"Beta Owls 3", "Alpha Owls 1"})) << "the busiest first";

  // An edit changes what the filters find.
  QJsonObject edit = form("Beta Owls", "Closed", {"Hardcore", "Chill"});
  edit.remove("tags");
  edit.insert("tag", QJsonArray{"Hardcore", "Chill"});
  const HttpResult e = fn("/api/groups/edit", "CLOUD_FUNCTION_KEY_EDIT_GROUP", b,
                          {{"titlePlayerId", b.titleId}, {"groupId", beta}, {"request", edit}});
  ASSERT_TRUE(e.json.value("success").toBool()) << e.body.constData();
  EXPECT_EQ(search({{"status", "Closed"}}).first, QStringList{"Beta Owls 3"});
  EXPECT_EQ(search({{"status", "Open"}}).first, QStringList{"Alpha Owls 1"});
  EXPECT_EQ(search({{"tag", "chill"}}).first, QStringList{"Beta Owls 3"});
  EXPECT_EQ(search({{"tag", "Casual"}}).first, QStringList{"Alpha Owls 1"});

  // Removed, left, and an account deleted: the counts follow.
  const HttpResult r = fn("/api/groups/remove", "CLOUD_FUNCTION_KEY_REMOVE_PLAYER", b,
                          {{"adminPlayerId", b.titleId}, {"targetPlayerId", c.titleId}, {"groupName", "Beta Owls"}});
  ASSERT_TRUE(r.json.value("success").toBool()) << r.body.constData();
  EXPECT_EQ(search({{"name", "beta"}}).first, QStringList{"Beta Owls 2"});
  const HttpResult del = fn("/api/account/delete", "CLOUD_FUNCTION_DELETE_ACCOUNT_KEY", d, {{"backendId", d.backendId}});
  ASSERT_TRUE(del.json.value("success").toBool()) << del.body.constData();
  EXPECT_EQ(search({{"name", "beta"}}).first, QStringList{"Beta Owls 1"});
  // The last member's leave removes the clan.
  ASSERT_TRUE(leave(b, "Beta Owls"));
  EXPECT_EQ(search({}), (std::pair<QStringList, int>{{"Alpha Owls 1"}, 1}));

  // A server started again on the store reads the same directory.
  ASSERT_TRUE(join(c, "Alpha Owls"));
  ASSERT_TRUE(s->start()) << s->error.toStdString();
  EXPECT_EQ(search({}), (std::pair<QStringList, int>{{"Alpha Owls 2"}, 1}));
}

}  // namespace
