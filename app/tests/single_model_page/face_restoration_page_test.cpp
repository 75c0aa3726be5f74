// The face restoration page in a shown window, driven as a user drives it: pointer events through the window
// to the widget under the pointer, and assertions on what the page then shows (the empty area, the
// thumbnails and their outline, the preview's pixels, the compare button, the options, the export) against a
// scripted engine in a temporary folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <optional>

#include "page/component/common/content_dialog.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/model_download/single_model_photo_cell.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/face_restoration/face_restoration_preview_panel.h"
#include "page/face_restoration/face_restoration_run.h"
#include "single_model_page/single_model_window_fixture.h"
#include "support/pump_until.h"
#include "utils/shared_completion.h"

namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// The bytes the scripted engine hands back as a preview: width and height as little-endian 32-bit
// numbers, then four bytes a pixel in the order red, green, blue, alpha. A 60 by 40 preview is 8 +
// 2400 * 4 = 9608 bytes.
QByteArray previewOf(QSize size, QColor colour) {
  // Left unset because the two writes below fill all eight bytes: the width bytes 0 to 3, the
  // height bytes 4 to 7.
  QByteArray bytes(8, Qt::Uninitialized);
  qToLittleEndian(quint32(size.width()), bytes.data());
  qToLittleEndian(quint32(size.height()), bytes.data() + 4);
  for (int pixel = 0; pixel < size.width() * size.height(); ++pixel)
    bytes.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue())).append(char(255));
  return bytes;
}

class FaceRestorationPageTest : public single_model_test::SingleModelWindowTest {
 protected:
  // The page goes first, while the engine, the services and the counters its callbacks write to
  // still exist. Left to the window it would outlive them, as the fixture destroys the window
  // after the members declared below it. Settling then runs what the deletion left queued.
  ~FaceRestorationPageTest() override {
    delete page;
    settle();
  }

  // Whatever the page asks the engine while starting must be scripted before this call, since it
  // returns only once the page's start task is done.
  void open() {
    // The size reader answers 60 by 40 for every file, the default size of the fixture's photos,
    // and `leave` only counts, so the page stays usable after it was asked to close.
    page = new FaceRestorationPage(
        FaceRestorationPageDeps{
            .services = services(),
            .readPixelSize = [](QString) -> QCoro::Task<QSize> { co_return QSize(60, 40); },
            .revealFile = [this](const QString& file) { revealed.append(file); },
            .leave = [this] { ++leaves; },
        },
        &window);
    page->setGeometry(window.rect());
    page->show();
    runUntilDone(page->started());
    settle();
  }
  // A click on a checkbox's square, where a user ticks it.
  void tick(QCheckBox* box) { clickOn(box, QPoint(8, box->height() / 2)); }
  // Waits until the page's total equals the number of files given, so it suits only a page that
  // holds no photos yet.
  void importThroughMenu(const QStringList& files) {
    SingleModelWindowTest::importThroughMenu(page->emptyArea(), files, [this] { return page->photos().size(); });
  }
  // The colour the window shows in the middle of the preview's view.
  QColor previewCentre() {
    // The grab is in device pixels while widget places are logical, hence the factor: at a ratio
    // of 2, the point (700, 450) is read at (1400, 900).
    const QImage shown = window.grab().toImage();
    return shown.pixelColor(inWindow(page->previewPanel()->viewport()) * shown.devicePixelRatio());
  }
  // Whether the window shows the green outline at the thumbnail's top edge.
  bool outlined(SingleModelPhotoCell* cell) {
    // The point must not be (0, 0), which `inWindow` takes to mean the widget's centre; half the
    // width keeps it on the top row.
    const QImage shown = window.grab().toImage();
    return shown.pixelColor(inWindow(cell, QPoint(cell->width() / 2, 0)) * shown.devicePixelRatio()) == QColor(0x2E, 0xCC, 0x71);
  }

  QStringList revealed;
  int leaves = 0;
  // Turns null by itself if the page is deleted elsewhere, so the destructor never deletes it
  // twice.
  QPointer<FaceRestorationPage> page;
};

TEST_F(FaceRestorationPageTest, ImportedPhotosShowTheFirstSelectedAndItsRestoredPreviewWhichTheCompareButtonHides) {
  // Green differs from both photos, so the pixel at the centre tells the restored picture from the
  // red original.
  engine.previewAnswer = previewOf(QSize(60, 40), Qt::green);
  open();
  QStringList hints;
  for (QLabel* label : page->emptyArea()->findChildren<QLabel*>()) hints.append(label->text());
  EXPECT_TRUE(hints.contains(QStringLiteral("点击导入需要超清的照片（jpg,png）")));
  EXPECT_FALSE(page->exportButton()->isVisible());

  importThroughMenu({photo(QStringLiteral("red.png"), Qt::red), photo(QStringLiteral("blue.png"), Qt::blue)});
  EXPECT_EQ(pickedGroups, QStringList{QStringLiteral("JPEGs")});
  ASSERT_EQ(page->thumbnails().size(), 2);
  EXPECT_EQ(page->selectedIndex(), 0);
  EXPECT_TRUE(outlined(page->thumbnails()[0]));
  EXPECT_FALSE(outlined(page->thumbnails()[1]));
  EXPECT_TRUE(page->exportButton()->isVisible());
  EXPECT_EQ(page->exportButton()->text(), QStringLiteral("导出"));

  // Both conditions count: before the first request nothing is loading either, but there is no
  // image yet.
  ASSERT_TRUE(pumpUntil([&] { return page->preview().image().has_value() && !page->preview().loading(); }));
  settle();
  // Exactly one call: importing two photos asks for the preview of the selected one alone.
  EXPECT_EQ(callsStarting(QStringLiteral("preview")),
            QStringList{QStringLiteral("preview %1 centre=0 paste=0 max=none").arg(page->photos()[0])});
  EXPECT_EQ(previewCentre(), QColor(Qt::green)) << "the restored preview is shown";
  FaceRestorationCompareButton* compare = page->previewPanel()->compareButton();
  ASSERT_TRUE(compare->isVisible());
  const double zoom = page->previewPanel()->viewport()->state().transform()->scale;

  QTest::mouseMove(window.windowHandle(), inWindow(compare));
  // Pressed and released as separate events, because the original shows only while the button is
  // held; a click would be over before the pixels could be read.
  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inWindow(compare));
  settle();
  EXPECT_EQ(previewCentre(), QColor(Qt::red)) << "held: the unrestored photo";
  EXPECT_DOUBLE_EQ(page->previewPanel()->viewport()->state().transform()->scale, zoom) << "at the same zoom";
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, inWindow(compare));
  settle();
  EXPECT_EQ(previewCentre(), QColor(Qt::green));

  // Another thumbnail: selected, outlined, and its own preview.
  engine.previewAnswer = previewOf(QSize(60, 40), Qt::yellow);
  clickOn(page->thumbnails()[1]);
  EXPECT_EQ(page->selectedIndex(), 1);
  EXPECT_TRUE(outlined(page->thumbnails()[1]));
  // The count of calls is needed as well, since the finished first preview also satisfies "not
  // loading".
  ASSERT_TRUE(pumpUntil([&] { return callsStarting(QStringLiteral("preview")).size() == 2 && !page->preview().loading(); }));
  settle();
  EXPECT_EQ(previewCentre(), QColor(Qt::yellow));
}

TEST_F(FaceRestorationPageTest, RemovingTheSelectedLastPhotoSelectsTheNewLast) {
  open();
  importThroughMenu({photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue),
                     photo(QStringLiteral("c.png"), Qt::green)});
  clickOn(page->thumbnails()[2]);
  ASSERT_EQ(page->selectedIndex(), 2);
  // The pointer has to be over the thumbnail first: `clickOn` fails on a button that isn't
  // visible.
  hover(page->thumbnails()[2]);
  clickOn(page->thumbnails()[2]->removeButton());
  ASSERT_EQ(page->photos().size(), 2);
  // Index 2 no longer exists among two photos, so the selection moves to 1, b.png.
  EXPECT_EQ(page->selectedIndex(), 1);
  // Removing a photo above the selection keeps the same photo selected.
  hover(page->thumbnails()[0]);
  clickOn(page->thumbnails()[0]->removeButton());
  ASSERT_EQ(page->photos().size(), 1);
  // b.png slid from index 1 to 0 when a.png went, and the selection followed it.
  EXPECT_EQ(page->selectedIndex(), 0);
  EXPECT_TRUE(page->photos()[0].endsWith(QStringLiteral("b.png")));
}

TEST_F(FaceRestorationPageTest, PastingByFaceShapeWithoutTheParsingModelShowsItsOwnPromptAndStopsAnExport) {
  // Only this folder lacks a file, so readiness depends on the box alone: incomplete while ticked,
  // complete again once unticked.
  engine.missingByFolder[QStringLiteral("face_parsing")] = {
      {QStringLiteral("https://h/model/face_parsing/face_parser_fp16.onnx"), root.filePath(QStringLiteral("p.onnx"))}};
  open();
  ASSERT_NE(page->emptyArea()->findChild<QWidget*>(QStringLiteral("uploadBox")), nullptr);
  tick(page->pasteByShapeBox());
  ASSERT_TRUE(pumpUntil([&] { return !page->readiness().modelsComplete(); }));
  settle();
  auto* prompt = page->emptyArea()->findChild<ModelDownloadPrompt*>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->isVisible());
  EXPECT_TRUE(engine.checkedFolders.contains(QStringLiteral("face_parsing")));

  // Unticked for the import, then ticked again with a photo present, so that the export has
  // something to refuse.
  tick(page->pasteByShapeBox());
  ASSERT_TRUE(pumpUntil([&] { return page->readiness().modelsComplete(); }));
  settle();
  importThroughMenu({photo(QStringLiteral("a.png"), Qt::red)});
  tick(page->pasteByShapeBox());
  ASSERT_TRUE(pumpUntil([&] { return !page->readiness().modelsComplete(); }));
  // Emptied so that the bar awaited next can only come from the export click.
  bars->bars.clear();
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return !bars->bars.empty(); }));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示|请先下载人脸超清模型")});
  EXPECT_TRUE(callsStarting(QStringLiteral("restore")).isEmpty());
}

TEST_F(FaceRestorationPageTest, AnExportWritesIntoTheResultFolderRevealsTheFirstCopyAndOffersToExportAgain) {
  open();
  const QStringList photos{photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue)};
  importThroughMenu(photos);
  tick(page->centreFaceBox());
  EXPECT_TRUE(page->options().onlyCenterFace);
  folderToPick = root.filePath(QStringLiteral("out"));
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == FaceRestorationRunState::Finished; }));
  settle();
  const QString output = root.filePath(QStringLiteral("out/超清结果"));
  // The lists are compared in order: photos are restored as listed, each under its own name, and
  // the ticked box arrives as centre=1.
  EXPECT_EQ(callsStarting(QStringLiteral("restore")),
            (QStringList{QStringLiteral("restore %1 -> %2/a.png centre=1 paste=0").arg(photos[0], output),
                         QStringLiteral("restore %1 -> %2/b.png centre=1 paste=0").arg(photos[1], output)}));
  EXPECT_TRUE(barTexts().contains(QStringLiteral("成功|超清完成：成功处理 2 张图片")));
  // Two copies are written but one reveal is expected, that of the first.
  EXPECT_EQ(revealed, QStringList{output + QStringLiteral("/a.png")});
  EXPECT_TRUE(page->exportButton()->isVisible());
  EXPECT_EQ(page->exportButton()->text(), QStringLiteral("重新导出"));
}

TEST_F(FaceRestorationPageTest, TheCloseButtonAsksWhileAnExportRunsAndLeavesAtOnceOtherwise) {
  open();
  clickOn(page->closeButton());
  EXPECT_EQ(leaves, 1);

  importThroughMenu({photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue)});
  // Set before the export starts, so the first restore stays pending and the page is still running
  // when the close button is clicked.
  engine.restoreGate = std::make_shared<SharedCompletion>();
  folderToPick = root.filePath(QStringLiteral("out"));
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return callsStarting(QStringLiteral("restore")).size() == 1; }));
  EXPECT_FALSE(page->exportButton()->isVisible());
  EXPECT_FALSE(page->pasteByShapeBox()->isEnabled());
  clickOn(page->closeButton());
  ContentDialog* question = nullptr;
  // The assignment inside the condition keeps the dialog that was found for the click below.
  ASSERT_TRUE(pumpUntil([&] { return (question = closeQuestion()) != nullptr; }));
  clickOn(buttonLabelled(question, QStringLiteral("确定")));
  EXPECT_EQ(leaves, 2);
  EXPECT_EQ(page->run().state(), FaceRestorationRunState::Idle);
  // Opened only after the page has left: the held restore can now end, and a run that ignored the
  // close would go on to b.png and make a second call.
  engine.restoreGate->complete();
  settle();
  EXPECT_EQ(callsStarting(QStringLiteral("restore")).size(), 1) << "no photo starts after the close";
}

}  // namespace
