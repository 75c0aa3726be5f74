// The print-sheet dialog in a shown window, driven as a user does: the photo shown first, the steppers under
// automatic and manual layout, a wider gap that takes a column away at once, a late tile for a photo no longer
// shown, the settings kept across openings, and the confirm button without a tile; and the sheet painter's
// guides and turned tiles read back from its pixels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "page/component/common/custom_slider.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/zoomable_viewport.h"
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"
#include "portrait_matting/page/pm_id_photo_layout_sheet_painter.h"
#include "run_until_done.h"
#include "support/encoded_image.h"
#include "support/project_pane_probe.h"
#include "utils/app_key_value_store.h"
#include "utils/shared_completion.h"
#include "widgets_shared/recording_view_util.h"

namespace {

using test_support::runUntilDone;

// Runs the print-sheet dialog inside a host window with injected dependencies: a tile loader that
// can be held back or answer nothing, a recorder for exports, and a real settings store in a
// temporary folder. open() starts the dialog's coroutine and keeps it in running; closeDialog()
// clicks the dialog shut and then runs that coroutine to its end, so the two belong together. The
// gates, the requested list and noTile are read by the loader while the dialog is open, so a test
// sets them before open(). The two painter tests need no dialog: they compute a geometry, paint it
// into an image and read pixels back.
IdPhotoSpec oneInch() {
  IdPhotoSpec spec;
  spec.id = QStringLiteral("one_inch");
  spec.name = QStringLiteral("一寸");
  spec.widthPx = 295;
  spec.heightPx = 413;
  spec.widthMm = 25;
  spec.heightMm = 35;
  return spec;
}

// Holds the host window, the store and the recorders for one test. The store outlives a single
// dialog, which is what lets a test reopen the dialog and look at the settings that were kept.
class PmIdPhotoLayoutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    store = runUntilDone(AppKeyValueStore::open(folder.path(), QStringLiteral("settings")));
    host.resize(1400, 900);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  void TearDown() override {
    // The loader and the export callback reach the fixture through this, so the dialog is closed
    // while the members they use still exist.
    closeDialog();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) test_support::settlePosted();
  }
  void open(int initialIndex = 0, int photos = 2) {
    std::vector<IdPhotoLayoutPreviewItem> items;
    for (int i = 0; i < photos; ++i) {
      // Photo i gets id 10 + i, so the index a test expects can be checked against the ids in
      // requested.
      items.push_back({.imageId = 10 + i, .path = QStringLiteral("/shots/%1.jpg").arg(i), .spec = oneInch()});
    }
    running = showIdPhotoLayoutExportDialog(
        &host, PmIdPhotoLayoutDialogDeps{
                   .items = std::move(items),
                   .initialIndex = initialIndex,
                   .loadTile = [this](IdPhotoLayoutPreviewItem item) -> QCoro::Task<std::optional<QByteArray>> {
                     // Recorded before the gate is looked up, so a request is visible even while
                     // its tile is held back. The item is a by-value parameter and therefore stays
                     // alive in the coroutine across the wait.
                     requested.push_back(item.imageId);
                     if (const auto gate = gates.find(item.imageId); gate != gates.end()) {
                       auto waiting = SharedCompletion::wait(gate->second);
                       co_await waiting;
                     }
                     if (noTile) co_return std::nullopt;
                     // The tile has about a fifth of the specification's size, 295 / 5 = 59 and
                     // 413 / 5 ≈ 83. Photo 10 is red and the others blue, so the colour tells
                     // whose tile is shown; JPEG is lossy, which is why the tests compare with
                     // thresholds.
                     co_return test_support::jpegOf(QSize(59, 83), item.imageId == 10 ? Qt::red : Qt::blue, 95);
                   },
                   .onExport = [this](IdPhotoLayoutSettings settings) -> QCoro::Task<> {
                     exported.push_back(settings);
                     // Without a co_return the lambda would not be a coroutine and would yield no
                     // task.
                     co_return;
                   },
                   .store = *store,
                   .view = bars,
               });
    ASSERT_TRUE(test_support::settleUntil([this] { return dialog() && dialog()->isVisible(); }));
    settle();
  }
  PmIdPhotoLayoutExportDialog* dialog() const { return host.findChild<PmIdPhotoLayoutExportDialog*>(); }
  void closeDialog() {
    if (!dialog()) return;
    click(dialog()->closeButton());
    // The dialog has to be gone before its coroutine is run to the end, as that coroutine was
    // started to show it.
    test_support::settleUntil([this] { return dialog() == nullptr; });
    if (running) runUntilDone(std::move(*running));
    // Moving the task out leaves the optional engaged; the reset makes the next check of running
    // false.
    running.reset();
  }
  void click(QWidget* target, std::optional<QPoint> local = std::nullopt) {
    ASSERT_NE(target, nullptr);
    // A hidden target would let the click land on whatever else lies at that position.
    ASSERT_TRUE(target->isVisible());
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, target->mapTo(&host, local.value_or(target->rect().center())));
    settle();
  }
  // A check box or radio button is pressed on its indicator, as its row is wider than its text.
  void toggle(QWidget* target) { click(target, QPoint(8, target->height() / 2)); }
  void typeInto(CustomSlider* slider, const QString& text) {
    // Clicking the readout brings up the edit field, Ctrl+A selects the old number so that typing
    // replaces it, and Return commits the new one. The characters go through toLatin1(), which
    // suits plain digits.
    click(slider->readout());
    ASSERT_TRUE(slider->valueField()->isVisible());
    QTest::keyClick(host.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) QTest::keyClick(host.windowHandle(), c.toLatin1());
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    settle();
  }
  std::pair<QString, QString> steppers() const { return {dialog()->colsValue()->text(), dialog()->rowsValue()->text()}; }
  QColor tileColour() const {
    const QImage& tile = dialog()->tileImage();
    // The middle pixel stands for the whole single-coloured tile. Without a tile the invalid
    // QColor has zero components, so a check for a strong colour fails.
    return tile.isNull() ? QColor() : tile.pixelColor(tile.width() / 2, tile.height() / 2);
  }

  QTemporaryDir folder;
  std::unique_ptr<AppKeyValueStore> store;
  QWidget host;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  // Keyed by image id. A photo without an entry gets its tile without waiting; one with an entry
  // waits until the test completes it.
  std::map<std::int64_t, std::shared_ptr<SharedCompletion>> gates;
  std::vector<std::int64_t> requested;
  std::vector<IdPhotoLayoutSettings> exported;
  bool noTile = false;
  std::optional<QCoro::Task<>> running;
};

TEST_F(PmIdPhotoLayoutDialogTest, TheInitialIndexIsKeptWithinTheList) {
  struct Case {
    int initialIndex;
    int shown;
  };
  // Three photos have the indices 0 to 2, so 5 becomes 2, -1 becomes 0 and 1 stays. The check on
  // requested also shows that just the tile of the shown photo was asked for.
  for (const Case& row : {Case{5, 2}, Case{-1, 0}, Case{1, 1}}) {
    SCOPED_TRACE(row.initialIndex);
    requested.clear();
    open(row.initialIndex, 3);
    EXPECT_EQ(dialog()->selectedIndex(), row.shown);
    EXPECT_EQ(requested, std::vector<std::int64_t>{10 + row.shown});
    closeDialog();
  }
}

TEST_F(PmIdPhotoLayoutDialogTest, AutomaticLayoutShowsItsGridAndManualKeepsTheOwnOneClamped) {
  open();
  ASSERT_TRUE(test_support::settleUntil([this] { return dialog()->tileReady(); }));
  EXPECT_EQ(dialog()->previewSpecLabel()->text(), QStringLiteral("预览 ") + oneInch().comboLabel());
  EXPECT_TRUE(dialog()->gridLabel()->text().endsWith(QStringLiteral("1205×1795 px · 102×152 mm · 300 DPI")));
  EXPECT_TRUE(dialog()->gridLabel()->text().startsWith(QStringLiteral("3 × 3 张/页")));
  // Four columns would take 4 × 295 = 1180 of the 1205 pixels and four rows 4 × 413 = 1652 of the
  // 1795, before gaps and margins; three of each fit.
  EXPECT_EQ(steppers(), std::pair(QStringLiteral("3"), QStringLiteral("3")));
  for (QPushButton* button : {dialog()->colsMinus(), dialog()->colsPlus(), dialog()->rowsMinus(), dialog()->rowsPlus()}) {
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_FALSE(dialog()->rotateBox()->isVisible());

  toggle(dialog()->autoLayoutBox());
  EXPECT_FALSE(dialog()->settings().autoLayout);
  EXPECT_EQ(steppers(), std::pair(QStringLiteral("3"), QStringLiteral("2"))) << "the own 5 × 2, columns clamped to 3";
  EXPECT_TRUE(dialog()->rotateBox()->isVisible());
  EXPECT_FALSE(dialog()->colsPlus()->isEnabled()) << "3 columns are the most";
  click(dialog()->rowsPlus());
  EXPECT_EQ(steppers(), std::pair(QStringLiteral("3"), QStringLiteral("3")));
  EXPECT_FALSE(dialog()->rowsPlus()->isEnabled());
  click(dialog()->colsMinus());
  // Reads the computed geometry as well as the stepper labels, so a label that changed without the
  // layout would be noticed.
  EXPECT_EQ(dialog()->geometry().cols, 2);
}

TEST_F(PmIdPhotoLayoutDialogTest, AWiderGapDropsTheColumnsAtOnce) {
  open();
  toggle(dialog()->landscapeButton());
  EXPECT_TRUE(dialog()->landscapeButton()->isChecked());
  toggle(dialog()->autoLayoutBox());
  EXPECT_EQ(steppers().first, QStringLiteral("5"));
  // With 120 pixels between columns, four need 1180 + 360 = 1540 and five need 1475 + 480 = 1955,
  // so the five shown so far no longer fit into 1655.
  typeInto(dialog()->distanceSlider(0), QStringLiteral("120"));
  EXPECT_DOUBLE_EQ(dialog()->settings().photoIntervalW, 120);
  // The setting itself drops here, not just the number shown. After reading a stored grid it can
  // stay larger than the sheet allows, as the reopening test shows.
  EXPECT_EQ(dialog()->settings().cols, 4) << "4 × 295 + 3 × 120 fits the 1655 pixels, 5 do not";
  EXPECT_EQ(steppers().first, QStringLiteral("4"));
}

TEST_F(PmIdPhotoLayoutDialogTest, ALateTileForAPhotoNoLongerShownIsDropped) {
  // The gate must exist before open(), because opening requests the first photo's tile right away.
  gates[10] = std::make_shared<SharedCompletion>();
  open();
  EXPECT_TRUE(dialog()->loadingTile());
  EXPECT_TRUE(dialog()->loadingOverlay()->isVisible());
  EXPECT_FALSE(dialog()->confirmButton()->isEnabled());
  // Photo 11 has no gate, so its tile arrives while the request for photo 10 is still waiting.
  click(dialog()->thumbnail(1));
  ASSERT_TRUE(test_support::settleUntil([this] { return dialog()->tileReady(); }));
  EXPECT_EQ(tileColour().blue() > 200, true) << "B's tile";
  // Now the loader of photo 10 resumes and returns its red tile. The two rounds of settling give
  // that result the chance to arrive, so a wrongly accepted tile would be seen below.
  gates[10]->complete();
  settle();
  settle();
  EXPECT_GT(tileColour().blue(), 200) << "A's late tile never shows";
  EXPECT_LT(tileColour().red(), 60);
  EXPECT_FALSE(dialog()->loadingOverlay()->isVisible());
  EXPECT_TRUE(dialog()->confirmButton()->isEnabled());
  click(dialog()->confirmButton());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported.front(), dialog()->settings());
}

TEST_F(PmIdPhotoLayoutDialogTest, ClosingAndReopeningRestoresTheSettings) {
  open();
  toggle(dialog()->landscapeButton());
  toggle(dialog()->cropLinesBox());
  closeDialog();
  open();
  EXPECT_TRUE(dialog()->landscapeButton()->isChecked());
  EXPECT_FALSE(dialog()->cropLinesBox()->isChecked());
  closeDialog();

  // Written after closeDialog(), so the closing dialog cannot overwrite it. Read back, 12 columns
  // become 8 and 7 rows become 3; the sheet holds three columns, so the stepper shows 3 while the
  // setting stays 8.
  store->write(QString::fromLatin1(kIdPhotoLayoutSettingsKey), QJsonObject{{"autoLayout", false}, {"cols", 12}, {"rows", 7}});
  open();
  EXPECT_EQ(std::pair(dialog()->settings().cols, dialog()->settings().rows), std::pair(8, 3));
  EXPECT_EQ(steppers(), std::pair(QStringLiteral("3"), QStringLiteral("3"))) << "what the sheet holds";
  EXPECT_FALSE(dialog()->colsPlus()->isEnabled());
  // Counting down from the stored 8 would give 7, which the sheet would again show as 3, and the
  // press would seem to do nothing.
  click(dialog()->colsMinus());
  EXPECT_EQ(steppers().first, QStringLiteral("2")) << "one less than shown, not than stored";
}

// Where the user was last before pressing Escape: nowhere, the confirm button after an export, a thumbnail,
// the sheet, a stepper, a typed distance.
TEST_F(PmIdPhotoLayoutDialogTest, EscapeClosesTheDialogWhereverTheUserWasInItAlsoAfterAnExport) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"at once", [] {}},
      {"after an export",
       [this] {
         ASSERT_TRUE(test_support::settleUntil([this] { return dialog()->confirmButton()->isEnabled(); }));
         click(dialog()->confirmButton());
         ASSERT_TRUE(test_support::settleUntil([this] { return !exported.empty(); }));
         ASSERT_TRUE(dialog()) << "an export leaves the dialog open";
       }},
      {"on a thumbnail", [this] { click(dialog()->thumbnail(1)); }},
      {"on the sheet", [this] { click(dialog()->viewport()); }},
      {"on a stepper",
       [this] {
         toggle(dialog()->autoLayoutBox());
         click(dialog()->colsMinus());
       }},
      {"typing a distance", [this] { typeInto(dialog()->distanceSlider(0), QStringLiteral("12")); }},
  };
  for (const auto& [where, before] : cases) {
    SCOPED_TRACE(where);
    open();
    before();
    ASSERT_TRUE(dialog());
    // The key goes to the window and from there to the focused widget, so a control that kept
    // Escape for itself would leave the dialog open and fail the case.
    QTest::keyClick(host.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(test_support::settleUntil([this] { return dialog() == nullptr; })) << where;
    // Escape has already removed the dialog, and closeDialog() returns early without one, so the
    // coroutine is finished here.
    if (running) runUntilDone(std::move(*running));
    running.reset();
    closeDialog();
  }
}

TEST_F(PmIdPhotoLayoutDialogTest, WithoutATileConfirmingStaysDisabled) {
  // A loader that answers nothing still ends the loading state, but no tile becomes ready. The
  // test waits for the first and then checks the second.
  noTile = true;
  open();
  ASSERT_TRUE(test_support::settleUntil([this] { return !dialog()->loadingTile(); }));
  EXPECT_FALSE(dialog()->tileReady());
  EXPECT_FALSE(dialog()->confirmButton()->isEnabled());
  EXPECT_TRUE(exported.empty());
}

// A sheet painted into an image of its own size.
QImage paintedSheet(const IdPhotoLayoutGeometry& geometry, const QImage& tile, bool cropLines) {
  // At the sheet's own size the geometry's coordinates are image pixels. A new QImage has
  // undefined contents, so the white the tests expect must come from the painter.
  QImage sheet(geometry.sheetWidthPx, geometry.sheetHeightPx, QImage::Format_RGB32);
  QPainter painter(&sheet);
  paintIdPhotoLayoutSheet(painter, geometry, tile, cropLines);
  return sheet;
}

TEST(PmIdPhotoLayoutSheetPainterTest, GuidesRunAcrossTheSheetAtEveryDistinctEdge) {
  IdPhotoSpec spec = oneInch();
  const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(
      idPhotoPrintPaperById(QStringLiteral("paper_a4")),
      IdPhotoLayoutSettings{}.copyWith({.orientation = IdPhotoLayoutOrientation::landscape, .photoIntervalW = 0}), spec);
  const PmSheetGuides guides = pmSheetGuides(geometry);
  // With one column, cols + 1 and cols * 2 are both 2, and the check for shared lines would prove
  // nothing. Three touching columns have 4 distinct edges, while rows with a gap between them keep
  // two edges apiece.
  ASSERT_GT(geometry.cols, 1);
  EXPECT_EQ(guides.xs.size(), std::size_t(geometry.cols + 1)) << "touching tiles share one line";
  EXPECT_EQ(guides.ys.size(), std::size_t(geometry.rows * 2));
  // An empty tile leaves the guides as the coloured content to look for.
  const QImage sheet = paintedSheet(geometry, QImage(), true);
  const QColor guide = QColor::fromRgba(kPmSheetGuide);
  for (const int x : guides.xs) {
    SCOPED_TRACE(x);
    EXPECT_EQ(sheet.pixelColor(x, 2), guide) << "in the top margin";
    EXPECT_EQ(sheet.pixelColor(x, geometry.sheetHeightPx - 2), guide);
  }
  EXPECT_EQ(sheet.pixelColor(2, guides.ys.front()), guide);
  EXPECT_EQ(sheet.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(paintedSheet(geometry, QImage(), false).pixelColor(guides.xs.front(), 2), QColor(Qt::white));
}

TEST(PmIdPhotoLayoutSheetPainterTest, TurnedTilesFaceLeftAsTheWrittenSheetHoldsThem) {
  QImage tile(100, 140, QImage::Format_RGB32);
  tile.fill(Qt::blue);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 100; ++x) tile.setPixelColor(x, y, Qt::red);  // the top half
  }
  const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(
      idPhotoPrintPaperById(QStringLiteral("paper_6inch")),
      IdPhotoLayoutSettings{}.copyWith({.autoLayout = false, .cols = 1, .photoRotated = true, .rows = 1}), oneInch());
  ASSERT_TRUE(geometry.photoRotated);
  const QImage sheet = paintedSheet(geometry, tile, false);
  const QPointF origin = geometry.origins.front();
  const int middleY = int(origin.y()) + geometry.tileHeightOnSheet() / 2;
  const QColor left = sheet.pixelColor(int(origin.x()) + 20, middleY);
  // A quarter turn to the left brings the red top half to the left side. A turn to the right would
  // swap the colours, and an unturned tile would have its red and blue border at this middle row.
  // Sampling 20 pixels inside keeps clear of the tile's edges.
  const QColor right = sheet.pixelColor(int(origin.x()) + geometry.tileWidthOnSheet() - 20, middleY);
  EXPECT_GT(left.red(), 200) << "the photo's top faces left";
  EXPECT_GT(right.blue(), 200);
}

}  // namespace
