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
#include "pt_fixture.h"
#include "routes/service_registry.h"
#include "run_until_done.h"

namespace test_support {
namespace {

QPoint inWindow(QWidget* widget, QPoint local) { return widget->mapTo(widget->window(), local); }

void clickOn(QWidget* widget, QPoint local = {}) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible());
  const QPoint at = local.isNull() ? widget->rect().center() : local;
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, at));
}

// Keys go to the window; the focused widget takes them.
void typeInto(QWidget* widget, const QString& text) {
  clickOn(widget);
  QTest::keyClicks(QApplication::focusWidget(), text);
}

class BatchCompressDialogTest : public PtToolTest {
 protected:
  void SetUp() override {
    PtToolTest::SetUp();
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    if (DialogRoute* route = shownRoute()) route->finish();
    if (opened) runUntilDone(std::move(*opened));
  }

  void open() {
    opened = std::make_shared<QCoro::Task<>>(showBatchCompressDialog(
        &window, registry, env(),
        [this](QString input, QString, uint32_t maxEdge, uint32_t, uint8_t quality,
               uint64_t) -> QCoro::Task<bridge::BatchCompressResult> {
          calls.push_back({input, maxEdge, quality});
          co_await gate.pass();
          bridge::BatchCompressResult result;
          result.success = true;
          result.target_met = true;
          co_return result;
        }));
    QCoreApplication::processEvents();
    dialog = window.findChild<BatchCompressDialog*>();
    ASSERT_NE(dialog, nullptr);
  }

  DialogRoute* shownRoute() const {
    for (DialogRoute* route : window.findChildren<DialogRoute*>())
      if (!route->isFinished()) return route;
    return nullptr;
  }

  BatchCompressToolController* controller() const { return registry.find<BatchCompressToolController>(); }

  struct Call {
    QString input;
    uint32_t maxEdge;
    uint8_t quality;
  };

  QWidget window;
  ServiceRegistry registry;
  std::shared_ptr<QCoro::Task<>> opened;
  QPointer<BatchCompressDialog> dialog;
  std::vector<Call> calls;
  AnswerGate gate;
};

TEST_F(BatchCompressDialogTest, PhotosPickedSizeTypedAndStartedFromTheScreen) {
  open();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 0 张"));
  EXPECT_FALSE(dialog->startButton()->isEnabled());
  pickedFiles = {touch("a.jpg"), touch("b.png")};
  clickOn(dialog->addBox());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 2 张"));
  typeInto(dialog->longEdgeField(), "12ab00");  // digits only
  EXPECT_EQ(dialog->longEdgeField()->text(), QStringLiteral("1200"));
  pickedFolder = subfolder("out");
  clickOn(dialog->folderRow().pick);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->folderRow().path->toolTip(), *pickedFolder);
  gate.close();
  clickOn(dialog->startButton());
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("压缩中..."));
  EXPECT_FALSE(dialog->startButton()->isEnabled());
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(dialog->longEdgeField()->isEnabled());
  EXPECT_FALSE(dialog->removeButton(0)->isEnabled());
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("正在处理：a.jpg"));
  gate.open();
  QCoreApplication::processEvents();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].maxEdge, 1200u);
  EXPECT_EQ(calls[0].quality, 90);
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("开始压缩"));
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 2 张"));
  clickOn(dialog->removeButton(0));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 1 张"));
}

TEST_F(BatchCompressDialogTest, ModeSegmentsSwapTheFieldsWhichKeepTheirText) {
  open();
  typeInto(dialog->longEdgeField(), "800");
  clickOn(dialog->fileSizeModeButton());
  EXPECT_EQ(controller()->compressMode(), 1);
  EXPECT_FALSE(dialog->longEdgeField()->isVisible());
  ASSERT_TRUE(dialog->targetSizeField()->isVisible());
  typeInto(dialog->targetSizeField(), "300");
  clickOn(dialog->sizeModeButton());
  EXPECT_EQ(controller()->compressMode(), 0);
  EXPECT_EQ(dialog->longEdgeField()->text(), QStringLiteral("800"));
  EXPECT_EQ(controller()->targetSizeText(), QStringLiteral("300"));
}

TEST_F(BatchCompressDialogTest, QualityDoubleTapGivesOneAndTypedValuesAreClamped) {
  open();
  CustomSliderTrackArea* track = dialog->qualitySlider()->trackArea();
  clickOn(track, {track->width() / 2, track->height() / 2});
  clickOn(track, {track->width() / 2, track->height() / 2});
  EXPECT_EQ(controller()->quality(), 1);
  clickOn(dialog->qualitySlider()->readout());
  QLineEdit* field = dialog->qualitySlider()->valueField();
  ASSERT_TRUE(field->isVisible());
  field->selectAll();
  QTest::keyClicks(field, "150");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(controller()->quality(), 100);
}

TEST_F(BatchCompressDialogTest, CloseAsksOnlyWithPhotosAndDropsTheController) {
  open();
  ASSERT_NE(controller(), nullptr);
  clickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  runUntilDone(std::move(*opened));
  opened.reset();
  EXPECT_EQ(controller(), nullptr);

  open();
  EXPECT_EQ(controller()->quality(), 90);
  EXPECT_TRUE(controller()->files().isEmpty());
  controller()->addFiles({touch("a.jpg")});
  clickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  ContentDialog* question = nullptr;
  for (ContentDialog* shown : window.findChildren<ContentDialog*>())
    if (shown->isVisible() && shown->title() == QStringLiteral("确定关闭？")) question = shown;
  ASSERT_NE(question, nullptr);
  QTest::keyClick(window.windowHandle(), Qt::Key_Return);
  QCoreApplication::processEvents();
  runUntilDone(std::move(*opened));
  opened.reset();
  EXPECT_EQ(controller(), nullptr);
}

TEST_F(BatchCompressDialogTest, EscapeDuringARunClosesTheDialogAndTheRunStillReports) {
  open();
  QPointer<BatchCompressToolController> tool(controller());
  tool->addFiles({touch("a.jpg")});
  tool->setOutputDir(folder.path());
  typeInto(dialog->longEdgeField(), "500");
  gate.close();
  clickOn(dialog->startButton());
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  runUntilDone(std::move(*opened));
  opened.reset();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(controller(), nullptr);
  ASSERT_TRUE(tool);
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 1 张"));
  EXPECT_EQ(openedFolders, QStringList{folder.path()});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tool);
}

}  // namespace
}  // namespace test_support
