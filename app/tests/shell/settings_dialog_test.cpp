// The settings dialog: the GPU preference is stored only by "保存设置" with a changed choice, the panel's
// unsaved choice is lost when switching entries, the failure mark, and the reset started from the system
// panel.
#include <QLineEdit>
#include <QPushButton>

#include "data/app_storage.h"
#include "page/component/common/toggle_switch.h"
#include "page/shell/settings_dialog.h"
#include "service/native/performance_settings.h"
#include "shell_dialog_fixture.h"
#include "shell_doubles.h"
#include "utils/app_key_value_store.h"

namespace shell_test {
namespace {

// Opens the real dialog over recorded exit and reset doubles and works it through its buttons. The
// results are read from three places: the stored GPU value, the stack of open dialogs and the
// restart count. The table tests open a new dialog for each case but share the fixture, so each
// case sets the stored value itself and leaves no dialog behind for the next.
class SettingsDialogTest : public ShellDialogTest {
 protected:
  SettingsDialog* open() {
    // The engine state is passed as a callback, so engineGpuActive has to be set before the panel
    // asks for it.
    SettingsDialogDeps deps{&exit, {reset.runner(), &exit, clock}, [this] { return engineGpuActive; }};
    // Held rather than awaited, so the test can work on the open dialog; the next open() replaces
    // the task.
    shown.emplace(showSettingsDialog(window.get(), std::move(deps)));
    return topView<SettingsDialog>();
  }
  // Reads the raw entry, which keeps "nothing stored" apart from a stored true or false.
  std::optional<QJsonValue> storedGpu() const {
    return appStorage().read(QString::fromLatin1(app_storage_keys::kGpuAccelerationEnabled));
  }
  bool settingsOpen() const { return topView<SettingsDialog>() != nullptr; }

  RecordingAppExit exit;
  ScriptedReset reset;
  bool engineGpuActive = true;
  std::optional<QCoro::Task<>> shown;
};

TEST_F(SettingsDialogTest, OpensOnPerformanceWithTheStoredChoiceAndItsFooter) {
  SettingsDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->selected(), SettingsMenu::Performance);
  ASSERT_NE(dialog->performancePanel(), nullptr);
  EXPECT_TRUE(dialog->performancePanel()->toggle()->isChecked());  // nothing stored counts as on
  EXPECT_NE(dialog->footerButton(QStringLiteral("取消")), nullptr);
  EXPECT_NE(dialog->footerButton(QStringLiteral("保存设置")), nullptr);
  EXPECT_EQ(dialog->footerButton(QStringLiteral("关闭")), nullptr);

  dialog->menuButton(SettingsMenu::System)->click();
  settle();
  // The panel exists only while its entry is selected, so a pointer to it must not be kept across
  // a switch.
  EXPECT_EQ(dialog->performancePanel(), nullptr);
  EXPECT_NE(dialog->systemPanel(), nullptr);
  EXPECT_EQ(dialog->footerButton(QStringLiteral("保存设置")), nullptr);
  click(dialog->footerButton(QStringLiteral("关闭")));
  EXPECT_FALSE(settingsOpen());
}

struct SaveCase {
  const char* name;
  std::optional<bool> stored;
  int toggles;
  bool switchEntries;  // to the system panel and back before saving
  std::optional<bool> expectedStored;
  bool prompt;
};

// What counts is the difference from the choice at opening, not the number of clicks. With nothing
// stored the toggle starts on: two clicks end on again, so nothing is written and no prompt
// appears, while one click ends off, stores false and asks for a restart.
TEST_F(SettingsDialogTest, SavingStoresOnlyAChangedChoiceAndThenAsksForARestart) {
  const std::vector<SaveCase> cases = {
      {"unchanged with nothing stored", std::nullopt, 0, false, std::nullopt, false},
      {"toggled twice", std::nullopt, 2, false, std::nullopt, false},
      {"toggled, then the panel was recreated", std::nullopt, 1, true, std::nullopt, false},
      {"toggled off", std::nullopt, 1, false, false, true},
      {"toggled on from a stored off", false, 1, false, true, true},
  };
  for (const SaveCase& item : cases) {
    if (item.stored) {
      PerformanceSettings::write(*item.stored);
    } else {
      // An earlier case may have saved a value, so absence has to be set up explicitly.
      appStorage().remove(QString::fromLatin1(app_storage_keys::kGpuAccelerationEnabled));
    }
    SettingsDialog* dialog = open();
    for (int i = 0; i < item.toggles; ++i) dialog->performancePanel()->toggle()->click();
    if (item.switchEntries) {
      // Leaving the entry drops the panel and coming back builds a new one from the stored value,
      // so the click made before is lost.
      dialog->select(SettingsMenu::System);
      dialog->select(SettingsMenu::Performance);
      settle();
    }
    click(dialog->footerButton(QStringLiteral("保存设置")));
    EXPECT_FALSE(settingsOpen()) << item.name;
    const std::optional<QJsonValue> stored = storedGpu();
    EXPECT_EQ(stored.has_value(), item.expectedStored.has_value()) << item.name;
    if (stored && item.expectedStored) {
      EXPECT_EQ(stored->toBool(), *item.expectedStored) << item.name;
    }
    DialogRoute* prompt = topDialog();
    EXPECT_EQ(prompt != nullptr, item.prompt) << item.name;
    if (prompt != nullptr) {
      EXPECT_TRUE(hasLabel(prompt->content(), QStringLiteral("需要重启"))) << item.name;
      // Closes the prompt before the next case and adds one restart; the two cases that prompt
      // make up the 2 checked at the end.
      click(button(prompt->content(), QStringLiteral("立即重启")));
    }
    settle();
  }
  EXPECT_EQ(exit.restarts, 2);
}

TEST_F(SettingsDialogTest, CancelAndTheCloseControlStoreNothing) {
  for (const bool useCloseControl : {false, true}) {
    SettingsDialog* dialog = open();
    dialog->performancePanel()->toggle()->click();
    if (useCloseControl) {
      // The cast is unchecked, so the close control has to be a QAbstractButton.
      static_cast<QAbstractButton*>(dialog->closeControl())->click();
    } else {
      click(dialog->footerButton(QStringLiteral("取消")));
    }
    EXPECT_FALSE(settingsOpen());
    EXPECT_FALSE(storedGpu().has_value());
    EXPECT_EQ(topDialog(), nullptr);
  }
}

struct MarkCase {
  const char* name;
  bool stored;
  bool engineActive;
  int toggles;
  bool mark;
};

// The mark needs three things at once: on was stored, the toggle is on now and the engine is
// inactive. In the last case the toggle is on but the stored value is off, so the engine was never
// asked and there is nothing to mark.
TEST_F(SettingsDialogTest, FailureMarkOnlyForTheSavedOnChoiceTheEngineDidNotHonour) {
  const std::vector<MarkCase> cases = {
      {"saved on, engine inactive", true, false, 0, true},
      {"saved on, engine active", true, true, 0, false},
      {"saved on, engine inactive, switched off", true, false, 1, false},
      {"saved on, engine inactive, off and on again", true, false, 2, true},
      {"saved off, engine inactive, switched on", false, false, 1, false},
  };
  for (const MarkCase& item : cases) {
    PerformanceSettings::write(item.stored);
    engineGpuActive = item.engineActive;
    SettingsDialog* dialog = open();
    PerformanceSettingsPanel* panel = dialog->performancePanel();
    for (int i = 0; i < item.toggles; ++i) panel->toggle()->click();
    // isVisibleTo() asks whether the mark would show if the dialog were shown, so it does not
    // depend on the window itself being visible.
    EXPECT_EQ(panel->failureMark()->isVisibleTo(dialog), item.mark) << item.name;
    EXPECT_EQ(panel->failureMark()->text(), QStringLiteral("加速失败"));
    // Closes the dialog without saving.
    topDialog()->finish();
    settle();
  }
}

TEST_F(SettingsDialogTest, ResetConfirmationCancelledKeepsTheSystemPanelConfirmedClosesSettingsFirst) {
  SettingsDialog* dialog = open();
  dialog->select(SettingsMenu::System);
  click(dialog->systemPanel()->resetButton());
  // The confirmation opens on top of the settings, and cancelling it must uncover them unchanged.
  ASSERT_EQ(openDialogs().size(), 2);
  click(button(topDialog()->content(), QStringLiteral("取消")));
  settle();
  ASSERT_EQ(openDialogs().size(), 1);
  EXPECT_EQ(dialog->selected(), SettingsMenu::System);
  EXPECT_EQ(reset.runs, 0);

  // Holds the reset midway, so that the progress view can be checked while it is the only dialog
  // open.
  reset.gate.close();
  click(dialog->systemPanel()->resetButton());
  auto* confirm = topView<AppResetConfirmView>();
  ASSERT_NE(confirm, nullptr);
  confirm->field()->setText(QStringLiteral("重置软件"));
  click(confirm->confirmButton());
  settle();
  EXPECT_FALSE(settingsOpen());
  ASSERT_NE(topView<AppResetProgressView>(), nullptr);
  EXPECT_EQ(openDialogs().size(), 1);
  EXPECT_EQ(reset.runs, 1);
  reset.gate.open();
  // The delay before the restart prompt runs on the test clock, so it is stepped over without
  // waiting.
  clock->advanceBy(AppResetProgressView::kCloseDelayMs);
  settle();
  click(button(topDialog()->content(), QStringLiteral("立即重启")));
  EXPECT_EQ(exit.restarts, 1);
}

}  // namespace
}  // namespace shell_test
