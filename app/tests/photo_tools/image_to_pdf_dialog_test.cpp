// The images-to-PDF dialog driven through its window: images added, hovered, previewed and removed, the sort
// menu that stays open, the page settings and an export against a double of the engine's stream.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "answer_gate.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/pt_image_preview.h"
#include "photo_tools/page/pt_pdf_thumb_cell.h"
#include "page/component/common/zoomable_viewport.h"
#include "pt_dialog_fixture.h"

namespace test_support {
namespace {

// Each test opens the dialog through this fixture and reads back what the export double recorded.
// The real dialog and controller run; only the export call is replaced, so paths, output name and
// parameters are checked as the dialog passes them on.
class ImageToPdfDialogTest : public PtDialogTest {
 protected:
  void open() {
    dialog = openDialog<ImageToPdfDialog>(showImageToPdfDialog(
        &window, registry, env(),
        [this](QStringList paths, QString output, bridge::ImageToPdfParams params,
               PtPdfProgress onProgress) -> QCoro::Task<> {
          // The arguments are stored before the gate and before the throw, so a failed export
          // still leaves them for the test to check.
          exported = paths;
          exportedTo = output;
          exportedParams = params;
          // Progress is reported before the coroutine can suspend, which lets a test read the
          // status label while the gate holds the export.
          onProgress({"image_to_pdf", 0, 1, 0.5, "正在导出 1/1"});
          co_await gate.pass();
          if (fail) throw std::runtime_error("无法解码图片");
        }));
    ASSERT_NE(dialog, nullptr);
  }

  // Looked up on each call instead of being kept, because closing the dialog removes the
  // controller from the registry and the result is then null.
  ImageToPdfToolController* controller() const { return registry.find<ImageToPdfToolController>(); }

  // Clicks at the entry's place in the menu instead of triggering the action, so the menu's own
  // mouse handling runs. That handling decides whether the menu stays open. A text that matches no
  // entry fails the test.
  void clickMenuEntry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
      if (action->text() == text) {
        ptClickOn(menu, menu->actionGeometry(action).center());
        return;
      }
    FAIL() << "no entry " << text.toStdString();
  }

  // QImage picks the file format from the suffix of the name. The 120 by 90 size is repeated in
  // the preview test's arithmetic, so the two must change together.
  QString writeImage(const QString& name, QColor colour) {
    QImage image(120, 90, QImage::Format_RGB888);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  QPointer<ImageToPdfDialog> dialog;
  QStringList exported;
  QString exportedTo;
  // Empty until an export runs, so comparing it with expected parameters also fails if the double
  // was never called.
  std::optional<bridge::ImageToPdfParams> exportedParams;
  AnswerGate gate;
  bool fail = false;
};

TEST_F(ImageToPdfDialogTest, ImagesAddedSortedAndExportedFromTheScreen) {
  open();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 0 张"));
  EXPECT_FALSE(dialog->sortButton()->isEnabled());
  EXPECT_TRUE(dialog->exportButton()->isEnabled());
  const QString b = writeImage("b.jpg", Qt::red), a = writeImage("a.png", Qt::blue);
  // Out of name order and with b twice: three picked paths must give two entries, and sorting has
  // something to change.
  pickedFiles = {b, a, b};
  ptClickOn(dialog->addBox());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 2 张"));

  ptClickOn(dialog->sortButton());
  QMenu* menu = dialog->sortMenu();
  ASSERT_TRUE(menu->isVisible());
  clickMenuEntry(menu, QStringLiteral("文件名"));
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(controller()->files(), (QStringList{a, b}));
  clickMenuEntry(menu, QStringLiteral("递减"));
  EXPECT_EQ(controller()->files(), (QStringList{b, a}));
  for (QAction* action : menu->actions()) {
    // Two entries are expected to be checked at once, the sort field and the direction; every
    // other entry must be unchecked.
    const bool chosen = action->text() == QStringLiteral("文件名") || action->text() == QStringLiteral("递减");
    if (!action->isSeparator()) {
      EXPECT_EQ(action->isChecked(), chosen) << action->text().toStdString();
    }
  }
  QTest::keyClick(menu, Qt::Key_Escape);  // a user closes the menu before going on
  ASSERT_FALSE(menu->isVisible());

  QRadioButton* landscape = dialog->orientationButton(1);
  ptClickOn(landscape, {8, landscape->height() / 2});  // on its indicator
  EXPECT_EQ(controller()->orientation(), 1);
  EXPECT_EQ(dialog->orientationButton(1)->styleSheet(), QStringLiteral("color: #ffffffff;"));
  pickedSavePath = folder.filePath("out");
  // Closed before the click so that the export stays suspended and the busy state below can be
  // observed.
  gate.close();
  ptClickOn(dialog->exportButton());
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("导出中…"));
  EXPECT_FALSE(dialog->exportButton()->isEnabled());
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(dialog->addButton()->isEnabled());
  EXPECT_FALSE(dialog->paperBox()->isEnabled());
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("正在导出 1/1"));
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(exported, (QStringList{b, a}));
  // The picked path was "out", so the dialog has added the missing suffix.
  EXPECT_EQ(exportedTo, folder.filePath("out.pdf"));
  // The single 1 matches the orientation picked above; the other values were left alone.
  EXPECT_EQ(exportedParams, (bridge::ImageToPdfParams{0, 1, 0, 0}));
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("导出完成"));
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("导出"));
}

TEST_F(ImageToPdfDialogTest, HoveredCellOffersPreviewAndDelete) {
  open();
  const QString a = writeImage("a.jpg", Qt::green);
  // Text under an image name: the list accepts it, and the failure shows only when the preview
  // tries to load it.
  const QString broken = touch("broken.jpg", "not a picture");
  controller()->addFiles({a, broken});
  PtPdfThumbCell* cell = dialog->cell(1);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->removeButton()->isVisible());
  ptHover(cell);
  QCoreApplication::processEvents();
  ASSERT_TRUE(cell->hovered());
  ASSERT_TRUE(cell->previewButton()->isVisible());
  ptClickOn(cell->previewButton());
  QCoreApplication::processEvents();
  PtImagePreview* preview = window.findChild<PtImagePreview*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->area()->text(), QStringLiteral("无法加载图片"));
  ptClickOn(preview->closeButton());
  QCoreApplication::processEvents();
  ptHover(dialog->cell(1));
  QCoreApplication::processEvents();
  ptClickOn(dialog->cell(1)->removeButton());
  EXPECT_EQ(controller()->files(), QStringList{a});
}

// The preview fits the image, zooms with the wheel between 0.12 and 6 times the fit and lets a drag take
// the image at most 80 pixels past the viewport's edge; what the user sees is read from the viewport's pixels.
TEST_F(ImageToPdfDialogTest, PreviewZoomsWithinItsBoundsAndPansWithItsMargin) {
  open();
  controller()->addFiles({writeImage("a.png", Qt::green)});  // lossless, so its pixels stay pure green
  ptHover(dialog->cell(0));
  QCoreApplication::processEvents();
  ptClickOn(dialog->cell(0)->previewButton());
  QCoreApplication::processEvents();
  PtImagePreview* preview = window.findChild<PtImagePreview*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->area()->isVisible());
  ZoomableViewport* view = preview->viewport();
  ASSERT_TRUE(view->isVisible());
  const ZoomableViewportState& state = view->state();
  const double fit = state.fitScale();
  const QSize room = view->size();
  // The smaller ratio wins so that the whole image fits: a 1200 by 1000 viewport gives min(10,
  // 11.1) = 10.
  EXPECT_NEAR(fit, std::min(room.width() / 120.0, room.height() / 90.0), 1e-9);
  const auto seen = [view](QPoint at) { return view->grab().toImage().pixelColor(at); };
  const QPoint centre = view->rect().center();
  EXPECT_EQ(seen(centre), QColor(Qt::green));

  ptWheelOn(view, centre, 40);
  EXPECT_NEAR(state.scale(), 6 * fit, 1e-9) << "zoomed in to its ceiling";
  // More wheel movement than on the way in, since going from 6 down to 0.12 is a factor of 50.
  ptWheelOn(view, centre, -80);
  EXPECT_NEAR(state.scale(), 0.12 * fit, 1e-9) << "zoomed out to its floor";
  const QSizeF shown = QSizeF(120, 90) * state.scale();

  ptDragOn(view, centre, centre + QPoint(2 * room.width(), 2 * room.height()));
  // With a 1200 by 900 viewport the fit is 10, the scale 1.2 and the image 144 by 108. The offset
  // stops at 1200 - 144 + 80 = 1136, which puts the right edge at 1280, 80 past the viewport. The
  // corner check below needs both shown sides to be over 82 pixels, or the image would lie outside
  // the corner pixel.
  EXPECT_NEAR(state.offset().x(), room.width() - shown.width() + 80, 1e-9);
  EXPECT_NEAR(state.offset().y(), room.height() - shown.height() + 80, 1e-9);
  EXPECT_EQ(seen({room.width() - 2, room.height() - 2}), QColor(Qt::green)) << "the image reaches the corner";
  // The image's top edge is at height - shown + 80, so this point lies 20 pixels above it and
  // shows the background.
  EXPECT_EQ(seen({room.width() - 2, room.height() - static_cast<int>(shown.height()) + 60}), QColor(Qt::black));

  ptDragOn(view, {room.width() - 10, room.height() - 10}, {-2 * room.width(), -2 * room.height()});
  EXPECT_NEAR(state.offset().x(), -80, 1e-9);
  EXPECT_NEAR(state.offset().y(), -80, 1e-9);
  EXPECT_EQ(seen({1, 1}), QColor(Qt::green));
  ptClickOn(preview->closeButton());
}

TEST_F(ImageToPdfDialogTest, FailedExportKeepsTheListAndCloseAsksFirst) {
  open();
  const QString a = writeImage("a.jpg", Qt::green);
  controller()->addFiles({a});
  pickedSavePath = folder.filePath("album.PDF");
  // The double reads this flag when it runs, so setting it after open() still takes effect.
  fail = true;
  ptClickOn(dialog->exportButton());
  QCoreApplication::processEvents();
  // An upper-case suffix counts as present: the name is kept and no second suffix is added.
  EXPECT_EQ(exportedTo, folder.filePath("album.PDF"));
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("导出失败"));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 1 张"));
  ptClickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  ContentDialog* question = shownQuestion(QStringLiteral("关闭「图片转 PDF」？"));
  ASSERT_NE(question, nullptr);
  // Return is sent to the window, not to a button, and has to confirm the question for the dialog
  // to close.
  QTest::keyClick(window.windowHandle(), Qt::Key_Return);
  waitClosed();
  EXPECT_EQ(controller(), nullptr);
  open();
  // Reopening after the close must start from an empty list and default settings, with nothing
  // carried over from the earlier controller.
  EXPECT_TRUE(controller()->files().isEmpty());
  EXPECT_EQ(controller()->paper(), 0);
  EXPECT_TRUE(controller()->mergeExport());
}

}  // namespace
}  // namespace test_support
