// The RAW embedded JPEG dialog driven through its window: folders chosen by their buttons, a run with its
// progress line and cancel button, the close button held during the run.
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <stdexcept>

#include "answer_gate.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "pt_busy_seen.h"
#include "pt_dialog_fixture.h"
#include "pump_until.h"

namespace test_support {
namespace {

// Opens the dialog over an extraction double that waits at a gate, then works it with clicks
// through the window. Closing the gate before the start click holds the run in its first files, so
// the busy look and the cancel button can be checked; opening it lets the run end. What the user
// is told is read from viewUtil.bars, and folder choices are answered from pickedFolder, which has
// to be set before the click.
class RawEmbeddedJpgDialogTest : public PtDialogTest {
 protected:
  void open() {
    dialog = openDialog<RawEmbeddedJpgDialog>(
        showRawEmbeddedJpgDialog(&window, registry, env(), [this](QString path) -> QCoro::Task<QByteArray> {
          // The wait comes before the choice of outcome, so failing files are held in the same way
          // as good ones.
          co_await gate.pass();
          // The engine's own texts for a file cut short and for an empty one.
          if (path.endsWith(QStringLiteral("半截.NEF")))
            throw std::runtime_error(("RAW 打开失败 " + path + ": 文件数据已损坏（libraw error: DataError）").toStdString());
          if (path.endsWith(QStringLiteral("empty.dng"))) {
            throw std::runtime_error(
                ("RAW 打开失败 " + path + ": 文件无法读取（为空、不完整或不是相机 RAW 文件）（libraw error: IoError）")
                    .toStdString());
          }
          co_return QByteArray("jpeg");
        }));
    ASSERT_NE(dialog, nullptr);
  }

  // Looked up at each call, because closing the dialog removes the controller from the registry
  // and the result is then null.
  RawEmbeddedJpgToolController* controller() const { return registry.find<RawEmbeddedJpgToolController>(); }

  QPointer<RawEmbeddedJpgDialog> dialog;
  AnswerGate gate;
};

TEST_F(RawEmbeddedJpgDialogTest, FoldersChosenThenARunCancelledFromTheScreen) {
  open();
  for (int i = 0; i < 6; ++i) touch(QStringLiteral("raw/IMG_%1.CR2").arg(i));
  EXPECT_EQ(dialog->rawRow().path->text(), QStringLiteral("未选择"));
  EXPECT_TRUE(dialog->startButton()->isEnabled());
  pickedFolder = folder.filePath("raw");
  ptClickOn(dialog->rawRow().path);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->rawRow().path->toolTip(), *pickedFolder);
  // The output folder was still unset, so choosing the RAW folder filled it as well; the tooltip
  // carries the full path.
  EXPECT_EQ(dialog->outputRow().path->toolTip(), *pickedFolder);
  EXPECT_FALSE(dialog->cancelButton()->isVisible());
  gate.close();
  ptClickOn(dialog->startButton());
  QCoreApplication::processEvents();
  ASSERT_TRUE(controller()->running());
  ptExpectBusyLook(*dialog->startButton(), QStringLiteral("提取中…"));
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(dialog->rawRow().pick->isEnabled());
  // Four files are begun at once, IMG_0 to IMG_3, and the line names the one begun last; the count
  // stays at 0 because none has passed the gate.
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("正在处理：IMG_3.CR2（0/6）"));
  ptClickOn(dialog->cancelButton());
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取消中…"));
  EXPECT_FALSE(dialog->cancelButton()->isEnabled());
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  gate.open();
  ASSERT_TRUE(pumpUntil([this] { return !controller()->busy(); }));  // the files in work are written off the UI thread
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("已取消"));
  // The four held files still finish and count as successes; 6 - 4 = 2 were not begun.
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("成功 4，失败 0，未处理 2"));
  ptExpectIdleLook(*dialog->startButton(), QStringLiteral("开始提取"));
  EXPECT_TRUE(dialog->startButton()->isEnabled());
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
  ptClickOn(dialog->closeButton());
  waitClosed();
  EXPECT_EQ(controller(), nullptr);
}

TEST_F(RawEmbeddedJpgDialogTest, TheClosingMessageNamesEachFailedFileWithItsReason) {
  open();
  touch(QStringLiteral("raw/IMG_1.CR2"));
  touch(QStringLiteral("raw/婚礼 半截.NEF"));
  touch(QStringLiteral("raw/IMG_2.CR2"));
  touch(QStringLiteral("raw/empty.dng"));
  pickedFolder = folder.filePath("raw");
  ptClickOn(dialog->rawRow().path);
  QCoreApplication::processEvents();
  ptClickOn(dialog->startButton());
  ASSERT_TRUE(pumpUntil([this] { return controller() && !controller()->busy(); }));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars.at(0).severity, InfoBarSeverity::Warning);
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("完成：成功 2，失败 2"));
  const QString raw = folder.filePath("raw");
  // Failures are listed in the text order of the scan, not in the order the files were made, so
  // the Latin name precedes the Chinese one. A single arg call fills both %1 places.
  EXPECT_EQ(viewUtil.bars.at(0).content,
            QStringLiteral("empty.dng：RAW 打开失败 %1/empty.dng: 文件无法读取（为空、不完整或不是相机 RAW 文件）"
                           "（libraw error: IoError）\n"
                           "婚礼 半截.NEF：RAW 打开失败 %1/婚礼 半截.NEF: 文件数据已损坏（libraw error: DataError）")
                .arg(raw));
}

TEST_F(RawEmbeddedJpgDialogTest, StartWithoutFoldersExplainsWhatIsMissing) {
  open();
  ptClickOn(dialog->startButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("请选择 RAW 所在文件夹"));
  pickedFolder = subfolder("out");
  ptClickOn(dialog->outputRow().pick);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->outputRow().path->toolTip(), *pickedFolder);
  // Filling works one way only: choosing the output folder leaves the RAW folder unset.
  EXPECT_EQ(dialog->rawRow().path->text(), QStringLiteral("未选择"));
}

}  // namespace
}  // namespace test_support
