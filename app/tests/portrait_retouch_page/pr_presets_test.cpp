// The presets of the retouch page in a window, driven as a user does: saving the current photo's values
// under a name, the panel beside the preview with its green row, applying, renaming and deleting.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "page/component/common/content_dialog.h"
#include "page/component/common/info_bar.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/presets/pr_preset_name_dialog.h"
#include "portrait_retouch/page/presets/pr_preset_shelf.h"
#include "portrait_retouch/page/presets/pr_preview_preset_panel.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"
#include "pr_page_window_fixture.h"

namespace {

// Drives the page through real clicks and keys, then reads the outcome from the shelf, the panel
// and the info bars. Since the results arrive asynchronously, the tests wait for a visible effect
// before they check it.
class PrPresetsTest : public pr_test::PrPageWindowFixture {
 protected:
  void showPage() {
    show();
    settle();
  }
  // The table is read and written on the database thread: the screen changes a moment after the click.
  bool waitFor(const std::function<bool()>& shown) {
    return test_support::pumpUntil([&] {
      // Each poll moves the manual clock by zero, so waiting doesn't change the time that later
      // saves are stamped with.
      clock()->advanceBy(0);
      return shown();
    });
  }
  // Until the list read after the last change has landed.
  void listSettled() {
    // The first wait covers a read already under way. The pump then delivers queued events, which
    // may start another read, and the second wait covers that one.
    waitFor([&] { return !window->previewPane()->presetShelf()->loading(); });
    pump();
    waitFor([&] { return !window->previewPane()->presetShelf()->loading(); });
  }
  // Only a visible dialog counts, so nullptr is how the tests recognise that the dialog has
  // closed, even if the object is still a child of the window.
  PrPresetNameDialog* nameDialog() const {
    for (auto* dialog : window->findChildren<PrPresetNameDialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
  // Saves the current values under the name typed into the save dialog, submitted with Enter.
  void saveAs(const QString& typed) {
    clickOn(window->savePresetButton());
    // This assertion leaves only the helper, not the calling test.
    ASSERT_NE(nameDialog(), nullptr);
    clickOn(nameDialog()->field());
    typeText(typed);
    // Counted before Enter because a save can end in two ways: success closes the dialog, while a
    // refusal leaves it open and adds a bar. The wait below accepts either one.
    const qsizetype barsBefore = infoBars().size();
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    pump();
    waitFor([&] { return nameDialog() == nullptr || infoBars().size() > barsBefore; });
    listSettled();
  }
  // Title and content are joined with a bar sign, so an expected text that begins with "|" belongs
  // to an info bar without a title.
  QStringList infoBars() const {
    QStringList texts;
    for (InfoBar* bar : window->findChildren<InfoBar*>()) texts << bar->title() + u'|' + bar->content();
    return texts;
  }
  PrPreviewPresetPanel* panel() const { return window->previewPane()->presetPanel(); }
  QStringList listed() const {
    QStringList names;
    for (const PrPreset& preset : window->previewPane()->presetShelf()->presets()) names << preset.name;
    return names;
  }
  // Gives 0 for a name that isn't listed, so a preset must have reached the shelf before its id is
  // taken.
  std::int64_t idOf(const QString& name) const {
    for (const PrPreset& preset : window->previewPane()->presetShelf()->presets())
      if (preset.name == name) return preset.id;
    return 0;
  }
};

TEST_F(PrPresetsTest, SavingRefusesEmptyAndTakenNamesAndListsNewestFirst) {
  const auto ids = addShots({QStringLiteral("a.jpg")});
  // The sidecar is written before the page opens so that the page loads exposure 0.25 as the
  // current value. The last expectation finds that same value in the stored preset.
  writeSidecar(ids[0], {.exposure = 0.25});
  showPage();
  clickOn(window->previewPane()->toolbar()->presetsButton());
  ASSERT_TRUE(panel()->isVisible());
  EXPECT_TRUE(panel()->emptyLabel()->isVisible()) << "暂无预设";

  clickOn(window->savePresetButton());
  clickOn(nameDialog()->confirmButton());
  EXPECT_NE(nameDialog(), nullptr) << "an empty name keeps the dialog";
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|请输入预设名称")));
  clickOn(nameDialog()->cancelButton());

  // The surrounding spaces are trimmed before the name is stored. That is why the message says
  // "Warm" and why the next save, typed without spaces, collides with it.
  saveAs(QStringLiteral("  Warm "));
  EXPECT_EQ(nameDialog(), nullptr);
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|预设「Warm」保存成功")));
  saveAs(QStringLiteral("Warm"));
  EXPECT_NE(nameDialog(), nullptr) << "a taken name keeps the dialog";
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|已存在同名预设「Warm」")));
  clickOn(nameDialog()->cancelButton());
  // The manual clock stands still by itself. Without this step both presets would carry the same
  // time, and newest first would not decide their order.
  clock()->advanceBy(1);
  saveAs(QStringLiteral("warm"));  // letter case makes another name
  EXPECT_EQ(nameDialog(), nullptr);

  EXPECT_TRUE(waitFor([&] { return listed() == QStringList{QStringLiteral("warm"), QStringLiteral("Warm")}; }));
  EXPECT_FALSE(panel()->emptyLabel()->isVisible());
  const std::vector<PrPreset> stored = await(page->presetRepository().getAllPresets());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_DOUBLE_EQ(stored[0].state->exposure, 0.25);
}

TEST_F(PrPresetsTest, ApplyingKeepsTheCropAddsHistoryAndLightsTheRowUntilTheUserChangesSomething) {
  const auto ids = addShots({QStringLiteral("a.jpg")});
  // Saved through a separate repository on the page's own database before the page opens, so the
  // shelf's first read already finds it.
  await(PrPresetRepository(database(), clock()).savePreset(QStringLiteral("Bright"), PrAdjustState::initial()->copyWith({.exposure = 0.7})));
  writeSidecar(ids[0], {.contrast = 0.2, .cropLeft = 0.2, .cropRotation90 = 1});
  showPage();
  clickOn(window->previewPane()->toolbar()->presetsButton());
  const std::int64_t bright = idOf(QStringLiteral("Bright"));
  ASSERT_NE(panel()->rowOf(bright), nullptr);
  EXPECT_FALSE(panel()->rowIsActive(bright));
  // Taken before the first click so that the checks below count only the entries added by applying
  // the preset.
  const std::size_t before = historySize(ids[0]);

  clickOn(panel()->rowOf(bright));
  settle();
  EXPECT_DOUBLE_EQ(page->adjustState()->exposure, 0.7);
  // A preset replaces the adjustments instead of merging with them: "Bright" holds the initial
  // contrast, so the photo's 0.2 falls back to 0. The crop and the quarter turn stay the photo's
  // own.
  EXPECT_DOUBLE_EQ(page->adjustState()->contrast, 0);
  EXPECT_DOUBLE_EQ(page->adjustState()->cropLeft, 0.2);
  EXPECT_EQ(page->adjustState()->cropRotation90, 1);
  EXPECT_EQ(historySize(ids[0]), before + 1);
  EXPECT_TRUE(panel()->rowIsActive(bright));
  // The values are already equal to the preset's at this second click, yet it still adds a history
  // entry.
  clickOn(panel()->rowOf(bright));
  settle();
  EXPECT_EQ(historySize(ids[0]), before + 2) << "one entry each time";

  // Only the event is sent and the values remain those of the preset, so the row goes dark because
  // of the notice itself, not because of a comparison of values.
  events.emit(QString::fromLatin1(kPrParamsChangedByUser));
  pump();
  EXPECT_FALSE(panel()->rowIsActive(bright)) << "the id alone does not light the row after a change";
  settle();
}

TEST_F(PrPresetsTest, TheRowMenuRenamesAndDeletes) {
  addShots({QStringLiteral("a.jpg")});
  PrPresetRepository repository(database(), clock());
  await(repository.savePreset(QStringLiteral("One"), PrAdjustState::initial()->copyWith({.exposure = 0.1})));
  clock()->advanceBy(1);
  await(repository.savePreset(QStringLiteral("Two"), PrAdjustState::initial()->copyWith({.exposure = 0.2})));
  showPage();
  clickOn(window->previewPane()->toolbar()->presetsButton());
  // The id is taken once and used to the end, which works because a rename keeps it: the row is
  // still found after "One" has become "Uno".
  const std::int64_t one = idOf(QStringLiteral("One"));

  clickOn(panel()->rowOf(one), Qt::RightButton);
  chooseMenuItem(QStringLiteral("重命名"));
  ASSERT_NE(nameDialog(), nullptr);
  EXPECT_EQ(nameDialog()->field()->text(), QStringLiteral("One"));
  // Confirmed without a change: the check for taken names must leave out the preset being renamed,
  // or the dialog would stay open.
  clickOn(nameDialog()->confirmButton());
  EXPECT_TRUE(waitFor([&] { return nameDialog() == nullptr; })) << "its own name is accepted";
  listSettled();

  clickOn(panel()->rowOf(one), Qt::RightButton);
  chooseMenuItem(QStringLiteral("重命名"));
  clickOn(nameDialog()->field());
  // Selects the old name so that the typed text replaces it instead of being added to it.
  QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("Two"));
  clickOn(nameDialog()->confirmButton());
  EXPECT_TRUE(waitFor([&] { return infoBars().contains(QStringLiteral("|已存在同名预设「Two」")); }));
  EXPECT_NE(nameDialog(), nullptr);
  clickOn(nameDialog()->field());
  QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("Uno"));
  clickOn(nameDialog()->confirmButton());
  EXPECT_TRUE(waitFor([&] { return nameDialog() == nullptr; }));
  // The renamed preset keeps its place below "Two", so a rename doesn't count as newer in the
  // list.
  EXPECT_TRUE(waitFor([&] { return listed() == QStringList{QStringLiteral("Two"), QStringLiteral("Uno")}; }));
  listSettled();

  // Applied before it is deleted, so that the later check on the applied id proves the deletion
  // cleared it. Otherwise there would have been nothing to clear.
  clickOn(panel()->rowOf(one));  // applied: green
  settle();
  ASSERT_TRUE(panel()->rowIsActive(one));
  shoot(window.get(), QStringLiteral("pr_preset_panel.png"));
  clickOn(panel()->rowOf(one), Qt::RightButton);
  chooseMenuItem(QStringLiteral("删除"));
  ContentDialog* question = nullptr;
  // The confirmation is picked by its title among the window's visible dialogs, and its button by
  // its label, so a change to either text has to be repeated here.
  for (auto* dialog : window->findChildren<ContentDialog*>())
    if (dialog->isVisible() && dialog->title() == QStringLiteral("确认删除")) question = dialog;
  ASSERT_NE(question, nullptr);
  for (QPushButton* button : question->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("确定")) clickOn(button);
  EXPECT_TRUE(waitFor([&] { return listed() == QStringList{QStringLiteral("Two")}; }));
  EXPECT_FALSE(window->previewPane()->presetShelf()->appliedPresetId().has_value());
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|预设已删除")));
  settle();
}

}  // namespace
