// The jigsaw dialog driven through its window: the zoom steps and folder drops as tables, then the dialog
// opened on controller doubles: its first look, adding photos, the wheel and typed zoom, the Space hand mode,
// drops, both close questions, the exports ending with the reveal and "导出成功", and Escape during a long
// export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cmath>

#include "jigsaw/data/jigsaw_zoom_steps.h"
#include "jigsaw/page/jigsaw_middle_panel.h"
#include "jigsaw/data/svg_template.h"
#include "jigsaw/page/jigsaw_photo_strip.h"
#include "jigsaw/page/jigsaw_psd_template_panel.h"
#include "jigsaw/page/jigsaw_size_dialog.h"
#include "jigsaw/page/jigsaw_right_panel.h"
#include "jigsaw/page/jigsaw_style_controls.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "jigsaw/page/jigsaw_work_area.h"
#include "jigsaw/service/jigsaw_drop_paths.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "photo_tools/pt_dialog_input.h"
#include "pump_until.h"
#include "widgets_shared/drop_fixture.h"

namespace {

using test_support::ptClickOn;
using test_support::ptWheelOn;

// A negative delta zooms in and a positive one zooms out. Its size does not matter: -1 and 240
// each move one step. No value means there is no further step in that direction.
TEST(JigsawZoomSteps, OneWheelEventMovesOneStepFromAnyScale) {
  struct Case {
    double from;
    std::optional<int> in, out;
  };
  // A scale between two steps counts as the lower one: 90 is taken as 80, so in gives 100 and out
  // gives 65. Scales outside the list count as its nearest end, 3 as 5 and 500 as 400.
  const Case cases[] = {
      {100, 125, 80}, {400, std::nullopt, 350}, {5, 10, std::nullopt}, {90, 100, 65},
      {3, 10, std::nullopt}, {500, std::nullopt, 350}, {33, 50, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jigsawScrolledScale(c.from, -1), c.in) << c.from;
    EXPECT_EQ(jigsawScrolledScale(c.from, 240), c.out) << c.from;
  }
  // A delta of zero or NaN has no direction, so no step is taken.
  EXPECT_EQ(jigsawScrolledScale(100, 0), std::nullopt);
  EXPECT_EQ(jigsawScrolledScale(100, std::nan("")), std::nullopt);
  // The steps have the indices 0 to 15, from 5 to 400, and a scale above the last one is held at
  // index 15.
  EXPECT_EQ(jigsawFindScaleIndex(5), 0);
  EXPECT_EQ(jigsawFindScaleIndex(401), 15);
}

class JigsawDropPathsTest : public DropFixture {};

// Extensions match in any case. Hidden files, other types and subfolders are left out, and a
// folder's photos come sorted by name in the place where the folder was dropped.
TEST_F(JigsawDropPathsTest, AFolderGivesItsDirectPhotosAndFilesThemselves) {
  // "b" is created before "a" so that the expected order shows sorting by name, not the order of
  // creation.
  touch("trip/b.JPG");
  touch("trip/a.jpeg");
  touch("trip/c.Png");
  touch("trip/.hidden.jpg");
  touch("trip/notes.txt");
  touch("trip/deeper/d.jpg");
  const QString single = touch("single.PNG");
  touch("skip.gif");
  // The expected type keeps two outcomes apart: a list, from which unsuitable files are silently
  // missing, and an error for the drop as a whole.
  const std::expected<QStringList, QString> kept =
      jigsawDroppedPhotoPaths({file(single), folder(path("trip")), file(path("skip.gif")), file(path(".x.jpg"))});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(relative(*kept), QStringList({"single.PNG", "trip/a.jpeg", "trip/b.JPG", "trip/c.Png"}));
  // A folder that cannot be listed abandons the whole drop.
  EXPECT_FALSE(jigsawDroppedPhotoPaths({file(single), folder(path("gone"))}).has_value());
}

// Opens the real dialog on a host window while file picking, revealing and the controller's
// services are answered by doubles. The photo folder is the first member and so is destroyed last,
// after the window and the dialog's task.
class JigsawToolDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(photos.isValid());
    // Photo i is a plain colour of its own hue, 400 + 100 * i pixels wide and 300 high, so the
    // four are 400, 500, 600 and 700 wide.
    for (int i = 0; i < 4; ++i)
      paths.append(jigsawSolidPhoto(photos, doubles, QStringLiteral("p%1").arg(i),
                                    QColor::fromHsv(i * 80, 200, 220), QSize(400 + 100 * i, 300)));
    // The answer is read when the dialog asks, so a test sets pickAnswer before the click that
    // opens the picker. The requested type group is recorded for checking.
    dialogDeps.pickers.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      pickedGroups.append(group);
      QStringList answer = pickAnswer;
      co_return answer;
    };
    // Records the path instead of opening a folder. The export tests wait for an entry here as the
    // sign that an export has run to its end.
    dialogDeps.revealFile = [this](QString path) -> QCoro::Task<bool> {
      revealed.append(path);
      co_return true;
    };
    host.resize(1600, 1000);
    host.show();
    // Keys go to the host's window handle and clicks need a window on screen, so no test begins
    // before it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  // A test that never opened the dialog passes straight through: shown is then empty, and an unset
  // weak pointer counts as expired. Otherwise both the dialog's task and its controller must end,
  // so anything still holding the controller fails the test here.
  void TearDown() override {
    // Escape closes the top dialog: a size dialog first, then the jigsaw dialog.
    for (int tries = 0; tries < 3 && shown && !shown->isReady(); ++tries) {
      QTest::keyClick(host.windowHandle(), Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test_support::pumpUntil([this] { return !shown || shown->isReady(); }));
    ASSERT_TRUE(test_support::pumpUntil([this] { return handle.expired(); }));
  }

  // Keeps the dialog's task in shown, which becomes ready when the dialog has closed. Waiting for
  // the width lets the layout settle before positions are used for clicks. Returns null if the
  // dialog never appears, so callers check the result.
  JigsawToolDialog* open() {
    shown.emplace(showJigsawToolDialog(&host, jigsawTestDeps(doubles), dialogDeps));
    JigsawToolDialog* dialog = nullptr;
    EXPECT_TRUE(test_support::pumpUntil([&] {
      dialog = host.findChild<JigsawToolDialog*>();
      return dialog && dialog->isVisible() && dialog->width() > 1000;
    }));
    // A weak handle lets the tests see when the controller is gone without keeping it alive
    // themselves.
    if (dialog) handle = dialog->controllerHandle();
    return dialog;
  }
  // Adds the first count photos by clicking the empty box, the way a user does. It waits for the
  // list to reach that length, not for the photos' sizes, so size reads may still be under way on
  // return.
  JigsawToolDialog* openWithPhotos(int count) {
    JigsawToolDialog* dialog = open();
    if (!dialog) return nullptr;
    pickAnswer = paths.mid(0, count);
    ptClickOn(dialog->workArea()->emptyBox());
    EXPECT_TRUE(test_support::pumpUntil([&] { return dialog->controller().state().photos.size() == count; }));
    return dialog;
  }
  // Also false before the dialog was opened.
  bool closed() const { return shown && shown->isReady(); }
  // The topmost question's button with that text, once it shows.
  QPushButton* questionButton(const QString& text) {
    QPushButton* found = nullptr;
    test_support::pumpUntil([&] {
      // The search does not stop at the first match, so the last visible button with the text
      // wins. Buttons in the jigsaw dialog's own window are skipped, since a question has a window
      // of its own. The result is null if none shows in time.
      for (QPushButton* button : host.findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible() && !qobject_cast<JigsawToolDialog*>(button->window())) found = button;
      return found != nullptr;
    });
    return found;
  }
  // Matches part of a label's text and looks at visible labels anywhere under the host, so the
  // dialog and a question above it are both covered.
  bool showsText(const QString& text) const {
    for (QLabel* label : host.findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains(text)) return true;
    return false;
  }
  // Enters the scale as a user would: Ctrl+A selects the old text so that typing replaces it, and
  // Return commits the new one.
  void typeScale(JigsawToolDialog* dialog, const QString& text) {
    QLineEdit* field = dialog->workArea()->middlePanel()->scaleBox()->lineEdit();
    ptClickOn(field);
    QTest::keyClick(host.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
  }
  QString scaleShown(JigsawToolDialog* dialog) const {
    return dialog->workArea()->middlePanel()->scaleBox()->lineEdit()->text();
  }
  // Sends the enter and then the drop straight to the target, without a real drag. The drop
  // follows even if the enter was refused, so a target that takes nothing must refuse the drop
  // itself. The mime data lives on the stack and is valid for both events.
  void drop(JigsawToolDialog* dialog, const QStringList& dropped) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : dropped) urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    DesktopImageDropTarget* target = dialog->workArea()->dropTarget();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent release(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
  }

  QTemporaryDir photos;
  QStringList paths;
  QWidget host;
  JigsawControllerDoubles doubles;
  JigsawDialogDeps dialogDeps;
  QStringList pickAnswer;
  QList<FilePickerTypeGroup> pickedGroups;
  QStringList revealed;
  std::optional<QCoro::Task<>> shown;
  std::weak_ptr<JigsawToolController> handle;
};

TEST_F(JigsawToolDialogTest, OpensEmptyWithTheDefaultLookAndTakesPickedPhotos) {
  JigsawToolDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->size(), QSize(1440, 900));
  EXPECT_TRUE(dialog->workArea()->emptyBox()->isVisible());
  EXPECT_TRUE(showsText("点击导入照片（JPG，PNG）"));
  JigsawRightPanel* right = dialog->rightPanel();
  EXPECT_TRUE(right->layoutButton(1)->isChecked());
  EXPECT_FALSE(right->layoutButton(2)->isChecked());
  for (int row = 0; row < 3; ++row) EXPECT_EQ(right->styleControls()->slider(row)->value(), 15) << row;
  EXPECT_TRUE(right->styleControls()->swatch(0)->styleSheet().contains("#00e64b"));
  // Without photos there is nothing to export, so the button stays off until the first ones
  // arrive.
  EXPECT_FALSE(right->exportButton()->isEnabled());

  pickAnswer = paths.mid(0, 2);
  ptClickOn(dialog->workArea()->emptyBox());
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->workArea()->countLabel()->isVisible(); }));
  EXPECT_EQ(pickedGroups.value(0), FilePickerTypeGroup({"图片", {"jpg", "jpeg", "png"}}));
  EXPECT_EQ(dialog->workArea()->countLabel()->text(), "共  2 张");
  EXPECT_TRUE(right->exportButton()->isEnabled());
  EXPECT_EQ(scaleShown(dialog), "100%");
  // The long-image preview stores the strip's real size, which the indicator then shows.
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->controller().state().jigsawWidth > 0; }));
  const JigsawToolState& state = dialog->controller().state();
  EXPECT_EQ(dialog->workArea()->middlePanel()->sizeText()->text(),
            QStringLiteral("%1*%2").arg(state.jigsawWidth).arg(state.jigsawHeight));

  // The add button under the list passes on an empty choice, which adds nothing.
  pickAnswer = {};
  ptClickOn(dialog->workArea()->addButton());
  // An empty choice changes nothing on screen, so the second picker request is the only thing to
  // wait for before checking that the count is still two.
  ASSERT_TRUE(test_support::pumpUntil([&] { return pickedGroups.size() == 2; }));
  EXPECT_EQ(dialog->workArea()->countLabel()->text(), "共  2 张");
}

TEST_F(JigsawToolDialogTest, TheFirstFitWaitsUntilThePhotosSizesAreKnown) {
  JigsawToolDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // With the gate closed the photos enter the list and the preview appears, but no size is known
  // yet.
  doubles.sizeGate.close();
  pickAnswer = paths;
  ptClickOn(dialog->workArea()->emptyBox());
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->workArea()->middlePanel()->preview() != nullptr; }));
  // Five waits of 20 ms give the preview time for several frames, so a fit that did not wait for
  // the sizes would have happened by now.
  for (int frame = 0; frame < 5; ++frame) QTest::qWait(20);
  EXPECT_TRUE(dialog->controller().state().needsAutoScale);
  EXPECT_NE(scaleShown(dialog), "400%");
  doubles.sizeGate.open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return !dialog->controller().state().needsAutoScale; }));
  EXPECT_LT(dialog->controller().state().scale, 100);  // a strip of four photos fitted into the view
  // The field cuts the fraction off, so a fitted scale of 73.4 would show as "73%".
  EXPECT_EQ(scaleShown(dialog), QStringLiteral("%1%").arg(qint64(dialog->controller().state().scale)));
  EXPECT_NE(dialog->workArea()->middlePanel()->sizeText()->text(), "--*--");
}

// A typed scale outside the steps is accepted as it is: 3 and 500 stay when the wheel turns
// further outwards, and one step inwards leads to 10 and 350.
TEST_F(JigsawToolDialogTest, WheelAndTypedScalesMoveOneStepEach) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  QWidget* preview = dialog->workArea()->middlePanel()->preview();
  ASSERT_NE(preview, nullptr);
  struct Case {
    QString typed;
    QString up, down;
  };
  const Case cases[] = {{"100", "125%", "80%"}, {"400", "400%", "350%"}, {"5", "10%", "5%"},
                        {"90", "100%", "65%"},  {"3", "10%", "3%"},      {"500", "500%", "350%"}};
  for (const Case& c : cases) {
    typeScale(dialog, c.typed);
    EXPECT_EQ(scaleShown(dialog), c.typed + "%");
    // A turn of 1 zooms in here, while jigsawScrolledScale zooms in for a negative delta, so the
    // sign is reversed on the way.
    ptWheelOn(preview, preview->rect().center(), 1);
    EXPECT_EQ(scaleShown(dialog), c.up) << c.typed.toStdString();
    // Typed again so that the downward step starts from the same scale and not from the one the
    // upward step left.
    typeScale(dialog, c.typed);
    ptWheelOn(preview, preview->rect().center(), -1);
    EXPECT_EQ(scaleShown(dialog), c.down) << c.typed.toStdString();
  }
  // Choosing a step from the list clears the selection; the wheel leaves it.
  dialog->controller().changeIndex(1);
  ptWheelOn(preview, preview->rect().center(), 1);
  EXPECT_EQ(dialog->controller().state().currentIndex, 1);
  // A typed scale takes the same path as a chosen step, so the index goes from 1 to -1.
  typeScale(dialog, "50");
  EXPECT_EQ(dialog->controller().state().currentIndex, -1);
  EXPECT_DOUBLE_EQ(dialog->controller().state().scale, 50);
}

TEST_F(JigsawToolDialogTest, SpaceHeldGivesTheHandModeAndATileClickSelects) {
  JigsawToolDialog* dialog = openWithPhotos(3);
  ASSERT_NE(dialog, nullptr);
  JigsawPhotoStrip* strip = dialog->workArea()->photoStrip();
  // A photo is selected first so that the press of Space has a selection to clear.
  ptClickOn(strip, strip->tileRect(1).center());
  EXPECT_EQ(dialog->controller().state().currentIndex, 1);

  QTest::keyPress(host.windowHandle(), Qt::Key_Space);
  EXPECT_TRUE(dialog->controller().state().handsFreeMode);
  EXPECT_EQ(dialog->controller().state().currentIndex, -1);
  // If the repeat were handled as a new press that toggles, the hand mode would go off while the
  // key is still down.
  QTest::keyPress(host.windowHandle(), Qt::Key_Space, {}, -1);  // auto-repeat as the key stays down
  EXPECT_TRUE(dialog->controller().state().handsFreeMode);
  QTest::keyRelease(host.windowHandle(), Qt::Key_Space);
  EXPECT_FALSE(dialog->controller().state().handsFreeMode);

  // The hand button toggles it for good; a click on a free place clears the selection.
  ptClickOn(dialog->workArea()->middlePanel()->handsFreeButton());
  EXPECT_TRUE(dialog->controller().state().handsFreeMode);
  ptClickOn(dialog->workArea()->middlePanel()->handsFreeButton());
  EXPECT_FALSE(dialog->controller().state().handsFreeMode);
  // Selects again, because the click on the header can only prove something if there is a
  // selection to clear.
  ptClickOn(strip, strip->tileRect(2).center());
  EXPECT_EQ(dialog->controller().state().currentIndex, 2);
  ptClickOn(dialog, QPoint(300, 25));  // the header beside the title
  EXPECT_EQ(dialog->controller().state().currentIndex, -1);
}

TEST_F(JigsawToolDialogTest, EachKindShowsItsControlsAndOnlySizableKindsOpenTheSizeDialog) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  QLabel* sizeText = dialog->workArea()->middlePanel()->sizeText();
  // Looks the size dialog up on every call, since it does not exist until it is first opened. That
  // also lets the function serve as the condition of a wait.
  auto sizeDialogShown = [&] {
    JigsawSizeDialogContent* sizes = host.findChild<JigsawSizeDialogContent*>();
    return sizes != nullptr && sizes->isVisible();
  };

  ptClickOn(dialog->rightPanel()->kindButton(3));
  EXPECT_TRUE(showsText("PSD中占位图层名称需含有"));
  EXPECT_EQ(dialog->rightPanel()->styleControls(), nullptr);
  // No PSD template yet: nothing to export, so the button is off and a click on it asks for no file.
  EXPECT_FALSE(dialog->rightPanel()->exportButton()->isEnabled());
  // The click goes to a disabled button. Pending events are processed before the check, and an
  // empty suggestedNames shows that no save dialog was asked for.
  ptClickOn(dialog->rightPanel()->exportButton());
  QCoreApplication::processEvents();
  EXPECT_TRUE(doubles.suggestedNames.isEmpty());
  ptClickOn(sizeText);
  QCoreApplication::processEvents();
  EXPECT_FALSE(sizeDialogShown());

  // No template was chosen by hand. Changing to this kind selects a built-in grid, and that is
  // enough to enable the export.
  ptClickOn(dialog->rightPanel()->kindButton(2));
  EXPECT_FALSE(showsText("PSD中占位图层名称需含有"));
  EXPECT_TRUE(dialog->rightPanel()->exportButton()->isEnabled());  // a built-in grid is chosen
  ASSERT_NE(dialog->rightPanel()->styleControls()->slider(0), nullptr);
  EXPECT_TRUE(dialog->rightPanel()->styleControls()->slider(0)->isVisible());
  // The url has no text in the doubles, so this template never gets a parsed layout. The sliders
  // must go because of its type alone, while the colour swatches remain.
  dialog->controller().selectTemplate(SvgTemplate{3, "three", "http://h/three.svg", 3, 0}.toJigsawTemplate());
  EXPECT_EQ(dialog->rightPanel()->styleControls()->slider(0), nullptr);  // the art holds its own frame
  EXPECT_TRUE(test_support::pumpUntil([&] { return dialog->rightPanel()->styleControls()->swatch(3)->isVisible(); }));

  ptClickOn(dialog->rightPanel()->kindButton(1));
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->rightPanel()->layoutButton(2)->isVisible(); }));
  ptClickOn(dialog->rightPanel()->layoutButton(2));
  EXPECT_EQ(dialog->controller().state().longImageType, 2);
  EXPECT_TRUE(dialog->rightPanel()->exportButton()->isEnabled());
  // The size dialog is left open on purpose: TearDown's first Escape closes it and the next one
  // closes the jigsaw dialog.
  ptClickOn(sizeText);
  EXPECT_TRUE(test_support::pumpUntil(sizeDialogShown));
}

TEST_F(JigsawToolDialogTest, TilesReorderByDragAndDeleteUnderTheMouse) {
  JigsawToolDialog* dialog = openWithPhotos(3);
  ASSERT_NE(dialog, nullptr);
  JigsawPhotoStrip* strip = dialog->workArea()->photoStrip();
  // The drop point lies 20 pixels below the middle of the last tile, which puts the photo behind
  // it: 0, 1, 2 becomes 1, 2, 0.
  test_support::ptDragOn(strip, strip->tileRect(0).center(), strip->tileRect(2).center() + QPoint(0, 20));
  EXPECT_EQ(dialog->controller().state().photos, QStringList({paths[1], paths[2], paths[0]}));
  test_support::ptHover(strip);
  // Place 0 now holds photo 1, so deleting there leaves 2 and 0.
  ptClickOn(strip, strip->deleteButtonRect(0).center());
  EXPECT_EQ(dialog->controller().state().photos, QStringList({paths[2], paths[0]}));
  EXPECT_EQ(dialog->workArea()->countLabel()->text(), "共  2 张");
}

TEST_F(JigsawToolDialogTest, DroppedFolderAddsItsPhotosButNothingDuringAnExport) {
  JigsawToolDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // A photo in a subfolder must not be added, so the list has to equal the four direct ones.
  QDir(photos.path()).mkpath("sub");
  QImage(8, 8, QImage::Format_RGB32).save(photos.filePath("sub/deep.jpg"));
  drop(dialog, {photos.path()});
  EXPECT_EQ(dialog->controller().state().photos, paths);

  doubles.longItems = {bridge::ClusterProgress{"merge", 0, 0, 0.5, "正在合并图片 1/4"}};
  doubles.savePath = photos.filePath("out.jpg");
  // This hook runs in the middle of the export, after the first progress item, so the drop meets a
  // busy dialog. The count must stay at 4.
  doubles.afterFirstLongItem = [&] { drop(dialog, {paths[0]}); };
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return revealed.size() == 1; }));
  EXPECT_EQ(dialog->controller().state().photos.size(), 4);
}

// Both answers are tried on the same dialog: the first keeps it open, and the second close asks
// afresh and is confirmed.
TEST_F(JigsawToolDialogTest, ClosingUnexportedPhotosAsksAndCancelKeepsTheDialog) {
  JigsawToolDialog* dialog = openWithPhotos(1);
  ASSERT_NE(dialog, nullptr);
  ptClickOn(dialog->closeButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return showsText("确定关闭吗？"); }));
  EXPECT_TRUE(showsText("您尚未导出拼图，关闭后当前编辑将丢失"));
  ptClickOn(questionButton("再想想"));
  // The question has to be gone before closed() is read, otherwise the check would run before the
  // answer had taken effect.
  ASSERT_TRUE(test_support::pumpUntil([&] { return !showsText("确定关闭吗？"); }));
  EXPECT_FALSE(closed());
  ptClickOn(dialog->closeButton());
  ptClickOn(questionButton("确定"));
  EXPECT_TRUE(test_support::pumpUntil([this] { return closed(); }));
}

TEST_F(JigsawToolDialogTest, ClosingDuringAnExportAsksThenStopsItWithoutSaving) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  ptClickOn(dialog->rightPanel()->kindButton(2));
  doubles.savePath = photos.filePath("grid.png");
  // The closed gate stops the export at the save question, so the dialog can be examined and
  // closed while it is certainly still exporting.
  doubles.saveGate.close();
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return !doubles.suggestedNames.isEmpty(); }));
  EXPECT_FALSE(dialog->rightPanel()->exportButton()->isEnabled());
  EXPECT_TRUE(showsText("导出中..."));
  EXPECT_FALSE(dialog->workArea()->addButton()->isVisible());

  ptClickOn(dialog->closeButton());
  // A running export has its own question, which takes the place of the one about unexported
  // photos.
  ASSERT_TRUE(test_support::pumpUntil([&] { return showsText("任务尚未完成，确定关闭吗？"); }));
  EXPECT_TRUE(showsText("关闭后，任务将中断"));
  ptClickOn(questionButton("确定"));
  ASSERT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  EXPECT_FALSE(handle.expired());  // the export still holds the controller
  // The save question is now answered with a path although the dialog is gone. The export must
  // notice that it was stopped, so no file, reveal or success message may follow.
  doubles.saveGate.open();
  // The controller is released once the export has ended, so the checks below see the final state
  // and not one still in progress.
  ASSERT_TRUE(test_support::pumpUntil([this] { return handle.expired(); }));
  EXPECT_FALSE(QFile::exists(photos.filePath("grid.png")));
  EXPECT_TRUE(revealed.isEmpty());
  EXPECT_TRUE(doubles.bars.bars.empty());
}

TEST_F(JigsawToolDialogTest, AfterAnExportClosingIsQuietUntilAllPhotosWereReplaced) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  doubles.savePath = photos.filePath("long.jpg");
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return revealed.size() == 1; }));
  EXPECT_EQ(revealed[0], photos.filePath("long.jpg"));
  // An assertion, because the next lines read the first bar by index.
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  EXPECT_EQ(doubles.bars.bars[0].content, "导出成功");
  EXPECT_EQ(doubles.bars.bars[0].severity, InfoBarSeverity::Success);
  // The export state and progress return to 0 and the progress view is removed, which leaves the
  // dialog ready for another export.
  EXPECT_EQ(dialog->controller().state().exportState, 0);
  EXPECT_EQ(dialog->controller().state().exportProgress, 0);
  EXPECT_EQ(dialog->progressRoute(), nullptr);

  // Every photo removed and new ones added: the question is back.
  JigsawPhotoStrip* strip = dialog->workArea()->photoStrip();
  // After each removal the next photo moves up to place 0, so both rounds click the same spot,
  // with the mouse brought over the strip again first.
  for (int left = 2; left > 0; --left) {
    test_support::ptHover(strip);
    ptClickOn(strip, strip->deleteButtonRect(0).center());
  }
  ASSERT_TRUE(dialog->workArea()->emptyBox()->isVisible());
  pickAnswer = {paths[3]};
  ptClickOn(dialog->workArea()->emptyBox());
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->controller().state().photos.size() == 1; }));
  ptClickOn(dialog->closeButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return showsText("确定关闭吗？"); }));
  ptClickOn(questionButton("再想想"));

  // Exported again: the close button closes at once.
  ptClickOn(dialog->rightPanel()->exportButton());
  // The list of revealed paths still holds the first export, so the second is finished when it
  // reaches two.
  ASSERT_TRUE(test_support::pumpUntil([&] { return revealed.size() == 2; }));
  ptClickOn(dialog->closeButton());
  EXPECT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  EXPECT_FALSE(showsText("确定关闭吗？"));
}

TEST_F(JigsawToolDialogTest, AGridExportWritesThePictureRevealsItAndSaysSo) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  ptClickOn(dialog->rightPanel()->kindButton(2));
  ASSERT_EQ(dialog->controller().state().jigsawType, 2);
  ASSERT_TRUE(dialog->controller().state().hasTemplateOfType(TemplateType::grid));
  EXPECT_EQ(dialog->rightPanel()->styleControls()->slider(0)->isVisible(), true);
  doubles.savePath = photos.filePath("grid.png");
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return revealed.size() == 1; }));
  EXPECT_EQ(revealed[0], photos.filePath("grid.png"));
  // The picture is read back from disk, and its pixel size must be the size the controller holds
  // for the grid.
  const QImage written(photos.filePath("grid.png"));
  EXPECT_EQ(written.size(), QSize(dialog->controller().state().jigsawWidth, dialog->controller().state().jigsawHeight));
  EXPECT_EQ(doubles.bars.bars.back().content, "导出成功");
}

TEST_F(JigsawToolDialogTest, APsdTemplateImportedInThePanelExportsThroughTheEngineCall) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  ptClickOn(dialog->rightPanel()->kindButton(3));
  JigsawPsdTemplatePanel* panel = nullptr;
  // The click position comes from the panel's layout, so the wait also asks for a height above 100
  // and not just for a visible panel.
  ASSERT_TRUE(test_support::pumpUntil([&] {
    panel = dialog->findChild<JigsawPsdTemplatePanel*>();
    return panel && panel->isVisible() && panel->height() > 100;
  }));
  EXPECT_EQ(dialog->size(), QSize(1440, 900));  // the hint's wrapping text leaves the dialog's size alone
  QFile psd(photos.filePath("poster.psd"));
  ASSERT_TRUE(psd.open(QIODevice::WriteOnly));
  // Four bytes are enough, because the double supplies the parsed result: 600 × 400 with two empty
  // lists. That size then shows as "600*400".
  psd.write("8BPS");
  psd.close();
  doubles.pickedPsd = psd.fileName();
  doubles.psdParse = bridge::PsdTemplateParseResult{600, 400, {}, {}};
  // The first tile opens the picker, which the double answers with pickedPsd. Both the path and
  // the parse result must therefore be set before this click.
  ptClickOn(panel, panel->tileRect(0).center().toPoint());
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog->controller().state().hasTemplateOfType(TemplateType::psd); }));
  EXPECT_EQ(dialog->workArea()->middlePanel()->sizeText()->text(), "600*400");
  doubles.savePath = photos.filePath("psd.png");
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([&] { return revealed.size() == 1; }));
  QFile written(photos.filePath("psd.png"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The bytes the engine returned must reach the file unchanged, so they are compared as raw data
  // and not as a picture.
  EXPECT_EQ(written.readAll(), doubles.psdPng);
}

TEST_F(JigsawToolDialogTest, EscapeDuringALongExportClosesAtOnceStopsItAndSavesNothing) {
  JigsawToolDialog* dialog = openWithPhotos(2);
  ASSERT_NE(dialog, nullptr);
  doubles.longItems = {bridge::ClusterProgress{"merge", 0, 0, 0.3, "正在合并图片 1/2"},
                       bridge::ClusterProgress{"merge", 0, 0, 0.6, "正在合并图片 2/2"}};
  doubles.savePath = photos.filePath("long.jpg");
  // Noted inside the hook and checked later, because the progress view and the dialog exist no
  // longer once the wait below has ended.
  bool progressShown = false;
  // Runs between the two progress items. The first one reports 0.3, which the view shows as 26%.
  // Escape then closes the dialog without the question the close button asks during an export.
  doubles.afterFirstLongItem = [&] {
    progressShown = dialog->progressRoute() != nullptr && showsText("正在合并图片 1/2") && showsText("26%");
    QTest::keyClick(host.windowHandle(), Qt::Key_Escape);
  };
  ptClickOn(dialog->rightPanel()->exportButton());
  ASSERT_TRUE(test_support::pumpUntil([this] { return closed(); }));
  EXPECT_TRUE(progressShown);
  // Closing does not wait for the export, so the checks below must first wait until it has let go
  // of the controller.
  ASSERT_TRUE(test_support::pumpUntil([this] { return handle.expired(); }));
  EXPECT_TRUE(doubles.longStreamCancelled);
  EXPECT_TRUE(doubles.suggestedNames.isEmpty());  // no save dialog opened
  EXPECT_FALSE(QFile::exists(photos.filePath("long.jpg")));
  EXPECT_TRUE(revealed.isEmpty());
}

}  // namespace
