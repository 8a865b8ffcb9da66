// The banner, shield and tag pickers of the clan forms.
#include "clanFixture.h"
#include "src/popup/clan/clanFrame.h"
#include "src/popup/clan/clanIcon.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/frame.h"

using namespace clanTest;

namespace {

// Opens each picker directly and records its answer in a recorder made by the test. An answer is
// an optional: a value for a choice, nullopt for closing without one. The banner and shield
// pickers close before they report, while the tag picker reports first, so a caller that opens
// another popup from the callback meets a different state in each.
class ClanPickers : public ClanFixture {
 public:
  QQuickItem* openBanners(popupTest::Reports<std::optional<int>>& r) {
    clanFrame::show(view(), r.callback());
    popupTest::finishEntrance(clanFrame::group());
    return clanFrame::group();
  }
  // Either number may be nullopt, for a clan form that has no shield or frame yet.
  QQuickItem* openShields(popupTest::Reports<std::optional<clanIcon::Pick>>& r, std::optional<int> shield,
                          std::optional<int> frame) {
    clanIcon::show(view(), shield, frame, r.callback());
    popupTest::finishEntrance(clanIcon::group());
    return clanIcon::group();
  }
  void tapOutside() { h->tapAt(QPointF(4, 4)); }
};

TEST_F(ClanPickers, BannerPickerReportsTheTappedBannerAfterClosing) {
  popupTest::Reports<std::optional<int>> r(clanFrame::group);
  QQuickItem* g = openBanners(r);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h->texts(g).contains("Clan Banners"));
  for (int n = 1; n <= 4; ++n) ASSERT_NE(h->find(QStringLiteral("banner%1").arg(n), g), nullptr);
  shot("clanBannerPicker");
  // A drag that starts on a banner scrolls and chooses nothing.
  drag("banner1", g, QPointF(0, -60));
  EXPECT_TRUE(r.got.isEmpty());
  sounds->names.clear();
  tap("banner2", g);
  ASSERT_EQ(r.got, (QList<std::optional<int>>{2}));
  EXPECT_FALSE(r.openDuringCallback) << "the banner picker closes before it reports";
  EXPECT_EQ(sounds->names, QStringList{"button"});

  // Both ways give nullopt and close the picker. They differ in sound: the close button plays
  // "button" and a tap outside is silent.
  struct Way {
    const char* name;
    std::function<void(QQuickItem*)> close;
    QStringList sounds;
  };
  const Way ways[] = {{"close button", [this](QQuickItem* p) { tap("closeBtn", p); }, {"button"}},
                      {"tap outside", [this](QQuickItem*) { tapOutside(); }, {}}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // A new recorder for each way, so the banner chosen above is not in the list that is compared.
    popupTest::Reports<std::optional<int>> none(clanFrame::group);
    QQuickItem* p = openBanners(none);
    sounds->names.clear();
    w.close(p);
    EXPECT_EQ(none.got, (QList<std::optional<int>>{std::nullopt}));
    EXPECT_EQ(clanFrame::group(), nullptr);
    EXPECT_EQ(sounds->names, w.sounds);
  }
}

TEST_F(ClanPickers, ShieldPickerShowsTheFrameItWasOpenedWithAndReportsTheShieldWithIt) {
  popupTest::Reports<std::optional<clanIcon::Pick>> r(clanIcon::group);
  QQuickItem* g = openShields(r, 7, 4);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(h->texts(g).contains("Clan Shields"));
  EXPECT_TRUE(h->texts(g).contains("Shield Frame: Sunset"));
  // All nine shields on offer are drawn in frame 4, the one passed in, so the player sees each as
  // it would look on the clan.
  for (int n = 2; n <= 10; ++n) {
    QQuickItem* circle = h->find(QStringLiteral("shield%1").arg(n), g);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->property("shieldFrame").toInt(), 4);
  }
  EXPECT_EQ(h->find("shield1", g), nullptr) << "the placeholder is never offered";
  shot("clanShieldPicker");
  tap("shield3", g);
  ASSERT_EQ(r.got.size(), 1);
  // The picker was opened with shield 7 and frame 4. Only the shield is replaced, and the frame
  // comes back with it unchanged.
  EXPECT_EQ(r.got[0], (clanIcon::Pick{3, 4}));
  EXPECT_FALSE(r.openDuringCallback);
}

TEST_F(ClanPickers, AFrameChosenInTheGradientPickerReachesTheCallerOnlyWithAShield) {
  popupTest::Reports<std::optional<clanIcon::Pick>> r(clanIcon::group);
  // With neither value given, the frame shown is Dark Grey.
  QQuickItem* g = openShields(r, std::nullopt, std::nullopt);
  EXPECT_TRUE(h->texts(g).contains("Shield Frame: Dark Grey"));
  tap("frameBar", g);
  QQuickItem* f = frame::group();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parentItem(), g) << "the gradient picker opens over the shield picker";
  popupTest::finishEntrance(f);
  // It draws the shield the picker was opened with (2 when none).
  EXPECT_TRUE(f->findChild<frame::FrameController*>()->pictureSource().contains("shield"));
  tap("circle5", f);  // Green
  EXPECT_EQ(frame::group(), nullptr);
  EXPECT_TRUE(h->texts(g).contains("Shield Frame: Green"));
  // circle5 sets frame 6, so a circle's index is not its frame number. The shields already on
  // screen are redrawn with the new frame.
  EXPECT_EQ(h->find("shield5", g)->property("shieldFrame").toInt(), 6);
  // The same frame again changes nothing.
  tap("frameBar", g);
  popupTest::finishEntrance(frame::group());
  tap("circle5", frame::group());
  EXPECT_TRUE(h->texts(g).contains("Shield Frame: Green"));
  // Choosing a frame is kept inside the shield picker, so two visits to the gradient picker have
  // told the caller nothing.
  EXPECT_TRUE(r.got.isEmpty());
  // Closing without a shield loses the frame.
  tap("closeBtn", g);
  EXPECT_EQ(r.got, (QList<std::optional<clanIcon::Pick>>{std::nullopt}));
}

TEST_F(ClanPickers, TagPickerOffersTheGivenTagsAndReportsBeforeClosing) {
  popupTest::Reports<std::optional<QString>> r(clanTagPicker::group);
  clanTagPicker::show(view(), {"Serious", "Chill", "Mature"}, r.callback());
  QQuickItem* g = clanTagPicker::group();
  popupTest::finishEntrance(g);
  const QStringList texts = h->texts(g);
  EXPECT_TRUE(texts.contains("Select Tag"));
  for (const char* t : {"Serious", "Chill", "Mature"}) EXPECT_TRUE(texts.contains(t)) << t;
  shot("clanTagPicker");
  // Options count from 0 in the order given: Serious is option0 and Chill is option1.
  tap("option1", g);
  EXPECT_EQ(r.got, (QList<std::optional<QString>>{QString("Chill")}));
  EXPECT_TRUE(r.openDuringCallback) << "the tag picker reports, then closes";
  EXPECT_EQ(clanTagPicker::group(), nullptr);

  // An empty list: only the title and the close button; the close button plays "button", a tap outside nothing.
  popupTest::Reports<std::optional<QString>> none(clanTagPicker::group);
  clanTagPicker::show(view(), {}, none.callback());
  popupTest::finishEntrance(clanTagPicker::group());
  EXPECT_EQ(h->texts(clanTagPicker::group()), QStringList{"Select Tag"});
  sounds->names.clear();
  tap("closeBtn", clanTagPicker::group());
  EXPECT_EQ(sounds->names, QStringList{"button"});
  clanTagPicker::show(view(), {"Chill"}, none.callback());
  popupTest::finishEntrance(clanTagPicker::group());
  // Cleared once the picker is open, so only the tap outside could add a sound.
  sounds->names.clear();
  tapOutside();
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_EQ(none.got, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
}

}  // namespace
