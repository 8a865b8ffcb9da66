// A clan as the screens read it from the wire: numbers clamped to their ranges, the tag
// chips, the required-score steps and the note read markers.
#include <QJsonArray>

#include "clanFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/clan/clan.h"

using namespace clanTest;

namespace {

// Adds nothing but the suite's name; the marker test relies on the fixture's temporary folder for
// what it stores.
class ClanLook : public ClanFixture {};

TEST_F(ClanLook, NumbersFromTheWireAreClampedToTheirRanges) {
  struct Case {
    const char* name;
    QJsonObject details;
    int frame, iconFrame, sprite;
    std::optional<qint64> score;
  };
  // The two kinds of number treat a bad value differently. A picture index out of range falls back
  // to 1, not to the nearest end: frame 5 reads as 1. A score is moved to the nearest end: 5000000
  // becomes 1000000 and -20 becomes 0. Text holding a whole number is accepted, and a score that
  // is missing or unreadable stays nullopt, which is kept apart from 0.
  const Case cases[] = {
      {"in range", {{"frame", 3}, {"iconFrame", 6}, {"sprite", 10}, {"score", 10000}}, 3, 6, 10, 10000},
      {"decimal texts", {{"frame", "2"}, {"iconFrame", "5"}, {"sprite", "7"}, {"score", "1000"}}, 2, 5, 7, 1000},
      {"past the ends", {{"frame", 5}, {"iconFrame", 7}, {"sprite", 11}, {"score", 5000000}}, 1, 1, 1, 1000000},
      {"below the ends", {{"frame", 0}, {"iconFrame", -1}, {"sprite", 0}, {"score", -20}}, 1, 1, 1, 0},
      {"not whole", {{"frame", 2.5}, {"iconFrame", 1.5}, {"sprite", 3.2}}, 1, 1, 1, std::nullopt},
      {"wrong types", {{"frame", true}, {"iconFrame", QJsonArray{2}}, {"sprite", QJsonObject{}}, {"score", "lots"}}, 1, 1, 1,
       std::nullopt},
      {"absent", {}, 1, 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const clan::ClanDetails d = clan::ClanDetails::read(c.details);
    EXPECT_EQ(d.frame, c.frame);
    EXPECT_EQ(d.iconFrame, c.iconFrame);
    EXPECT_EQ(d.sprite, c.sprite);
    EXPECT_EQ(d.score, c.score);
  }
  // The status is matched without regard to case; a number or a missing status counts as not open.
  EXPECT_TRUE(clan::ClanDetails::read(QJsonObject{{"status", "OPEN"}}).isOpen);
  EXPECT_FALSE(clan::ClanDetails::read(QJsonObject{{"status", "Closed"}}).isOpen);
  EXPECT_FALSE(clan::ClanDetails::read(QJsonObject{{"status", 1}}).isOpen);
  EXPECT_FALSE(clan::ClanDetails::read(QJsonObject{}).isOpen);
}

TEST_F(ClanLook, ThePageRecordTrustsOnlyTheViewerForTheLeaderFlag) {
  const QList<Member> members{{"T1", "B1", true}, {kMe, kMeBackend, false}};
  // A member viewer who is not the leader entry; a leader entry with the viewer's id but
  // no membership; the leader viewing.
  EXPECT_FALSE(clan::ClanView::read(pageResult("Owls", "G1", details(), members, true), "Owls", kMe).isAdmin);
  // Differs from the leader check below only in isMember, so it shows that an admins entry with
  // the viewer's id is not enough by itself.
  EXPECT_FALSE(clan::ClanView::read(pageResult("Owls", "G1", details(), members, false), "Owls", "T1").isAdmin);
  const clan::ClanView leader = clan::ClanView::read(pageResult("Owls", "G1", details(), members, true), "Owls", "T1");
  EXPECT_TRUE(leader.isAdmin);
  EXPECT_EQ(leader.name, "Owls");
  EXPECT_EQ(leader.id, "G1");
  EXPECT_EQ(leader.members.size(), 2);
  // A result without group or details: the requested name, the defaults, no crash.
  const clan::ClanView bare = clan::ClanView::read(QJsonObject{{"isMember", "yes"}}, "Asked For", kMe);
  EXPECT_EQ(bare.name, "Asked For");
  EXPECT_TRUE(bare.id.isEmpty());
  EXPECT_FALSE(bare.isMember) << "only a true boolean makes a member";
  EXPECT_EQ(bare.details.sprite, 1);
  // A service that lists thousands of members keeps the page bounded.
  QJsonArray many;
  // The list has to be longer than clan::kMembersKept for the size check to prove a cut; raising
  // that limit to 5000 or more calls for a longer list here.
  for (int i = 0; i < 5000; ++i) many << QJsonObject{{"entityId", QString::number(i)}};
  EXPECT_EQ(clan::ClanView::read(QJsonObject{{"members", many}}, "X", kMe).members.size(), clan::kMembersKept);
}

TEST_F(ClanLook, TagChipsTakeTheirColourWithoutRegardToCaseAndCutLongLabels) {
  // Dereferenced without a check, so Chill has to remain a tag with a colour of its own.
  const QColor chill = *clan::tagColor("Chill");
  struct Case {
    const char* name;
    QString text;
    QString label;
    QColor color;
  };
  // The limit is 12 bytes of UTF-8, not 12 characters. "Thirteen byte" is 13 bytes and keeps its
  // first 12 before the dots. "Elevenbytes" is 11 bytes and the accented letter adds two; a cut at
  // 12 would split that letter, so it is dropped whole and 11 bytes remain.
  const Case cases[] = {
      {"lower case", "chill", "chill", chill},
      {"unknown", "Loud", "Loud", QColor(Qt::white)},
      {"12 bytes", "Twelve bytes", "Twelve bytes", QColor(Qt::white)},
      {"13 bytes", "Thirteen byte", "Thirteen byt...", QColor(Qt::white)},
      {"a character of two bytes on the cut", QString::fromUtf8("Elevenbytes\xc3\xa9"), "Elevenbytes...", QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QVariantMap chip = clan::tagChip(c.text);
    EXPECT_EQ(chip.value("label").toString(), c.label);
    EXPECT_EQ(chip.value("color").value<QColor>(), c.color);
  }
  // Defaults belong to a position: one given tag replaces Casual in the first place, while Social
  // and Active still fill the second and third.
  EXPECT_EQ(clan::shownTags({"chill"}), (QStringList{"chill", "Social", "Active"}));
  EXPECT_EQ(clan::shownTags({}), (QStringList{"Casual", "Social", "Active"}));
}

TEST_F(ClanLook, RequiredScoreStepsTextsAndFills) {
  qint64 s = 0;
  QStringList seen;
  // Each result is fed into the next step, so the fifth round starts from 1,000,000 and shows the
  // cycle wrapping round to None.
  for (int i = 0; i < 5; ++i) {
    s = clan::nextRequiredScore(s);
    seen << clan::scoreValueText(s);
  }
  EXPECT_EQ(seen, (QStringList{"1,000", "10,000", "100,000", "1,000,000", "None"}));
  EXPECT_EQ(clan::requiredScoreLine(std::nullopt), "Required Highscore: None");
  EXPECT_EQ(clan::requiredScoreLine(0), "Required Highscore: None");
  EXPECT_EQ(clan::requiredScoreLine(1000000), "Required Highscore: 1,000,000");
  EXPECT_EQ(*clan::scoreButtonFill(1000000), QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f));
  EXPECT_FALSE(clan::scoreButtonFill(2500).has_value()) << "an odd stored score keeps the fill";
  // Unlike the button fill, the badge has a colour for an unlisted score as well: black at 0.2
  // opacity.
  EXPECT_EQ(clan::scoreBadgeColor(2500), QColor::fromRgbF(0, 0, 0, 0.2f));
  EXPECT_EQ(clan::scoreBadgeColor(1000), QColor::fromRgbF(1, 0.75f, 0, 0.6f));
}

TEST_F(ClanLook, NoteMarkersNeverNameAnotherStoredValue) {
  // A value that must survive: the loop below saves true under every marker, and a marker that
  // resolved to this name would replace the 4 read back afterwards.
  saveTable::saveTable(4, "deck.json");
  // Notes whose time a leader could have written as anything.
  const QJsonObject hostile[] = {{{"id", 1}, {"created", "deck"}},
                                 {{"id", 2}, {"created", "../bkId"}},
                                 {{"id", 3}, {"created", "2026-03-05T07:08:09Z"}}};
  QStringList names;
  for (const QJsonObject& n : hostile) {
    const QString marker = clan::noteReadMarker("G1", n);
    EXPECT_TRUE(marker.startsWith("noteRead-G1-")) << qPrintable(marker);
    // A slash would let the text from the note lead to a path outside the stored-value folder.
    EXPECT_FALSE(marker.contains('/'));
    names << marker;
    saveTable::saveTable(true, marker);
  }
  EXPECT_EQ(saveTable::loadTable("deck.json").toInt(), 4);
  // The same time in another clan or another slot is another marker.
  const QJsonObject note{{"id", 3}, {"created", "2026-03-05T07:08:09Z"}};
  EXPECT_NE(clan::noteReadMarker("G2", note), names[2]);
  EXPECT_NE(clan::noteReadMarker("G1", QJsonObject{{"id", 1}, {"created", "2026-03-05T07:08:09Z"}}), names[2]);

  // The badge counts the notes with a time and no marker.
  clan::ClanView v;
  v.id = "G1";
  v.notes = QJsonArray{hostile[0], hostile[1], QJsonObject{{"id", 2}, {"created", "2026-04-01T00:00:00Z"}},
                       QJsonObject{{"id", 3}, {"title", "no time"}}};
  // The loop above already stored markers for the first two notes under G1. The third reuses id 2
  // with a new time, so the old marker does not cover it and it counts. The fourth has no time and
  // is skipped, which leaves 1.
  EXPECT_EQ(clan::unreadNotes(v), 1);
}

}  // namespace
