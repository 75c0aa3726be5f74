// The size dialog driven through its window: digits typed into the fields follow the ratio and the limit, a
// seventh digit is refused, saving stores the size and closes, an empty field keeps the dialog open with its
// message, and a long image's lock stays shut with a warning.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "jigsaw/data/template_presets.h"
#include "jigsaw/page/jigsaw_size_dialog.h"
#include "jigsaw_controller_fixture.h"
#include "pump_until.h"
#include "run_until_done.h"

namespace {

class JigsawSizeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host has to be a shown window, because clicks and keys are sent to its windowHandle().
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  void TearDown() override { controller.drainStartedWork(std::chrono::seconds(5)); }

  // Starts the dialog and keeps its task, which closed() later asks for completion. The content is
  // looked up again on each turn of the event loop until it is visible. After a timeout the result
  // may be null, so callers check it before use.
  JigsawSizeDialogContent* open() {
    shown.emplace(showJigsawSizeDialog(&host, controller, &doubles.bars));
    JigsawSizeDialogContent* content = nullptr;
    EXPECT_TRUE(test_support::pumpUntil([&] {
      content = host.findChild<JigsawSizeDialogContent*>();
      return content && content->isVisible();
    }));
    return content;
  }

  void click(QWidget* target) {
    // Sends the click to the host's window at the target's centre, so it reaches whatever is on
    // top there, as a real click would.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, target->mapTo(&host, target->rect().center()));
  }
  // Clicks into the field, clears it with the keyboard and types `text` key by key.
  void type(QLineEdit* field, const QString& text) {
    // The keys go to the window and end up in the focused field, so the click has to come first.
    // An empty text just leaves the field cleared.
    click(field);
    QTest::keyClick(host.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(host.windowHandle(), Qt::Key_Backspace);
    for (QChar c : text) QTest::keyClick(host.windowHandle(), c.toLatin1());
  }
  bool closed() const { return shown && shown->isReady(); }

  QWidget host;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  std::optional<QCoro::Task<>> shown;
};

TEST_F(JigsawSizeDialogTest, TypedWidthFollowsTheRatioWithinTheLimitAndSavingStoresItAndCloses) {
  controller.changeJigsawType(2);
  controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
  // Sets the ratio 2:1 that the locked fields must keep.
  controller.setJigsawSize(2400, 1200);
  JigsawSizeDialogContent* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->widthField()->text(), "2400");
  EXPECT_EQ(dialog->heightField()->text(), "1200");

  // The field takes 123456 and refuses the 7. The limit then makes it 65500, and the height
  // follows as 65500 / 2 = 32750.
  type(dialog->widthField(), "1234567");
  EXPECT_EQ(dialog->widthField()->text(), "65500");  // six digits taken, then cut to the limit
  EXPECT_EQ(dialog->heightField()->text(), "32750");
  type(dialog->widthField(), "3000");
  EXPECT_EQ(dialog->heightField()->text(), "1500");

  click(dialog->saveButton());
  ASSERT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  // Checks both places the size is stored: the jigsaw's own size and the template width below.
  EXPECT_EQ(QSize(controller.state().jigsawWidth, controller.state().jigsawHeight), QSize(3000, 1500));
  EXPECT_EQ(controller.state().templateWidth, 3000);
}

TEST_F(JigsawSizeDialogTest, EmptyFieldIsRefusedAndTheUnlockedHeightIsStoredAsTyped) {
  controller.changeJigsawType(2);
  controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
  JigsawSizeDialogContent* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // Opens the lock, so the height typed later must leave the width at 1200 instead of pulling it
  // along.
  click(dialog->lockButton());
  type(dialog->heightField(), "");
  click(dialog->saveButton());
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  EXPECT_EQ(doubles.bars.bars[0].title, "请输入有效尺寸");
  EXPECT_EQ(doubles.bars.bars[0].severity, InfoBarSeverity::Error);
  // A refused save reports its error and leaves the dialog's task unfinished, so the same dialog
  // can be corrected and saved below.
  EXPECT_FALSE(closed());

  type(dialog->heightField(), "700");
  EXPECT_EQ(dialog->widthField()->text(), "1200");
  click(dialog->saveButton());
  ASSERT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  EXPECT_EQ(QSize(controller.state().jigsawWidth, controller.state().jigsawHeight), QSize(1200, 700));
}

TEST_F(JigsawSizeDialogTest, LongImageKeepsItsLockAndComputesTheStripsLength) {
  // The sizes are scripted by name, so "a" and "b" need no files.
  doubles.sizes = {{"a", {4000, 3000}}, {"b", {3000, 4000}}};
  controller.addPhotos({"a", "b"});
  controller.drainStartedWork(std::chrono::seconds(5));
  controller.updateLongImageRealSize(4000, 8193, 4000);
  JigsawSizeDialogContent* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The click only brings the warning. The lock stays shut, which the next typed width proves by
  // still changing the height.
  click(dialog->lockButton());
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  EXPECT_EQ(doubles.bars.bars[0].title, "长图模式不支持调整比例");
  EXPECT_EQ(doubles.bars.bars[0].severity, InfoBarSeverity::Warning);
  // With 60 of border on each side, 2000 leaves 1880 for the photos. The 4:3 one becomes 1880 × 3
  // / 4 = 1410 high and the 3:4 one 1880 × 4 / 3 = 2506.67, cut to 2506. Two borders and one gap
  // of 60 bring the sum to 4096.
  type(dialog->widthField(), "2000");
  EXPECT_EQ(dialog->heightField()->text(), "4096");  // 2 × 60 + 1410 + 2506 + 60
  click(dialog->saveButton());
  ASSERT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  EXPECT_EQ(controller.state().longImageWidth, 2000);
  EXPECT_EQ(controller.state().jigsawHeight, 4096);
}

}  // namespace
