// The project settings dialog over a real database, driven through its window: loading (made from the
// default preset, or left loading without one), the tabs, the basic options and what they store, the tag
// list and its entry dialog, the elimination-mode question and the status of every photo, and the snapshot
// and after-save call of every change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <vector>

#include "page/component/common/common_dialog.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/view_util_loading.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/settings/local_tag_input.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/settings/pp_tag_list_text.h"
#include "pick_photo_settings/pp_settings_window_fixture.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Runs the settings dialog inside the fixture's window and records its callbacks, so a test can
// compare three views of one change: the widgets, the stored row and the calls made outward. A
// test adds a preset and a project, calls open, usually fixes the starting values with startFrom,
// then clicks and types through the window. Because saving runs on after a click returns, results
// are polled with storedSoon or settleUntil. The lookup helpers search the window again on each
// call, so a dialog that has closed shows up as null.
class PpSettingDialogTest : public PpSettingsWindowFixture {
 protected:
  // Opens the dialog for the project and waits until it has loaded (or, with `loads` false, a while).
  void open(std::int64_t projectId, bool loads = true) {
    // The callbacks capture this fixture: structure changes append the project id to snapshots,
    // and the last argument counts finished saves.
    PpSettingDialog::open(window.get(),
                          PpSettingDialogDeps{
                              .database = database(),
                              .events = &events,
                              .afterProjectStructureChange = [this](std::int64_t id) { snapshots.push_back(id); },
                              .view = bars,
                              .ask = {},
                              .pickPng = {},
                          },
                          projectId, [this] { ++saves; });
    settlePosted();
    if (loads) {
      // ASSERT needs a void function and returns from this helper only; the test body that called
      // open still continues.
      ASSERT_TRUE(settleUntil([this] { return dialog() && dialog()->isLoaded(); }));
    }
  }
  PpSettingDialog* dialog() const {
    // Visibility decides, not existence: a dialog that is hidden but still a child of the window
    // counts as closed. Tests wait for null here before they open the next one.
    for (auto* found : window->findChildren<PpSettingDialog*>())
      if (found->isVisible()) return found;
    return nullptr;
  }
  PpPickOptionsColumn* column() const { return dialog() ? dialog()->basicColumn() : nullptr; }
  LocalTagInput* tagInput() const {
    // Searched from the window rather than from the settings dialog, so it finds the entry dialog
    // wherever it is parented.
    const auto inputs = window->findChildren<LocalTagInput*>();
    for (auto* input : inputs)
      if (input->isVisible()) return input;
    return nullptr;
  }
  // Reads the row from the database through its own repository, so it shows what was really saved
  // and not what the dialog holds in memory. It is empty when the project has no settings row.
  std::optional<PpProjectSettings> stored(std::int64_t projectId) {
    PpSettingsRepository repository(database());
    return await(repository.getProjectSettings(projectId));
  }
  // Waits until the stored row satisfies `holds` (saves are not awaited by the dialog).
  bool storedSoon(std::int64_t projectId, const std::function<bool(const PpProjectSettings&)>& holds) {
    // The row is read again on each poll, and a row that does not exist yet counts as not
    // matching.
    return settleUntil([&] {
      const auto row = stored(projectId);
      return row && holds(*row);
    });
  }
  // Sets the shown settings as a starting point, stores them and shows them again.
  void startFrom(std::int64_t projectId, const std::function<void(PpProjectSettings&)>& change) {
    // Changes the dialog's own settings object in place, so that the next click builds on these
    // values and not on the ones loaded from the preset.
    change(*dialog()->settings());
    PpSettingsRepository repository(database());
    // Written straight through a repository, past the dialog's save path, so saves stays 0 and
    // tests can count from there.
    await(repository.updateProjectSettings(*dialog()->settings()));
    // Comparing the whole row proves that the starting point survived the trip to the database
    // before the test relies on it.
    ASSERT_EQ(stored(projectId), *dialog()->settings());
    // The column did not make this change itself, so it has to be told to show the values again.
    column()->refresh();
    settlePosted();  // the rows shown again take their places
  }
  // Chip texts in display order, which the tests compare with the order of the stored text.
  QStringList chipTexts() const {
    QStringList texts;
    for (const auto& chip : column()->chips()) texts << chip.text->text();
    return texts;
  }
  // Types a tag and confirms it, but waits for neither the save nor the closing, since a blank
  // entry leaves the dialog open.
  void addTagThroughWindow(const QString& typed) {
    clickThroughWindow(column()->addTagButton());
    ASSERT_TRUE(settleUntil([this] { return tagInput() != nullptr; }));
    // Typing goes to the window and from there to whatever has the focus, so keys sent before the
    // field has it would be lost.
    ASSERT_TRUE(settleUntil([this] { return tagInput()->textBox()->field()->hasFocus(); }));
    typeThroughWindow(window.get(), typed);
    clickThroughWindow(tagInput()->confirmButton());
  }
  std::int64_t projectWithPreset() {
    addPreset(QStringLiteral("默认"), 1);
    return addProject(QStringLiteral("婚礼"));
  }

  EventBus events;
  // Project ids in the order of the calls, so both the number of calls and their target can be
  // checked.
  std::vector<std::int64_t> snapshots;
  int saves = 0;
};

TEST_F(PpSettingDialogTest, LoadsFromTheDefaultPresetOrStaysLoadingWithoutOne) {
  struct Case {
    const char* name;
    bool withPreset;
  };
  // Without first: the preset of the other case stays in the database.
  for (const Case& c : {Case{"without any preset", false}, Case{"with a preset", true}}) {
    SCOPED_TRACE(c.name);
    if (c.withPreset) addPreset(QStringLiteral("默认"), 1);
    // The project carries the case's name, which lets the title check below tell this project from
    // the other one.
    const std::int64_t projectId = addProject(QString::fromLatin1(c.name));
    open(projectId, c.withPreset);
    PpSettingDialog* shown = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (shown = dialog()) != nullptr; }));
    // The dialog is the content of a common dialog frame, and it is the frame's height that
    // differs between loading and loaded.
    auto* frame = qobject_cast<CommonDialog*>(shown->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(shown->header()->titleLabel()->text(), QStringLiteral("设置"));
    EXPECT_TRUE(shown->header()->questionMark()->toolTip().contains(QStringLiteral("·仅作用于当前选片项目")));
    if (c.withPreset) {
      EXPECT_TRUE(stored(projectId).has_value()) << "the preset's settings were written for the project";
      EXPECT_EQ(shown->projectName(), QString::fromLatin1(c.name));
      EXPECT_EQ(frame->height(), PpSettingDialog::kLoadedHeight);
      EXPECT_EQ(shown->loadingRing(), nullptr);
    } else {
      // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
      // load the time to show itself.
      QTest::qWait(200);
      EXPECT_FALSE(shown->isLoaded());
      EXPECT_FALSE(stored(projectId).has_value());
      ASSERT_NE(shown->loadingRing(), nullptr);
      EXPECT_TRUE(shown->loadingRing()->isVisible());
      EXPECT_EQ(frame->height(), PpSettingDialog::kLoadingHeight);
    }
    // Closing is checked in both cases, so it has to work while the dialog is still loading too.
    clickThroughWindow(shown->header()->closeButton());
    EXPECT_TRUE(settleUntil([this] { return dialog() == nullptr; })) << "the header's close button closes it";
  }
}

TEST_F(PpSettingDialogTest, TabsSwitchTheContentAndStoreNothing) {
  const std::int64_t projectId = projectWithPreset();
  open(projectId);
  const auto before = stored(projectId);
  // Tab 0 comes last, so the click on it is a real switch from tab 1 and not a click on a tab
  // already shown.
  for (const int tab : {2, 1, 0}) {
    clickThroughWindow(dialog()->tabBar()->tab(tab));
    EXPECT_EQ(dialog()->tabBar()->selectedIndex(), tab);
    EXPECT_EQ(dialog()->tabStack()->currentIndex(), tab);
  }
  // The whole row is compared, so a write to any field would be noticed, not only one to the basic
  // options.
  EXPECT_EQ(stored(projectId), before);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(snapshots.empty());
}

TEST_F(PpSettingDialogTest, TogglesStoreOneOrZeroAndEveryChangeIsSpread) {
  const std::int64_t projectId = projectWithPreset();
  open(projectId);
  struct Case {
    PpPickOptionField field;
    // Points to the stored value behind the toggle, so one loop can read it both from the dialog's
    // settings and from the stored row.
    std::int64_t PpPickOptions::*member;
  };
  const Case cases[] = {
      {PpPickOptionField::Remark, &PpPickOptions::statusRemark},
      {PpPickOptionField::PinFirst, &PpPickOptions::recommendPinFirst},
      {PpPickOptionField::RandomOrder, &PpPickOptions::randomOrder},
      {PpPickOptionField::Tagging, &PpPickOptions::statusTags},
  };
  int changes = 0;
  for (const Case& c : cases) {
    // Two rounds flip the value and flip it back, which covers both directions whatever the preset
    // started with.
    for (int round = 0; round < 2; ++round) {
      // Field and round in one number: a field with value 2 in its second round is traced as 21.
      SCOPED_TRACE(static_cast<int>(c.field) * 10 + round);
      const std::int64_t was = dialog()->settings().get()->*c.member;
      // Any positive value counts as on, but switching on must store exactly 1.
      const std::int64_t wanted = was > 0 ? 0 : 1;
      clickThroughWindow(column()->toggle(c.field));
      ++changes;
      EXPECT_TRUE(storedSoon(projectId, [&](const PpProjectSettings& row) { return row.*c.member == wanted; }));
      EXPECT_EQ(column()->toggle(c.field)->isChecked(), wanted == 1);
      // The after-save call may come later than the stored row. Waiting here also keeps the next
      // click from overlapping this save.
      ASSERT_TRUE(settleUntil([&] { return saves == changes; }));
      // Compares the full list: after the third change it must hold this project's id exactly
      // three times, so a missing or doubled call fails.
      EXPECT_EQ(snapshots, std::vector<std::int64_t>(static_cast<std::size_t>(changes), projectId));
    }
  }
}

TEST_F(PpSettingDialogTest, TaggingOffHidesTheListAndKeepsTheTags) {
  addPreset(QStringLiteral("默认"), 1);
  const std::int64_t projectId = addProject(QStringLiteral("写真"));
  open(projectId);
  startFrom(projectId, [](PpProjectSettings& s) {
    s.statusTags = 1;
    s.tags = QStringLiteral("精修,放大");
  });
  // Checked before the click, so that the hidden list below is known to be the toggle's doing.
  EXPECT_TRUE(column()->tagList()->isVisible());
  clickThroughWindow(column()->toggle(PpPickOptionField::Tagging));
  EXPECT_TRUE(storedSoon(projectId, [](const PpProjectSettings& row) { return row.statusTags == 0; }));
  EXPECT_FALSE(column()->tagList()->isVisible());
  EXPECT_EQ(stored(projectId)->tags, QStringLiteral("精修,放大"));
}

TEST_F(PpSettingDialogTest, StarModeHidesEliminationModeAndKeepsItsValue) {
  const std::int64_t projectId = projectWithPreset();
  open(projectId);
  // Elimination mode is on at the start; with 0 the test could not tell a kept value from a
  // cleared one.
  startFrom(projectId, [](PpProjectSettings& s) {
    s.pickMode = 0;
    s.isPassMode = 1;
  });
  ASSERT_TRUE(column()->row(PpPickOptionField::PassMode)->isVisible());
  clickThroughWindow(column()->pickModeBox());
  QAbstractItemView* list = column()->pickModeBox()->view();
  ASSERT_TRUE(settleUntil([list] { return list->isVisible(); }));
  // The list ignores a release that comes as quickly as the second half of a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  // Row 1 is the second entry, and choosing it is expected to store pickMode 1.
  const QRect item = list->visualRect(list->model()->index(1, 0));
  // The opened list is a popup window of its own, so the click goes to its viewport and not
  // through the main window.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  settlePosted();
  EXPECT_TRUE(storedSoon(projectId, [](const PpProjectSettings& row) { return row.pickMode == 1; }));
  // Only the row disappears; the value behind it must survive the change of mode.
  EXPECT_EQ(stored(projectId)->isPassMode, 1);
  EXPECT_FALSE(column()->row(PpPickOptionField::PassMode)->isVisible());
  EXPECT_EQ(column()->pickModeBox()->currentText(), QStringLiteral("星标模式"));
}

TEST_F(PpSettingDialogTest, TagsAreAddedAndRemovedByTheirStoredText) {
  struct Case {
    const char* name;
    // The starting column value, where nullopt is a null column and differs from empty text.
    std::optional<QString> tags;
    QString typed;           // added through the entry dialog when not empty
    std::optional<int> removeChip;  // the chip whose mark is clicked afterwards
    QString expected;
    QStringList chips;
  };
  // Two results are easy to misread. Five typed characters lose the fifth, so "x" becomes
  // "x,一二三四". Removal goes by text and not by position: clicking the third chip of "a,b,a" drops
  // the first "a" and leaves "b,a", not "a,b".
  const Case cases[] = {
      {"first tag", std::nullopt, QStringLiteral("精修"), std::nullopt, QStringLiteral("精修"), {QStringLiteral("精修")}},
      {"trimmed", QStringLiteral(""), QStringLiteral("  ab  "), std::nullopt, QStringLiteral("ab"), {QStringLiteral("ab")}},
      {"cut to four", QStringLiteral("x"), QStringLiteral("一二三四五"), std::nullopt, QStringLiteral("x,一二三四"),
       {QStringLiteral("x"), QStringLiteral("一二三四")}},
      {"a comma makes two", std::nullopt, QStringLiteral("a,b"), std::nullopt, QStringLiteral("a,b"),
       {QStringLiteral("a"), QStringLiteral("b")}},
      {"duplicate allowed", QStringLiteral("a"), QStringLiteral("a"), std::nullopt, QStringLiteral("a,a"),
       {QStringLiteral("a"), QStringLiteral("a")}},
      {"only tag removed", QStringLiteral("a"), QString(), 0, QString(), {}},
      {"first equal removed", QStringLiteral("a,b,a"), QString(), 2, QStringLiteral("b,a"),
       {QStringLiteral("b"), QStringLiteral("a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addPreset(QString::fromLatin1(c.name), 1);
    const std::int64_t projectId = addProject(QString::fromLatin1(c.name));
    open(projectId);
    startFrom(projectId, [&c](PpProjectSettings& s) {
      s.statusTags = 1;
      s.tags = c.tags;
    });
    if (!c.typed.isEmpty()) addTagThroughWindow(c.typed);
    // The chips are looked up after startFrom has refreshed the column, so the index counts the
    // tags set for this case.
    if (c.removeChip) clickThroughWindow(column()->chips().at(static_cast<std::size_t>(*c.removeChip)).remove);
    EXPECT_TRUE(storedSoon(projectId, [&](const PpProjectSettings& row) { return row.tags == c.expected; }))
        << "stored " << stored(projectId)->tags.value_or(QStringLiteral("NULL")).toStdString();
    // An empty QString equals a null QString but not an empty optional, so removing the last tag
    // must leave a value in the column.
    EXPECT_TRUE(stored(projectId)->tags.has_value()) << "empty text, not null";
    EXPECT_EQ(chipTexts(), c.chips);
    EXPECT_EQ(tagInput(), nullptr) << "the entry dialog closed";
    // The dialog must be gone before the next round, because dialog() returns the first visible
    // one and could pick the wrong project.
    clickThroughWindow(dialog()->header()->closeButton());
    ASSERT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
  }
}

// Blank text trims to nothing, so confirming it must neither save nor close the entry dialog.
TEST_F(PpSettingDialogTest, ABlankTagEntryDoesNothingAndStaysOpen) {
  const std::int64_t projectId = projectWithPreset();
  open(projectId);
  startFrom(projectId, [](PpProjectSettings& s) { s.statusTags = 1; });
  const auto before = stored(projectId);
  addTagThroughWindow(QStringLiteral("   "));
  // Gives an unwanted save or close time to happen before the checks.
  QTest::qWait(100);
  EXPECT_NE(tagInput(), nullptr);
  EXPECT_EQ(stored(projectId), before);
  EXPECT_EQ(saves, 0);
  // Escape closes the entry dialog, which shows it was still working after the refused
  // confirmation.
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(settleUntil([this] { return tagInput() == nullptr; }));
}

TEST_F(PpSettingDialogTest, TheTagEntryTakesTwentyCharactersAndEnterConfirms) {
  const std::int64_t projectId = projectWithPreset();
  open(projectId);
  startFrom(projectId, [](PpProjectSettings& s) {
    s.statusTags = 1;
    s.tags = std::nullopt;
  });
  clickThroughWindow(column()->addTagButton());
  ASSERT_TRUE(settleUntil([this] { return tagInput() && tagInput()->textBox()->field()->hasFocus(); }));
  // Two limits act one after the other: of 25 typed letters the field keeps 20, up to "t", and
  // confirming cuts those to the four stored as "abcd".
  typeThroughWindow(window.get(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
  EXPECT_EQ(tagInput()->textBox()->field()->text(), QStringLiteral("abcdefghijklmnopqrst"));
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  EXPECT_TRUE(storedSoon(projectId, [](const PpProjectSettings& row) { return row.tags == QStringLiteral("abcd"); }));
  // The entry dialog must be gone before Escape is sent below, or the key could close it in place
  // of the settings dialog.
  EXPECT_TRUE(settleUntil([this] { return tagInput() == nullptr; }));
  EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("abcd")});
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(settleUntil([this] { return dialog() == nullptr; })) << "Esc closes the settings dialog";
}

TEST_F(PpSettingDialogTest, EliminationModeAsksFirstThenSetsEveryPhotoAndCloses) {
  struct Case {
    const char* name;
    std::int64_t passModeBefore;
    // Text of the button pressed in the question, used to find it in the topmost dialog.
    const char* answer;
    std::int64_t expectedPassMode;
    std::int64_t expectedStatus;  // of every photo
    bool closes;
  };
  const Case cases[] = {
      {"cancelled", 0, "再想想", 0, 0, false},
      {"switched on", 0, "确定", 1, 1, true},
      {"switched off", 1, "确定", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addPreset(QString::fromLatin1(c.name), 1);
    const std::int64_t projectId = addProject(QString::fromLatin1(c.name));
    // Photos start with the status that belongs to the mode before the switch, so a successful
    // switch has to change both: 0 to 1 when turned on, 1 to 0 when turned off.
    const std::int64_t photoStatus = c.passModeBefore == 1 ? 1 : 0;
    // One photo has stars, so the check at the end can show that resetting the status leaves them
    // alone.
    addImage(projectId, QStringLiteral("a.jpg"), photoStatus, 3);
    addImage(projectId, QStringLiteral("b.jpg"), photoStatus);
    open(projectId);
    startFrom(projectId, [&c](PpProjectSettings& s) {
      s.pickMode = 0;
      s.isPassMode = c.passModeBefore;
    });
    const auto before = stored(projectId);
    // The fixture lives through all three cases, so calls and bars left from an earlier one could
    // satisfy the checks below.
    snapshots.clear();
    bars->bars.clear();

    clickThroughWindow(column()->toggle(PpPickOptionField::PassMode));
    EXPECT_EQ(column()->toggle(PpPickOptionField::PassMode)->isChecked(), c.passModeBefore == 1)
        << "the toggle waits for the answer";
    // Wait for the question itself, since the answer button is looked up in whatever dialog is on
    // top.
    ASSERT_TRUE(settleUntil([this] { return topShows(QStringLiteral("切换后选片记录将被清除，需重新选片")); }));
    clickThroughWindow(topButton(QString::fromUtf8(c.answer)));

    if (c.closes) {
      EXPECT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
      EXPECT_TRUE(storedSoon(projectId, [&](const PpProjectSettings& row) { return row.isPassMode == c.expectedPassMode; }));
      ASSERT_FALSE(bars->bars.empty());
      EXPECT_EQ(bars->bars.back().content, QStringLiteral("已切换"));
      EXPECT_EQ(bars->bars.back().severity, InfoBarSeverity::Success);
      EXPECT_FALSE(snapshots.empty());
    } else {
      // Cancelling must leave everything as it was, so the pause gives a wrong change time to
      // appear first.
      QTest::qWait(100);
      EXPECT_NE(dialog(), nullptr);
      EXPECT_EQ(stored(projectId), before);
      EXPECT_EQ(column()->toggle(PpPickOptionField::PassMode)->isChecked(), c.passModeBefore == 1);
      EXPECT_TRUE(snapshots.empty());
    }
    // Statuses are read from the database, after the branch above has waited for the outcome.
    PpImageRepository images(database());
    for (const PpImage& photo : await(images.getProjectImages(projectId))) {
      EXPECT_EQ(photo.status, c.expectedStatus) << photo.name.toStdString();
      if (photo.name == QStringLiteral("a.jpg")) {
        EXPECT_EQ(photo.stars, 3) << "stars stay";
      }
    }
    // Only the cancelled case still has the dialog open here; it is closed so that the next round
    // starts without one.
    if (dialog()) {
      clickThroughWindow(dialog()->header()->closeButton());
      ASSERT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
    }
  }
}

TEST(PpTagListTextTest, SplitAddRemoveAndEntry) {
  // No tags at all, whether null or empty, must give an empty list; a plain split of empty text
  // would give one empty tag.
  EXPECT_EQ(ppSettingTags(std::nullopt), QStringList{});
  EXPECT_EQ(ppSettingTags(QString()), QStringList{});
  // Removing a tag that is not in the text returns the text unchanged.
  EXPECT_EQ(ppTagsWithRemoved(QStringLiteral("a"), QStringLiteral("z")), QStringLiteral("a"));
  // Whitespace alone, tabs included, yields no tag rather than an empty one, which lets a caller
  // tell that there is nothing to add.
  EXPECT_EQ(ppEnteredTag(QStringLiteral(" \t ")), std::nullopt);
  EXPECT_EQ(ppEnteredTag(QStringLiteral(" 一二 ")), QStringLiteral("一二"));
}

}  // namespace
}  // namespace pp_settings_test
