// The package tab of the pick settings over a real database, driven through the window: the base quota and
// the per-photo price as typed and as shown again, the upsell switch and what it hides, the ring, the empty
// note and the cards, the rules of required packages and of "套餐可多选", toggles and deletion of a card, and
// the tab in the project settings dialog storing its fields.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

#include "page/component/common/progress_ring.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/package/pp_upsell_package_tile.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo_package/pp_package_section_fixture.h"
#include "support/database_hold.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

using PpPackageSectionTest = PpPackageSectionFixture;

// The boxes are driven by real key presses and write straight into the preset that the fixture
// shares with the section, so no save step comes between typing and the checks.
TEST_F(PpPackageSectionTest, TheBaseQuotaAndThePerPhotoPriceAreStoredAsTyped) {
  struct Case {
    const char* typed;
    std::optional<std::int64_t> count;
  };
  show();
  // Order matters here: the empty text follows "0", so the quota has to go from 0 to no value. An
  // emptied box means that no quota is set, which is not the same as a quota of zero.
  for (const Case& c : {Case{"007", 7}, Case{"0", 0}, Case{"", std::nullopt}}) {
    SCOPED_TRACE(c.typed);
    retype(section->baseCountBox(), QString::fromLatin1(c.typed));
    EXPECT_EQ(preset->baseSelectableCount, c.count);
  }
  struct Price {
    const char* typed;
    std::int64_t cents;
  };
  // Prices are held in whole cents and rounded to the nearest one: "0.125" is 12.5 cents and
  // becomes 13, "12.3456" is 1234.56 cents and becomes 1235. A trailing point is accepted, and an
  // emptied box gives 0, unlike the quota, which becomes unset.
  for (const Price& c : {Price{"12.", 1200}, Price{"0.125", 13}, Price{"", 0}, Price{"12.3456", 1235}}) {
    SCOPED_TRACE(c.typed);
    retype(section->perPhotoBox(), QString::fromLatin1(c.typed));
    EXPECT_EQ(preset->upsellPerPhotoExtra, c.cents);
  }
  // One retype sends several key presses, so the test asks for some reports of change and does not
  // pin their number.
  EXPECT_GT(changes, 0);
  // Shown again: the quota as a number, the price in yuan and nothing below a cent.
  struct Shown {
    std::optional<std::int64_t> count;
    std::int64_t cents;
    const char* countText;
    const char* priceText;
  };
  // The two boxes treat zero differently: a quota of 0 is shown as "0" and an unset one as empty,
  // while a price of 0 leaves its box empty. Trailing zeros are dropped too, so 1250 cents reads
  // "12.5" and 1200 reads "12".
  for (const Shown& c : {Shown{7, 1250, "7", "12.5"}, Shown{std::nullopt, 0, "", ""}, Shown{0, 1200, "0", "12"}}) {
    SCOPED_TRACE(c.priceText);
    // The values are set on a fresh preset before the section is built over it, so the texts
    // checked below come from the section's own first fill and not from typing.
    show([&c](PpPickPreset& p) {
      p.baseSelectableCount = c.count;
      p.upsellPerPhotoExtra = c.cents;
    });
    EXPECT_EQ(section->baseCountBox()->field()->text(), QString::fromLatin1(c.countText));
    EXPECT_EQ(section->perPhotoBox()->field()->text(), QString::fromLatin1(c.priceText));
  }
}

TEST_F(PpPackageSectionTest, TheUpsellSwitchHidesItsPanelAndTheListShowsRingNoteOrCards) {
  {
    test_support::DatabaseHold hold(database());  // the packages cannot arrive before it is let go
    // The second argument skips the fixture's wait for the packages. With the database held, that
    // wait could not succeed.
    show([](PpPickPreset& p) { p.upsellEnabled = 0; }, false);
    settlePosted();
    EXPECT_FALSE(section->upsellPanel()->isVisible());
    EXPECT_EQ(section->upsellState()->text(), QStringLiteral("已关闭"));
    EXPECT_TRUE(section->isLoading());
    ASSERT_NE(section->loadingRing(), nullptr) << "loading at first";
  }
  // The hold ended with the block above, so the load can now finish.
  ASSERT_TRUE(settleUntil([this] { return !section->isLoading(); }));
  EXPECT_EQ(section->loadingRing(), nullptr);
  clickThroughWindow(section->upsellSwitch());
  EXPECT_EQ(preset->upsellEnabled, 1);
  // This is the first section of the test and the counter is not reset by showing, so exactly 1
  // also proves that loading the packages reports no change.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(section->upsellPanel()->isVisible());
  EXPECT_EQ(section->upsellState()->text(), QStringLiteral("已开启"));
  ASSERT_NE(section->emptyNote(), nullptr);
  EXPECT_TRUE(section->emptyNote()->isVisible());
  EXPECT_EQ(section->emptyNote()->text(), QStringLiteral("暂无套餐，请添加"));

  // The third argument is the sort order. The rows are inserted in the reverse of it, so a list in
  // insertion order would fail the checks below.
  addPresetPackage(presetId, QStringLiteral("加五张"), 1);
  addPresetPackage(presetId, QStringLiteral("十张精修"), 0);
  // Rows written directly to the database are picked up by building the section anew.
  show();
  ASSERT_EQ(section->tiles().size(), 2u);
  EXPECT_EQ(section->tiles()[0]->nameLabel()->text(), QStringLiteral("十张精修")) << "in sort order";
  EXPECT_EQ(section->tiles()[1]->nameLabel()->text(), QStringLiteral("加五张"));
  EXPECT_EQ(section->emptyNote(), nullptr);
}

TEST_F(PpPackageSectionTest, ASecondRequiredPackageNeedsMultiChoiceAndMultiChoiceStaysWithTwo) {
  // The last argument marks a package as required: 甲 starts required and 乙 does not.
  addPresetPackage(presetId, QStringLiteral("甲"), 0, 0, 1);
  addPresetPackage(presetId, QStringLiteral("乙"), 1, 0, 0);
  show([](PpPickPreset& p) { p.upsellPackagesAllowMulti = 0; });
  pickTileItem(1, QStringLiteral("设为必选"));
  ASSERT_TRUE(settleUntil([this] { return warned(QStringLiteral("不支持多选时仅可设一个必选套餐")); }));
  // The refusal must leave the row untouched, not merely show a warning.
  EXPECT_EQ(stored()[1].isRequired, 0);

  pickTileItem(0, QStringLiteral("取消必选"));
  // Row and list are both awaited, because the card is redrawn from the list only after the write,
  // and the next steps use the cards.
  ASSERT_TRUE(settleUntil([this] { return stored()[0].isRequired == 0 && section->tiles().size() == 2 &&
                                          section->packages()[0].isRequired == 0; }))
      << "clearing is always allowed";

  clickThroughWindow(section->multiChoiceBox());
  EXPECT_EQ(preset->upsellPackagesAllowMulti, 1);
  // With multi-choice now on, the request refused above goes through for both cards, which sets up
  // two required packages for the next check.
  pickTileItem(0, QStringLiteral("设为必选"));
  pickTileItem(1, QStringLiteral("设为必选"));
  ASSERT_TRUE(settleUntil([this] { return section->packages().size() == 2 && section->packages()[0].isRequired == 1 &&
                                          section->packages()[1].isRequired == 1; }));
  // The warning check looks at the last bar alone. Emptying the list means that a match can only
  // come from the click below.
  bars->bars.clear();
  // A refused click must not count as a change, so the counter is compared with its value before
  // the click.
  const int before = changes;
  clickThroughWindow(section->multiChoiceBox());
  EXPECT_TRUE(warned(QStringLiteral("存在多个必选套餐时，不可关闭套餐多选")));
  EXPECT_EQ(preset->upsellPackagesAllowMulti, 1);
  EXPECT_TRUE(section->multiChoiceBox()->isChecked()) << "the box shows the kept value";
  EXPECT_EQ(changes, before);

  pickTileItem(1, QStringLiteral("取消必选"));
  // The click below is accepted only with at most one required package, so the section's own list
  // must first show that 乙 was cleared.
  ASSERT_TRUE(settleUntil([this] { return section->packages().size() == 2 && section->packages()[1].isRequired == 0; }));
  clickThroughWindow(section->multiChoiceBox());
  EXPECT_EQ(preset->upsellPackagesAllowMulti, 0) << "with one required package it may be cleared";
}

TEST_F(PpPackageSectionTest, RecommendingAndDeletingAfterTheQuestion) {
  addPresetPackage(presetId, QStringLiteral("甲"), 0);
  addPresetPackage(presetId, QStringLiteral("乙"), 1);
  show();
  pickTileItem(1, QStringLiteral("设为推荐"));
  // The stored flag and the badge are awaited together, since the badge appears once the list has
  // been refreshed.
  ASSERT_TRUE(settleUntil([this] { return stored()[1].isRecommended == 1 && section->tiles().size() == 2 &&
                                          section->tiles()[1]->recommendedBadge() != nullptr; }));
  // The declining answer comes first. The second pass can ask about 甲 again at the same position
  // only if declining left that package in place.
  for (const char* answer : {"再想想", "确定"}) {
    SCOPED_TRACE(answer);
    pickTileItem(0, QStringLiteral("删除"));
    ASSERT_TRUE(settleUntil([this] { return topShows(QStringLiteral("确定删除「甲」？")); }));
    clickThroughWindow(topButton(QString::fromUtf8(answer)));
    settlePosted();
  }
  ASSERT_TRUE(settleUntil([this] { return stored().size() == 1 && section->tiles().size() == 1; }));
  EXPECT_EQ(stored()[0].name, QStringLiteral("乙"));
  EXPECT_EQ(section->tiles()[0]->nameLabel()->text(), QStringLiteral("乙"));
}

TEST_F(PpPackageSectionTest, TheProjectSettingsDialogStoresTheTabsFields) {
  const std::int64_t projectId = addProject(QStringLiteral("婚礼"));
  PpSettingDialog* dialog = openLoadedProjectSettings(projectId);
  ASSERT_NE(dialog, nullptr);
  // The package tab is the third one, counted from 0.
  clickThroughWindow(dialog->tabBar()->tab(2));
  ASSERT_NE(dialog->packageSection(), nullptr);
  retype(dialog->packageSection()->baseCountBox(), QStringLiteral("30"));
  PpSettingsRepository repository(database());
  // No save button is pressed: the typed quota reaches the database by itself. That happens some
  // time after the key presses, so the settings are read again until 30 appears.
  EXPECT_TRUE(settleUntil([&] { return await(repository.getProjectSettings(projectId))->baseSelectableCount == 30; }));
}

}  // namespace
}  // namespace pp_settings_test
