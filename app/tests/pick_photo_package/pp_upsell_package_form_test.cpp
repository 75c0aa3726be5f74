// The package form over a real database, driven through the window from the package tab: "+ 添加套餐" and
// its menu, a new package typed and stored in cents, the same package opened again from its card's "编辑",
// the services (a name added twice, both removed together, a blank name adding nothing), the checks of
// saving (a blank name, a second required package without "套餐可多选", read from the database when saving),
// and the open pick page told of a project's changes only.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <optional>

#include "page/component/common/toggle_switch.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/package/pp_name_entry_dialog.h"
#include "pick_photo/page/package/pp_package_form_fields.h"
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"
#include "pick_photo_package/pp_package_section_fixture.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Drives the form from the tab that opens it. The helpers find dialogs through the topmost route
// over the window, so they see what lies in front: while a name is being asked for, the form below
// does not count as open.
class PpPackageFormTest : public PpPackageSectionFixture {
 protected:
  // The item of the "+ 添加套餐" menu, chosen with the pointer.
  void chooseAddItem(const QString& item) {
    clickThroughWindow(section->addPackageButton());
    // The menu pointer can be null until the menu has been opened, so it is tested before its
    // visibility.
    ASSERT_TRUE(settleUntil([this] { return section->addMenu() && section->addMenu()->isVisible(); }));
    ASSERT_TRUE(chooseMenuItem(section->addMenu(), item)) << item.toStdString();
  }
  // The form lying over the window, null when none is open.
  PpUpsellPackageFormDialog* openForm() const {
    DialogRoute* route = topRoute();
    // A route that has finished may still be on top for a moment. Treating it as closed keeps a
    // waiting test from picking up a form on its way out.
    if (!route || route->isFinished()) return nullptr;
    return route->findChild<PpUpsellPackageFormDialog*>();
  }
  PpUpsellPackageFormDialog* waitForForm() {
    PpUpsellPackageFormDialog* form = nullptr;
    // The condition stores the form it finds, so the pointer is filled while waiting. On a timeout
    // the failure is recorded and the result may be null, which is why callers assert on it before
    // use.
    EXPECT_TRUE(settleUntil([&] { return (form = openForm()) != nullptr && form->isVisible(); }));
    return form;
  }
  void addService(PpUpsellPackageFormDialog* form, const QString& name) {
    clickThroughWindow(form->fields()->addServiceButton());
    PpNameEntryDialog* asking = nullptr;
    // The dialog asking for the name lies on its own route above the form, so it is looked up in
    // the topmost route once that has changed.
    ASSERT_TRUE(settleUntil([&] { return topRoute() && (asking = topRoute()->findChild<PpNameEntryDialog*>()); }));
    typeThroughWindow(window.get(), name);
    clickThroughWindow(asking->confirmButton());
    // The comparison is by pointer: the same form must be in front again, with what was entered so
    // far, and not a new one.
    ASSERT_TRUE(settleUntil([&] { return openForm() == form; })) << "back at the form";
  }
  QStringList chipTexts(PpUpsellPackageFormDialog* form) const {
    QStringList texts;
    for (PpServiceChip* chip : form->fields()->serviceChips()) texts << chip->service();
    return texts;
  }
};

TEST_F(PpPackageFormTest, ANewPackageIsStoredAsTypedInCentsAndOpensAgainFromItsCard) {
  // An existing package at sort order 4 gives the new ones something to be placed behind.
  addPresetPackage(presetId, QStringLiteral("已有"), 4);
  struct Case {
    const char* count;
    const char* price;
    const char* strike;
    std::int64_t storedCount;
    std::int64_t storedCents;
    std::optional<std::int64_t> storedStrike;
    const char* countShown;  // in the form opened again
    const char* priceShown;
    const char* strikeShown;
  };
  // The strike price keeps "not given" and 0 apart in storage, though both are shown as an empty
  // box. The count does not: an empty one is stored as 0. For the price, "12.3456" is rounded to
  // 1235 cents and comes back as "12.35", and ".5" becomes 50 cents and comes back as "0.5".
  const Case cases[] = {
      {"", "12.3456", "", 0, 1235, std::nullopt, "", "12.35", ""},
      {"007", "12.", "0", 7, 1200, 0, "7", "12", ""},
      {"8", ".5", "20", 8, 50, 2000, "8", "0.5", "20"},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    bars->bars.clear();
    chooseAddItem(QStringLiteral("新建套餐"));
    PpUpsellPackageFormDialog* form = waitForForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("新建套餐"));
    // The blanks around the name are typed on purpose: the stored name must come out trimmed.
    retype(form->fields()->nameBox(), QStringLiteral("  满5赠1 "));
    retype(form->fields()->photoCountBox(), QString::fromLatin1(c.count));
    retype(form->fields()->priceBox(), QString::fromLatin1(c.price));
    retype(form->fields()->strikeBox(), QString::fromLatin1(c.strike));
    // The packages of earlier passes stay in the database, so the test counts from the present
    // number.
    const std::size_t before = stored().size();
    clickThroughWindow(form->saveButton());
    ASSERT_TRUE(settleUntil([&] { return stored().size() == before + 1 && !openForm(); }));
    // The rows come in sort order and a new package goes behind the last, so the last row is the
    // one just added.
    const PpGlobalDefaultUpsellPackage added = stored().back();
    EXPECT_EQ(added.name, QStringLiteral("满5赠1"));
    EXPECT_EQ(added.photoCount, c.storedCount);
    EXPECT_EQ(added.priceCents, c.storedCents);
    EXPECT_EQ(added.strikePriceCents, c.storedStrike);
    EXPECT_GT(added.sortOrder, 4) << "after the last package";
    ASSERT_TRUE(settleUntil([&] { return !bars->bars.empty() && bars->bars.back().content == QStringLiteral("已保存"); }));
    EXPECT_EQ(bars->bars.back().severity, InfoBarSeverity::Success);

    // The index of the last card is worked out before the helper does its own waiting. Without
    // this wait it could be taken from the old list and point at the card before the new one.
    ASSERT_TRUE(settleUntil([this] { return shownAsStored(); }));
    pickTileItem(section->tiles().size() - 1, QStringLiteral("编辑"));
    form = waitForForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("编辑套餐"));
    EXPECT_EQ(form->fields()->nameBox()->field()->text(), QStringLiteral("满5赠1"));
    EXPECT_EQ(form->fields()->photoCountBox()->field()->text(), QString::fromLatin1(c.countShown));
    EXPECT_EQ(form->fields()->priceBox()->field()->text(), QString::fromLatin1(c.priceShown));
    EXPECT_EQ(form->fields()->strikeBox()->field()->text(), QString::fromLatin1(c.strikeShown));
    retype(form->fields()->nameBox(), QStringLiteral("满10赠2"));
    clickThroughWindow(form->saveButton());
    ASSERT_TRUE(settleUntil([&] { return !openForm() && stored().back().name == QStringLiteral("满10赠2"); }));
    EXPECT_EQ(stored().size(), before + 1) << "an edit stores no second package";
    // The same id and sort order show that the edit updated the row in place and did not replace
    // it or move it to the end.
    EXPECT_EQ(stored().back().id, added.id);
    EXPECT_EQ(stored().back().sortOrder, added.sortOrder);
  }
}

TEST_F(PpPackageFormTest, ServicesAreAddedInOrderAndAnEqualPairIsRemovedTogether) {
  show();
  chooseAddItem(QStringLiteral("新建套餐"));
  PpUpsellPackageFormDialog* form = waitForForm();
  ASSERT_NE(form, nullptr);
  // Duplicates are allowed, and the order of entry is kept. The name made of blanks is confirmed
  // like the others and must still lead back to the form.
  for (const char* service : {"精修", "相框", "精修", "   "}) addService(form, QString::fromUtf8(service));
  EXPECT_EQ(chipTexts(form), (QStringList{QStringLiteral("精修"), QStringLiteral("相框"), QStringLiteral("精修")}))
      << "a blank name adds nothing";
  // Removal goes by name and not by position: the button of the third chip also takes away the
  // first, which has the same text.
  clickThroughWindow(form->fields()->serviceChips()[2]->removeButton());
  EXPECT_EQ(chipTexts(form), QStringList{QStringLiteral("相框")}) << "both equal entries go";
  retype(form->fields()->nameBox(), QStringLiteral("套餐"));
  clickThroughWindow(form->recommendedSwitch());
  EXPECT_EQ(form->recommendedText()->text(), QStringLiteral("是"));
  EXPECT_EQ(form->requiredText()->text(), QStringLiteral("否"));
  clickThroughWindow(form->saveButton());
  ASSERT_TRUE(settleUntil([&] { return stored().size() == 1; }));
  // Only what was left in the form at the time of saving is stored, so neither removed entry may
  // turn up here.
  EXPECT_EQ(stored()[0].services, QStringList{QStringLiteral("相框")});
  EXPECT_EQ(stored()[0].isRecommended, 1);
  EXPECT_EQ(stored()[0].isRequired, 0);
}

TEST_F(PpPackageFormTest, SavingChecksTheNameAndOneRequiredPackageWithoutMultiChoice) {
  // The last argument makes this package required from the start, so any other one made required
  // is the second.
  const std::int64_t requiredId = addPresetPackage(presetId, QStringLiteral("必选甲"), 0, 0, 1);
  const std::int64_t otherId = addPresetPackage(presetId, QStringLiteral("乙"), 1, 0, 0);
  struct Case {
    const char* what;
    bool multi;
    std::optional<std::int64_t> edited;  // none: a new package
    const char* name;
    bool makeRequired;
    const char* warning;  // empty: stored
  };
  // The cases share one database and run in order. The first three must store nothing, the fourth
  // saves the required package without counting it against itself, and the last leaves two
  // required packages, so a further case without multi-choice would start from a different state.
  const Case cases[] = {
      {"blank name", false, std::nullopt, "   ", false, "请填写套餐名称"},
      {"a second required one", false, std::nullopt, "丙", true, "不支持多选时仅可设一个必选套餐"},
      {"another made required", false, otherId, "乙", true, "不支持多选时仅可设一个必选套餐"},
      {"the required one itself", false, requiredId, "必选甲", true, ""},
      {"with multi-choice", true, otherId, "乙", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bars->bars.clear();
    // The section is rebuilt for each case, because the multi-choice setting is taken from the
    // preset it is shown over.
    show([&c](PpPickPreset& p) { p.upsellPackagesAllowMulti = c.multi ? 1 : 0; });
    const std::vector<PpGlobalDefaultUpsellPackage> before = stored();
    if (c.edited) {
      // Cards and rows have the same order, so the position of the row serves as the index of the
      // card. The helper checks that they agree before it clicks.
      const auto at = std::find_if(before.begin(), before.end(), [&c](const auto& p) { return p.id == *c.edited; });
      pickTileItem(static_cast<std::size_t>(at - before.begin()), QStringLiteral("编辑"));
    } else {
      chooseAddItem(QStringLiteral("新建套餐"));
    }
    PpUpsellPackageFormDialog* form = waitForForm();
    ASSERT_NE(form, nullptr);
    retype(form->fields()->nameBox(), QString::fromUtf8(c.name));
    // The switch is clicked only if it differs from the wanted state. When the required package
    // itself is edited it is already on, and a click would turn it off.
    if (c.makeRequired != form->requiredSwitch()->isChecked()) clickThroughWindow(form->requiredSwitch());
    clickThroughWindow(form->saveButton());
    // An empty warning text marks a case that is expected to be stored.
    if (*c.warning) {
      ASSERT_TRUE(settleUntil([&] { return warned(QString::fromUtf8(c.warning)); }));
      EXPECT_EQ(openForm(), form) << "the form stays open";
      // Whole rows are compared, so a change to any compared field of any package would show, not
      // just an added row.
      EXPECT_EQ(stored(), before);
      // The form has to be closed before the next case replaces the section behind it.
      QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
      ASSERT_TRUE(settleUntil([&] { return !openForm(); }));
      EXPECT_EQ(stored(), before) << "Escape stores nothing";
    } else {
      ASSERT_TRUE(settleUntil([&] { return !openForm(); }));
      const std::vector<PpGlobalDefaultUpsellPackage> after = stored();
      // Both cases that store something edit an existing package, so the id is set here. A new
      // package expected to be stored would have to be looked up in another way.
      const auto edited = std::find_if(after.begin(), after.end(), [&c](const auto& p) { return p.id == *c.edited; });
      ASSERT_NE(edited, after.end());
      EXPECT_EQ(edited->isRequired, c.makeRequired ? 1 : 0);
    }
  }
}

TEST_F(PpPackageFormTest, TheRequiredCheckReadsTheDatabaseWhenSaving) {
  const std::int64_t otherId = addPresetPackage(presetId, QStringLiteral("乙"), 0, 0, 0);
  show([](PpPickPreset& p) { p.upsellPackagesAllowMulti = 0; });
  chooseAddItem(QStringLiteral("新建套餐"));
  PpUpsellPackageFormDialog* form = waitForForm();
  ASSERT_NE(form, nullptr);
  retype(form->fields()->nameBox(), QStringLiteral("丙"));
  clickThroughWindow(form->requiredSwitch());
  // The flag is set behind the section's back, after the form was opened. The list in memory still
  // says that nothing is required, so a check against that list would let the save through.
  exec(QStringLiteral("UPDATE pp_global_default_upsell_package SET is_required = 1 WHERE id = %1").arg(otherId));
  clickThroughWindow(form->saveButton());
  ASSERT_TRUE(settleUntil([this] { return warned(QStringLiteral("不支持多选时仅可设一个必选套餐")); }));
  // The one row is 乙, so the refused package was not written.
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(PpPackageFormTest, OnlyAProjectsChangesReachItsPickPage) {
  const std::int64_t projectId = addProject(QStringLiteral("婚礼"));
  struct Case {
    const char* what;
    bool project;
  };
  for (const Case& c : {Case{"preset", false}, Case{"project", true}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::int64_t> told;
    section.reset();
    // The section is built by hand because the fixture's own helper passes no such callback and
    // knows presets only.
    PpPackageSectionDeps deps{.onChanged = [] {},
                              .view = bars,
                              .packagesChanged = [&told](std::int64_t id) -> QCoro::Task<> {
                                told.push_back(id);
                                // The return makes the lambda a coroutine, as the callback's task
                                // type requires, though it waits for nothing.
                                co_return;
                              }};
    if (c.project) {
      auto settings = std::make_shared<PpProjectSettings>();
      settings->projectId = projectId;
      settings->upsellEnabled = 1;
      section = PpPackageSettingsSection::forProject(database(), settings, std::move(deps));
    } else {
      preset = std::make_shared<PpPickPreset>();
      preset->id = presetId;
      preset->upsellEnabled = 1;
      section = PpPackageSettingsSection::forPickPreset(database(), preset, std::move(deps));
    }
    section->setParent(window.get());
    section->setGeometry(20, 20, 700, 820);
    section->show();
    ASSERT_TRUE(settleUntil([this] { return !section->isLoading(); }));
    chooseAddItem(QStringLiteral("新建套餐"));
    PpUpsellPackageFormDialog* form = waitForForm();
    ASSERT_NE(form, nullptr);
    retype(form->fields()->nameBox(), QStringLiteral("甲"));
    clickThroughWindow(form->saveButton());
    // The card appears after the save has gone through, and a project or preset without packages
    // makes the first card an unmistakable sign of it.
    ASSERT_TRUE(settleUntil([this] { return section->tiles().size() == 1; }));
    // The one package is not required, so this click is accepted whichever state the box is in.
    clickThroughWindow(section->multiChoiceBox());
    settlePosted();
    // The project's id is expected twice, once for the saved package and once for the multi-choice
    // setting. A preset does the same two steps and must report nothing.
    const std::vector<std::int64_t> expected =
        c.project ? std::vector<std::int64_t>{projectId, projectId} : std::vector<std::int64_t>{};
    EXPECT_EQ(told, expected) << "after the save and after 套餐可多选";
    // The callback held by the section refers to a list that lives for one pass only, so the
    // section has to go before that list does.
    section.reset();
  }
}

}  // namespace
}  // namespace pp_settings_test
