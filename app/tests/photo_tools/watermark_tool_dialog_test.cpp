// The batch watermark dialog driven as a user does: pointer and key events sent through its window to the
// widget under the pointer, then what the screen shows, what the controller holds and the preview's pixels.
#include <QColorDialog>
#include <QImage>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "answer_gate.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "photo_tools/page/watermark_tool_preview.h"
#include "photo_tools/page/wm_custom_watermark_overlay.h"
#include "photo_tools/page/wm_nine_grid_anchor.h"
#include "photo_tools/page/wm_tool_photo_column.h"
#include "photo_tools/page/wm_tool_settings_panel.h"
#include "photo_tools/page/wm_tool_shown_angle.h"
#include "pt_dialog_fixture.h"
#include "support/project_pane_probe.h"
#include "support/pump_until.h"

namespace test_support {
namespace {

// Opens the real dialog on doubles for export and size lookup, each with its own gate, so that a
// test can hold the dialog in the state before an answer arrives. Tests act through the widgets
// and then compare them with the controller.
class WatermarkToolDialogTest : public PtDialogTest {
 protected:
  // May be called again once the dialog has closed; each call makes fresh dependencies and so a
  // new controller. The lists of exported inputs and records are not cleared in between.
  void open() {
    WatermarkToolDeps deps;
    // The input and the settings are noted before the gate, so a held export already counts as
    // begun. The output file appears only once the gate lets it through.
    deps.exportImage = [this](QString input, QString output, QString record) -> QCoro::Task<> {
      exported.append(input);
      records.append(record);
      co_await exportGate.pass();
      QFile written(output);
      EXPECT_TRUE(written.open(QIODevice::WriteOnly));
    };
    deps.imageDimensions = [this](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      co_await sizeGate.pass();
      // Reads the true size of the file, so tests need no table of sizes. An unreadable file
      // yields -1 by -1, and without the lower bound of 0 the conversion to unsigned would turn
      // that into 4294967295.
      const QSize size = QImageReader(path).size();
      bridge::ImageDimensions answer{uint32_t(std::max(0, size.width())), uint32_t(std::max(0, size.height()))};
      co_return answer;
    };
    deps.systemTempFolder = subfolder(QStringLiteral("tmp"));
    dialog = openDialog<WatermarkToolDialog>(showWatermarkToolDialog(&window, registry, env(), std::move(deps)));
    ASSERT_NE(dialog, nullptr);
    // Clicks are sent through the window to the widget under the pointer, so they make sense only
    // once the dialog is on screen.
    pumpUntil([this] { return dialog->isVisible(); });
  }

  // Looked up anew on each call. It returns null after the dialog has closed, so a pointer must
  // not be kept across a closing.
  WatermarkToolController* controller() const { return registry.find<WatermarkToolController>(); }
  PtWmSettingsPanel* panel() const { return dialog->settingsPanel(); }

  // Adds the photos through the empty area's add box and waits for the preview to show the first.
  void addThroughBox(const QStringList& photos) {
    pickedFiles = photos;
    // The answer of the file picker has to be set before this click, because the click is what
    // asks for it.
    ptClickOn(dialog->addBox());
    ASSERT_TRUE(pumpUntil([this] { return dialog->preview()->viewport()->isVisible(); }));
    // The viewport can be visible before the photo itself is ready, so a test that reads pixels
    // has to wait for both. A failed assertion in a helper leaves only the helper, not the calling
    // test.
    ASSERT_TRUE(pumpUntil([this] { return dialog->preview()->photoCurrent(); }));
  }

  // Clicks at a share of the track's width, 0.0 being the left end. A share of 1.0 would land one
  // pixel outside: on a track of 200 pixels the last valid x is 199, which is what the minimum
  // ensures.
  void clickTrackAt(CustomSlider* slider, double share) {
    CustomSliderTrackArea* track = slider->trackArea();
    ptClickOn(track, {std::min(track->width() - 1, int(track->width() * share)), track->height() / 2});
    clock->advanceBy(1000);  // past the double-tap window
  }

  // The viewport as the user sees it.
  QImage seenPreview() const { return dialog->preview()->viewport()->grab().toImage(); }

  // Becomes null by itself when the dialog is destroyed, so a test does not hold a dangling
  // pointer after closing.
  QPointer<WatermarkToolDialog> dialog;
  QStringList exported;
  QStringList records;  // the settings each photo was written with
  // Closing this gate stops a run in the middle of its first photo; the other one keeps the size
  // of a photo unknown.
  AnswerGate exportGate;
  AnswerGate sizeGate;
};

// The smallest rectangle around all pixels close to a colour, or an empty one if there are none.
// It is how the tests find where a watermark was drawn.
QRect boxOfColour(const QImage& image, QRgb colour, int tolerance) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb seen = image.pixel(x, y);
      // Adds up the differences of the three channels. With a tolerance of 60 against pure red,
      // (235, 20, 20) still counts, while a grey of 60 is 315 away. Softened edge pixels beyond
      // the tolerance are left out, so a box may be slightly smaller than the mark.
      if (std::abs(qRed(seen) - qRed(colour)) + std::abs(qGreen(seen) - qGreen(colour)) +
              std::abs(qBlue(seen) - qBlue(colour)) <= tolerance)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

TEST_F(WatermarkToolDialogTest, PhotosAddedFromTheBoxAreListedSelectedAndPreviewedAtTheirSize) {
  open();
  EXPECT_TRUE(dialog->addBox()->isVisible());
  EXPECT_FALSE(dialog->preview()->isVisible());
  const QString wide = photo(QStringLiteral("in/wide.png"), {600, 300}, Qt::darkBlue);
  const QString tall = photo(QStringLiteral("in/tall.jpg"), {300, 600}, Qt::darkRed);
  // Held back so that the state before the size is known lasts long enough to be checked. The
  // photos are listed and counted without waiting for it.
  sizeGate.close();
  pickedFiles = {wide, tall};
  ptClickOn(dialog->addBox());
  QCoreApplication::processEvents();
  EXPECT_EQ(pickedGroup->label, QStringLiteral("图片"));
  EXPECT_EQ(dialog->photoColumn()->countLabel()->text(), QStringLiteral("共 2 张"));
  // The size is not known yet: a busy mark and no zoom figure.
  EXPECT_TRUE(dialog->preview()->busyMark()->isVisible());
  EXPECT_EQ(dialog->preview()->zoomLabel()->text(), QStringLiteral("--"));
  sizeGate.open();
  ASSERT_TRUE(pumpUntil([this] { return dialog->preview()->viewport()->isVisible(); }));
  // The content size is the photo's own, in its own pixels; fitting it into the view changes only
  // the scale.
  EXPECT_EQ(dialog->preview()->viewport()->state().contentSize(), QSizeF(600, 300));
  EXPECT_TRUE(dialog->photoColumn()->tile(0)->selected());
  ptClickOn(dialog->photoColumn()->tile(1));
  EXPECT_EQ(controller()->selectedIndex(), 1);
  // The two photos have swapped sides, so the content size alone tells that the second has
  // replaced the first. The wait after it makes sure that the picture has followed too.
  ASSERT_TRUE(pumpUntil([this] { return dialog->preview()->viewport()->state().contentSize() == QSizeF(300, 600); }));
  ASSERT_TRUE(pumpUntil([this] { return dialog->preview()->photoCurrent(); }));
  EXPECT_TRUE(dialog->photoColumn()->tile(1)->selected());
  EXPECT_FALSE(dialog->photoColumn()->tile(0)->selected());
  // The zoom figure is the fitted scale; the photo's colour fills the fitted area.
  const double scale = dialog->preview()->viewport()->state().scale();
  // The figure is rounded, not cut: a scale of 0.857 reads 86%.
  EXPECT_EQ(dialog->preview()->zoomLabel()->text(), QString::number(std::lround(scale * 100)) + "%");
  const QImage seen = seenPreview();
  EXPECT_EQ(seen.pixelColor(seen.width() / 2, seen.height() / 2), QColor(Qt::darkRed));
}

// A replaced photo keeps its place in the list, so {a, b} becomes {c, b}; it is not removed and
// added at the end.
TEST_F(WatermarkToolDialogTest, HoveredTileOffersReplaceAndDeleteWhichChangeTheList) {
  open();
  const QString a = photo(QStringLiteral("in/a.png"), {200, 100}, Qt::gray);
  const QString b = photo(QStringLiteral("in/b.png"), {200, 100}, Qt::gray);
  const QString c = photo(QStringLiteral("in/c.jpg"), {200, 100}, Qt::gray);
  addThroughBox({a, b});
  PtWmPhotoTile* first = dialog->photoColumn()->tile(0);
  EXPECT_FALSE(first->deleteButton()->isVisible());
  // The buttons exist only for the hovered tile. A click goes to whatever lies under the pointer,
  // so without the hover it would hit the tile and select it.
  ptHover(first);
  ASSERT_TRUE(first->replaceButton()->isVisible());
  pickedOpenFile = c;
  ptClickOn(first->replaceButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(controller()->photos(), (QStringList{c, b}));
  PtWmPhotoTile* second = dialog->photoColumn()->tile(1);
  ptHover(second);
  // Removes by tile, not by selection: the first photo is the selected one and must remain.
  ptClickOn(second->deleteButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(controller()->photos(), QStringList{c});
  EXPECT_EQ(dialog->photoColumn()->countLabel()->text(), QStringLiteral("共 1 张"));
  // The list's own add button adds after the others.
  pickedFiles = {a};
  ptClickOn(dialog->photoColumn()->addButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(controller()->photos(), (QStringList{c, a}));
}

// The folder's photos come sorted by name, so a.png stands before b.jpg although it was created
// later. Photos in inner folders are not taken.
TEST_F(WatermarkToolDialogTest, DroppedFolderGivesItsOwnPhotosAndAPhotoDroppedTwiceIsListedTwice) {
  open();
  const QString top = photo(QStringLiteral("drop/b.jpg"), {40, 30}, Qt::gray);
  const QString second = photo(QStringLiteral("drop/a.png"), {40, 30}, Qt::gray);
  // This file and the next must both be passed over, one for its extension and the other for its
  // leading dot.
  touch(QStringLiteral("drop/notes.txt"));
  touch(QStringLiteral("drop/.hidden.jpg"));
  photo(QStringLiteral("drop/inner/deep.jpg"), {40, 30}, Qt::gray);
  dropPathsOn(dialog->dropTarget(), {folder.filePath(QStringLiteral("drop"))});
  QCoreApplication::processEvents();
  EXPECT_EQ(controller()->photos(), (QStringList{second, top}));
  // Paths dropped directly are added at the end in the order given. Repeats are kept, both within
  // one drop and against photos already listed; the text file is left out here as well.
  dropPathsOn(dialog->dropTarget(), {top, top, folder.filePath(QStringLiteral("drop/notes.txt"))});
  QCoreApplication::processEvents();
  EXPECT_EQ(controller()->photos(), (QStringList{second, top, top, top}));
}

// What the user enters and what must be left of it. Only the label is a plain C string; it also
// names the test.
struct TypedTextCase {
  const char* name;
  QString typed;
  QString kept;  // what the box, the preview and the export all hold
  // GoogleTest finds this function by itself and prints the name; without it a failure would show
  // the raw bytes of the structure.
  friend void PrintTo(const TypedTextCase& c, std::ostream* os) { *os << c.name; }
};

// Latin text comes key by key; Chinese text as an input method commits it, a phrase at a time.
void typeAsAUserWould(QWidget* field, const QString& text) {
  // A single character outside ASCII makes the whole text go in as one commit, so the limit is
  // tested both character by character and on one long insertion.
  bool latin = true;
  for (QChar unit : text) latin = latin && unit.unicode() < 0x80;
  if (latin) return ptTypeInto(field, text);
  ptClickOn(field);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  // The click has moved the focus, and the event goes to whichever widget holds it, as a real
  // input method would do. It is delivered at once, so the local event object lives long enough.
  QCoreApplication::sendEvent(QApplication::focusWidget(), &commit);
}

// Adds the typed texts to the dialog fixture through the parameter interface, as the fixture
// already brings the GoogleTest base class.
class WmTypedTextTest : public WatermarkToolDialogTest, public testing::WithParamInterface<TypedTextCase> {};

// The box stops at the ten characters the export draws, so the user sees the limit while typing, and the
// box, the controller and the record each photo is written with agree; the text mode puts the text back.
TEST_P(WmTypedTextTest, BoxStopsAtTheTenTheExportDrawsAndTheTextModePutsThemBack) {
  const TypedTextCase& c = GetParam();
  open();
  const QString astronaut = folder.filePath(QStringLiteral("in/astronaut.png"));
  // QFile::copy does not create missing folders, so the target's folder has to exist first.
  QDir().mkpath(QFileInfo(astronaut).path());
  // Uses a real photograph from the installed scikit-image package. On a machine without it the
  // test stops here instead of going on with an empty list.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), astronaut));
  addThroughBox({astronaut});
  typeAsAUserWould(panel()->textField(), c.typed);
  EXPECT_EQ(panel()->textField()->text(), c.kept);
  EXPECT_EQ(controller()->settings().wmText, c.kept);
  pickedFolder = subfolder(QStringLiteral("out"));
  ptClickOn(panel()->folderRow().pick);
  QCoreApplication::processEvents();
  ptClickOn(panel()->exportButton());
  // Both conditions are needed: before the run has begun the controller is not exporting either,
  // so the first alone could be met too early.
  ASSERT_TRUE(pumpUntil([this] { return !controller()->exporting() && !records.isEmpty(); }));
  ASSERT_EQ(records.size(), 1);
  // Compares the record with what the box shows now, not with the table, so it fails if the two
  // were cut at different places.
  EXPECT_EQ(QJsonDocument::fromJson(records[0].toUtf8()).object().value(QStringLiteral("wmText")).toString(),
            panel()->textField()->text());
  // Goes to the picture mode and back. The field is only hidden meanwhile, and its text must
  // survive the trip.
  ptClickOn(panel()->imageModeButton());
  EXPECT_EQ(controller()->settings().wmType, 1);
  EXPECT_TRUE(panel()->addPictureButton()->isVisible());
  EXPECT_FALSE(panel()->textField()->isVisible());
  ptClickOn(panel()->textModeButton());
  EXPECT_EQ(controller()->settings().wmType, 0);
  EXPECT_EQ(panel()->textField()->text(), c.kept);
}

// The space counts as a character: STUDIO and the space make seven, so MOL fills the ten. The
// Chinese text has 13 characters and loses its last three. The row with exactly ten must pass
// uncut, which would reveal a limit that is one too low.
INSTANTIATE_TEST_SUITE_P(
    Texts, WmTypedTextTest,
    testing::Values(TypedTextCase{"StudioName", QStringLiteral("STUDIO MOLAN 2026"), QStringLiteral("STUDIO MOL")},
                    TypedTextCase{"Latin15", QStringLiteral("abcdefghijklmno"), QStringLiteral("abcdefghij")},
                    TypedTextCase{"Chinese13", QStringLiteral("莫兰摄影工作室二零二六年作"),
                                  QStringLiteral("莫兰摄影工作室二零二")},
                    TypedTextCase{"ExactlyTen", QStringLiteral("0123456789"), QStringLiteral("0123456789")}),
    [](const testing::TestParamInfo<TypedTextCase>& info) { return std::string(info.param.name); });

// Clicks at the ends of the tracks give the limits of each value without depending on how wide the
// dialog is. Each step checks both the stored value and the text shown, since either could be
// updated without the other.
TEST_F(WatermarkToolDialogTest, SlidersLayoutItemsAndAnchorSetTheControllerAndShowItsValues) {
  open();
  clickTrackAt(panel()->opacitySlider(), 1.0);
  EXPECT_EQ(controller()->settings().wmOpacity, 100);
  EXPECT_EQ(panel()->opacitySlider()->displayText(), QStringLiteral("100"));
  clickTrackAt(panel()->angleSlider(), 0.0);
  EXPECT_EQ(controller()->settings().angleDeg, -180);
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("-180°"));
  clickTrackAt(panel()->textScaleSlider(), 1.0);
  EXPECT_EQ(controller()->settings().fontSizeLogical, 300);
  EXPECT_EQ(panel()->textScaleSlider()->displayText(), QStringLiteral("300%"));
  // The rectangle comes from the widget's own geometry, so the click follows if the cells are laid
  // out differently.
  ptClickOn(panel()->anchor(), WmNineGridAnchor::cellRect(2).center());
  EXPECT_EQ(controller()->settings().wmGridIndex, 2);
  EXPECT_EQ(panel()->anchor()->selected(), 2);
  ptClickOn(panel()->layoutItem(1), {4, panel()->layoutItem(1)->height() / 2});
  EXPECT_EQ(controller()->settings().wmLayout, 1);
  EXPECT_TRUE(panel()->layoutItem(1)->text().startsWith(QStringLiteral("◉")));
  EXPECT_FALSE(panel()->anchor()->isVisible());  // the position is the nine-grid's only
  ptClickOn(panel()->layoutItem(2));
  EXPECT_EQ(controller()->settings().wmLayout, 2);
  // The marks must be exclusive: choosing another layout has to clear the one that was chosen
  // before.
  EXPECT_TRUE(panel()->layoutItem(0)->text().startsWith(QStringLiteral("○")));
}

// Key presses carrying each character, as an input method delivers Chinese text.
void typeText(QWidget* into, const QString& text) {
  // The field inserts the text carried by the event, so the key code can stay unknown. Each
  // character arrives on its own, which lets the limit take effect in the middle of a text.
  for (const QChar character : text) QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, character, Qt::NoModifier);
}

// Checks the counter in three states: below the limit, at the limit after characters were refused,
// and below it again.
TEST_F(WatermarkToolDialogTest, TheTextFieldCountsItsCharactersAndSaysWhenTheLimitStopsTyping) {
  open();
  QLineEdit* field = panel()->textField();
  ptClickOn(field);
  ASSERT_EQ(QApplication::focusWidget(), field);
  // Empties the field whatever it held at the start, so that the count begins at zero.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  typeText(field, QStringLiteral("光影"));
  EXPECT_TRUE(panel()->textCounter()->isVisible());
  EXPECT_EQ(panel()->textCounter()->text(), QStringLiteral("2/10"));
  // An 18-character studio line: the field keeps 10 and the counter says why the rest is missing.
  typeText(field, QStringLiteral("工作室 2024 春季婚纱"));
  // Two of the ten places are used already, so eight more characters fit: 工作室, one space and 2024.
  // The space and the digits count like any other character.
  EXPECT_EQ(field->text(), QStringLiteral("光影工作室 2024"));
  EXPECT_EQ(controller()->settings().wmText, field->text());
  EXPECT_EQ(panel()->textCounter()->text(), QStringLiteral("10/10，已达上限：水印文字最多 10 个字"));
  // One deletion is enough to take the explanation away again and leave the bare count.
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(panel()->textCounter()->text(), QStringLiteral("9/10"));
}

// In layout 1 the shown angle is the stored one plus 45 degrees; in the other two they are equal.
// A stored -45 is shown as 0 and a stored 180 as 225, so the range shifts as a whole from
// -180..180 to -135..225.
TEST(WmShownAngleTest, TheTiledLayoutShowsAndTakesTheAngleItDraws) {
  const struct {
    int stored, layout, shown;
    PtWmAngleRange range;
  } cases[] = {{0, 0, 0, {-180, 180}}, {0, 1, 45, {-135, 225}}, {-45, 1, 0, {-135, 225}},
               {180, 1, 225, {-135, 225}}, {-30, 2, -30, {-180, 180}}};
  // Each row is checked in both directions, so the two conversions must undo each other. Otherwise
  // an angle would drift each time the control is read and written back.
  for (const auto& c : cases) {
    EXPECT_EQ(ptWmShownAngleDeg(c.stored, c.layout), c.shown) << c.stored << " in layout " << c.layout;
    EXPECT_EQ(ptWmStoredAngleDeg(c.shown, c.layout), c.stored) << c.shown << " in layout " << c.layout;
    EXPECT_EQ(ptWmShownAngleRange(c.layout), c.range) << c.layout;
  }
}

// Changing the layout must not change the stored angle, only the way it is shown: 0 reads 45° in
// the tiled layout.
TEST_F(WatermarkToolDialogTest, InTheTiledLayoutTheAngleControlShowsTheTurnTheMarksAreDrawnWith) {
  open();
  ASSERT_EQ(controller()->settings().angleDeg, 0);
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("0°"));
  ptClickOn(panel()->layoutItem(1), {4, panel()->layoutItem(1)->height() / 2});
  ASSERT_EQ(controller()->settings().wmLayout, 1);
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("45°"));  // tiled marks lie diagonally
  clickTrackAt(panel()->angleSlider(), 0.0);
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("-135°"));
  EXPECT_EQ(controller()->settings().angleDeg, -180);  // drawn 45° further
  clickTrackAt(panel()->angleSlider(), 1.0);
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("225°"));
  EXPECT_EQ(controller()->settings().angleDeg, 180);
  // Back in the first layout the stored 180 is shown without the added 45 degrees. A value of 225
  // here would mean that the shown angle had been stored.
  ptClickOn(panel()->layoutItem(0), {4, panel()->layoutItem(0)->height() / 2});
  EXPECT_EQ(panel()->angleSlider()->displayText(), QStringLiteral("180°"));
}

// The same steps run twice, first cancelled and then confirmed, with two different colours, so a
// colour left over from the cancelled round would be noticed.
TEST_F(WatermarkToolDialogTest, ColourDialogStoresThePickedColourOnlyWhenConfirmed) {
  open();
  // Opens the picker and enters a colour in its text field. A failed assertion inside the lambda
  // ends only the lambda, and the test goes on after the call.
  const auto typeColour = [this](const char* name) {
    ptClickOn(panel()->colourButton());
    QCoreApplication::processEvents();
    // Searched from the window on every call, since each click on the colour button has to bring
    // up a picker again.
    auto* picker = window.findChild<QColorDialog*>(QStringLiteral("wmTextColourPicker"));
    ASSERT_NE(picker, nullptr);
    // The picker's hexadecimal field is the one that shows "#rrggbb".
    QLineEdit* hex = nullptr;
    for (QLineEdit* field : picker->findChildren<QLineEdit*>())
      if (field->text().startsWith('#')) hex = field;
    ASSERT_NE(hex, nullptr);
    ptClickOn(hex);
    hex->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), name);
    // Tab moves the focus away and so ends the editing of the field; the dialog's button is
    // pressed only after that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  };
  // Presses the button with the given caption in the question titled 文字颜色. The caption is compared
  // exactly.
  const auto press = [this](const QString& text) {
    ContentDialog* shown = shownQuestion(QStringLiteral("文字颜色"));
    ASSERT_NE(shown, nullptr);
    QPushButton* chosen = nullptr;
    for (QPushButton* button : shown->findChildren<QPushButton*>())
      if (button->text() == text) chosen = button;
    ptClickOn(chosen);
    QCoreApplication::processEvents();
  };
  typeColour("#00ff00");
  press(QStringLiteral("取消"));
  EXPECT_EQ(shownQuestion(QStringLiteral("文字颜色")), nullptr);
  // Cancelling the picker must close only the picker. If the tool had gone with it, the next line
  // would read through a null pointer.
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->settings().wmTextColor, 0xFFFFFFFFu);
  typeColour("#ff0000");
  press(QStringLiteral("确定"));
  QCoreApplication::processEvents();
  // Six digits are typed, and the stored value has full alpha in front of them: #ff0000 becomes
  // 0xFFFF0000.
  EXPECT_EQ(controller()->settings().wmTextColor, 0xFFFF0000u);
  // The swatch on the button shows the stored colour.
  const QImage swatch = panel()->colourButton()->icon().pixmap(20, 20).toImage();
  EXPECT_EQ(swatch.pixelColor(10, 10), QColor(255, 0, 0));
}

// Finds the mark by its colour in a grab of the viewport, first for cell 0 and then for cell 8,
// and compares each with the middle of the photo. Exact positions are left open, as they depend on
// the font.
TEST_F(WatermarkToolDialogTest, PreviewDrawsTheTextWatermarkInItsColourWhereTheCellPutsIt) {
  open();
  addThroughBox({photo(QStringLiteral("in/grey.png"), {800, 400}, QColor(60, 60, 60))});
  controller()->setTextColorArgb(0xFFFF0000u);
  // Full opacity keeps the mark pure red. At one half it would blend with the grey to about (157,
  // 30, 30), which is 158 away from red and outside the tolerance of 60.
  controller()->setOpacity(100);
  ptTypeInto(panel()->textField(), "WATERMARK");
  ptClickOn(panel()->anchor(), WmNineGridAnchor::cellRect(0).center());
  QImage seen = seenPreview();
  const QRect topLeft = boxOfColour(seen, qRgb(255, 0, 0), 60);
  ASSERT_FALSE(topLeft.isEmpty());
  // The part of the viewport that the photo covers: its offset, and its own size times the scale.
  // At a scale of 0.5 the 800 by 400 photo takes up 400 by 200. The viewport's own centre would
  // not do if the photo were not centred in it.
  const QRectF photoArea(dialog->preview()->viewport()->state().offset(),
                         dialog->preview()->viewport()->state().contentSize() * dialog->preview()->viewport()->state().scale());
  EXPECT_LT(topLeft.center().x(), photoArea.center().x());
  EXPECT_LT(topLeft.center().y(), photoArea.center().y());
  ptClickOn(panel()->anchor(), WmNineGridAnchor::cellRect(8).center());
  seen = seenPreview();
  const QRect bottomRight = boxOfColour(seen, qRgb(255, 0, 0), 60);
  ASSERT_FALSE(bottomRight.isEmpty());
  EXPECT_GT(bottomRight.center().x(), photoArea.center().x());
  EXPECT_GT(bottomRight.center().y(), photoArea.center().y());
  // The same mark, only placed elsewhere (anti-aliasing may differ by a pixel).
  EXPECT_NEAR(bottomRight.width(), topLeft.width(), 2);
  EXPECT_NEAR(bottomRight.height(), topLeft.height(), 2);
}

// The watermark's place is stored as shares from 0 to 1 and starts at 0.5 by 0.5, whatever the
// size of the view. The distances are therefore taken from the overlay's size.
TEST_F(WatermarkToolDialogTest, CustomLayoutIsDraggedOverThePhotoAndStopsAtItsEdges) {
  open();
  addThroughBox({photo(QStringLiteral("in/grey.png"), {800, 400}, QColor(60, 60, 60))});
  controller()->setWmText(QStringLiteral("样片"));
  ptClickOn(panel()->layoutItem(2));
  PtWmCustomWatermarkOverlay* overlay = dialog->preview()->customOverlay();
  ASSERT_TRUE(overlay->isVisible());
  const QPoint middle = overlay->rect().center();
  // A quarter of the width to the right takes the share from 0.5 to about 0.75; the tolerance
  // allows for whole pixels.
  ptDragOn(overlay, middle, middle + QPoint(overlay->width() / 4, 0));
  EXPECT_NEAR(controller()->settings().customNormX, 0.75, 0.02);
  EXPECT_NEAR(controller()->settings().customNormY, 0.5, 0.02);
  // Beyond the photo's left and bottom edges, still inside the window.
  const QPoint right(overlay->width() * 9 / 10, middle.y());
  // Both shares would leave their range: 0.75 - 0.85 is below 0 and 0.5 + 0.6 is above 1. They
  // must stop at exactly 0 and 1, hence no tolerance in the checks that follow.
  ptDragOn(overlay, right, right + QPoint(-overlay->width() * 85 / 100, overlay->height() * 6 / 10), 8);
  EXPECT_EQ(controller()->settings().customNormX, 0.0);
  EXPECT_EQ(controller()->settings().customNormY, 1.0);
}

// Holds the run at its first photo to see what is locked, then lets it finish to see it unlocked.
// Controls are both asked for their state and clicked, as a control may look disabled and still
// pass on a value.
TEST_F(WatermarkToolDialogTest, ExportLocksTheSettingsButNotTheSelectionAndShowsItsProgress) {
  open();
  const QString a = photo(QStringLiteral("in/a.png"), {200, 100}, Qt::gray);
  const QString b = photo(QStringLiteral("in/b.png"), {100, 200}, Qt::gray);
  addThroughBox({a, b});
  ptTypeInto(panel()->textField(), "proof");
  pickedFolder = subfolder(QStringLiteral("out"));
  ptClickOn(panel()->folderRow().pick);
  QCoreApplication::processEvents();
  // The tooltip carries the whole path, so it can be checked even where the line itself has no
  // room for it.
  EXPECT_EQ(panel()->folderRow().path->toolTip(), *pickedFolder);
  exportGate.close();
  ptClickOn(panel()->exportButton());
  QCoreApplication::processEvents();
  ASSERT_TRUE(controller()->exporting());
  EXPECT_TRUE(panel()->progressBlock()->isVisible());
  // The first photo is being written.
  EXPECT_EQ(panel()->progressLine()->text(), QStringLiteral("导出中 1/2"));
  // The photo in progress is counted, so the bar shows 50 for the first of two and not 0.
  EXPECT_EQ(panel()->progressBar()->value(), 50);
  EXPECT_EQ(panel()->statusLine()->text(), QStringLiteral("正在导出：a.png"));
  // The dialog cannot be closed during a run, as its controller would go away with it.
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(panel()->exportButton()->isEnabled());
  EXPECT_FALSE(panel()->layoutItem(1)->isEnabled());
  EXPECT_FALSE(dialog->photoColumn()->addButton()->isVisible());
  EXPECT_FALSE(dialog->dropTarget()->acceptsDrops());
  // Settings do not move while the run lasts; the text box edits without passing its text on.
  clickTrackAt(panel()->opacitySlider(), 1.0);
  EXPECT_EQ(controller()->settings().wmOpacity, 50);
  ptTypeInto(panel()->textField(), "x");
  EXPECT_EQ(controller()->settings().wmText, QStringLiteral("proof"));
  ptClickOn(panel()->anchor(), WmNineGridAnchor::cellRect(0).center());
  // Still the cell a new controller starts with: the click on cell 0 had no effect.
  EXPECT_EQ(controller()->settings().wmGridIndex, 4);
  // Another tile can still be looked at; the hovered tile offers no buttons.
  ptHover(dialog->photoColumn()->tile(1));
  EXPECT_FALSE(dialog->photoColumn()->tile(1)->deleteButton()->isVisible());
  ptClickOn(dialog->photoColumn()->tile(1));
  // Selecting only changes what is previewed, so it stays possible, and it must not disturb the
  // run, which still handles both photos in their order.
  EXPECT_EQ(controller()->selectedIndex(), 1);
  // Lets the held photo and the one after it through, so the run ends without further help.
  exportGate.open();
  ASSERT_TRUE(pumpUntil([this] { return !controller()->exporting(); }));
  EXPECT_EQ(exported, (QStringList{a, b}));
  EXPECT_FALSE(panel()->progressBlock()->isVisible());
  EXPECT_TRUE(panel()->exportButton()->isEnabled());
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
}

// Opens the dialog three times: closed while empty, closed with a photo in it, and opened once
// more to see that nothing was carried over.
TEST_F(WatermarkToolDialogTest, CloseAsksOnlyWithPhotosAndTheNextOpeningStartsAfresh) {
  open();
  ptClickOn(dialog->closeButton());
  waitClosed();
  // The registry lets go of the controller together with the dialog, and that is why the next
  // opening gets a new one.
  EXPECT_EQ(controller(), nullptr);
  open();
  addThroughBox({photo(QStringLiteral("in/a.png"), {200, 100}, Qt::gray)});
  ptClickOn(dialog->closeButton());
  QCoreApplication::processEvents();
  ContentDialog* question = shownQuestion(QStringLiteral("确定关闭？"));
  ASSERT_NE(question, nullptr);
  QStringList texts;
  // Collects only labels that can be seen, since a hidden one would say nothing about what the
  // user is told.
  for (QLabel* label : question->findChildren<QLabel*>())
    if (label->isVisible()) texts.append(label->text());
  EXPECT_TRUE(texts.join('|').contains(QStringLiteral("未导出的列表将清空"))) << texts.join('|').toStdString();
  // Sent to the window and not to a button, so it also shows that the Return key confirms the
  // question without a click.
  QTest::keyClick(window.windowHandle(), Qt::Key_Return);
  waitClosed();
  EXPECT_EQ(controller(), nullptr);
  open();
  EXPECT_TRUE(controller()->photos().isEmpty());
  EXPECT_TRUE(dialog->addBox()->isVisible());
}

}  // namespace
}  // namespace test_support
