// The pick preset manager over a real database, driven through its window: the list and its menus by the
// number of presets and the default, making a preset the default, deleting (asked first, the selection
// falling back to the default on the basic tab), new presets and their name check, the selection and its
// tab, the sliding editor, and the edits of the selected preset as stored.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/view_util_loading.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_sql.h"
#include "pick_photo/page/presets/pp_new_preset_dialog.h"
#include "pick_photo/page/presets/pp_pick_preset_editor.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/presets/pp_pick_preset_row.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo_settings/pp_settings_window_fixture.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Clicks and keys go through the shown window as a user's would, while results are read twice:
// from the dialog's widgets and, through a repository of its own, from the database. The dialog
// loads and saves asynchronously, so a check after an action mostly waits with settleUntil.
class PpPickPresetManagerTest : public PpSettingsWindowFixture {
 protected:
  // Opens the manager and waits until it shows a selected preset (or, with `edits` false, a while).
  void open(bool edits = true) {
    // The same recorder is passed as the dialog's view, so warned() can look up the bars it
    // showed.
    PpPickPresetManagerDialog::open(window.get(), PpPickPresetManagerDeps{.database = database(), .view = bars, .pickPng = {}});
    settlePosted();
    if (edits) {
      // A failed assertion in this helper returns from the helper only; the test goes on with its
      // next line.
      ASSERT_TRUE(settleUntil([this] { return manager() && manager()->editor() != nullptr; }));
      settleSlide();
    }
  }
  // Counts a visible dialog only, so one that is hidden but still a child of the window reads as
  // closed. Tests wait for null here before they open the manager again.
  PpPickPresetManagerDialog* manager() const {
    for (auto* found : window->findChildren<PpPickPresetManagerDialog*>())
      if (found->isVisible()) return found;
    return nullptr;
  }
  void settleSlide() {
    // The editor is looked up anew on each poll, because choosing another preset replaces it.
    ASSERT_TRUE(settleUntil([this] { return manager()->editor() && !manager()->editor()->isSliding(); }));
  }
  PpPickPresetRow* row(const QString& name, int nth = 0) const {
    // `nth` goes down only on a matching name, as && skips the decrement otherwise. With two rows
    // of the same name and nth = 1, the first compares 1 with 0 and leaves nth at 0, and the
    // second is returned.
    for (PpPickPresetRow* shown : manager()->rows())
      if (shown->data().name == name && nth-- == 0) return shown;
    return nullptr;
  }
  QStringList rowNames() const {
    QStringList names;
    for (PpPickPresetRow* shown : manager()->rows()) names << shown->data().name;
    return names;
  }
  // Right-clicks the row through the window and lists its open menu.
  QStringList menuOf(PpPickPresetRow* target) {
    clickThroughWindow(target, Qt::RightButton);
    // A menu that never opens gives an empty list, which differs from the expected menus of the
    // rows that tests click.
    if (!settleUntil([target] { return target->openMenu() && target->openMenu()->isVisible(); })) return {};
    QStringList texts;
    for (QAction* action : target->openMenu()->actions()) texts << action->text();
    return texts;
  }
  // Opens the row's menu and clicks the item where the menu shows it.
  void pickMenuItem(PpPickPresetRow* target, const QString& item) {
    ASSERT_TRUE(menuOf(target).contains(item));
    QMenu* menu = target->openMenu();
    for (QAction* action : menu->actions()) {
      if (action->text() != item) continue;
      // The menu is a window of its own, so the click goes to its handle, at a point in the menu's
      // coordinates. Returning right after it matters: the click may close the menu whose actions
      // are being walked.
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
      settlePosted();
      return;
    }
  }
  std::vector<PpPickPreset> storedPresets() {
    // A repository made for this one read shows what is in the database rather than what the
    // dialog holds.
    PpSettingsRepository repository(database());
    return await(repository.listPickPresets());
  }
  std::optional<PpPickPreset> storedPreset(std::int64_t id) {
    PpSettingsRepository repository(database());
    return await(repository.getPickPreset(id));
  }
  bool storedSoon(std::int64_t id, const std::function<bool(const PpPickPreset&)>& holds) {
    // The dialog's write ends some time after the click, so the row is read again until it fits; a
    // missing preset counts as not fitting yet.
    return settleUntil([&] {
      const auto preset = storedPreset(id);
      return preset && holds(*preset);
    });
  }
  PpNewPresetDialog* nameDialog() const { return manager() ? manager()->newPresetDialog() : nullptr; }
  bool warned(const QString& text) const {
    // Looks at all bars recorded so far in the test, not just the latest one.
    for (const InfoBarOptions& bar : bars->bars)
      if (bar.content == text && bar.severity == InfoBarSeverity::Warning) return true;
    return false;
  }
};

TEST_F(PpPickPresetManagerTest, OpensOnTheDefaultPresetAndWaitsWithoutAny) {
  // Without presets no editor appears, so the usual wait for one would fail.
  open(false);
  ASSERT_TRUE(settleUntil([this] { return manager() && !manager()->isLoading(); }));
  // Leaves time for an editor to turn up wrongly before the checks that there is none.
  QTest::qWait(100);
  // The height belongs to the dialog frame around the manager, which is its parent widget.
  auto* frame = qobject_cast<CommonDialog*>(manager()->parentWidget());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(manager()->editor(), nullptr) << "no preset: nothing to edit";
  ASSERT_NE(manager()->loadingRing(), nullptr);
  EXPECT_TRUE(manager()->loadingRing()->isVisible());
  EXPECT_EQ(frame->height(), PpPickPresetManagerDialog::kWaitingHeight);
  EXPECT_EQ(manager()->header()->titleLabel()->text(), QStringLiteral("选片预设"));
  EXPECT_TRUE(manager()->header()->questionMark()->toolTip().contains(QStringLiteral("·至少保留一个预设")));
  clickThroughWindow(manager()->header()->closeButton());
  // The first manager must be gone before the second opens, or manager() could still find the one
  // that loaded no presets.
  ASSERT_TRUE(settleUntil([this] { return manager() == nullptr; }));

  addPreset(QStringLiteral("婚礼"));
  // The default is stored second on purpose: seeing it first in the list then shows the ordering
  // by default, not the order of insertion.
  const std::int64_t preferred = addPreset(QStringLiteral("写真"), 1);
  open();
  // The earlier frame belonged to the closed manager, so the pointer is taken again.
  frame = qobject_cast<CommonDialog*>(manager()->parentWidget());
  EXPECT_EQ(frame->height(), PpPickPresetManagerDialog::kEditingHeight);
  EXPECT_EQ(manager()->loadingRing(), nullptr);
  EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("写真"), QStringLiteral("婚礼")})) << "the default first";
  EXPECT_EQ(manager()->editor()->presetId(), preferred);
  EXPECT_EQ(manager()->editor()->objectName(), QString::number(preferred));
  EXPECT_NE(manager()->editor()->tabStack()->widget(0)->findChild<QWidget*>(
                QStringLiteral("pp_pick_basic_%1").arg(preferred)),
            nullptr);
  EXPECT_TRUE(row(QStringLiteral("写真"))->data().selected);
  ASSERT_NE(row(QStringLiteral("写真"))->defaultMark(), nullptr);
  EXPECT_TRUE(row(QStringLiteral("写真"))->defaultMark()->isVisible());
  EXPECT_EQ(row(QStringLiteral("婚礼"))->defaultMark(), nullptr);
  // The selected row is tinted green, the other one is not.
  const QImage shown = row(QStringLiteral("写真"))->grab().toImage();
  const QImage other = row(QStringLiteral("婚礼"))->grab().toImage();
  // Both rows are sampled at the same relative place, 4 pixels from the right edge at half height.
  // The tinted one needs green more than 10 above red, as 240 against 220 would give; the plain
  // one may differ by 5 at most.
  const QColor selectedTint = shown.pixelColor(shown.width() - 4, shown.height() / 2);
  const QColor plainTint = other.pixelColor(other.width() - 4, other.height() / 2);
  EXPECT_GT(selectedTint.green(), selectedTint.red() + 10);
  EXPECT_LT(std::abs(plainTint.green() - plainTint.red()), 6);
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(settleUntil([this] { return manager() == nullptr; })) << "Esc closes the manager";
}

TEST_F(PpPickPresetManagerTest, MenusFollowTheNumberOfPresetsAndTheDefault) {
  struct Case {
    const char* name;
    // When false, the default is the only preset and `otherMenu` is not looked at.
    bool second;
    QStringList defaultMenu;
    QStringList otherMenu;
  };
  const Case cases[] = {
      {"only the default", false, {QStringLiteral("编辑")}, {}},
      {"two presets", true, {QStringLiteral("编辑")},
       {QStringLiteral("设为默认"), QStringLiteral("编辑"), QStringLiteral("删除")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one database, so the presets of the case before are removed first;
    // otherwise a second default and extra rows would change the menus. The 0 merely satisfies the
    // return type that write expects.
    write([](SqliteConnection& db) -> std::int64_t {
      db.execute("DELETE FROM pp_pick_presets");
      return 0;
    });
    addPreset(QStringLiteral("默认"), 1);
    if (c.second) addPreset(QStringLiteral("外景"));
    open();
    EXPECT_EQ(menuOf(row(QStringLiteral("默认"))), c.defaultMenu);
    // Escape goes to the menu itself, as the same key sent to the window closes the manager. The
    // wait that follows makes sure no open popup takes the next click.
    QTest::keyClick(row(QStringLiteral("默认"))->openMenu(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([this] { return row(QStringLiteral("默认"))->openMenu() == nullptr; }));
    if (c.second) {
      EXPECT_EQ(menuOf(row(QStringLiteral("外景"))), c.otherMenu);
      QTest::keyClick(row(QStringLiteral("外景"))->openMenu(), Qt::Key_Escape);
      ASSERT_TRUE(settleUntil([this] { return row(QStringLiteral("外景"))->openMenu() == nullptr; }));
    }
    clickThroughWindow(manager()->header()->closeButton());
    ASSERT_TRUE(settleUntil([this] { return manager() == nullptr; }));
  }
}

TEST_F(PpPickPresetManagerTest, MakingADefaultMovesItFirstAndLaterEditsKeepOneDefault) {
  const std::int64_t former = addPreset(QStringLiteral("默认"), 1);
  const std::int64_t chosen = addPreset(QStringLiteral("外景"));
  open();
  // The former default is selected because the manager opens on it, which is what the later check
  // of the selection rests on.
  ASSERT_EQ(manager()->selected()->id, former);
  pickMenuItem(row(QStringLiteral("外景")), QStringLiteral("设为默认"));
  // The list changes after the write has gone through, so its new first row is the sign that the
  // marks may be checked.
  ASSERT_TRUE(settleUntil([this] { return rowNames().front() == QStringLiteral("外景"); }));
  EXPECT_NE(row(QStringLiteral("外景"))->defaultMark(), nullptr);
  EXPECT_EQ(row(QStringLiteral("默认"))->defaultMark(), nullptr);
  EXPECT_EQ(manager()->selected()->id, former) << "the selection stays by id";
  // Having lost the default, the row offers the full menu of an ordinary preset, deleting
  // included.
  EXPECT_EQ(menuOf(row(QStringLiteral("默认"))),
            (QStringList{QStringLiteral("设为默认"), QStringLiteral("编辑"), QStringLiteral("删除")}));
  QTest::keyClick(row(QStringLiteral("默认"))->openMenu(), Qt::Key_Escape);
  settlePosted();

  // An edit of the former default, still selected, writes its whole row: not its old default mark.
  clickThroughWindow(manager()->editor()->basicColumn()->toggle(PpPickOptionField::Remark));
  EXPECT_TRUE(storedSoon(former, [](const PpPickPreset& p) { return p.statusRemark == 1; }));
  // Read after the wait above has seen the edit stored, so these values come from the row as the
  // edit left it.
  EXPECT_EQ(storedPreset(former)->isDefault, 0);
  EXPECT_EQ(storedPreset(chosen)->isDefault, 1);
}

TEST_F(PpPickPresetManagerTest, DeletingAsksFirstAndTheDefaultTakesOverOnTheBasicTab) {
  const std::int64_t kept = addPreset(QStringLiteral("默认"), 1);
  const std::int64_t doomed = addPreset(QStringLiteral("外景"));
  // Gives the preset a package, so the empty table at the end shows a deletion and not just that
  // there was nothing to delete.
  addPresetPackage(doomed, QStringLiteral("十张精修"), 0);
  open();
  clickThroughWindow(row(QStringLiteral("外景")));
  settleSlide();
  ASSERT_EQ(manager()->selected()->id, doomed);
  // Leaves the basic tab, so that index 0 after the deletion can come only from a reset.
  clickThroughWindow(manager()->editor()->tabBar()->tab(2));
  ASSERT_EQ(manager()->editor()->tabStack()->currentIndex(), 2);

  // The first round declines and the second confirms. The second needs the row and its menu again,
  // so a deletion carried out despite the first answer would not get through.
  for (const char* answer : {"再想想", "确定"}) {
    SCOPED_TRACE(answer);
    pickMenuItem(row(QStringLiteral("外景")), QStringLiteral("删除"));
    // The question names the preset and says that its default packages go too; its button is
    // looked up once the text is on top.
    ASSERT_TRUE(settleUntil([this] { return topShows(QStringLiteral("确定删除「外景」？其下默认套餐一并删除。")); }));
    clickThroughWindow(topButton(QString::fromUtf8(answer)));
    settlePosted();
  }
  // The steps follow each other in time: the row leaves the database, the selection falls back,
  // then the new editor slides in. Checking the editor earlier could meet the deleted preset's
  // one.
  ASSERT_TRUE(settleUntil([&] { return storedPresets().size() == 1; }));
  ASSERT_TRUE(settleUntil([&] { return manager()->selected()->id == kept; }));
  settleSlide();
  EXPECT_EQ(rowNames(), QStringList{QStringLiteral("默认")});
  EXPECT_EQ(manager()->editor()->presetId(), kept);
  EXPECT_EQ(manager()->tabIndex(), 0);
  EXPECT_EQ(manager()->editor()->tabStack()->currentIndex(), 0);
  EXPECT_EQ(manager()->editor()->tabBar()->selectedIndex(), 0);
  EXPECT_EQ(count(QStringLiteral("pp_global_default_upsell_package")), 0) << "its default packages went with it";
}

TEST_F(PpPickPresetManagerTest, NewPresetsNeedANameAndMayRepeatOne) {
  addPreset(QStringLiteral("默认"), 1);
  open();
  // Moves off the basic tab first, so index 0 after creating shows that the new preset does not
  // inherit the tab.
  clickThroughWindow(manager()->editor()->tabBar()->tab(1));
  clickThroughWindow(manager()->newPresetButton());
  // Keys typed through the window go to the field with the focus, so typing before the name box
  // has it would be lost to another widget.
  ASSERT_TRUE(settleUntil([this] { return nameDialog() && nameDialog()->nameBox()->field()->hasFocus(); }));
  EXPECT_EQ(nameDialog()->nameBox()->field()->placeholderText(), QStringLiteral("预设名称"));
  typeThroughWindow(window.get(), QStringLiteral("   "));
  clickThroughWindow(nameDialog()->createButton());
  // Leaves time for a wrongly accepted name to be stored before the presets are counted.
  QTest::qWait(100);
  EXPECT_TRUE(warned(QStringLiteral("请输入名称")));
  ASSERT_NE(nameDialog(), nullptr) << "a blank name keeps the dialog open";
  EXPECT_EQ(storedPresets().size(), 1u);

  // No step here clears the three spaces typed before, so the stored name also shows the trimming.
  typeThroughWindow(window.get(), QStringLiteral("默认"));
  clickThroughWindow(nameDialog()->createButton());
  // The database and the list are awaited together, as the row count on screen can lag behind the
  // insert.
  ASSERT_TRUE(settleUntil([this] { return storedPresets().size() == 2 && manager()->rows().size() == 2; }));
  ASSERT_TRUE(settleUntil([this] { return nameDialog() == nullptr; }));
  const std::vector<PpPickPreset> presets = storedPresets();
  // Index 1 is the new preset, because the default comes first in the list.
  EXPECT_EQ(presets[1].name, QStringLiteral("默认")) << "trimmed, and equal names are allowed";
  EXPECT_EQ(presets[1].isDefault, 0);
  EXPECT_EQ(manager()->selected()->id, presets[1].id) << "the new preset is selected";
  settleSlide();
  EXPECT_EQ(manager()->editor()->presetId(), presets[1].id);
  EXPECT_EQ(manager()->editor()->tabStack()->currentIndex(), 0);
  // Both presets carry the same name, so the second match is asked for: nth = 1 is the new one.
  EXPECT_TRUE(row(QStringLiteral("默认"), 1)->data().selected);

  // "取消" closes the dialog and makes nothing.
  clickThroughWindow(manager()->newPresetButton());
  // The dialog opened before has already been seen to close, so this finds a new one.
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  typeThroughWindow(window.get(), QStringLiteral("人像"));
  clickThroughWindow(nameDialog()->cancelButton());
  ASSERT_TRUE(settleUntil([this] { return nameDialog() == nullptr; }));
  EXPECT_EQ(storedPresets().size(), 2u);
}

TEST_F(PpPickPresetManagerTest, SelectingAnotherPresetSlidesItsEditorInOnTheBasicTab) {
  addPreset(QStringLiteral("默认"), 1);
  const std::int64_t other = addPreset(QStringLiteral("外景"));
  open();
  clickThroughWindow(manager()->editor()->tabBar()->tab(1));
  // A click on the row already selected must be no change of selection; rebuilding the editor
  // would show up as a return to tab 0.
  clickThroughWindow(row(QStringLiteral("默认")));
  EXPECT_EQ(manager()->editor()->tabStack()->currentIndex(), 1) << "the selected one clicked again keeps its tab";

  // A QPointer turns null when its widget is deleted, so the check below holds whether the old
  // editor was hidden or already destroyed.
  QPointer<PpPickPresetEditor> before = manager()->editor();
  clickThroughWindow(row(QStringLiteral("外景")));
  PpPickPresetEditor* editor = manager()->editor();
  ASSERT_NE(editor, before.data());
  EXPECT_TRUE(before.isNull() || !before->isVisible()) << "the old editor goes at once";
  EXPECT_EQ(editor->presetId(), other);
  EXPECT_EQ(editor->tabStack()->currentIndex(), 0);
  // Checked straight after the click: a wait placed above would let the slide end, and both this
  // and the position check would fail.
  EXPECT_TRUE(editor->isSliding());
  EXPECT_GT(editor->y(), 0) << "it starts below its place";
  settleSlide();
  EXPECT_EQ(editor->y(), 0);
  // At rest the editor fills its parent from top to bottom.
  EXPECT_EQ(editor->height(), editor->parentWidget()->height());

  // Another tab is chosen first, so that a rebuilt editor would be noticed by its tab as well as
  // by its address.
  clickThroughWindow(editor->tabBar()->tab(2));
  pickMenuItem(row(QStringLiteral("外景")), QStringLiteral("编辑"));
  EXPECT_EQ(manager()->editor(), editor) << "\"编辑\" on the selected preset keeps its editor and tab";
  EXPECT_EQ(editor->tabStack()->currentIndex(), 2);
}

TEST_F(PpPickPresetManagerTest, EditsStoreTheSelectedPresetAndEliminationModeAsksNothing) {
  addPreset(QStringLiteral("默认"), 1);
  const std::int64_t edited = addPreset(QStringLiteral("外景"));
  // Sets both fields directly, before the manager reads them, so the elimination row is shown and
  // its switch starts off whatever values addPreset stores.
  write([edited](SqliteConnection& db) -> std::int64_t {
    return pp_sql::runWithId(db, "UPDATE pp_pick_presets SET pick_mode = 0, is_pass_mode = 0 WHERE id = ?", edited);
  });
  open();
  clickThroughWindow(row(QStringLiteral("外景")));
  settleSlide();
  PpPickOptionsColumn* column = manager()->editor()->basicColumn();
  ASSERT_TRUE(column->row(PpPickOptionField::PassMode)->isVisible());
  clickThroughWindow(column->toggle(PpPickOptionField::PassMode));
  EXPECT_TRUE(storedSoon(edited, [](const PpPickPreset& p) { return p.isPassMode == 1; }));
  // The one dialog counted is the manager itself. In a project's settings the same switch asks for
  // confirmation first.
  EXPECT_EQ(openDialogs(), 1) << "no question lies over the manager";
  EXPECT_TRUE(column->toggle(PpPickOptionField::PassMode)->isChecked());
  clickThroughWindow(column->toggle(PpPickOptionField::RandomOrder));
  // The second edit must still carry the first. If the manager saved from a copy taken before it,
  // isPassMode would go back to 0 here while randomOrder became 1.
  EXPECT_TRUE(storedSoon(edited, [](const PpPickPreset& p) { return p.randomOrder == 1 && p.isPassMode == 1; }));
  EXPECT_EQ(storedPreset(edited)->name, QStringLiteral("外景"));
}

}  // namespace
}  // namespace pp_settings_test
