/*
 * Checks the rule sheet on its own, in editable and read-only form. open() passes a shared
 * GameRules record to the sheet, taps on its rows change that record in place, and closing the
 * sheet hands the record to a callback that stores it as a map in done. The popup is shared state
 * reached through customRules::group(), which is null again after closing.
 */
#include "roomsTestSupport.h"
#include "src/popup/customRules.h"

using roomSettings::GameRules;
using roomSettings::RuleOptions;
using namespace roomsTest;

namespace {
class RuleSheet : public RoomsFixture {
 protected:
  QList<QVariantMap> done;
  QQuickItem* open(std::shared_ptr<GameRules> current, bool readOnly, const RuleOptions& options = roomSettings::ruleOptions(),
                   std::optional<QString> title = QString("Game Rules")) {
    customRules::show(h->view(), title, options, std::move(current),
                      [this](const GameRules& r) { done << r.toMap(); }, readOnly);
    popupTest::finishEntrance(customRules::group());
    return customRules::group();
  }
  // Walks rule0, rule1 and so on until an index is not found, so it gives the texts in row order
  // and an empty list for a sheet without rows.
  QStringList rows() {
    QStringList out;
    for (int i = 0; QQuickItem* r = h->find(QString("rule%1").arg(i), customRules::group()); ++i) out << h->texts(r);
    return out;
  }
};
}  // namespace

TEST_F(RuleSheet, ReadOnlyShowsARoomsRulesAndTapsChangeNothing) {
  auto rules = std::make_shared<GameRules>(GameRules::fromMap(QVariantMap{{"Kick To Win", "On"}, {"Game Points", 2}}));
  QQuickItem* g = open(rules, true);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h->texts(g).contains("Game Rules"));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: On", "Game Points: 2"}));
  h->screenshot("customRules-readOnly");
  sounds->names.clear();
  h->tap(h->find("rule0", g));
  h->tap(h->find("rule1", g));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: On", "Game Points: 2"}));
  EXPECT_TRUE(sounds->names.isEmpty());
  h->tap(h->find("closeBtn", g));
  // Closing reports the record in read-only mode as well, unchanged.
  EXPECT_EQ(done, (QList<QVariantMap>{{{"Kick To Win", "On"}, {"Game Points", 2}}}));
  EXPECT_EQ(customRules::group(), nullptr);
}

TEST_F(RuleSheet, TheListGrowsWithTheRulesAndARoomWithoutRulesHasNoRows) {
  struct Case {
    int rules, height;
  };
  // The height is 90 units per rule plus 90, up to 540: two rules give 270, five just reach 540,
  // and nine would need 900 but stay at 540.
  for (const Case c : {Case{0, 90}, Case{1, 180}, Case{2, 270}, Case{5, 540}, Case{9, 540}}) EXPECT_EQ(customRules::listHeight(c.rules), c.height) << c.rules;
  QQuickItem* g = open(std::make_shared<GameRules>(GameRules::fromMap(QVariant())), true, {}, std::nullopt);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(h->texts(g).contains("No Title"));
  EXPECT_EQ(h->find("list", g)->height(), 90);
}

TEST_F(RuleSheet, ATapTakesTheNextOptionAndAValueNotAmongThemTakesTheFirst) {
  // Options that do not hold the record's values: the first tap lands on their first value.
  const RuleOptions options{{"Kick To Win", {"Maybe", "Never"}}, {"Game Points", {5, 6, 7}}};
  // The default record holds Off and 1, neither of which is in the options above. The test keeps
  // its own pointer so it can read the record while the sheet is open.
  auto rules = std::make_shared<GameRules>();
  QQuickItem* g = open(rules, false, options);
  sounds->names.clear();
  h->tap(h->find("rule1", g));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: Off", "Game Points: 5"}));
  // Three more taps go from 5 to 6, to 7 and round to 5 again.
  h->tap(h->find("rule1", g));
  h->tap(h->find("rule1", g));
  h->tap(h->find("rule1", g));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: Off", "Game Points: 5"}));
  h->tap(h->find("rule0", g));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: Maybe", "Game Points: 5"}));
  // Four taps on rule1 and one on rule0 make five sounds.
  EXPECT_EQ(sounds->names.size(), 5);
  // Written into the caller's record as it goes.
  EXPECT_EQ(rules->value("Game Points").toInt(), 5);
  // A drag over a rule hands the touch to the list and changes nothing.
  const QPointF c = popupTest::centreOf(h->find("rule0", g));
  popupTest::drag(*h, c, c + QPointF(0, 40));
  EXPECT_EQ(rows(), (QStringList{"Kick To Win: Maybe", "Game Points: 5"}));
  // A tap outside hands the record back with its changes and no sound.
  sounds->names.clear();
  tapOutside();
  EXPECT_EQ(done, (QList<QVariantMap>{{{"Kick To Win", "Maybe"}, {"Game Points", 5}}}));
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_EQ(customRules::group(), nullptr);
}
