// "Clan Search": the first query, the status, tag and name filters, pages of ten with
// "Load More Clans", the rows and their badges, and what the popup reports.
#include <QJsonArray>

#include "clanFixture.h"
#include "clanTouch.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"

using namespace clanTest;

namespace {

// A directory of clans the scripted function pages through as the service does.
struct Directory {
  QList<QJsonObject> clans;
  // Answers a query from its body alone and keeps no cursor: the caller names the ids it already
  // has in visitedGroups. totalResults counts all matches, visited ones too, while results leaves
  // those out and stops at ten. With 25 matching clans and the first ten visited, it returns a
  // total of 25 and clans 11 to 20.
  std::optional<QJsonObject> page(const QJsonObject& body) const {
    const QString name = body.value("name").toString().toLower();
    // A body without status counts as All, so a search by name alone is not narrowed by openness
    // or member count.
    const QString status = body.value("status").toString("All");
    const QString tag = body.value("tag").toString();
    QSet<QString> visited;
    for (const QJsonValue& v : body.value("visitedGroups").toArray()) visited.insert(v.toString());
    QJsonArray results;
    int total = 0;
    for (const QJsonObject& c : clans) {
      if (!name.isEmpty() && !c.value("name").toString().toLower().contains(name)) continue;
      const bool open = c.value("status").toString() == "Open";
      const int members = c.value("playerCount").toInt();
      // Fifty members is the boundary: 50 is Full and 49 is Not Full. All, or a status not named
      // here, lets any clan through.
      if ((status == "Open" && !open) || (status == "Closed" && open) || (status == "Full" && members < 50) ||
          (status == "Not Full" && members >= 50))
        continue;
      if (!tag.isEmpty() && !c.value("tag").toArray().contains(tag)) continue;
      ++total;
      if (!visited.contains(c.value("id").toString()) && results.size() < 10) results << c;
    }
    return QJsonObject{{"success", true}, {"totalResults", total}, {"results", results}};
  }
};

// Builds a complete record, so a test sets only the fields it is about. The icon stays between 2
// and 10 for the indexes used here: i = 7 gives 9, i = 9 gives 2.
QJsonObject clanRecord(int i, const QString& status = "Open", int members = 3, int score = 0, const QJsonArray& tags = {"Casual"}) {
  return {{"id", QStringLiteral("G%1").arg(i)}, {"name", QStringLiteral("Clan %1").arg(i)},
          {"description", QStringLiteral("Description of clan %1").arg(i)}, {"clanIcon", 2 + i % 9},
          {"tag", tags}, {"playerCount", members}, {"score", score}, {"status", status}};
}

// Drives the popup against the scripted backend. Tests install a reply with serve() or
// backend->groups(), call open(), wait for the request, then read the controller and the drawn
// items. A reply installed later takes over for the requests after it, which is how a test changes
// the answer between pages.
class ClanDirectory : public ClanFixture {
 public:
  QQuickItem* open() {
    clanSearch::show(view(), reports.callback());
    popupTest::finishEntrance(clanSearch::group());
    return clanSearch::group();
  }
  // Looked up afresh on each call, because a pointer kept across open() could belong to an earlier
  // popup. Call it only while the popup is on show.
  clanSearch::SearchController* ctl() { return clanSearch::group()->findChild<clanSearch::SearchController*>(); }
  // The lambda holds its own copy of the directory, so it stays valid after the test's local goes
  // and does not see clans added later.
  void serve(const Directory& d) {
    backend->groups("groups", [d](const QJsonObject& b) { return d.page(b); });
  }
  QJsonObject lastBody() { return backend->of("groups").last().body; }
  // Picks `option` in the live option picker, or closes it without a pick.
  void pick(std::optional<QString> option) { clanTouch::pickIn(*h, pickerScroll::group(), option); }
  // Goes through the real text entry: the search button opens it, then either a name is entered
  // or, with no value, it is closed. The ASSERT leaves only this helper, so the calling test
  // carries on after a failure here.
  void searchFor(std::optional<QString> name) {
    tap("searchBtn", clanSearch::group());
    QQuickItem* e = textEntry::group();
    ASSERT_NE(e, nullptr);
    popupTest::finishEntrance(e);
    if (!name) {
      tap("closeBtn", e);
      return;
    }
    QQuickItem* field = h->find("field", e);
    // Setting text from code does not emit textEdited, which Qt keeps for user edits, so it is
    // raised by hand before accepted submits the name.
    field->setProperty("text", *name);
    QMetaObject::invokeMethod(field, "textEdited");
    QMetaObject::invokeMethod(field, "accepted");
    QCoreApplication::processEvents();
  }
  QStringList rowNames() {
    QStringList out;
    for (int i = 0; i < ctl()->rows().size(); ++i) out << ctl()->rows().at(i).value("name").toString();
    return out;
  }

  popupTest::Reports<clan::Report> reports{clanSearch::group};
};

TEST_F(ClanDirectory, OpensWithEveryClanAndPagesWithTheRowsOnShow) {
  Directory d;
  for (int i = 1; i <= 25; ++i) d.clans << clanRecord(i);
  serve(d);
  QQuickItem* g = open();
  ASSERT_TRUE(waitRequests("groups"));
  EXPECT_EQ(lastBody(), (QJsonObject{{"status", "All"}}));
  EXPECT_EQ(ctl()->rowCount(), 10);
  EXPECT_TRUE(ctl()->loadMoreVisible());
  const QStringList texts = h->texts(g);
  for (const char* t : {"Clan Search", "Showing All Clans", "Status: All", "Clan 1", "Description of clan 1"})
    EXPECT_TRUE(texts.contains(t)) << t;
  shot("clanSearchFilled");
  // Each size opens the popup again, which starts over at the first page. The wait is on the row
  // count because a wait for one request would already be met by the first opening.
  for (const Screen& sc : kScreens) {
    resize(sc.width, sc.height);
    open();
    ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 10; }));
    shot(QStringLiteral("clanSearchFilled-%1").arg(sc.name));
  }
  resize(640, 960);
  g = open();
  ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 10; }));

  QStringList firstTen;
  for (int i = 1; i <= 10; ++i) firstTen << QStringLiteral("G%1").arg(i);
  QQuickItem* list = h->find("list", g);
  list->setProperty("contentY", list->property("contentHeight").toReal());
  QCoreApplication::processEvents();
  tap("loadMore", g);
  ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 20; }));
  EXPECT_EQ(lastBody(), (QJsonObject{{"status", "All"}, {"visitedGroups", QJsonArray::fromStringList(firstTen)}}));
  EXPECT_EQ(ctl()->rowCount(), 20);
  EXPECT_TRUE(ctl()->loadMoreVisible());
  ctl()->loadMorePressed();
  ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 25; }));
  // The visited list grows with the rows: it names all 20 that were on show, not just the last
  // page, and the five left bring the count to the total of 25.
  EXPECT_EQ(lastBody().value("visitedGroups").toArray().size(), 20);
  EXPECT_EQ(ctl()->rowCount(), 25);
  EXPECT_FALSE(ctl()->loadMoreVisible());
  EXPECT_FALSE(ctl()->emptyVisible());
}

TEST_F(ClanDirectory, NoClansAPageWithoutTotalAndALaterEmptyPage) {
  serve(Directory{});
  QQuickItem* g = open();
  ASSERT_TRUE(waitRequests("groups"));
  EXPECT_TRUE(ctl()->emptyVisible());
  EXPECT_TRUE(h->texts(g).contains("No Clans Found"));
  shot("clanSearchEmpty");

  // Rows but no totalResults: no "Load More Clans".
  backend->groups("groups", QJsonObject{{"success", true}, {"results", QJsonArray{clanRecord(1)}}});
  ctl()->statusPicked(QString("Open"));
  ASSERT_TRUE(waitRequests("groups", 2));
  EXPECT_EQ(ctl()->rowCount(), 1);
  EXPECT_FALSE(ctl()->loadMoreVisible());
  EXPECT_FALSE(ctl()->emptyVisible());

  // A later page without clans removes the button and shows no text.
  backend->groups("groups", QJsonObject{{"success", true}, {"totalResults", 5}, {"results", QJsonArray{clanRecord(2)}}});
  ctl()->statusPicked(QString("Closed"));
  ASSERT_TRUE(waitRequests("groups", 3));
  ASSERT_TRUE(ctl()->loadMoreVisible());
  // The total still says five with one row shown, so only the empty page itself can take the
  // button away.
  backend->groups("groups", QJsonObject{{"success", true}, {"totalResults", 5}, {"results", QJsonArray{}}});
  ctl()->loadMorePressed();
  ASSERT_TRUE(waitRequests("groups", 4));
  EXPECT_FALSE(ctl()->loadMoreVisible());
  EXPECT_FALSE(ctl()->emptyVisible());
  EXPECT_EQ(ctl()->rowCount(), 1);
}

// The steps run in one popup and each starts from the filters the one before left, so their order
// matters. Inserting or moving a step changes what the later ones must send.
TEST_F(ClanDirectory, FiltersQueryOnlyWhenTheyChangeAndTheNameSearchStandsAlone) {
  Directory d;
  for (int i = 1; i <= 3; ++i) d.clans << clanRecord(i, "Open", 3, 0, {"Chill"});
  serve(d);
  open();
  ASSERT_TRUE(waitRequests("groups"));
  struct Step {
    const char* name;
    std::function<void(ClanDirectory*)> act;
    std::optional<QJsonObject> sent;  // nothing: no request
    QString filterLabel, statusLabel;
  };
  // A name search sends only the name but keeps the status and tag underneath. Picking Chill again
  // after it therefore brings back the filter label without a query, while closing the status
  // picker falls back from Full to All and sends the kept tag. The label cuts the name: "Night
  // Owls Club" shows as its first ten characters, "Night Owls", and three dots, though the request
  // carries it whole.
  const Step steps[] = {
      {"status picker closed while All", [](ClanDirectory* t) { t->tap("statusBar", clanSearch::group()); t->pick(std::nullopt); },
       std::nullopt, "Showing All Clans", "Status: All"},
      {"tag picker closed without a tag", [](ClanDirectory* t) { t->tap("filterBar", clanSearch::group()); t->pick(std::nullopt); },
       std::nullopt, "Showing All Clans", "Status: All"},
      {"tag Chill", [](ClanDirectory* t) { t->tap("filterBar", clanSearch::group()); t->pick(QString("Chill")); },
       QJsonObject{{"status", "All"}, {"tag", "Chill"}}, "Filter: Chill", "Status: All"},
      {"status Full keeps the tag", [](ClanDirectory* t) { t->tap("statusBar", clanSearch::group()); t->pick(QString("Full")); },
       QJsonObject{{"status", "Full"}, {"tag", "Chill"}}, "Filter: Chill", "Status: Full"},
      {"a name search alone", [](ClanDirectory* t) { t->searchFor(QString("Night Owls Club")); },
       QJsonObject{{"name", "Night Owls Club"}}, "Search: Night Owls...", "Status: Full"},
      {"the same tag after a name search changes only the label",
       [](ClanDirectory* t) { t->tap("filterBar", clanSearch::group()); t->pick(QString("Chill")); }, std::nullopt,
       "Filter: Chill", "Status: Full"},
      {"status closed without a pick lists again with All",
       [](ClanDirectory* t) { t->tap("statusBar", clanSearch::group()); t->pick(std::nullopt); },
       QJsonObject{{"status", "All"}, {"tag", "Chill"}}, "Filter: Chill", "Status: All"},
      {"the name entry closed without a name lists every clan", [](ClanDirectory* t) { t->searchFor(std::nullopt); },
       QJsonObject{}, "Search: ", "Status: All"},
      {"the tag picker closed clears the tag",
       [](ClanDirectory* t) { t->tap("filterBar", clanSearch::group()); t->pick(std::nullopt); },
       QJsonObject{{"status", "All"}}, "Showing All Clans", "Status: All"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const int before = backend->count("groups");
    s.act(this);
    if (s.sent) {
      ASSERT_TRUE(waitRequests("groups", before + 1));
      EXPECT_EQ(lastBody(), *s.sent);
    } else {
      // Nothing signals that a request was not made, so the test allows 30 ms for a stray one to
      // appear.
      h->wait(30);
      EXPECT_EQ(backend->count("groups"), before);
    }
    EXPECT_EQ(ctl()->filterLabel(), s.filterLabel);
    EXPECT_EQ(ctl()->statusLabel(), s.statusLabel);
    EXPECT_TRUE(h->texts(clanSearch::group()).contains(s.statusLabel));
  }
  // After a name search "Load More Clans" asks for the name alone, whatever the status filter.
  Directory many;
  for (int i = 1; i <= 12; ++i) many.clans << clanRecord(i);
  serve(many);
  // Puts a status in force first; otherwise its absence from the name search's next page would
  // prove little.
  ctl()->statusPicked(QString("Open"));
  ASSERT_TRUE(waitRequests("groups", backend->count("groups")));
  searchFor(QString("clan"));
  ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 10; }));
  ctl()->loadMorePressed();
  ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 12; }));
  EXPECT_EQ(lastBody().value("name").toString(), "clan");
  EXPECT_FALSE(lastBody().contains("status"));
}

TEST_F(ClanDirectory, RowsShowTheirDefaultsBadgesAndCuts) {
  // Six characters over the cut at 64, so the row must show 64 of them and three dots.
  const QString longDescription = QString(70, 'x');
  // Each record has its own job: A has nothing but an id, B and C stand on either side of the
  // 50-member cap, D has a text where a count belongs and a negative score, and E goes past the
  // limits, with a score of 5e9 that does not fit in 32 bits and an icon given as a string.
  const QJsonArray results{
      QJsonObject{{"id", "A"}},
      QJsonObject{{"id", "B"}, {"name", "Mature Ones"}, {"tag", QJsonArray{"Mature"}}, {"playerCount", 50}, {"score", 2500},
                  {"status", "Closed"}, {"description", longDescription}, {"clanIcon", 99}},
      QJsonObject{{"id", "C"}, {"name", "Almost"}, {"tag", QJsonArray{"mature"}}, {"playerCount", 49}, {"score", 100000},
                  {"clanIcon", 6}},
      QJsonObject{{"id", "D"}, {"name", "<b>Bold</b>"}, {"playerCount", "lots"}, {"score", -4}},
      QJsonObject{{"id", "E"}, {"name", "Overfull"}, {"playerCount", 75}, {"score", 5e9}, {"clanIcon", "4"}},
  };
  backend->groups("groups", QJsonObject{{"success", true}, {"totalResults", 5}, {"results", results}});
  QQuickItem* g = open();
  ASSERT_TRUE(waitRequests("groups"));
  ASSERT_EQ(ctl()->rowCount(), 5);
  const QVariantMap a = ctl()->rows().at(0), b = ctl()->rows().at(1), c = ctl()->rows().at(2), dRow = ctl()->rows().at(3);
  EXPECT_EQ(a.value("name").toString(), "Unnamed Clan");
  EXPECT_EQ(a.value("description").toString(), "No Description");
  EXPECT_EQ(a.value("members").toInt(), 1);
  EXPECT_EQ(a.value("shield").toInt(), 1);
  EXPECT_FALSE(a.value("closed").toBool());
  EXPECT_EQ(b.value("description").toString(), QString(64, 'x') + "...");
  EXPECT_TRUE(b.value("membersFull").toBool());
  EXPECT_FALSE(c.value("membersFull").toBool());
  EXPECT_EQ(b.value("scoreColor").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.2f));
  EXPECT_EQ(c.value("scoreColor").value<QColor>(), QColor::fromRgbF(0.5f, 0, 0.8f, 0.7f));
  EXPECT_TRUE(b.value("closed").toBool());
  // Icon 99 falls back to shield 1, the same as a record without an icon.
  EXPECT_EQ(b.value("shield").toInt(), 1);
  // A count that is not a number reads as one member, and a score of -4 is raised to 0.
  EXPECT_EQ(dRow.value("members").toInt(), 1);
  EXPECT_EQ(dRow.value("score").toInt(), 0);
  const QVariantMap e = ctl()->rows().at(4);
  EXPECT_EQ(e.value("members").toInt(), 50) << "a count past the cap is the cap";
  EXPECT_TRUE(e.value("membersFull").toBool());
  EXPECT_EQ(e.value("scoreText").toString(), "1,000,000");
  EXPECT_EQ(e.value("shield").toInt(), 4);
  QStringList pills;
  // B carries one tag but gets three chips: its own comes first, then Social and Active.
  for (const QVariant& chip : b.value("tags").toList()) pills << chip.toMap().value("label").toString();
  EXPECT_EQ(pills, (QStringList{"Mature", "Social", "Active"}));
  // C's tag is "mature" in lower case; the colour ignores case.
  EXPECT_EQ(c.value("tags").toList()[0].toMap().value("color"), b.value("tags").toList()[0].toMap().value("color"));
  // What is drawn: the score badge only above 0, the red member badge at the cap, the name as plain text.
  QQuickItem* rowB = h->find("row1", g);
  ASSERT_NE(rowB, nullptr);
  EXPECT_TRUE(h->find("scoreBadge", rowB)->isVisible());
  EXPECT_EQ(h->find("memberBadge", rowB)->property("color").value<QColor>(), QColor::fromRgbF(0.85f, 0.2f, 0.2f, 0.8f));
  EXPECT_FALSE(h->find("scoreBadge", h->find("row0", g))->isVisible());
  // As rich text the markup in a clan's name would be rendered; as plain text the tags are drawn
  // literally.
  EXPECT_EQ(h->find("rowName", h->find("row3", g))->property("textFormat").toInt(), int(Qt::PlainText));
  EXPECT_TRUE(h->texts(h->find("row3", g)).contains("<b>Bold</b>"));
}

TEST_F(ClanDirectory, FailuresShowTheSearchErrorAndKeepOrRemoveTheRows) {
  const QString error = "Unable to search for Clans, please try again later.";
  // A reply whose success is not true keeps the rows and the button.
  Directory d;
  // Fifteen clans leave five for a second page, so the button is on show before the failures
  // start.
  for (int i = 1; i <= 15; ++i) d.clans << clanRecord(i);
  serve(d);
  open();
  ASSERT_TRUE(waitRequests("groups"));
  backend->groups("groups", QJsonObject{{"success", false}});
  // Emptied after the opening so that the check for the error sound covers only the two failed
  // loads.
  sounds->names.clear();
  ctl()->loadMorePressed();
  ASSERT_TRUE(waitRequests("groups", 2));
  EXPECT_TRUE(alertTexts().contains(error));
  EXPECT_EQ(ctl()->rowCount(), 10);
  EXPECT_TRUE(ctl()->loadMoreVisible());
  // Closes the first box; left open, its text could satisfy the same check after the next failure.
  pressAlert(1);
  // Through onError (HTTP 500): the button goes, the rows stay.
  backend->groups("groups", QJsonObject{{"message", "down"}}, 500);
  ctl()->loadMorePressed();
  ASSERT_TRUE(waitRequests("groups", 3));
  EXPECT_TRUE(alertTexts().contains(error));
  EXPECT_EQ(ctl()->rowCount(), 10);
  EXPECT_FALSE(ctl()->loadMoreVisible());
  EXPECT_FALSE(ctl()->emptyVisible());
  EXPECT_FALSE(sounds->names.contains("error"));
  pressAlert(1);
  clanSearch::remove();
  popupTest::flushDeletes();

  // Without a session ticket: nothing is sent, "No Clans Found" and the error.
  corvane::AppState::instance().setSessionTicket({});
  const int sent = int(backend->requests.size());
  open();
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_EQ(backend->requests.size(), sent);
  EXPECT_TRUE(alertTexts().contains(error));
  EXPECT_TRUE(ctl()->emptyVisible());
}

TEST_F(ClanDirectory, EachWayOutReportsOnce) {
  Directory d;
  // The second name has spaces around it because the row must report it untouched, not trimmed.
  d.clans << clanRecord(1) << QJsonObject{{"id", "X"}, {"name", "  Spaced  "}};
  serve(d);
  struct Way {
    const char* name;
    QVariantMap clan;  // _Clan
    std::function<void(ClanDirectory*, QQuickItem*)> act;
    clan::Report report;
    // Whether the popup was still on show when the callback ran: it is already gone for a row, add
    // and home, and still there for the close button and a tap outside.
    bool openDuringCallback;
  };
  const Way ways[] = {
      {"a row", {}, [](ClanDirectory* t, QQuickItem* g) { t->tap("row1", g); }, {"show", "  Spaced  "}, false},
      {"the add button", {}, [](ClanDirectory* t, QQuickItem* g) { t->tap("addBtn", g); }, {"create", {}}, false},
      {"the home button", {{"Name", "Owls"}}, [](ClanDirectory* t, QQuickItem* g) { t->tap("homeBtn", g); }, {"show", "Owls"},
       false},
      {"the close button", {}, [](ClanDirectory* t, QQuickItem* g) { t->tap("closeBtn", g); }, {}, true},
      {"a tap outside", {}, [](ClanDirectory* t, QQuickItem*) { t->h->tapAt(QPointF(4, 4)); }, {}, true},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // Set before open(), since the choice between homeBtn and addBtn depends on whether the clan
    // has a Name.
    corvane::AppState::instance().setClan(w.clan);
    reports.got.clear();
    QQuickItem* g = open();
    ASSERT_TRUE(h->waitFor([&] { return ctl()->rowCount() == 2; }));
    EXPECT_EQ(h->find("homeBtn", g) != nullptr, w.clan.contains("Name"));
    EXPECT_EQ(h->find("addBtn", g) != nullptr, !w.clan.contains("Name"));
    // A drag on a row scrolls and opens nothing.
    drag("row0", g, QPointF(0, -40));
    EXPECT_TRUE(reports.got.isEmpty());
    w.act(this, g);
    ASSERT_EQ(reports.got.size(), 1);
    EXPECT_EQ(reports.got[0], w.report);
    EXPECT_EQ(reports.openDuringCallback, w.openDuringCallback);
    EXPECT_EQ(clanSearch::group(), nullptr);
    popupTest::flushDeletes();
  }
  // A reply that comes after the popup closed is dropped.
  open();
  clanSearch::remove();
  ASSERT_TRUE(waitRequests("groups", backend->count("groups")));
  // Gives a late reply time to arrive, as dropping it leaves no signal to wait for.
  h->wait(30);
  EXPECT_EQ(alertMessage::group(), nullptr);
}

}  // namespace
