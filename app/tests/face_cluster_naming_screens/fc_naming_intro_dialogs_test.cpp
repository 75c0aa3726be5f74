// The intro dialogs of automatic naming driven through their widgets: the start button's checks and what
// it hands on, the avatar-folder switch, and the folder chooser (also when it answers late).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "face_cluster_naming_screens/fc_naming_screens_fixture.h"
#include "face_cluster/page/component/fc_naming_intro_dialog.h"
#include "utils/shared_completion.h"

namespace fc_naming_screens_test {
namespace {

// The tests open an intro dialog with actions that only record, operate its real widgets and
// compare what reached calls and view.bars. A start action adds one StartCall, whose defaulted
// comparison lets whole lists be checked at once. The browse button leads to pickFolder, which
// answers from chosenFolder and, when chooserGate is set, waits until the test completes it. That
// gate lets a test close or delete the dialog while the chooser is still open.
struct StartCall {
  QString folder;  // empty for naming over the project's photos
  bool fastOcr = false;
  bool operator==(const StartCall&) const = default;
};

class IntroDialogTest : public ScreensTest {
 protected:
  AutoNameIntroDialog* openOcrDialog() {
    FcAutoNameIntroActions actions;
    // A start over the project's photos has no folder, so it is recorded with an empty one. This
    // tells it apart from a start with an avatar folder.
    actions.onStartOcr = [this](bool fastOcr) { calls.push_back({QString(), fastOcr}); };
    actions.pickDirectory = [this]() { return pickFolder(); };
    actions.onStartWithAvatarFolder = [this](QString folder, bool fastOcr) -> QCoro::Task<> {
      calls.push_back({folder, fastOcr});
      co_return;
    };
    auto dialog = std::make_unique<AutoNameIntroDialog>(std::move(actions), view);
    // The pointer is taken before the dialog is moved into the route, which owns it from then on.
    // Tests may use it only as long as that dialog lives.
    AutoNameIntroDialog* shown = dialog.get();
    EXPECT_TRUE(DialogRoute::open(window.get(), std::move(dialog)));
    settle();
    return shown;
  }
  ReferenceAutoNameIntroDialog* openFileNameDialog() {
    FcReferenceAutoNameIntroActions actions;
    actions.pickDirectory = [this]() { return pickFolder(); };
    actions.onStartWithFolder = [this](QString folder) -> QCoro::Task<> {
      // This dialog hands on no lane, so fastOcr is recorded as false and carries no meaning here.
      calls.push_back({folder, false});
      co_return;
    };
    auto dialog = std::make_unique<ReferenceAutoNameIntroDialog>(std::move(actions), view);
    ReferenceAutoNameIntroDialog* shown = dialog.get();
    EXPECT_TRUE(DialogRoute::open(window.get(), std::move(dialog)));
    settle();
    return shown;
  }

  // Answers with `chosenFolder` once `chooserGate` completes (at once without a gate).
  QCoro::Task<std::optional<QString>> pickFolder() {
    // Counted before the wait, so a chooser that has not answered yet is included.
    ++chooserOpenings;
    if (chooserGate) {
      auto waiting = SharedCompletion::wait(chooserGate);
      co_await waiting;
    }
    // Read after the wait, so the answer is the value chosenFolder has when the gate completes.
    std::optional<QString> answer = chosenFolder;  // a copy: co_return would move the member
    co_return answer;
  }

  static void click(QAbstractButton* button) {
    // The checks report a missing or hidden button at the click itself, not later as a puzzling
    // result. A failure ends only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }

  std::vector<StartCall> calls;
  // Null lets the chooser answer at once. A completed gate does not hold back a later chooser, so
  // each late answer needs a new one.
  std::shared_ptr<SharedCompletion> chooserGate;
  std::optional<QString> chosenFolder;
  int chooserOpenings = 0;
};

TEST_F(IntroDialogTest, OcrDialogOpensWithTheFastLaneAndWithoutTheFolderRow) {
  AutoNameIntroDialog* dialog = openOcrDialog();
  EXPECT_EQ(dialog->title(), QStringLiteral("OCR 命名"));
  EXPECT_EQ(dialog->headline()->text(), QStringLiteral("自动识别所有照片上的人名，并自动为人物命名。"));
  EXPECT_TRUE(dialog->fastButton()->isChecked());
  EXPECT_FALSE(dialog->preciseButton()->isChecked());
  EXPECT_TRUE(dialog->isFastOcr());
  EXPECT_FALSE(dialog->avatarFolderCheck()->isChecked());
  EXPECT_FALSE(dialog->folderField()->isVisible());
  EXPECT_EQ(dialog->avatarFolderCheck()->text(), QStringLiteral("使用另行准备的头像照片"));
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("开始识别"));
  // The dialog's natural width has to stay within its limit even with the long texts.
  EXPECT_LE(dialog->sizeHint().width(), FcNamingIntroDialog::kMaxWidth);
}

struct OcrStartCase {
  const char* name;
  bool avatarFolder;
  const char* typed;
  bool precise;
  std::optional<StartCall> expected;  // none: the warning, and the dialog stays
};

TEST_F(IntroDialogTest, OcrDialogStartChecksTheFolderAndHandsOnTheLane) {
  // A folder is asked for only when the avatar switch is on. Blanks count as no folder, and "
  // /photos/头像 " is handed on as "/photos/头像". The last flag of an expected call is true for the
  // fast lane, the opposite of precise.
  const OcrStartCase cases[] = {
      {"project photos, fast lane", false, "", false, StartCall{QString(), true}},
      {"project photos, precise lane", false, "", true, StartCall{QString(), false}},
      {"avatar folder left empty", true, "", false, std::nullopt},
      {"avatar folder of blanks", true, "   ", true, std::nullopt},
      {"folder typed by hand, trimmed", true, "  /photos/头像 ", true, StartCall{QStringLiteral("/photos/头像"), false}},
      {"folder typed, fast lane", true, "/p", false, StartCall{QStringLiteral("/p"), true}},
  };
  for (const OcrStartCase& test : cases) {
    SCOPED_TRACE(test.name);
    calls.clear();
    view.bars.clear();
    AutoNameIntroDialog* dialog = openOcrDialog();
    // The dialog opens in the fast lane, so only the precise cases need a click.
    if (test.precise) click(dialog->preciseButton());
    EXPECT_EQ(dialog->isFastOcr(), !test.precise);
    if (test.avatarFolder) click(dialog->avatarFolderCheck());
    if (test.avatarFolder) dialog->folderField()->field()->insert(QString::fromUtf8(test.typed));
    click(dialog->startButton());
    if (!test.expected) {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示/请先选择参考照片所在的文件夹")});
      EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Warning);
      ASSERT_EQ(openDialog<AutoNameIntroDialog>(), dialog) << "the dialog stays for the folder";
      // After a warning the dialog is still open; it is closed here so that the next case starts
      // from a new one.
      dialog->closeDialog();
      settle();
      continue;
    }
    // Exactly one call is expected, so a start that fires twice fails as well.
    EXPECT_EQ(calls, std::vector<StartCall>{*test.expected});
    EXPECT_TRUE(view.bars.empty());
    EXPECT_EQ(openRoute(), nullptr) << "the dialog closes before the naming starts";
  }
}

TEST_F(IntroDialogTest, SwitchingTheAvatarFolderOffEmptiesTheFieldAndTheWholeRowToggles) {
  AutoNameIntroDialog* dialog = openOcrDialog();
  // A click beside the label, away from the box, toggles the switch too.
  QWidget* row = dialog->avatarFolderRow();
  // Five pixels from the right edge at half height. The check that no child lies there makes sure
  // the click reaches the row itself and not the box or its label.
  const QPoint beside(row->width() - 5, row->height() / 2);
  ASSERT_EQ(row->childAt(beside), nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, beside);
  settle();
  ASSERT_TRUE(dialog->usesAvatarFolder());
  ASSERT_TRUE(dialog->folderField()->isVisible());
  // Typed only to see it vanish: after switching off and on again, the field has to be empty.
  QTest::keyClicks(dialog->folderField()->field(), QStringLiteral("/typed"));

  click(dialog->avatarFolderCheck());
  EXPECT_FALSE(dialog->usesAvatarFolder());
  EXPECT_FALSE(dialog->folderField()->isVisible());
  QTest::mouseClick(row, Qt::LeftButton, {}, beside);
  settle();
  EXPECT_TRUE(dialog->folderField()->isVisible());
  EXPECT_EQ(dialog->folderField()->field()->text(), QString());

  // Back on the project photos, a start goes there even though a folder was typed before.
  click(dialog->avatarFolderCheck());
  click(dialog->startButton());
  // The call has no folder and the fast lane, the dialog's initial choice.
  EXPECT_EQ(calls, (std::vector<StartCall>{{QString(), true}}));
}

TEST_F(IntroDialogTest, BrowseFillsTheFieldWithTheChosenFolderAndACancelKeepsIt) {
  AutoNameIntroDialog* dialog = openOcrDialog();
  click(dialog->avatarFolderCheck());
  QLineEdit* field = dialog->folderField()->field();
  QTest::keyClicks(field, QStringLiteral("/typed"));

  chosenFolder = std::nullopt;
  click(dialog->folderField()->browseButton());
  EXPECT_EQ(chooserOpenings, 1);
  EXPECT_EQ(field->text(), QStringLiteral("/typed")) << "a cancelled chooser changes nothing";

  chosenFolder = QStringLiteral("/chosen/头像");
  click(dialog->folderField()->browseButton());
  // The chosen folder replaces the typed text as a whole and is not added to it.
  EXPECT_EQ(field->text(), QStringLiteral("/chosen/头像"));
  click(dialog->startButton());
  EXPECT_EQ(calls, (std::vector<StartCall>{{QStringLiteral("/chosen/头像"), true}}));
}

TEST_F(IntroDialogTest, AChooserAnsweringAfterTheDialogClosedChangesNothing) {
  // Covers both states a late answer can meet: a closed dialog whose object still exists, and one
  // already deleted.
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "dialog deleted" : "dialog closed, not yet deleted");
    ReferenceAutoNameIntroDialog* dialog = openFileNameDialog();
    QPointer<ReferenceAutoNameIntroDialog> watched(dialog);
    // A new gate for each round, since the one from the round before is complete and would let the
    // chooser answer at once.
    chooserGate = std::make_shared<SharedCompletion>();
    chosenFolder = QStringLiteral("/late");
    // pickFolder stops at the gate here, so the chooser is still open when the dialog is
    // cancelled.
    click(dialog->folderField()->browseButton());
    click(dialog->cancelButton());
    EXPECT_EQ(openRoute(), nullptr);
    // Closing leaves the object alive until its deferred deletion is processed. Sending that event
    // by hand makes the difference between the two rounds, and the next check confirms it.
    if (gone) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(watched.isNull(), gone);
    // Wakes the waiting chooser, which now answers "/late" to a dialog that no longer wants it.
    chooserGate->complete();
    settle();
    if (watched) {
      EXPECT_EQ(watched->folderField()->field()->text(), QString());
    }
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(IntroDialogTest, FileNameDialogNeedsAFolderAndHandsItOnTrimmed) {
  ReferenceAutoNameIntroDialog* dialog = openFileNameDialog();
  EXPECT_EQ(dialog->title(), QStringLiteral("文件名命名"));
  EXPECT_EQ(dialog->headline()->text(), QStringLiteral("自动匹配已有人物与头像，并以头像文件名为人物自动命名。"));
  QStringList illustrated;
  for (QLabel* label : dialog->illustration()->findChildren<QLabel*>()) illustrated << label->text();
  EXPECT_TRUE(illustrated.contains(QStringLiteral("张三.jpg")));
  EXPECT_TRUE(illustrated.contains(QStringLiteral("张三")));
  EXPECT_EQ(dialog->folderField()->field()->placeholderText(), QStringLiteral("请选择头像照片所在文件夹"));

  QTest::keyClicks(dialog->folderField()->field(), QStringLiteral("  "));
  click(dialog->startButton());
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示/请先选择头像照片所在的文件夹")});
  EXPECT_EQ(openDialog<ReferenceAutoNameIntroDialog>(), dialog);
  EXPECT_TRUE(calls.empty());

  // The keys are added to the two blanks already in the field, so it holds "  /avatars  ". The
  // expected "/avatars" shows trimming at both ends.
  QTest::keyClicks(dialog->folderField()->field(), QStringLiteral("/avatars  "));
  click(dialog->startButton());
  EXPECT_EQ(calls, (std::vector<StartCall>{{QStringLiteral("/avatars"), false}}));
  EXPECT_EQ(openRoute(), nullptr);
}

}  // namespace
}  // namespace fc_naming_screens_test
