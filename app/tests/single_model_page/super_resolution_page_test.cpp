// The enlargement dialog in a shown window, driven as a user drives it: pointer and key events through the
// window to the widget under the pointer, drops delivered as the window delivers a drag, and assertions on
// what the dialog then shows (the empty area, the grid's cells and their pixels, the scale, the run's
// progress and result) against a scripted engine in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

#include "page/component/common/dialog_route.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/super_resolution/super_resolution_page.h"
#include "page/component/model_download/single_model_photo_cell.h"
#include "page/super_resolution/super_resolution_photo_grid.h"
#include "page/super_resolution/super_resolution_run.h"
#include "single_model_page/single_model_window_fixture.h"
#include "support/pump_until.h"
#include "support/window_drop.h"
#include "page/component/common/reveal_or_say.h"
#include "utils/shared_completion.h"

namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// Each test opens the dialog over the fixture's window, gives it photos through the menu or a
// drop, and reads back the page, the scripted engine's call log and the recorded bars. open()
// comes first, because the other helpers reach through page. A run is frozen by putting a
// SharedCompletion into engine.enlargeGate before the start button is clicked, and completing that
// gate lets the photo go on, so the states in between can be checked without timing. The page
// answers asynchronously, so a test pumps for a condition before asserting what depends on it. A
// null page is how the tests see that the dialog is gone.
class SuperResolutionPageTest : public single_model_test::SingleModelWindowTest {
 protected:
  // A sheet without a selector reaches the child widgets too. The dark background (16 in each
  // channel) stays far below the limit of whiteTextPixels, so only painted text can count as white
  // there.
  SuperResolutionPageTest() { window.setStyleSheet(QStringLiteral("background: #101010;")); }
  // A test that closed the dialog has a null page and skips the delete. Otherwise the dialog has
  // to go here, while the members its openFolder callback uses through this still exist; settle()
  // lets what the deletion set off run out before they are destroyed.
  ~SuperResolutionPageTest() override {
    if (page) delete DialogRoute::of(page);
    settle();
  }

  // The fatal assertion returns from open() alone, so a calling test goes on unless it checks for
  // that itself.
  void open() {
    page = openSuperResolutionDialog(
        &window, SuperResolutionPageDeps{.services = services(),
                                         .openFolder = [this](QString folder) { return recordOpen(folder); }});
    ASSERT_TRUE(page);
    // Waits for the page's own start-up, not for a model load: the test that looks for the load
    // pumps until the call appears.
    runUntilDone(page->started());
    settle();
  }
  // Stands in for the file manager. The folder comes by value so that the coroutine owns its copy,
  // and the answer is whatever fileManagerShows holds when the body runs.
  QCoro::Task<bool> recordOpen(QString folder) {
    openedFolders.append(folder);
    co_return fileManagerShows;
  }
  // Drags the paths over the left part of the dialog and drops them there.
  void dropOnLeft(const QStringList& paths) {
    // A page 720 high gets the drop at (200, 360). The import that follows may outlast settle(),
    // so callers pump for the photos or the bar they expect.
    test_support::dropThroughWindow(&window, inWindow(page, QPoint(200, page->height() / 2)), paths);
    settle();
  }
  void importThroughMenu(const QStringList& files) {
    // This method hides the base's one of the same name, hence the qualified call. The lambda
    // reads the photo count anew on each call, so the base can follow the import.
    SingleModelWindowTest::importThroughMenu(page->emptyArea(), files, [this] { return page->photos().size(); });
  }
  // Lets the enlargement in work go on while the next one waits again.
  void openGateKeepingTheNext() {
    // The new gate is in place before the old one completes: completing may resume the run at
    // once, and the next photo must then find a closed gate. The engine must hold a gate when this
    // is called, as the old pointer is used unchecked.
    std::exchange(engine.enlargeGate, std::make_shared<SharedCompletion>())->complete();
  }
  // Nearly white pixels in the label part of a radio button, as painted.
  static int whiteTextPixels(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    // Limits the count to the contents part, so the round indicator beside the label cannot add
    // white pixels of its own.
    const QRect text = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    const QImage shown = button->grab().toImage();
    int white = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = text.left(); x <= text.right(); ++x) {
        // The grabbed image is in device pixels, the rectangle in widget coordinates. With a
        // button 100 wide and an image 200 wide, x = 30 reads column 60. One pixel is sampled for
        // each widget coordinate, whatever the screen's ratio.
        const QColor pixel = shown.pixelColor(x * shown.width() / button->width(), y * shown.height() / button->height());
        // All three channels must pass 235, which leaves out a grey label and the darker edges of
        // smoothed letters.
        if (pixel.red() > 235 && pixel.green() > 235 && pixel.blue() > 235) ++white;
      }
    return white;
  }
  // What the picker answers with. The run does not write here directly but into the subfolder
  // 超分结果, as the expected destinations show.
  QString destinationRoot() const { return root.filePath(QStringLiteral("out")); }
  // Two photos started, the first held in the engine until something releases it.
  void startTwoPhotosHeldInTheEngine() {
    open();
    importThroughMenu({photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue)});
    folderToPick = destinationRoot();
    clickOn(page->destinationButton());
    // Set before the click, since the first photo can reach the engine as soon as the run starts.
    engine.enlargeGate = std::make_shared<SharedCompletion>();
    clickOn(page->startButton());
    // Waits for the logged call rather than for a state of the page, so that a photo is really in
    // the engine when a test closes the dialog.
    ASSERT_TRUE(pumpUntil([&] { return callsStarting(QStringLiteral("enlarge")).size() == 1; }));
  }
  // The gate is never opened by the test: only the stop ends the photo in work.
  void expectThePhotoInWorkStoppedAndNoOtherStarted() {
    // The page is already gone when this is called, so the work that outlives it is followed
    // through endWork instead.
    ASSERT_TRUE(pumpUntil([&] { return endWork.running() == 0; }));
    settle();
    // filter() matches part of an entry and would count a second stop as well, while contains()
    // below compares whole entries.
    EXPECT_EQ(engine.calls.filter(QStringLiteral("stop")).size(), 1) << "the stop reached the photo in work";
    EXPECT_FALSE(engine.calls.contains(QStringLiteral("take")));
    EXPECT_EQ(callsStarting(QStringLiteral("enlarge")).size(), 1) << "no photo starts after the close";
  }

  QStringList openedFolders;
  bool fileManagerShows = true;
  // Not owned here: the destructor deletes the dialog through its route, and a close by the user
  // clears this pointer.
  QPointer<SuperResolutionPage> page;
};

TEST_F(SuperResolutionPageTest, TheDialogTakesFourFifthsOfTheWindowAndEscapeClosesItReleasingTheModel) {
  open();
  QWidget* box = DialogRoute::of(page)->content();
  // Four fifths of a window of 1400 by 900. After the resize below, 1500 by 1000 gives 1200 by
  // 800, so the open dialog follows the window.
  EXPECT_EQ(box->size(), QSize(1120, 720));
  window.resize(1500, 1000);
  settle();
  EXPECT_EQ(box->size(), QSize(1200, 800));

  // Sent to the native window and not to the page, so the key has to find its way to the dialog as
  // a real one would.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
  // The release may come after the page is gone, so the log is read only once the closing work has
  // run out.
  ASSERT_TRUE(pumpUntil([&] { return endWork.running() == 0; }));
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("release super_resolution")));
}

TEST_F(SuperResolutionPageTest, CompleteModelsShowTheImportBoxLoadTheX2ModelAndImportPickedPhotosIntoTheGrid) {
  open();
  EXPECT_TRUE(pumpUntil([&] { return !callsStarting(QStringLiteral("load")).isEmpty(); }));
  // The whole list is compared: a second load, or one of the x4 model, would fail here too.
  EXPECT_EQ(callsStarting(QStringLiteral("load")),
            QStringList{QStringLiteral("load super_resolution /models/real_esrgan/RealESRGAN_x2.onnx real_esrgan/RealESRGAN_x2.onnx")});
  QStringList shownTexts;
  for (QLabel* label : page->emptyArea()->findChildren<QLabel*>()) shownTexts.append(label->text());
  EXPECT_TRUE(shownTexts.contains(QStringLiteral("点击导入需要超分的照片（jpg,png）"))) << shownTexts.join(',').toStdString();
  EXPECT_TRUE(page->countLabel()->text().isEmpty());
  EXPECT_FALSE(page->startButton()->isEnabled());

  importThroughMenu({photo(QStringLiteral("red.png"), Qt::red), photo(QStringLiteral("blue.png"), Qt::blue)});
  EXPECT_EQ(pickedGroups, QStringList{QStringLiteral("JPEGs")});
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("共 2 张照片"));
  ASSERT_EQ(page->grid()->cells().size(), 2);
  // Photos alone enable the button. A missing destination does not disable it but is answered with
  // a warning on the click.
  EXPECT_TRUE(page->startButton()->isEnabled());
  // Eight cells a row, 10 apart: the second cell sits one side and 10 pixels to the right of the first.
  const QRect first = page->grid()->cells()[0]->geometry();
  const QRect second = page->grid()->cells()[1]->geometry();
  EXPECT_EQ(first.width(), first.height());
  // QRect::right() is left + width - 1, hence the extra 1. A first cell at 0 with width 100 has
  // right 99, and a second at 110 gives 110 - 99 - 1 = 10.
  EXPECT_EQ(second.left() - first.right() - 1, SuperResolutionPhotoGrid::kSpacing);
  // The 70 are the seven gaps of 10 between eight cells. A grid 1000 wide gives 930 / 8 = 116.25,
  // and the tolerance of 1 takes up the rounding to whole pixels.
  EXPECT_NEAR(first.width(), (page->grid()->width() - 70) / 8, 1);
  // Each cell shows its own photo.
  ASSERT_TRUE(pumpUntil([&] { return !page->grid()->cells()[1]->grab().isNull(); }));
  // The picture may arrive after the cell itself, so the centre is sampled until it turns red.
  ASSERT_TRUE(pumpUntil([&] {
    const QImage shown = page->grid()->cells()[0]->grab().toImage();
    return shown.pixelColor(shown.rect().center()) == QColor(Qt::red);
  }));
  const QImage blue = page->grid()->cells()[1]->grab().toImage();
  EXPECT_EQ(blue.pixelColor(blue.rect().center()), QColor(Qt::blue));
  // And the window shows them there.
  const QImage shown = window.grab().toImage();
  // Widget positions are logical while the grabbed image is in device pixels: at a ratio of 2 the
  // point (100, 80) is read at (200, 160).
  const qreal ratio = shown.devicePixelRatio();
  for (int index : {0, 1}) {
    const QPoint at = inWindow(page->grid()->cells()[index]) * ratio;
    EXPECT_EQ(shown.pixelColor(at), QColor(index == 0 ? Qt::red : Qt::blue)) << index;
  }
}

TEST_F(SuperResolutionPageTest, MissingModelsShowTheFirstUsePromptAndRefuseADrop) {
  // Only the x4 file is listed as missing although the dialog begins with x2, so one absent file
  // is enough to hold everything back.
  engine.missingByFolder[QStringLiteral("real_esrgan")] = {
      {QStringLiteral("https://h/model/real_esrgan/RealESRGAN_x4.onnx"), root.filePath(QStringLiteral("x4.onnx"))}};
  open();
  auto* prompt = page->emptyArea()->findChild<ModelDownloadPrompt*>();
  ASSERT_NE(prompt, nullptr);
  ASSERT_TRUE(prompt->isVisible());
  QStringList shownTexts;
  for (QLabel* label : prompt->findChildren<QLabel*>()) shownTexts.append(label->text());
  EXPECT_TRUE(shownTexts.contains(QStringLiteral("首次使用图像超分需下载模型文件")));
  EXPECT_TRUE(callsStarting(QStringLiteral("load")).isEmpty()) << "no load before the files are there";

  dropOnLeft({photo(QStringLiteral("a.png"), Qt::green)});
  // The bar shows that the drop was handled. Without this wait the photo list could be empty
  // merely because nothing had happened yet.
  ASSERT_TRUE(pumpUntil([&] { return !bars->bars.empty(); }));
  // An entry reads title|text, so a leading bar means a notice without a title.
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("|请先下载模型后再导入照片")});
  EXPECT_TRUE(page->photos().isEmpty());
}

TEST_F(SuperResolutionPageTest, DropsOfFilesAppendNewPathsAndADroppedFolderReplacesThePhotos) {
  open();
  const QString a = photo(QStringLiteral("a.png"), Qt::red);
  const QString b = photo(QStringLiteral("b.jpg"), Qt::blue);
  dropOnLeft({a});
  ASSERT_TRUE(pumpUntil([&] { return page->photos().size() == 1; }));
  // a is dropped a second time together with b. The known path is skipped, which leaves two photos
  // and not three, in the order they first came.
  dropOnLeft({a, b});
  ASSERT_TRUE(pumpUntil([&] { return page->photos().size() == 2; }));
  EXPECT_EQ(page->photos(), (QStringList{a, b}));

  QDir(root.path()).mkpath(QStringLiteral("folder/inner"));
  const QString inner = photo(QStringLiteral("folder/inner/z.png"), Qt::yellow);
  const QString top = photo(QStringLiteral("folder/c.jpeg"), Qt::cyan);
  dropOnLeft({root.filePath(QStringLiteral("folder"))});
  // There were two photos before this drop as well, so the count alone would pass too early; the
  // nested file shows that the folder has been read.
  ASSERT_TRUE(pumpUntil([&] { return page->photos().size() == 2 && page->photos().contains(inner); }));
  // The file directly in the folder precedes the nested one, although the nested one was written
  // first.
  EXPECT_EQ(page->photos(), (QStringList{top, inner}));
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("共 2 张照片"));

  QDir(root.path()).mkpath(QStringLiteral("empty"));
  // A folder without photos only warns. It does not replace the current photos with nothing.
  dropOnLeft({root.filePath(QStringLiteral("empty"))});
  ASSERT_TRUE(pumpUntil([&] { return !bars->bars.empty(); }));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("|未找到任何相应的图片文件")});
  EXPECT_EQ(page->photos().size(), 2);
}

TEST_F(SuperResolutionPageTest, AHoveredCellOffersRemovalOnlyWhileIdle) {
  open();
  importThroughMenu({photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue),
                     photo(QStringLiteral("c.png"), Qt::green)});
  SingleModelPhotoCell* middle = page->grid()->cells()[1];
  EXPECT_FALSE(middle->removeButton()->isVisible());
  hover(middle);
  ASSERT_TRUE(middle->removeButton()->isVisible());
  // The cell may be deleted by its own removal, so middle is not used after this click and later
  // lines ask the grid again.
  clickOn(middle->removeButton());
  ASSERT_EQ(page->photos().size(), 2);
  EXPECT_FALSE(page->photos().contains(root.filePath(QStringLiteral("b.png"))));
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("共 2 张照片"));

  // A click on the cell itself does nothing.
  clickOn(page->grid()->cells()[0], QPoint(5, page->grid()->cells()[0]->height() - 5));
  EXPECT_EQ(page->photos().size(), 2);

  engine.enlargeGate = std::make_shared<SharedCompletion>();
  folderToPick = destinationRoot();
  clickOn(page->destinationButton());
  clickOn(page->startButton());
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == SuperResolutionRunState::Running; }));
  // The pointer goes elsewhere first, so that reaching the cell counts as a new hover.
  hover(page->countLabel());
  hover(page->grid()->cells()[0]);
  EXPECT_FALSE(page->grid()->cells()[0]->removeButton()->isVisible()) << "no removal while running";
  // Leaves no gate behind, so the second photo passes freely and the run can finish before the
  // teardown.
  std::exchange(engine.enlargeGate, nullptr)->complete();
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == SuperResolutionRunState::Finished; }));
}

TEST_F(SuperResolutionPageTest, StartWithoutADestinationWarnsAndStartsNothing) {
  open();
  importThroughMenu({photo(QStringLiteral("a.png"), Qt::red)});
  // The hint is the field's actual text, so text() is a path only after a folder has been picked.
  EXPECT_EQ(page->destinationField()->text(), QStringLiteral("超分后图片存放在哪"));
  clickOn(page->startButton());
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("|您还未选择导出位置")});
  EXPECT_TRUE(callsStarting(QStringLiteral("enlarge")).isEmpty());
  EXPECT_EQ(page->run().state(), SuperResolutionRunState::Idle);
}

TEST_F(SuperResolutionPageTest, ThreePhotosAtFourTimesShowTheirPlaceAndEndWithTheResultButton) {
  open();
  const QStringList photos{photo(QStringLiteral("a.png"), Qt::red), photo(QStringLiteral("b.png"), Qt::blue),
                           photo(QStringLiteral("c.png"), Qt::green)};
  importThroughMenu(photos);
  clickOn(page->scaleButton(4));
  EXPECT_EQ(page->scale(), 4);
  EXPECT_TRUE(page->scaleButton(4)->isChecked());
  EXPECT_GT(whiteTextPixels(page->scaleButton(4)), 0) << "the chosen scale's label is white";
  EXPECT_EQ(whiteTextPixels(page->scaleButton(2)), 0) << "the other one's is grey";

  folderToPick = destinationRoot();
  // The field opens the picker just as the button beside it does in the other tests.
  clickOn(page->destinationField());
  const QString destination = destinationRoot() + QStringLiteral("/超分结果");
  EXPECT_EQ(page->destinationField()->text(), destination);

  engine.enlargeGate = std::make_shared<SharedCompletion>();
  // Drops the x2 load made on opening, so that the first entry below belongs to this run.
  engine.calls.clear();
  clickOn(page->startButton());
  ASSERT_TRUE(pumpUntil([&] { return !callsStarting(QStringLiteral("enlarge")).isEmpty(); }));
  // The model of the chosen scale loads before the first photo.
  EXPECT_EQ(engine.calls.first(),
            QStringLiteral("load super_resolution /models/real_esrgan/RealESRGAN_x4.onnx real_esrgan/RealESRGAN_x4.onnx"));
  EXPECT_FALSE(page->startButton()->isVisible());
  ASSERT_TRUE(page->progressBar()->isVisible());
  // The label counts the photo in work, starting at 1, while the bar counts what is done and
  // therefore still stands at 0.
  EXPECT_EQ(page->progressLabel()->text(), QStringLiteral("正在处理 (1/3)"));
  EXPECT_EQ(page->progressBar()->value(), 0);
  EXPECT_FALSE(page->scaleButton(2)->isEnabled());
  EXPECT_FALSE(page->destinationField()->isEnabled());

  engine.progressItems = {{.stage = "super_resolution", .progress = 1.0, .message = "完成"}};
  openGateKeepingTheNext();
  ASSERT_TRUE(pumpUntil([&] { return callsStarting(QStringLiteral("enlarge")).size() == 2; }));
  EXPECT_EQ(page->progressLabel()->text(), QStringLiteral("正在处理 (2/3)"));
  // One of three photos is done: 100 / 3 as a whole number. The second is held at its gate and
  // adds nothing.
  EXPECT_EQ(page->progressBar()->value(), 33);

  // The second photo is released and the third meets no gate, so the run goes through to its end.
  std::exchange(engine.enlargeGate, nullptr)->complete();
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == SuperResolutionRunState::Finished; }));
  settle();
  EXPECT_EQ(callsStarting(QStringLiteral("enlarge")),
            (QStringList{QStringLiteral("enlarge %1 -> %2/a.png x4").arg(photos[0], destination),
                         QStringLiteral("enlarge %1 -> %2/b.png x4").arg(photos[1], destination),
                         QStringLiteral("enlarge %1 -> %2/c.png x4").arg(photos[2], destination)}));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("成功|超分完成：成功处理 3 张图片")});
  EXPECT_FALSE(page->progressBar()->isVisible());
  ASSERT_TRUE(page->resultButton()->isVisible());
  EXPECT_TRUE(page->scaleButton(4)->isEnabled()) << "the scale can be chosen again for another run";
  clickOn(page->resultButton());
  ASSERT_TRUE(pumpUntil([&] { return !openedFolders.isEmpty(); }));
  EXPECT_EQ(openedFolders, QStringList{destination});
  settle();
  EXPECT_EQ(barTexts().size(), 1) << "no warning once the file manager showed the folder";
  // Where the file manager cannot show it, the page says where the photos lie.
  fileManagerShows = false;
  clickOn(page->resultButton());
  ASSERT_TRUE(pumpUntil([&] { return openedFolders.size() == 2; }));
  settle();
  // value(1) gives an empty string when there is no second bar, so a missing warning fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(barTexts().value(1), QStringLiteral("|") + filesLieInText(destination));
}

TEST_F(SuperResolutionPageTest, AScaleChosenAfterARunBringsTheStartButtonBackForAnotherRunAtThatScale) {
  open();
  const QStringList photos{photo(QStringLiteral("a.png"), Qt::red)};
  importThroughMenu(photos);
  folderToPick = destinationRoot();
  clickOn(page->destinationButton());
  clickOn(page->startButton());
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == SuperResolutionRunState::Finished; }));
  settle();
  ASSERT_TRUE(page->resultButton()->isVisible());
  ASSERT_TRUE(page->scaleButton(4)->isEnabled());

  // Choosing a scale after a finished run takes the result button away and puts the start button
  // back; the photos and the destination stay as they were.
  clickOn(page->scaleButton(4));
  settle();
  EXPECT_EQ(page->scale(), 4);
  EXPECT_GT(whiteTextPixels(page->scaleButton(4)), 0) << "the chosen scale's label is white";
  EXPECT_FALSE(page->resultButton()->isVisible());
  ASSERT_TRUE(page->startButton()->isVisible()) << "the next run can be started";
  EXPECT_TRUE(page->startButton()->isEnabled());
  EXPECT_TRUE(page->destinationButton()->isEnabled());

  // With the log emptied, the x4 load and the single enlargement found below can only come from
  // the second run, as the first one worked at x2.
  engine.calls.clear();
  clickOn(page->startButton());
  ASSERT_TRUE(pumpUntil([&] { return page->run().state() == SuperResolutionRunState::Finished; }));
  settle();
  const QString destination = destinationRoot() + QStringLiteral("/超分结果");
  EXPECT_EQ(callsStarting(QStringLiteral("enlarge")),
            QStringList{QStringLiteral("enlarge %1 -> %2/a.png x4").arg(photos[0], destination)});
  EXPECT_TRUE(engine.calls.contains(
      QStringLiteral("load super_resolution /models/real_esrgan/RealESRGAN_x4.onnx real_esrgan/RealESRGAN_x4.onnx")));
  EXPECT_TRUE(page->resultButton()->isVisible());
}

TEST_F(SuperResolutionPageTest, TheCloseButtonAsksWhileRunningAndAConfirmedCloseStopsThePhotoInWork) {
  // A fatal failure inside the helper returns from the helper alone; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(startTwoPhotosHeldInTheEngine());

  clickOn(page->closeButton());
  ContentDialog* question = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (question = closeQuestion()) != nullptr; }));
  clickOn(buttonLabelled(question, QStringLiteral("再想想")));
  EXPECT_FALSE(page.isNull()) << "declining keeps the dialog";

  clickOn(page->closeButton());
  // The question is looked up again because the pointer to the answered one may no longer be
  // valid.
  ASSERT_TRUE(pumpUntil([&] { return (question = closeQuestion()) != nullptr; }));
  // Asking alone must not disturb the run: the stop is sent only after the confirmation.
  EXPECT_FALSE(engine.calls.contains(QStringLiteral("stop")));
  clickOn(buttonLabelled(question, QStringLiteral("确定")));
  ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
  expectThePhotoInWorkStoppedAndNoOtherStarted();
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("release super_resolution")));
  // A run ended by closing the dialog reports no finish, neither as a success nor as a failure.
  EXPECT_TRUE(telemetry.named(QStringLiteral("super_resolution_task_finish")).isEmpty());
}

TEST_F(SuperResolutionPageTest, EscapeDuringARunClosesWithoutAskingAndStopsThePhotoInWork) {
  ASSERT_NO_FATAL_FAILURE(startTwoPhotosHeldInTheEngine());

  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
  // Unlike the close button, Escape puts no question even while a photo is in work.
  EXPECT_EQ(closeQuestion(), nullptr);
  expectThePhotoInWorkStoppedAndNoOtherStarted();
}

TEST_F(SuperResolutionPageTest, TheCloseButtonClosesAtOnceWhenNothingRuns) {
  open();
  clickOn(page->closeButton());
  ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
  EXPECT_EQ(closeQuestion(), nullptr);
}

}  // namespace
