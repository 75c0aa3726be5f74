// The batch compression dialog driven as a user does: pointer and key events sent through its window to the
// widget under the pointer, then what the screen shows and what the engine double was asked.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "answer_gate.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "pt_busy_seen.h"
#include "pt_dialog_fixture.h"
#include "routes/service_registry.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// Opens the real dialog over an engine double. The double notes each request and then waits at the
// gate, which lets a test hold a run halfway and look at the busy screen.
class BatchCompressDialogTest : public PtDialogTest {
 protected:
  // Can be called again after the dialog has closed; the calls noted so far are kept.
  void open() {
    dialog = openDialog<BatchCompressDialog>(showBatchCompressDialog(
        &window, registry, env(),
        [this](QString input, QString, uint32_t maxEdge, uint32_t, uint8_t quality,
               uint64_t) -> QCoro::Task<bridge::BatchCompressResult> {
          // Noted before the gate, so a request is on record even while its answer is held back.
          calls.push_back({input, maxEdge, quality});
          co_await gate.pass();
          bridge::BatchCompressResult result;
          result.success = true;
          result.target_met = true;
          // A JPEG and a PNG of the sizes a shoot gives.
          const bool png = input.endsWith(QStringLiteral(".png"));
          // The sizes are picked up in the expected texts: 3,095,754 bytes / 1,048,576 = 2.95 MB
          // and 2,500,000 bytes = 2.38 MB for the PNG, 221,049 / 1,024 = 216 KB and 180,000 /
          // 1,024 = 176 KB for the JPEG.
          result.input_bytes = png ? 3'095'754 : 221'049;
          result.output_bytes = png ? 2'500'000 : 180'000;
          co_return result;
        }));
    ASSERT_NE(dialog, nullptr);
  }

  // Looked up afresh on each call, because closing the dialog takes the controller out of the
  // registry; the result is then null.
  BatchCompressToolController* controller() const { return registry.find<BatchCompressToolController>(); }

  struct Call {
    QString input;
    uint32_t maxEdge;
    uint8_t quality;
  };

  // Turns null by itself when the dialog is deleted, which the Escape test checks.
  QPointer<BatchCompressDialog> dialog;
  std::vector<Call> calls;
  AnswerGate gate;
};

TEST_F(BatchCompressDialogTest, PhotosPickedSizeTypedAndStartedFromTheScreen) {
  open();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 0 张"));
  EXPECT_FALSE(dialog->startButton()->isEnabled());
  // Sets what the file picker will answer; it must be in place before the click that opens the
  // picker.
  pickedFiles = {touch("a.jpg"), touch("b.png")};
  ptClickOn(dialog->addBox());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 2 张"));
  ptTypeInto(dialog->longEdgeField(), "12ab00");  // digits only
  EXPECT_EQ(dialog->longEdgeField()->text(), QStringLiteral("1200"));
  pickedFolder = subfolder("out");
  ptClickOn(dialog->folderRow().pick);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->folderRow().path->toolTip(), *pickedFolder);
  // Closed before the start click, so that the run stops inside the first photo and the disabled
  // controls and the "a.jpg" status can be checked.
  gate.close();
  ptExpectIdleLook(*dialog->startButton(), QStringLiteral("开始压缩"));
  ptClickOn(dialog->startButton());
  ptExpectBusyLook(*dialog->startButton(), QStringLiteral("压缩中..."));
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(dialog->longEdgeField()->isEnabled());
  EXPECT_FALSE(dialog->removeButton(0)->isEnabled());
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("正在处理：a.jpg"));
  gate.open();
  QCoreApplication::processEvents();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].maxEdge, 1200u);
  EXPECT_EQ(calls[0].quality, 90);
  ptExpectIdleLook(*dialog->startButton(), QStringLiteral("开始压缩"));
  EXPECT_TRUE(dialog->startButton()->isEnabled());
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("第 2 张完成：b.png（成功，2.95 MB → 2.38 MB）"));
  // The totals are added up in bytes and then rounded: 3,316,803 bytes give 3.16 MB, and 2,680,000
  // bytes give 2.56 MB.
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 2 张，共 3.16 MB → 2.56 MB"));
  ptClickOn(dialog->removeButton(0));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 1 张"));
}

TEST_F(BatchCompressDialogTest, ModeSegmentsSwapTheFieldsWhichKeepTheirText) {
  open();
  ptTypeInto(dialog->longEdgeField(), "800");
  ptClickOn(dialog->fileSizeModeButton());
  EXPECT_EQ(controller()->compressMode(), 1);
  EXPECT_FALSE(dialog->longEdgeField()->isVisible());
  ASSERT_TRUE(dialog->targetSizeField()->isVisible());
  ptTypeInto(dialog->targetSizeField(), "300");
  ptClickOn(dialog->sizeModeButton());
  EXPECT_EQ(controller()->compressMode(), 0);
  EXPECT_EQ(dialog->longEdgeField()->text(), QStringLiteral("800"));
  // Read from the controller, because the target size field is hidden again in this mode.
  EXPECT_EQ(controller()->targetSizeText(), QStringLiteral("300"));
}

TEST_F(BatchCompressDialogTest, QualityDoubleTapGivesOneAndTypedValuesAreClamped) {
  open();
  CustomSliderTrackArea* track = dialog->qualitySlider()->trackArea();
  ptClickOn(track, {track->width() / 2, track->height() / 2});
  // The second click at the same spot completes a double tap, which sets the quality to 1 instead
  // of the value at the middle of the track.
  ptClickOn(track, {track->width() / 2, track->height() / 2});
  EXPECT_EQ(controller()->quality(), 1);
  ptClickOn(dialog->qualitySlider()->readout());
  QLineEdit* field = dialog->qualitySlider()->valueField();
  ASSERT_TRUE(field->isVisible());
  // Typing has to replace the present value, not add digits to it. 150 is then clamped to 100.
  field->selectAll();
  QTest::keyClicks(field, "150");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(controller()->quality(), 100);
}

TEST_F(BatchCompressDialogTest, CloseAsksOnlyWithPhotosAndDropsTheController) {
  open();
  ASSERT_NE(controller(), nullptr);
  ptClickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  waitClosed();
  EXPECT_EQ(controller(), nullptr);

  open();
  // Reopening builds a new controller, so quality is back at its default and the list is empty.
  EXPECT_EQ(controller()->quality(), 90);
  EXPECT_TRUE(controller()->files().isEmpty());
  controller()->addFiles({touch("a.jpg")});
  ptClickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  ASSERT_NE(shownQuestion(QStringLiteral("确定关闭？")), nullptr);
  // Return accepts the question, and the dialog then closes as it did without photos.
  QTest::keyClick(window.windowHandle(), Qt::Key_Return);
  QCoreApplication::processEvents();
  waitClosed();
  EXPECT_EQ(controller(), nullptr);
}

TEST_F(BatchCompressDialogTest, EscapeDuringARunClosesTheDialogAndTheRunStillReports) {
  open();
  // Held directly, because the registry drops the controller on closing while the run still needs
  // it. The pointer also shows when the object is finally deleted.
  QPointer<BatchCompressToolController> tool(controller());
  tool->addFiles({touch("a.jpg")});
  tool->setOutputDir(folder.path());
  ptTypeInto(dialog->longEdgeField(), "500");
  gate.close();
  ptClickOn(dialog->startButton());
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(controller(), nullptr);
  // The run is still waiting at the gate, so the controller must outlive both its dialog and its
  // registry entry.
  ASSERT_TRUE(tool);
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 1 张，共 216 KB → 176 KB"));
  EXPECT_EQ(openedFolders, QStringList{folder.path()});
  // Processing events alone doesn't carry out the deferred deletion here, so it is sent explicitly
  // before checking that the controller is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tool);
}

}  // namespace
}  // namespace test_support
