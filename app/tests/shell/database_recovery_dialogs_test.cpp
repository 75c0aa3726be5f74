// The recovery dialogs as the user sees them: their texts and buttons with and without a backup, the
// answers their buttons give through the app's dialog route, the typed wipe confirmation and the close
// button that quits the app.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "data/database_exceptions.h"
#include "page/component/common/dialog_route.h"
#include "page/splash/database_recovery_dialogs.h"
#include "run_until_done.h"

using test_support::runUntilDone;
namespace names = database_dialog_names;

namespace {

// Builds the recovery dialogs in two ways: bare, to read their labels and buttons, and shown over
// a window, to click them and await the answer. Buttons are found by accessible name and not by
// their visible text. In the shown case the order is fixed: start the task, look up the open
// dialog, click, then run the task to its end. The callbacks for opening a link, warning and
// quitting are replaced by lambdas that record the call.
QAbstractButton* button(QWidget& root, const char* name) {
  for (QAbstractButton* candidate : root.findChildren<QAbstractButton*>())
    if (candidate->accessibleName() == QLatin1String(name)) return candidate;
  return nullptr;
}

QStringList texts(QWidget& root) {
  QStringList all;
  for (QLabel* label : root.findChildren<QLabel*>()) all.append(label->text());
  return all;
}

// Lists push buttons only, whereas button() finds every kind of abstract button. The result is
// compared as a whole list, so a changed order of the actions fails as well.
QStringList actionNames(QWidget& root) {
  QStringList all;
  for (QPushButton* candidate : root.findChildren<QPushButton*>()) all.append(candidate->accessibleName());
  return all;
}

// The version 50 and the time 09:05 are spelled out in the texts expected below, so they have to
// change together. An empty app version stands for a backup that did not record one.
DatabaseBackupInfo backup(QString appVersion) {
  return {50, QStringLiteral("/data/backups/vexilo_ai.backup.db"), QDateTime(QDate(2024, 3, 7), QTime(9, 5)),
          std::move(appVersion)};
}

const DatabaseIncompatibleException kIncompatible(51, QStringLiteral("3.2.1"), 50);

TEST(DatabaseBackupTimeTest, WritesYearMonthDayHoursAndMinutesWithLeadingZeros) {
  EXPECT_EQ(formatDatabaseBackupTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), QStringLiteral("2024-03-07 09:05"));
  // The seconds are cut off, not rounded: 23:59:59 stays 23:59 and does not move on to the next
  // day.
  EXPECT_EQ(formatDatabaseBackupTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))), QStringLiteral("2025-12-31 23:59"));
}

TEST(DatabaseIncompatibleDialogTest, OffersTheRestoreOnlyWithABackup) {
  struct Case {
    std::optional<DatabaseBackupInfo> backup;
    QStringList actions;
    const char* adviceStart;
  };
  // With a backup, the second piece of advice changes from wiping to restoring and a restore
  // button comes first. Only the beginning of the advice is compared, so the lines after it may
  // change freely.
  const Case cases[] = {
      {std::nullopt, {QString::fromLatin1(names::kWipe), QString::fromLatin1(names::kUpgrade)},
       "• 推荐：升级到新版本，可保留全部本地数据；\n• 不推荐：清空数据后继续使用当前版本"},
      {backup(QStringLiteral("3.2.0")),
       {QString::fromLatin1(names::kRestore), QString::fromLatin1(names::kWipe), QString::fromLatin1(names::kUpgrade)},
       "• 推荐：升级到新版本，可保留全部本地数据；\n• 可选：恢复升级前备份"},
  };
  for (const Case& c : cases) {
    // Empty actions are enough here because no button is clicked.
    auto dialog = makeDatabaseIncompatibleDialog(kIncompatible, c.backup, {});
    EXPECT_EQ(actionNames(*dialog), c.actions);
    const QStringList shown = texts(*dialog);
    EXPECT_TRUE(shown.contains(kIncompatible.summary()));
    auto* advice = dialog->findChild<QLabel*>(QString::fromLatin1(names::kAdvice));
    ASSERT_NE(advice, nullptr);
    EXPECT_TRUE(advice->text().startsWith(QString::fromUtf8(c.adviceStart))) << advice->text().toStdString();
    auto* note = dialog->findChild<QLabel*>(QString::fromLatin1(names::kBackupNote));
    // The note has to be missing without a backup, not merely empty.
    EXPECT_EQ(note != nullptr, c.backup.has_value());
    if (note != nullptr) {
      EXPECT_EQ(note->text(), QStringLiteral("检测到升级前备份（数据库版本 50，备份于 2024-03-07 09:05）。可恢复该备份以在当前版本继续使用，"
                                             "但备份之后在新版中的修改将丢失。"));
    }
  }
}

class RecoveryDialogRouteTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }

  // The dialog's view once the route shows it.
  QWidget& shown() {
    // Dialogs are recognised by class name among the window's descendants. A finished route is
    // skipped, so a dialog that was answered but is still a child of the window is not mistaken
    // for the open one. When none is open it throws, so callers never hold an invalid reference.
    for (QWidget* child : window.findChildren<QWidget*>()) {
      if (!child->inherits("ContentDialog")) continue;
      const DialogRoute* route = DialogRoute::of(child);
      if (route != nullptr && !route->isFinished()) return *child;
    }
    throw std::logic_error("no dialog is shown");
  }

  QWidget window;
};

TEST_F(RecoveryDialogRouteTest, EachButtonAnswersItsChoice) {
  struct Case {
    const char* button;
    std::optional<DatabaseIncompatibleChoice> choice;
  };
  const Case cases[] = {{names::kRestore, DatabaseIncompatibleChoice::Restore},
                        {names::kWipe, DatabaseIncompatibleChoice::Wipe},
                        {names::kUpgrade, DatabaseIncompatibleChoice::Upgrade}};
  for (const Case& c : cases) {
    QStringList opened;
    DatabaseDialogActions actions;
    // The lambda writes to a list local to this round, which is sound because the answer is
    // awaited before the round ends.
    actions.openUrl = [&](const QUrl& url) {
      opened.append(url.toString());
      return true;
    };
    // The task must be started and kept before the click: starting it puts up the dialog that
    // shown() looks for.
    auto answer = showDatabaseIncompatibleDialog(&window, kIncompatible, backup({}), actions);
    button(shown(), c.button)->click();
    EXPECT_EQ(runUntilDone(std::move(answer)), c.choice) << c.button;
    // Only the upgrade opens a link, and exactly one; restore and wipe leave the list empty.
    EXPECT_EQ(opened.size(), c.choice == DatabaseIncompatibleChoice::Upgrade ? 1 : 0) << c.button;
  }
}

TEST_F(RecoveryDialogRouteTest, UpgradeWarnsWhenTheBrowserCannotBeOpened) {
  QStringList warnings;
  DatabaseDialogActions actions;
  actions.openUrl = [](const QUrl&) { return false; };
  actions.warn = [&](const QString& title, const QString& text) { warnings.append(title + QLatin1Char('|') + text); };
  auto answer = showDatabaseIncompatibleDialog(&window, kIncompatible, std::nullopt, actions);
  button(shown(), names::kUpgrade)->click();
  // The choice is still Upgrade: a browser that does not open changes what the user is told, not
  // the answer.
  EXPECT_EQ(runUntilDone(std::move(answer)), DatabaseIncompatibleChoice::Upgrade);
  // Title and text are joined with a bar so that one comparison covers both. The site's address is
  // part of the warning, so the user can go there by hand.
  EXPECT_EQ(warnings, QStringList{QStringLiteral("无法打开浏览器|请手动访问 ") + officialSiteUrl()});
}

TEST_F(RecoveryDialogRouteTest, TheReadonlyDialogAnswersRetryOrWipeAndItsCloseButtonQuits) {
  const DatabaseReadonlyException readonly(QStringLiteral("/data/db/vexilo_ai.db"));
  for (const auto& [name, choice] : {std::pair{names::kRetry, DatabaseReadonlyChoice::Retry},
                                     std::pair{names::kWipe, DatabaseReadonlyChoice::Wipe}}) {
    auto answer = showDatabaseReadonlyDialog(&window, readonly, {});
    EXPECT_TRUE(texts(shown()).contains(readonly.summary()));
    button(shown(), name)->click();
    EXPECT_EQ(runUntilDone(std::move(answer)), choice);
  }
  int exits = 0;
  DatabaseDialogActions actions;
  actions.exitApp = [&] { ++exits; };
  auto answer = showDatabaseReadonlyDialog(&window, readonly, actions);
  button(shown(), names::kClose)->click();
  // The close button calls exitApp but leaves the question unanswered, so the dialog is still
  // found and the retry click below is what ends the task.
  EXPECT_EQ(exits, 1);
  button(shown(), names::kRetry)->click();  // the app is quitting; the dialog still closes cleanly
  runUntilDone(std::move(answer));
}

TEST_F(RecoveryDialogRouteTest, TheWipeIsConfirmedOnlyByTheExactWordBetweenBlanks) {
  struct Case {
    const char* typed;
    bool enabled;
  };
  // Blanks and tabs around the word are ignored, but an added full stop or only the first half of
  // the word is not accepted.
  const Case cases[] = {{"清空数据", true}, {"  清空数据\t", true}, {"清空数据。", false}, {"", false}, {"清空", false}};
  auto dialog = makeDatabaseWipeConfirmDialog();
  auto* field = dialog->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  // All cases go through one field, so the button must also turn off again once a valid text is
  // replaced by an invalid one.
  for (const Case& c : cases) {
    field->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(button(*dialog, names::kConfirm)->isEnabled(), c.enabled) << c.typed;
  }

  // The bare dialog above covers the typing rule; here the route's answers are checked, true from
  // confirm and false from cancel.
  auto confirmed = showDatabaseWipeConfirmDialog(&window);
  shown().findChild<QLineEdit*>()->setText(QStringLiteral(" 清空数据 "));
  button(shown(), names::kConfirm)->click();
  EXPECT_TRUE(runUntilDone(std::move(confirmed)));
  auto cancelled = showDatabaseWipeConfirmDialog(&window);
  button(shown(), names::kCancel)->click();
  EXPECT_FALSE(runUntilDone(std::move(cancelled)));
}

TEST_F(RecoveryDialogRouteTest, TheRestoreConfirmationNamesTheAppVersionOnlyWhenRecorded) {
  for (const QString& appVersion : {QStringLiteral("3.2.0"), QString()}) {
    auto dialog = makeDatabaseRestoreConfirmDialog(backup(appVersion));
    // With no recorded version the whole second line disappears, not just its value.
    const QString expected = appVersion.isEmpty()
                                 ? QStringLiteral("备份时间：2024-03-07 09:05")
                                 : QStringLiteral("备份时间：2024-03-07 09:05\n备份时应用版本：3.2.0");
    EXPECT_TRUE(texts(*dialog).contains(expected)) << texts(*dialog).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts(*dialog).contains(QStringLiteral("将用以下备份替换当前数据库（版本 50）：")));
  }
  auto confirmed = showDatabaseRestoreConfirmDialog(&window, backup({}));
  button(shown(), names::kConfirm)->click();
  EXPECT_TRUE(runUntilDone(std::move(confirmed)));
}

}  // namespace
