// The image split dialog driven as a user does: pointer and key events sent through its window to the
// widget under the pointer, then what the screen shows (the zoom text, the rulers' and guides' pixels, the
// settings' enabling) and the pieces an export writes, read back by Pillow.
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/page/image_split_tool_dialog.h"
#include "photo_tools/page/pt_busy_button.h"
#include "photo_tools/page/split_canvas.h"
#include "photo_tools/page/split_option_card.h"
#include "photo_tools/page/split_preview_core.h"
#include "photo_tools/page/split_ruler.h"
#include "photo_tools/page/split_settings_column.h"
#include "pt_dialog_fixture.h"
#include "python_run.h"
#include "support/project_pane_probe.h"
#include "support/pump_until.h"
#include "utils/app_file_system.h"

namespace test_support {
namespace {

// Adds up how far the three channels are from the guide colour and allows 60 in total, so slightly
// blended line pixels still count. A mid grey of 128 is 85 + 13 + 107 = 205 away and does not
// pass.
bool isGuideBlue(QColor seen) {
  return std::abs(seen.red() - 0x2B) + std::abs(seen.green() - 0x73) + std::abs(seen.blue() - 0xEB) < 60;
}

// Writes files only once opened, so an export stays busy as long as a test needs.
class HeldWritesFileSystem final : public AppFileSystem {
 public:
  // Blocks the calling thread until the gate opens. The test opens the gate from its own thread,
  // so the writes have to run on another one, otherwise the wait would never end.
  AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes) override {
    {
      std::unique_lock lock(_mutex);
      // The condition is checked before waiting and after each wake-up, so a gate opened early
      // lets the write pass at once and a chance wake-up does not. The lock is given back before
      // the real write starts.
      _opened.wait(lock, [this] { return _open; });
    }
    return AppFileSystem::replaceFile(path, bytes);
  }
  void open() {
    {
      std::lock_guard lock(_mutex);
      _open = true;
    }
    // The gate stays open for good, so later writes of the same export pass without waiting.
    _opened.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _opened;
  bool _open = false;
};

class ImageSplitToolDialogTest : public PtDialogTest {
 protected:
  // An ASSERT in a helper leaves only the helper, not the test that called it. The dialog is held
  // by a QPointer, so a test can call this again after closing the first one.
  void open() {
    dialog = openDialog<ImageSplitToolDialog>(showImageSplitToolDialog(&window, env()));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return dialog->isVisible(); }));
  }

  // Picks the photo through the empty state's box and waits for the view's first report.
  void loadThroughBox(const QString& path) {
    // The answer to the file picker has to be in place before the click that opens it. Waiting for
    // the canvas alone is not enough, because positions in the photo are settled only once the
    // view has reported its transform.
    pickedOpenFile = path;
    ptClickOn(dialog->pickBox());
    ASSERT_TRUE(pumpUntil([this] { return dialog->canvas()->isVisible(); }));
    ASSERT_TRUE(pumpUntil([this] { return dialog->lastTransform().has_value(); }));
  }

  PtSplitSettingsColumn* column() const { return dialog->settingsColumn(); }
  PtSplitPreviewCore* core() const { return dialog->canvas()->core(); }
  // Returns a copy of the lines in force at the time of the call, dragged guides included. Tests
  // call it again after each action instead of keeping an earlier result.
  const PtSplitLines lines() const { return dialog->controller().effectiveLines(); }

  // The core as the screen shows it, and where a content point lands in it.
  QImage seenCore() const { return core()->grab().toImage(); }
  double coreScale() const { return core()->scale(); }

  // Drags the guide's handle by `by` through the core, which stays put while the handle follows the pointer.
  void dragGuide(bool vertical, int index, QPoint by, int steps = 4) {
    PtSplitGuideHandle* grip = handle(vertical, index);
    ASSERT_NE(grip, nullptr);
    // The handle's geometry is in the core's coordinates, and the drag is sent in those too. A
    // move by 60 therefore shifts the line by 60 / core width. Sending it relative to the handle
    // would not work, as the handle moves along with the line.
    const QPoint from = grip->geometry().center();
    ptDragOn(core(), from, from + by, steps);
  }

  // Gives null when no handle fits, as during an export, when the core has none. Callers assert on
  // the result before using it.
  PtSplitGuideHandle* handle(bool vertical, int index) const {
    for (PtSplitGuideHandle* shown : core()->handles())
      if (shown->verticalLine() == vertical && shown->index() == index) return shown;
    return nullptr;
  }

  // From here on an export's first write waits until the test lets it go.
  void holdWrites() { writes.emplace(gate); }
  void releaseWrites() { gate.open(); }
  // Opens the gate before the base class cleans up, so a test that stopped early with a write on
  // hold does not leave that write waiting. Opening it a second time changes nothing.
  void TearDown() override {
    gate.open();
    PtDialogTest::TearDown();
  }

  QPointer<ImageSplitToolDialog> dialog;
  // The gate is declared before the object that installs it. Members are destroyed in reverse
  // order, so the installation is undone while the gate still exists.
  HeldWritesFileSystem gate;
  std::optional<ScopedAppFileSystem> writes;
};

TEST_F(ImageSplitToolDialogTest, PickedPhotoIsFittedWithDashedGuidesNumbersAndRulersOverItsPixels) {
  open();
  EXPECT_TRUE(dialog->pickBox()->isVisible());
  EXPECT_FALSE(dialog->canvas()->isVisible());
  const QString wide = photo(QStringLiteral("in/wide.png"), {1000, 500});
  pickedOpenFile = wide;
  ptClickOn(dialog->pickBox());
  EXPECT_EQ(pickedGroup->label, QStringLiteral("图片"));
  EXPECT_EQ(pickedGroup->extensions, (QStringList{"jpg", "jpeg", "png"}));
  ASSERT_TRUE(pumpUntil([this] { return dialog->canvas()->isVisible(); }));
  // The view's first report may come in within the same turn of the event loop as the photo.
  if (!dialog->lastTransform()) {
    EXPECT_EQ(dialog->zoomLabel()->text(), QStringLiteral("--")) << "before the view's first report";
  }
  ASSERT_TRUE(pumpUntil([this] { return dialog->lastTransform().has_value(); }));
  // The viewport sits inside the ruler bands; the wide photo fills its width.
  const QSize canvas = dialog->canvas()->size();
  const QRect viewport = dialog->canvas()->viewport()->geometry();
  // The rulers take 30 pixels at the top and at the left, and the viewport gets the rest of the
  // canvas. That is why 30 is added below wherever a position in the viewport is compared with one
  // on the canvas.
  EXPECT_EQ(viewport, QRect(30, 30, canvas.width() - 30, canvas.height() - 30));
  EXPECT_NEAR(core()->width(), viewport.width(), 1);
  EXPECT_NEAR(core()->height(), viewport.width() / 2.0, 2);
  // The zoom is the shown width over the photo's 1000 pixels. A viewport 800 wide would read 80%,
  // so dividing the width by 10 gives the percentage directly.
  EXPECT_EQ(dialog->zoomLabel()->text(), QString::number(std::lround(viewport.width() / 10.0)) + "%");
  // Rulers: the left one at the canvas's edge, the top one floating right above the photo.
  PtSplitRuler* top = dialog->canvas()->topRuler();
  PtSplitRuler* left = dialog->canvas()->leftRuler();
  EXPECT_EQ(left->geometry().left(), 0);
  EXPECT_EQ(left->geometry().top(), 30 + core()->geometry().top());
  EXPECT_GT(top->geometry().top(), 0);
  // QRect's bottom is the last row inside the rectangle, so the 1 is added to get the edge where
  // the photo begins.
  EXPECT_NEAR(top->geometry().bottom() + 1, 30 + core()->geometry().top(), 1);
  EXPECT_EQ(top->width(), core()->width());
  EXPECT_EQ((std::pair{top->start(), top->end()}), (std::pair{0, 1000}));
  EXPECT_EQ((std::pair{left->start(), left->end()}), (std::pair{0, 500}));
  // Four equal strips: dashed blue lines at a quarter, a half and three quarters, the strip numbers between.
  const QImage seen = seenCore();
  for (const double at : {0.25, 0.5, 0.75}) {
    const int x = int(at * seen.width());
    int blue = 0;
    // Walks down the column where the line should be and counts blue pixels. About half of them
    // must be blue: a solid line would give nearly the whole height and a missing one nothing,
    // both far outside the tenth allowed.
    for (int y = 40; y < seen.height(); ++y) blue += isGuideBlue(seen.pixelColor(x, y)) ? 1 : 0;
    const int spanned = seen.height() - 40;
    EXPECT_NEAR(blue, spanned / 2, spanned / 10) << "dashed: half of the line drawn, at " << at;
  }
  // A place at 0.4 lies between the lines at 0.25 and 0.5, so blue there would mean a line in the
  // wrong place or a colour test that accepts too much.
  EXPECT_FALSE(isGuideBlue(seen.pixelColor(int(0.4 * seen.width()), seen.height() / 2)));
  const double s = coreScale();
  // The first strip runs from 0 to 0.25, so its centre is 0.125. The offsets from there are
  // multiplied by the core's scale to get pixels on screen.
  const QColor badge = seen.pixelColor(int(0.125 * seen.width() - 7 * s), int((4 + 10) * s));
  EXPECT_NEAR(badge.red(), 0x5C, 30) << "the first strip's number sits on its centre";
  EXPECT_NEAR(seen.pixelColor(int(0.125 * seen.width() - 7 * s), int(30 * s)).red(), 128, 10) << "below it, the photo";
  EXPECT_EQ(core()->handles().size(), 3u);
}

TEST_F(ImageSplitToolDialogTest, TopRulerTicksEveryFiftyPixelsWithLabelsOnEveryHundred) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  PtSplitRuler* top = dialog->canvas()->topRuler();
  // The tick values below hold for a ruler longer than 728 pixels. On a narrower window the steps
  // could differ, so the test stops here instead of failing tick by tick.
  ASSERT_GT(top->width(), 52 * 14) << "a ruler this long gets the most major intervals";
  const QImage ruler = top->grab().toImage();
  const QColor background = QColor::fromRgba(kSplitRulerBackground);
  // A tick within a pixel of where the value falls along the ruler.
  const auto bright = [&](int value, int y) {
    const int x = int(std::floor(value / 1000.0 * ruler.width()));
    // Looks one pixel to each side because the tick may have been rounded the other way. The
    // limits keep the search inside the image, which matters for value 0 at the very left.
    for (int near = std::max(x - 1, 0); near <= std::min(x + 1, ruler.width() - 1); ++near)
      if (ruler.pixelColor(near, y).red() > background.red() + 60) return true;
    return false;
  };
  const int bottom = ruler.height() - 1;
  // 1000 pixels over 14 intervals round to majors of 50 with minors of 10, the long ones reaching higher.
  for (const int value : {0, 50, 300, 650, 950}) EXPECT_TRUE(bright(value, bottom - 9)) << value;
  // The same place is read at two heights. A minor tick must show near the bottom and be gone nine
  // rows up, where the majors were still seen.
  for (const int value : {10, 370, 990}) {
    EXPECT_TRUE(bright(value, bottom - 2)) << value;
    EXPECT_FALSE(bright(value, bottom - 9)) << "a minor tick is short: " << value;
  }
  // Neither value is a multiple of 10. The nearest ticks are five values away, more than 3.6
  // pixels on a ruler over 728 wide, so the one-pixel search cannot pick them up by mistake.
  for (const int value : {25, 515}) EXPECT_FALSE(bright(value, bottom - 2)) << "no tick at " << value;
  EXPECT_EQ(ruler.pixelColor(ruler.width() / 2 + 3, 1), background) << "the label band's edge stays clear";
}

TEST_F(ImageSplitToolDialogTest, GuideFollowsTheDragAndStopsOnePixelBeforeItsNeighbour) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  PtSplitGuideHandle* first = handle(true, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->cursor().shape(), Qt::SizeHorCursor);
  // The drag also goes 25 pixels down, which a vertical line has to ignore.
  dragGuide(true, 0, QPoint(60, 25));
  const double displayWidth = core()->width();
  // The expected shift is the pointer's 60 pixels as a share of the shown width. The tolerance of
  // 1.5 display pixels covers the pointer's whole-pixel positions.
  EXPECT_NEAR(lines().vertical[0], 0.25 + 60 / displayWidth, 1.5 / displayWidth) << "only across";
  EXPECT_EQ(lines().vertical[1], 0.5) << "a neighbour does not move";
  const QImage seen = seenCore();
  const int x = int(lines().vertical[0] * seen.width());
  // Two neighbouring columns are tried, because the line's fraction seldom falls exactly on a
  // pixel boundary.
  EXPECT_TRUE(isGuideBlue(seen.pixelColor(x, 2)) || isGuideBlue(seen.pixelColor(x + 1, 2)));
  // Far past the next line: one image pixel short of it.
  dragGuide(true, 0, QPoint(600, 0), 8);
  // The limit is a pixel of the photo, not of the screen: 1 / 1000 of the width at whatever zoom,
  // so the line ends at 0.499.
  EXPECT_DOUBLE_EQ(lines().vertical[0], 0.5 - 1 / 1000.0);
  dragGuide(true, 2, QPoint(300, 0), 8);
  EXPECT_DOUBLE_EQ(lines().vertical[2], 1 - 1 / 1000.0) << "and one pixel inside the edge";
  // The strip numbers follow the moved lines.
  const std::vector<double> centres = dialog->controller().stripCentres();
  ASSERT_EQ(centres.size(), 4u);
  // The first strip now runs from 0 to 0.499, which puts its number at 0.2495.
  EXPECT_NEAR(centres[0], (0.5 - 0.001) / 2, 1e-9);
}

TEST_F(ImageSplitToolDialogTest, WheelZoomNarrowsTheRulersADragPansThemAndFitReturns) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  const QString fitted = dialog->zoomLabel()->text();
  ZoomableViewport* view = dialog->canvas()->viewport();
  ptWheelOn(core(), core()->rect().center(), 4);
  // The zoom arrives through the event loop, so the test waits for the label to change before it
  // reads the transform.
  ASSERT_TRUE(pumpUntil([&] { return dialog->zoomLabel()->text() != fitted; }));
  const ZoomableViewportTransform zoomed = *dialog->lastTransform();
  EXPECT_EQ(dialog->zoomLabel()->text(),
            QString::number(std::lround(zoomed.contentSize.width() * zoomed.scale / 1000 * 100)) + "%");
  PtSplitRuler* top = dialog->canvas()->topRuler();
  ASSERT_TRUE(top->isVisible());
  // The wheel turned over the middle of the photo, so columns are lost on both sides, which is why
  // both ends of the ruler's range are checked.
  EXPECT_GT(top->start(), 0) << "only the visible columns";
  EXPECT_LT(top->end(), 1000);
  EXPECT_EQ(top->geometry().top(), 0) << "the photo's top edge left the canvas: the ruler holds the top band";
  // A drag between the guides pans; the ruler shows the columns now in view.
  const int before = top->start();
  // The middle guide runs through the centre of the view, and a press there would take hold of its
  // handle. Sixty pixels to the side the press lands on the photo and pans; the assertion below
  // makes sure of it.
  const QPoint middle = view->rect().center() + QPoint(60, 0);
  const QPoint grab = core()->mapFrom(view, middle);
  ASSERT_EQ(core()->childAt(grab), nullptr) << "not on a handle";
  ptDragOn(view, middle, middle + QPoint(120, 0));
  ASSERT_TRUE(pumpUntil([&] { return top->start() != before; }));
  EXPECT_LT(top->start(), before) << "dragged right: columns to the left come into view";
  EXPECT_EQ(lines().vertical, (std::vector<double>{0.25, 0.5, 0.75})) << "panning moves no guide";
  ptClickOn(dialog->fitButton());
  ASSERT_TRUE(pumpUntil([&] { return dialog->zoomLabel()->text() == fitted; }));
  // The label alone could match by rounding, so the ruler has to show the full 0 to 1000 again as
  // well.
  EXPECT_EQ((std::pair{top->start(), top->end()}), (std::pair{0, 1000}));
}

TEST_F(ImageSplitToolDialogTest, TallPhotoHasItsLeftRulerBesideItAndHorizontalModeItsNumbersDown) {
  open();
  // A photo four times as high as wide is fitted by its height and leaves room at the sides. The
  // rulers swap roles compared with the wide photo: the left one moves in beside the photo and the
  // top one sits at the canvas's edge.
  loadThroughBox(photo(QStringLiteral("in/tall.png"), {400, 1600}));
  PtSplitRuler* left = dialog->canvas()->leftRuler();
  EXPECT_GT(left->geometry().left(), 0);
  EXPECT_EQ(left->geometry().right() + 1, 30 + core()->geometry().left());
  EXPECT_EQ(dialog->canvas()->topRuler()->geometry().top(), 0);
  ptClickOn(column()->tab(PtSplitAxisMode::Horizontal));
  EXPECT_EQ(dialog->controller().settings().axisMode, PtSplitAxisMode::Horizontal);
  ASSERT_EQ(lines().horizontal.size(), 3u) << "the equal count stays";
  PtSplitGuideHandle* grip = handle(false, 0);
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->cursor().shape(), Qt::SizeVerCursor);
  const QImage seen = seenCore();
  // The first of four rows ends at 0.25 of the height, so its number is centred at 0.125. In this
  // mode the position along the photo is y, and x is a small offset from the left edge.
  const QColor badge = seen.pixelColor(int(7 * coreScale()), int(0.125 * seen.height()));
  EXPECT_NEAR(badge.red(), 0x5C, 30) << "numbers run down the left edge";
  dragGuide(false, 0, QPoint(0, -40));
  // Moving up lowers the fraction: 40 pixels out of the shown height are taken from 0.25.
  EXPECT_NEAR(lines().horizontal[0], 0.25 - 40.0 / core()->height(), 1.5 / core()->height());
}

// One row of the counter test. A negative number of clicks goes down. The count may be larger than
// needed, as the test stops once the button is disabled, so a row can simply ask for more than the
// range allows.
struct CounterCase {
  const char* name;
  PtSplitAxisMode mode;
  int clicksUp;   // from the start value
  int expected;
  bool lessEnabled;
  bool moreEnabled;
};

class SplitCounterTest : public ImageSplitToolDialogTest, public testing::WithParamInterface<CounterCase> {};

TEST_P(SplitCounterTest, CountersStopAtOneAndNinetyNine) {
  const CounterCase& c = GetParam();
  open();
  ptClickOn(column()->tab(c.mode));
  // On the grid tab the rows counter is used, on the two strip tabs the stepper for the equal
  // count. The dialog is opened without a photo, so the counters have to work before one is
  // loaded.
  const PtSplitCounter& counter = c.mode == PtSplitAxisMode::Grid ? column()->rowsSpinner() : column()->stepper();
  QPushButton* button = c.clicksUp > 0 ? counter.more : counter.less;
  // The stepper starts at 4, so a request for 10 clicks down ends after three, when the value is 1
  // and the button goes grey.
  for (int click = 0; click < std::abs(c.clicksUp) && button->isEnabled(); ++click) ptClickOn(button);
  const PtSplitSettings& s = dialog->controller().settings();
  EXPECT_EQ(c.mode == PtSplitAxisMode::Grid ? s.gridRows : s.equalCount, c.expected);
  // The space after the number matters: without it an expected 9 would also match a text starting
  // with 99.
  EXPECT_TRUE(counter.value->text().startsWith(QString::number(c.expected) + " "));
  EXPECT_EQ(counter.less->isEnabled(), c.lessEnabled);
  EXPECT_EQ(counter.more->isEnabled(), c.moreEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SplitCounterTest,
    testing::Values(CounterCase{"StepperDownToOne", PtSplitAxisMode::Vertical, -10, 1, false, true},
                    CounterCase{"StepperUpToNinetyNine", PtSplitAxisMode::Horizontal, 100, 99, true, false},
                    CounterCase{"StepperOneUp", PtSplitAxisMode::Vertical, 1, 5, true, true},
                    CounterCase{"RowsDownToOne", PtSplitAxisMode::Grid, -5, 1, false, true},
                    CounterCase{"RowsUpToNinetyNine", PtSplitAxisMode::Grid, 100, 99, true, false}),
    [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

TEST_F(ImageSplitToolDialogTest, CardsMarkTheirChoiceAndOnlyAGridCardReclickResetsDraggedGuides) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  EXPECT_EQ(column()->stepper().value->text(), QStringLiteral("4 张"));
  EXPECT_TRUE(column()->countCard(2)->selected());
  ptClickOn(column()->countCard(0));
  EXPECT_EQ(dialog->controller().settings().equalCount, 2);
  EXPECT_TRUE(column()->countCard(0)->selected());
  EXPECT_FALSE(column()->countCard(2)->selected());
  EXPECT_EQ(column()->countCard(0)->icon().cols, 2) << "side by side strips in the vertical mode";
  dragGuide(true, 0, QPoint(50, 0));
  const double dragged = lines().vertical[0];
  EXPECT_GT(dragged, 0.5);
  // The controller drops dragged guides on each settings change, even one to the same value. For
  // the line to stay, the column must not pass this second click on as a change.
  ptClickOn(column()->countCard(0));
  EXPECT_EQ(lines().vertical[0], dragged) << "re-clicking the chosen count card keeps the guides";

  ptClickOn(column()->tab(PtSplitAxisMode::Grid));
  EXPECT_TRUE(column()->gridBody()->isVisible());
  EXPECT_FALSE(column()->equalRadio()->isVisible());
  EXPECT_TRUE(column()->gridCard(0)->selected());
  // Two clicks take the columns from 2 to 4, which gives the three lines checked below.
  ptClickOn(column()->colsSpinner().more);
  ptClickOn(column()->colsSpinner().more);
  EXPECT_EQ(column()->colsSpinner().value->text(), QStringLiteral("4 列"));
  EXPECT_EQ(lines().vertical, (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_TRUE(column()->gridCard(0)->selected()) << "the spinners leave the chosen card marked";
  EXPECT_TRUE(dialog->controller().stripCentres().empty()) << "no numbers on a grid";
  // Grid handles: the horizontal line's first, the vertical lines' over them.
  ASSERT_EQ(core()->handles().size(), 4u);
  EXPECT_FALSE(core()->handles().front()->verticalLine());
  {
    // Off the vertical line's handle, which lies over the horizontal one's where they cross.
    const QPoint from = handle(false, 0)->geometry().center() + QPoint(core()->width() / 8, 0);
    ptDragOn(core(), from, from + QPoint(0, 30));
  }
  EXPECT_GT(lines().horizontal[0], 0.5);
  // Unlike the count cards, a grid card acts again when clicked while chosen. That undoes both the
  // drag and the two extra columns and returns to one line each way.
  ptClickOn(column()->gridCard(0));
  EXPECT_EQ(lines().horizontal, std::vector<double>{0.5}) << "re-clicking the chosen grid card resets";
  EXPECT_EQ(lines().vertical, std::vector<double>{0.5}) << "and brings back its columns";
  ptClickOn(column()->gridCard(2));
  EXPECT_EQ(column()->rowsSpinner().value->text(), QStringLiteral("3 行"));
  EXPECT_EQ(column()->gridCard(2)->icon().rows, 3);
}

TEST_F(ImageSplitToolDialogTest, TypedPixelsPerPieceCutAtTheirMultiplesAndSurviveAVisitToTheGrid) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  // On its round mark, as a radio takes clicks only on its mark and label.
  ptClickOn(column()->preciseRadio(), {8, column()->preciseRadio()->height() / 2});
  EXPECT_EQ(dialog->controller().settings().splitKind, PtSplitKind::Precise);
  EXPECT_TRUE(column()->preciseEntry()->isVisible());
  EXPECT_FALSE(column()->equalSection()->isVisible());
  EXPECT_EQ(column()->preciseEntry()->placeholderText(), QStringLiteral("请输入数值"));
  EXPECT_TRUE(lines().vertical.empty()) << "an empty entry gives one piece";
  // The spaces are typed on purpose: the lines come from the trimmed number, while the entry keeps
  // the text as typed, which the visit to the grid tab then has to preserve.
  ptTypeInto(column()->preciseEntry(), QStringLiteral(" 300 "));
  EXPECT_EQ(lines().vertical, (std::vector<double>{0.3, 0.6, 0.9}));
  ptClickOn(column()->tab(PtSplitAxisMode::Grid));
  ptClickOn(column()->tab(PtSplitAxisMode::Vertical));
  EXPECT_EQ(column()->preciseEntry()->text(), QStringLiteral(" 300 "));
  EXPECT_EQ(lines().vertical.size(), 3u);
  // An edit clears the dragged guides.
  dragGuide(true, 1, QPoint(-20, 0));
  EXPECT_LT(lines().vertical[1], 0.6);
  ptClickOn(column()->preciseEntry());
  // The keys go to the widget that has the focus, which the click just gave to the entry. A space
  // at the end changes the text but not the number, and that is enough to drop the dragged guides
  // and return the line to 0.6.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(lines().vertical[1], 0.6);
}

// One row per direction of cutting, on the same 600 × 400 photo. PrintTo lets gtest show the row's
// name in messages instead of the struct's raw bytes.
struct PreciseDragCase {
  const char* name;
  bool across;  // the vertical tab: columns of the entry's width; else the horizontal tab: rows of its height
  int pixels;   // the entry's value
  friend void PrintTo(const PreciseDragCase& c, std::ostream* os) { *os << c.name; }
};

class SplitPreciseDragTest : public ImageSplitToolDialogTest, public testing::WithParamInterface<PreciseDragCase> {};

// A guide dragged off its multiple: the entry's value no longer gives the pieces, and the column says so
// until the entry is edited; the written pieces are those of the guides.
TEST_P(SplitPreciseDragTest, DraggedGuideIsNamedUnderTheEntryAndGivesThePiecesWritten) {
  const PreciseDragCase& c = GetParam();
  open();
  const QString coffee = folder.filePath(QStringLiteral("coffee.png"));  // 600 × 400
  // The photo comes from the installed scikit-image package. Without it the test stops here,
  // before the dialog gets a path that does not exist.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/coffee.png"), coffee));
  loadThroughBox(coffee);
  if (!c.across) ptClickOn(column()->tab(PtSplitAxisMode::Horizontal));
  ptClickOn(column()->preciseRadio(), {8, column()->preciseRadio()->height() / 2});
  ptTypeInto(column()->preciseEntry(), QString::number(c.pixels));
  const int along = c.across ? 600 : 400;
  const auto cuts = [this, &c] { return c.across ? lines().vertical : lines().horizontal; };
  // Both rows give two lines: 200 on 600 cuts at 200 and 400, and 150 on 400 cuts at 150 and 300
  // with 100 left over.
  ASSERT_EQ(cuts().size(), 2u);
  QLabel* note = column()->preciseMovedNote();
  EXPECT_FALSE(note->isVisible()) << "the lines are the entry's multiples";
  // About a tenth of the photo on.
  dragGuide(c.across, 0, c.across ? QPoint(core()->width() / 10, 0) : QPoint(0, core()->height() / 10));
  // For columns the line goes from 200 to about 260, for rows from 150 to about 190. The margin of
  // 4 photo pixels absorbs the rounding between screen and photo.
  EXPECT_NEAR(cuts()[0] * along, c.pixels + along / 10, 4);
  EXPECT_EQ(column()->preciseEntry()->text(), QString::number(c.pixels));
  ASSERT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QStringLiteral("分割线已手动拖动，各张尺寸以分割线为准"));
  EXPECT_GE(note->geometry().top(), column()->preciseEntry()->geometry().bottom()) << "below the entry";

  // The folder answer has to be set before the click. The message bar marks the end of the export,
  // so the files are read only after it has appeared.
  pickedFolder = subfolder(QStringLiteral("out"));
  ptClickOn(column()->exportButton());
  ASSERT_TRUE(pumpUntil([this] { return !barTexts().isEmpty(); }));
  // The script prints the size of each file in name order, joined by spaces. The sizes are thus
  // read by a decoder other than the one in Qt.
  const QString sizes = runPython3Snippet(QStringLiteral(R"(
import sys, os
from PIL import Image
out = sys.argv[1]
print(' '.join('%dx%d' % Image.open(os.path.join(out, n)).size for n in sorted(os.listdir(out))))
)"),
                                          {*pickedFolder});
  const int first = int(std::floor(cuts()[0] * along));
  QStringList expected;
  // Only the first line moved, so the second still lies at twice the entry's value. With the first
  // at 260 the columns are 260, 140 and 200 wide; with it at 190 the rows are 190, 110 and 100
  // high.
  for (int length : {first, 2 * c.pixels - first, along - 2 * c.pixels})
    expected.append(c.across ? QStringLiteral("%1x400").arg(length) : QStringLiteral("600x%1").arg(length));
  EXPECT_EQ(sizes, expected.join(' '));

  // An edit of the entry brings the multiples back and the note goes.
  ptClickOn(column()->preciseEntry());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(cuts()[0], double(c.pixels) / along);
  EXPECT_FALSE(note->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Axes, SplitPreciseDragTest,
                         testing::Values(PreciseDragCase{"Columns", true, 200}, PreciseDragCase{"Rows", false, 150}),
                         [](const testing::TestParamInfo<PreciseDragCase>& info) {
                           return std::string(info.param.name);
                         });

// One row per drop. The paths keep their order, because which file comes first decides what is
// loaded.
struct DropCase {
  const char* name;
  QStringList dropped;  // relative to the test folder
  QString loaded;       // empty: nothing loads
};

class SplitDropTest : public ImageSplitToolDialogTest, public testing::WithParamInterface<DropCase> {};

TEST_P(SplitDropTest, OnlyTheFirstJpegOrPngOfADropLoads) {
  const DropCase& c = GetParam();
  open();
  // The same files are made for each row, so a dropped folder does contain loadable photos. That
  // nothing loads from it then shows that folders are not searched.
  photo(QStringLiteral("drop/a.jpg"), {40, 30});
  photo(QStringLiteral("drop/b.png"), {40, 30});
  photo(QStringLiteral("drop/Upper.PNG"), {60, 30});
  photo(QStringLiteral("drop/.hidden.jpg"), {40, 30});
  photo(QStringLiteral("drop/inner/deep.jpg"), {40, 30});
  touch(QStringLiteral("drop/anim.gif"), QByteArray("GIF89a", 6));
  QStringList paths;
  for (const QString& relative : c.dropped) paths.append(folder.filePath(relative));
  dropPathsOn(dialog->dropTarget(), paths);
  if (c.loaded.isEmpty()) {
    // There is no event to wait for when nothing should happen, so the test gives a wrongly
    // started load 300 ms to show itself.
    QTest::qWait(300);  // a load would have ended by now
    EXPECT_FALSE(dialog->controller().imagePath().has_value());
    EXPECT_TRUE(dialog->pickBox()->isVisible());
    EXPECT_TRUE(viewUtil.bars.empty()) << "nothing is shown";
  } else {
    ASSERT_TRUE(pumpUntil([this] { return dialog->controller().imagePath().has_value(); }));
    EXPECT_EQ(dialog->controller().imagePath(), folder.filePath(c.loaded));
  }
}

// A capital ending counts like a small one, and a name starting with a dot is passed over. In the
// last row the GIF is skipped and b.png wins over a.jpg, so the order of the drop decides and not
// the names.
INSTANTIATE_TEST_SUITE_P(
    Drops, SplitDropTest,
    testing::Values(DropCase{"Folder", {"drop"}, {}}, DropCase{"Gif", {"drop/anim.gif"}, {}},
                    DropCase{"DotName", {"drop/.hidden.jpg"}, {}},
                    DropCase{"CapitalPng", {"drop/Upper.PNG"}, "drop/Upper.PNG"},
                    DropCase{"FirstOfThree", {"drop/anim.gif", "drop/b.png", "drop/a.jpg"}, "drop/b.png"}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(ImageSplitToolDialogTest, ADropReplacesTheLoadedPhotoAndTheSettingsColumnTakesNoDrop) {
  open();
  loadThroughBox(photo(QStringLiteral("in/wide.png"), {1000, 500}));
  dragGuide(true, 0, QPoint(30, 0));
  const QString other = photo(QStringLiteral("in/other.jpg"), {300, 600});
  EXPECT_FALSE(column()->acceptDrops());
  // Neither widget may contain the other. Qt offers a drag to a parent when the child under the
  // pointer does not accept drops, so a drop target around the column would take drops made on the
  // column.
  EXPECT_FALSE(dialog->settingsColumn()->isAncestorOf(dialog->dropTarget()));
  EXPECT_FALSE(dialog->dropTarget()->isAncestorOf(column()));
  dropPathsOn(dialog->dropTarget(), {other});
  ASSERT_TRUE(pumpUntil([&] { return dialog->controller().imagePath() == other; }));
  // Read as soon as the path has changed: the old photo's zoom must already be gone, even though
  // the new one has not been reported yet.
  EXPECT_EQ(dialog->zoomLabel()->text(), QStringLiteral("--")) << "a new photo waits for the view's report";
  EXPECT_EQ(lines().vertical, (std::vector<double>{0.25, 0.5, 0.75})) << "the dragged guides went";
  ASSERT_TRUE(pumpUntil([this] { return dialog->lastTransform().has_value(); }));
  EXPECT_NEAR(core()->height(), dialog->canvas()->viewport()->height(), 1) << "the tall photo fits by height";
}

TEST_F(ImageSplitToolDialogTest, ExportWritesThePiecesPillowReadsAndLocksTheDialogMeanwhile) {
  open();
  QImage striped(600, 200, QImage::Format_RGB32);
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 200; ++y) striped.setPixel(x, y, x < 300 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
  const QString source = folder.filePath(QStringLiteral("IMG_0001.png"));
  ASSERT_TRUE(striped.save(source));
  loadThroughBox(source);
  ptClickOn(column()->countCard(0));
  pickedFolder = subfolder(QStringLiteral("out"));
  // The gate is in place before the click, so the export stays busy for as long as the checks on
  // the locked dialog take.
  holdWrites();
  ptClickOn(column()->exportButton());
  ASSERT_TRUE(pumpUntil([this] { return dialog->controller().busy(); }));
  EXPECT_FALSE(dialog->closeButton()->isEnabled());
  EXPECT_FALSE(dialog->dropTarget()->acceptsDrops());
  EXPECT_TRUE(core()->handles().empty()) << "no guide can be dragged";
  EXPECT_TRUE(column()->exportButton()->busy());
  // One control of each sort is tried. The list is typed as QWidget pointers because the controls
  // are of different classes.
  for (QWidget* control : std::initializer_list<QWidget*>{
           column()->tab(PtSplitAxisMode::Grid), column()->preciseRadio(), column()->countCard(1),
           column()->stepper().more, column()->preciseEntry(), dialog->fitButton()})
    EXPECT_FALSE(control->isEnabled());
  // A click on the locked tab has to do nothing. A switch to horizontal here would change the
  // settings under a running export.
  ptClickOn(column()->tab(PtSplitAxisMode::Horizontal));
  EXPECT_EQ(dialog->controller().settings().axisMode, PtSplitAxisMode::Vertical);
  releaseWrites();
  ASSERT_TRUE(pumpUntil([this] { return !dialog->controller().busy(); }));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("已导出 2 张")});
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
  EXPECT_EQ(core()->handles().size(), 1u);
  // The four numbers are the horizontal and vertical sampling factors of the first two colour
  // components. All ones mean that colour is stored at full resolution, without chroma
  // subsampling. The last letter is the middle pixel's colour, with wide margins for JPEG loss.
  const QString report = runPython3Snippet(QStringLiteral(R"(
import sys, os
from PIL import Image
out = sys.argv[1]
for name in sorted(os.listdir(out)):
    im = Image.open(os.path.join(out, name))
    px = im.convert('RGB').getpixel((im.width // 2, im.height // 2))
    sub = im.layer[0][1:3] + im.layer[1][1:3] if hasattr(im, 'layer') else ''
    print(name, im.format, im.mode, im.width, im.height, 'progressive' in im.info, sub,
          'r' if px[0] > 150 and px[2] < 80 else 'b' if px[2] > 150 and px[0] < 80 else 'other')
)"),
                                              {*pickedFolder});
  EXPECT_EQ(report, QStringLiteral("IMG_0001_split_001.jpg JPEG RGB 300 200 False (1, 1, 1, 1) r\n"
                                   "IMG_0001_split_002.jpg JPEG RGB 300 200 False (1, 1, 1, 1) b"));
}

TEST_F(ImageSplitToolDialogTest, EscapeDuringAnExportClosesTheDialogAndTheRunStillWritesEveryPiece) {
  open();
  loadThroughBox(photo(QStringLiteral("in/photo.png"), {400, 300}));
  // The grid starts at 2 × 2, which gives the four files expected at the end.
  ptClickOn(column()->tab(PtSplitAxisMode::Grid));
  pickedFolder = subfolder(QStringLiteral("out"));
  holdWrites();
  ptClickOn(column()->exportButton());
  ASSERT_TRUE(pumpUntil([this] { return dialog->controller().busy(); }));
  ptClickOn(dialog->closeButton());
  EXPECT_FALSE(dialog.isNull()) << "the close button does nothing while busy";
  // Escape is sent to the window, not to a button, and closes the dialog even while the close
  // button is locked.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
  // The writes are let go only after the dialog is gone, so the pieces are written without it. The
  // message then has to appear in the window the dialog was opened from.
  releaseWrites();
  ASSERT_TRUE(pumpUntil([this] { return !viewUtil.bars.empty(); }));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("已导出 4 张")});
  EXPECT_EQ(QDir(*pickedFolder).entryList(QDir::Files).size(), 4);
  EXPECT_FALSE(telemetry.named(QStringLiteral("image_split_task_finish")).isEmpty());
}

TEST_F(ImageSplitToolDialogTest, ChosenCardBorderTurnsGreenOverAShortFade) {
  open();
  PtSplitOptionCard* two = column()->countCard(0);
  PtSplitOptionCard* four = column()->countCard(2);
  // The card chosen by default may still be fading in when the dialog opens. Its border is read
  // only once the share has reached 1.
  ASSERT_TRUE(pumpUntil([&] { return four->chosenShare() == 1; }));
  // How much greener than red the border is: about 230 for the chosen green, about 0 for grey.
  const auto borderGreen = [](PtSplitOptionCard* card) {
    // Reads one pixel at the middle of the left border. Green minus red is near 0 for a grey of
    // whatever brightness, so the measure tells the colour apart from mere lightening.
    const QColor edge = card->grab().toImage().pixelColor(1, card->height() / 2);
    return edge.green() - edge.red();
  };
  EXPECT_LT(borderGreen(two), 30) << "grey";
  EXPECT_GT(borderGreen(four), 100) << "green";
  ptClickOn(two);
  // Read straight after the click, with no wait in between, while the fade still has to run. A
  // card that jumped to its final colour would fail here.
  EXPECT_LT(two->chosenShare(), 1) << "not at once";
  // Both fades have to end: the new card's share goes up to 1 while the old card's goes down to 0.
  ASSERT_TRUE(pumpUntil([&] { return two->chosenShare() == 1 && four->chosenShare() == 0; }));
  EXPECT_GT(borderGreen(two), 100);
  EXPECT_LT(borderGreen(four), 30);
  ptHover(four);
  ASSERT_TRUE(pumpUntil([&] { return four->hoverShare() == 1; })) << "the pointer lightens a card";
}

TEST_F(ImageSplitToolDialogTest, EscapeAndTheCloseButtonCloseTheDialog) {
  open();
  EXPECT_TRUE(pumpUntil([this] { return telemetry.events.size() == 1; }));
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("image_split_enter"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("image_split"));
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
  // The dialog is opened a second time in the same window, which also shows that closing it with
  // Escape left nothing in the way of a new one.
  open();
  ptClickOn(dialog->closeButton());
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace test_support
