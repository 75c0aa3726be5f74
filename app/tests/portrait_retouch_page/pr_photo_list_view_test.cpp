// The photo list driven through its window: cells tapped and the empty space pressed (with and without a
// modifier, and while busy), the delete confirmation naming what goes, the count and the filter, the
// visible order reported once per change, a thumbnail update replacing the cell's picture, and the crop a
// thumbnail shows.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "portrait_retouch/page/list/pr_photo_list_view.h"
#include "portrait_retouch/page/list/pr_show_original_button.h"
#include "portrait_retouch/page/list/pr_thumbnail_crop.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "support/menu_entry_click.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"

namespace {

// A square of four colours: red top left, green top right, blue bottom left, white bottom right.
QImage quadrants(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool right = x >= side / 2;
      const bool bottom = y >= side / 2;
      image.setPixelColor(x, y, bottom ? (right ? Qt::white : Qt::blue) : (right ? Qt::green : Qt::red));
    }
  return image;
}

// What the list reported to its owner, in order. Indices are positions in the photo vector, not
// ids.
struct ListCalls {
  std::vector<int> taps;
  int clears = 0;
  std::vector<int> deletes;
  std::vector<std::vector<int>> orders;
  int filterChanges = 0;
};

// Hosts a real list in a shown window and feeds it inputs through show(). Mouse events enter
// through the window, so hit testing and disabled widgets behave as they do for a user, and the
// callbacks land in `calls`.
class PrPhotoListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(files.isValid());
    // The folder must exist beforehand, because saving an image does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(thumbDir()));
    window = std::make_unique<QWidget>();
    window->resize(1000, 300);
    // The window is the parent and so owns the list. The two actions left empty are not triggered
    // by these tests.
    list = new PrPhotoListView(
        bus,
        PrPhotoListActions{
            .onPhotoTap = [this](int index) { calls.taps.push_back(index); },
            .onClearSelection = [this] { ++calls.clears; },
            .onDeletePhotos = [this](int index) { calls.deletes.push_back(index); },
            .onRealtimeModeTap = {},
            .onVisibleOrderChanged = [this](std::vector<int> order) { calls.orders.push_back(std::move(order)); },
            .onListFilterChanged = [this] { ++calls.filterChanges; },
            .revealFile = {},
            .extractEmbeddedJpeg = [this](QString path) { return embeddedJpeg(std::move(path)); },
        },
        window.get());
    list->setGeometry(0, 0, 1000, 200);
    window->show();
    // Clicks are sent to the native window, so the test waits until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  QString thumbDir() const { return files.filePath(QStringLiteral("project/cache")); }
  // Writes real pictures, so cells have something to decode. The photo at index i has id 100 + i
  // and the name IMG_<i + 1>: index 0 is id 100, IMG_1.png. Calling it again rewrites the same
  // paths, so two calls describe the same photos.
  std::vector<PrImage> photos(int count) {
    std::vector<PrImage> made;
    for (int i = 0; i < count; ++i) {
      const QString path = files.filePath(QStringLiteral("IMG_%1.png").arg(i + 1));
      EXPECT_TRUE(quadrants(40).save(path));
      made.push_back(PrImage{.id = 100 + i, .projectId = 1, .path = path, .fileSize = 1, .shootTimeMs = 0});
    }
    return made;
  }
  // Gives the list a complete new set of inputs; fields a test leaves out go back to their
  // defaults, such as an empty selection. The thumbnail folder is filled in here for all tests.
  void show(PrPhotoListInputs inputs) {
    inputs.thumbDir = thumbDir();
    list->setInputs(std::move(inputs));
    settle();
  }
  static void settle() { test_support::settlePosted(); }
  // Presses the strip's viewport `x` from its left edge, through the window.
  void pressStrip(int x, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* viewport = list->strip()->viewport();
    // The height is fixed at 40, which falls within the cells, so only `x` decides between a cell
    // and a gap.
    QTest::mouseClick(window->windowHandle(), button, keys, viewport->mapTo(window.get(), QPoint(x, 40)));
    settle();
  }
  void chooseMenuEntry(const QString& text) {
    // Needs a menu already opened by a right press. The ASSERTs end only this helper, so the
    // caller goes on and its own checks must notice.
    QMenu* menu = list->strip()->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test_support::clickMenuEntry(*menu, text)) << "no entry " << text.toStdString();
    settle();
  }
  // The preview a camera RAW file of `rawPreviews` embeds; any other file has none.
  QCoro::Task<QByteArray> embeddedJpeg(QString path) {
    const auto found = rawPreviews.find(path);
    // The exception is kept in the task and reaches the list when it awaits the result.
    if (found == rawPreviews.end()) throw std::runtime_error("no embedded preview");
    co_return found->second;
  }
  // Within a JPEG round trip of `expected` in every channel.
  static bool near(QColor seen, QColor expected) {
    // The wide margin absorbs JPEG loss and still separates the pure colours used here, which
    // differ by 255 in at least one channel.
    return std::abs(seen.red() - expected.red()) < 40 && std::abs(seen.green() - expected.green()) < 40 &&
           std::abs(seen.blue() - expected.blue()) < 40;
  }
  // Reads what is really painted. `position` counts cells in the strip and `at` is measured from
  // the cell's top left corner.
  QColor cellPixel(int position, QPoint at) {
    const QImage shot = list->strip()->viewport()->grab().toImage();
    return shot.pixelColor(list->strip()->cellRect(position).topLeft() + at);
  }

  QTemporaryDir files;
  std::map<QString, QByteArray> rawPreviews;
  EventBus bus;
  ListCalls calls;
  // Declared after the folder, the bus and the call log, so it is destroyed before them, and the
  // list with it. The list refers to all three.
  std::unique_ptr<QWidget> window;
  // Owned by `window` and not deleted here.
  PrPhotoListView* list = nullptr;
};

TEST_F(PrPhotoListViewTest, ACellClickReportsItsPhotoAndOnlyAnUnmodifiedPressInTheEmptySpaceClears) {
  show({.photos = photos(3), .currentIndex = 0});
  // Cells repeat every 90 pixels from the inset, so the first two are pressed at 40 and 130 beyond
  // it.
  const int firstLeft = PrPhotoStrip::kInset;
  pressStrip(firstLeft + 40);
  pressStrip(firstLeft + 90 + 40);
  EXPECT_EQ(calls.taps, (std::vector<int>{0, 1}));
  pressStrip(firstLeft + 85);  // in the gap after the first cell
  EXPECT_EQ(calls.clears, 1);
  // Control and shift are used to build up a selection, so a near miss with either held must not
  // wipe it.
  pressStrip(firstLeft + 85, Qt::LeftButton, Qt::ControlModifier);
  pressStrip(firstLeft + 85, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(calls.clears, 1) << "a modified press keeps the selection";
  pressStrip(5);  // the inset
  pressStrip(firstLeft + 3 * 90 + 20);  // beyond the last cell
  // One clear from the gap, one from the inset and one from beyond the last cell. The third cell
  // starts at 180, so 290 lies past it.
  EXPECT_EQ(calls.clears, 3);
  EXPECT_EQ(calls.taps.size(), 2u);
}

TEST_F(PrPhotoListViewTest, WhileBusyTheStripAndTheToolbarTakeNoInput) {
  show({.photos = photos(3), .currentIndex = 0, .busy = true});
  // A cell, a gap and a right press in turn: no tap, no clear and no menu may result.
  pressStrip(PrPhotoStrip::kInset + 40);
  pressStrip(PrPhotoStrip::kInset + 85);
  pressStrip(PrPhotoStrip::kInset + 40, Qt::RightButton);
  EXPECT_TRUE(calls.taps.empty());
  EXPECT_EQ(calls.clears, 0);
  EXPECT_EQ(list->strip()->openMenu(), nullptr);
  EXPECT_FALSE(list->addButton()->isEnabled());
  EXPECT_FALSE(list->filterButton()->isEnabled());
  EXPECT_FALSE(list->sortButton()->isEnabled());
}

TEST_F(PrPhotoListViewTest, TheDeleteConfirmationNamesTheSelectionOnlyOnItsCells) {
  struct Case {
    int position;
    QString subject;
  };
  // With photo 1 current and 0 and 2 selected, the group is three photos. A menu on cell 2 or 0
  // speaks of all three; cell 3 is outside and speaks of itself.
  for (const Case& c : {Case{2, QStringLiteral("3 张照片")}, Case{0, QStringLiteral("3 张照片")},
                        Case{3, QStringLiteral("该照片")}}) {
    SCOPED_TRACE(c.position);
    // The window is used for every case, so the last case's deletion is dropped before waiting for
    // a new one.
    calls.deletes.clear();
    show({.photos = photos(4), .currentIndex = 1, .selectedIndices = {0, 2}});
    pressStrip(PrPhotoStrip::kInset + c.position * 90 + 40, Qt::RightButton);
    ASSERT_NE(list->strip()->openMenu(), nullptr);
    QStringList texts;
    for (QAction* action : list->strip()->openMenu()->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开所在文件夹"), QStringLiteral("删除")}));
    chooseMenuEntry(QStringLiteral("删除"));
    EXPECT_TRUE(test_support::dialogOfShowsText(
        window.get(), QStringLiteral("确定要删除 ") + c.subject + QStringLiteral(" 吗？删除后无法撤销。")));
    // The button is looked up inside the window, as the confirmation is shown there, and is
    // pressed through the window like the cells.
    QAbstractButton* confirm = test_support::dialogButtonOf(window.get(), QStringLiteral("确定"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      confirm->mapTo(window.get(), confirm->rect().center()));
    // The deletion is reported only after the confirmation has been answered, so the test waits
    // for it.
    ASSERT_TRUE(test_support::settleUntil([this] { return !calls.deletes.empty(); }));
    EXPECT_EQ(calls.deletes, std::vector<int>{c.position}) << "the page decides what the index takes with it";
  }
}

TEST_F(PrPhotoListViewTest, TheFilterCountsAndReportsTheVisibleOrderOncePerChange) {
  show({.photos = photos(3), .currentIndex = 0, .selectedIndices = {2}, .editedIds = {101}});
  // Counts the current photo 0 together with the selected photo 2.
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("已选中 2 张 / 共 3 张"));
  EXPECT_EQ(list->fileNameLabel()->text(), QStringLiteral("IMG_1.png"));
  ASSERT_FALSE(calls.orders.empty());
  EXPECT_EQ(calls.orders.back(), (std::vector<int>{0, 1, 2}));
  // The number of reports so far. Only a growing number can show a repeated report, as its content
  // would be the same.
  const std::size_t reports = calls.orders.size();
  show({.photos = photos(3), .currentIndex = 1, .selectedIndices = {2}, .editedIds = {101}});
  EXPECT_EQ(calls.orders.size(), reports) << "a new current photo leaves the order as it was";

  list->setFilter(PrListFilter::Edited);
  settle();
  EXPECT_EQ(calls.filterChanges, 1);
  // Id 101 belongs to index 1, so the order names positions in the full photo vector even when the
  // strip shows one cell.
  EXPECT_EQ(calls.orders.back(), std::vector<int>{1});
  // Only what is visible counts: photo 1 is current and shown, while the selected photo 2 is
  // filtered out.
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("已选中 1 张 / 共 1 张"));
  list->setFilter(PrListFilter::Edited);
  EXPECT_EQ(calls.filterChanges, 1) << "the filter in force again calls nothing";

  // The filter stays on Edited when new inputs arrive, so removing the last edited id empties the
  // strip. The hidden current photo then adds neither a count nor a file name.
  show({.photos = photos(3), .currentIndex = 0, .editedIds = {}});
  EXPECT_EQ(calls.orders.back(), std::vector<int>{}) << "no edited photo: an empty strip";
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("共 0 张照片"));
  EXPECT_TRUE(list->fileNameLabel()->text().isEmpty());
  // Going from three photos to four leaves the visible order empty, yet it has to be reported
  // again because it now speaks of other rows.
  const std::size_t emptyReports = calls.orders.size();
  show({.photos = photos(4), .currentIndex = 0, .editedIds = {}});
  ASSERT_EQ(calls.orders.size(), emptyReports + 1) << "other rows: the same empty order is reported for them";
  EXPECT_EQ(calls.orders.back(), std::vector<int>{});
}

TEST_F(PrPhotoListViewTest, AThumbnailUpdateReplacesTheCellsPicture) {
  // Two colours the photo itself has nowhere (its quadrants are red, green, blue and white), so that only
  // the thumbnail file can put them in the cell.
  const QColor before(0xFF, 0x00, 0xFF);
  const QColor after(0x00, 0xFF, 0xFF);
  const auto writeThumbnail = [](const QString& path, QColor colour) {
    QImage picture(60, 60, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
  };
  // Every quadrant of the first cell in the colour, as only a plain picture gives.
  const auto cellShows = [this](QColor colour) {
    // One point in each quarter of the cell. The photo's own picture has four colours there and
    // fails, so only a plain thumbnail can pass.
    for (const QPoint at : {QPoint(20, 20), QPoint(60, 20), QPoint(20, 60), QPoint(60, 60)})
      if (!near(cellPixel(0, at), colour)) return false;
    return true;
  };
  // Thumbnails are named after the photo id; 100 is the photo in the first cell.
  const QString thumb = thumbDir() + QStringLiteral("/100_thumb_full.jpg");
  ASSERT_TRUE(writeThumbnail(thumb, before));
  show({.photos = photos(2), .currentIndex = 1});
  ASSERT_TRUE(test_support::settleUntil([&] { return cellShows(before); }))
      << "the cell shows " << cellPixel(0, QPoint(40, 30)).name().toStdString();
  ASSERT_TRUE(writeThumbnail(thumb, after));
  settle();
  // Without this step the test could not tell a reload caused by the event from one caused by the
  // changed file.
  EXPECT_TRUE(cellShows(before)) << "the same file name keeps the decoded picture";
  // The event carries the photo id as a 64-bit value, not its position in the list.
  bus.emit(QString::fromLatin1(kPrThumbnailUpdated), QVariant::fromValue<qint64>(100));
  EXPECT_TRUE(test_support::settleUntil([&] { return cellShows(after); }))
      << "the cell shows " << cellPixel(0, QPoint(40, 30)).name().toStdString();
}

TEST_F(PrPhotoListViewTest, ACameraRawPhotoWithoutAThumbnailShowsItsEmbeddedPreview) {
  QImage green(80, 60, QImage::Format_RGB32);
  green.fill(Qt::green);
  QBuffer jpeg;
  jpeg.open(QIODevice::WriteOnly);
  ASSERT_TRUE(green.save(&jpeg, "JPEG", 95));
  // Neither RAW file is written to disk. The first gets its picture from `rawPreviews`, and for
  // the second the extraction throws.
  const QString withPreview = files.filePath(QStringLiteral("DSC_0001.NEF"));
  const QString withoutPreview = files.filePath(QStringLiteral("DSC_0002.dng"));
  rawPreviews[withPreview] = jpeg.data();
  show({.photos = {PrImage{.id = 7, .projectId = 1, .path = withPreview},
                   PrImage{.id = 8, .projectId = 1, .path = withoutPreview}},
        .currentIndex = 0});
  // The preview is fetched and decoded beside the user interface, so the cell is checked
  // repeatedly until it turns green.
  ASSERT_TRUE(test_support::settleUntil([this] { return near(cellPixel(0, QPoint(40, 30)), Qt::green); }))
      << "the RAW photo's cell shows " << cellPixel(0, QPoint(40, 30)).name().toStdString();
  const QColor blank = cellPixel(1, QPoint(40, 30));
  EXPECT_FALSE(near(blank, Qt::green)) << "a RAW file without a readable preview shows no picture";
  // The engine's thumbnail, once written, takes the place of the embedded preview.
  QImage blue(60, 60, QImage::Format_RGB32);
  // Blue is far from the green preview, so the cell can pass only once the thumbnail has replaced
  // it.
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(thumbDir() + QStringLiteral("/7_thumb_full.jpg")));
  bus.emit(QString::fromLatin1(kPrThumbnailUpdated), QVariant::fromValue<qint64>(7));
  EXPECT_TRUE(test_support::settleUntil([this] { return near(cellPixel(0, QPoint(40, 30)), Qt::blue); }));
}

TEST_F(PrPhotoListViewTest, TheCompareButtonShowsTheOriginalOnlyWhileHeldAndNotWhileBusy) {
  std::vector<bool> shown;
  auto watching = bus.on(QString::fromLatin1(kPrShowOriginal), [&shown](const QVariant& v) { shown.push_back(v.toBool()); });
  show({.photos = photos(1), .currentIndex = 0});
  PrShowOriginalButton* button = list->showOriginalButton();
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->toolTip(), QStringLiteral("按住查看原图"));
  // Taken once in window coordinates and used again for each press and release below.
  const QPoint at = button->mapTo(window.get(), button->rect().center());
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_TRUE(button->pressed());
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  QEvent leave(QEvent::Leave);
  // Sent straight to the button without moving the pointer. Leaving ends the comparison at once,
  // so a second true and false are there before the mouse is released.
  QCoreApplication::sendEvent(button, &leave);  // the pointer left the button while held
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  // Clears the earlier pairs, so that anything found at the end was emitted while busy.
  shown.clear();
  show({.photos = photos(1), .currentIndex = 0, .busy = true});
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_TRUE(button->pressed()) << "the pressed look still changes";
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_TRUE(shown.empty());
}

TEST(PrThumbnailCrop, TheCellShowsTheCropWindowAndTheTurnsOfTheCoveringPicture) {
  // The colours expected near two opposite corners; together they tell the turn, the mirroring and
  // the plain picture apart.
  struct Case {
    const char* what;
    PrCropValues crop;
    QColor topLeft;
    QColor bottomRight;
  };
  // A clockwise quarter turn brings the blue bottom left to the top left and the green top right
  // to the bottom right. Mirroring swaps left and right, which gives the opposite pair.
  const std::vector<Case> cases{
      {"no crop", {}, Qt::red, Qt::white},
      {"top-left quarter", {.left = 0, .top = 0, .right = 0.5, .bottom = 0.5}, Qt::red, Qt::red},
      {"bottom-right quarter", {.left = 0.5, .top = 0.5, .right = 1, .bottom = 1}, Qt::white, Qt::white},
      {"a clockwise quarter turn", {.rotation90 = 1}, Qt::blue, Qt::green},
      {"mirrored", {.flipH = true}, Qt::green, Qt::blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage cell = prCroppedThumbnail(quadrants(200), QSize(80, 80), c.crop);
    ASSERT_EQ(cell.size(), QSize(80, 80));
    // Points 5 and 74 lie well inside the corners of the 80-pixel cell, away from the colour
    // borders at 40 where scaling may blend.
    EXPECT_EQ(cell.pixelColor(5, 5).rgb(), c.topLeft.rgb());
    EXPECT_EQ(cell.pixelColor(74, 74).rgb(), c.bottomRight.rgb());
  }
  // A 2:1 picture covering a square cell scales to 160 × 80, so 40 pixels fall away on each side;
  // the result must still be exactly the cell's size.
  const QImage wide = prCoverImage(quadrants(200).scaled(400, 200), QSize(80, 80));
  EXPECT_EQ(wide.size(), QSize(80, 80)) << "another aspect ratio covers the cell, centred";
}

}  // namespace
