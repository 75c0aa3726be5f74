// The pick page in a window over the real controller and database: what its grid area shows for the mode,
// condition and filters; the gallery a click on a cell opens; the controller it registers and drops; the
// shrink of a photo leaving the list; and the grid's bottom margin while the dock floats over it.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

#include "page/component/common/decoded_image_cache.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/gallery/picked_gallery_page.h"
#include "page/component/common/app_flyout_controller.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/grid/pp_shrinking_cell.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pick_photo/page/remark/photo_remark_dialog.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "pp_cached_pick_fixture.h"
#include "routes/service_registry.h"
#include "support/pump_until.h"

namespace {

using pp_test::PickSettings;
using test_support::ptClickOn;
using test_support::pumpUntil;

// A test first stores its photos with projectOf(), then calls openPage(), which builds the page
// with callbacks into this fixture and waits until the controller has loaded. Time in animations
// moves only when a test advances clock(), so a test decides how far a fade or a shrink has come.
class PpPickPhotoPageTest : public pp_test::PpCachedPickFixture {
 protected:
  void TearDown() override {
    // The gallery goes before the page that pushed it. Deferred deletes are then sent by hand,
    // since no event loop is running here to deliver them, and after that the page's controller
    // must be gone from the registry.
    gallery.reset();
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(registry.isRegistered<PickPhotoController>());
    PpPickFixture::TearDown();
  }

  // Gives the photos distinct plain colours, the hue moving by 80 per photo: 0 for the first, 80
  // for the second, 160 for the third. A photo without an entry in `statuses` gets 0, because
  // value() returns a default past the end of the list.
  std::int64_t projectOf(const QStringList& names, PickSettings settings, QList<int> statuses = {}) {
    const std::int64_t projectId = makeProject(settings);
    for (qsizetype index = 0; index < names.size(); ++index) {
      writePhoto(names[index], QColor::fromHsv(static_cast<int>(index) * 80 % 360, 200, 220));
      addImage(projectId, names[index], statuses.value(index), 0);
    }
    // Stores the full path in the form that cellNamed() builds, folder, slash and name. Without
    // this the cells could not be looked up by file name.
    exec(QStringLiteral("UPDATE pp_images SET path = '%1/' || name WHERE project_id = %2").arg(shots()).arg(projectId));
    return projectId;
  }

  // Returns void because the ASSERT inside needs it. The callbacks capture this fixture, so the
  // page must not outlive it.
  void openPage(std::int64_t projectId) {
    page = std::make_unique<PickPhotoPage>(
        PickPhotoPageDeps{
            .registry = registry,
            .images = images,
            .clock = clock(),
            .makeController =
                [this](PpProject project, std::optional<QSet<QString>> pickOnly) {
                  ++made;
                  return newController(std::move(project), std::move(pickOnly));
                },
            .pushPage =
                [this](std::unique_ptr<QWidget> pushed) {
                  // Takes ownership of the pushed page. Tests see that something was opened by
                  // `gallery` no longer being null, and must reset it between cases for that check
                  // to mean anything.
                  gallery = std::move(pushed);
                  gallery->resize(1280, 800);
                  gallery->show();
                },
            .popPage = [this] { ++pops; },
            .confirm = [this](QString, QString) -> QCoro::Task<bool> {
              // The answer is yes in any case; the question is counted just while a test has lent
              // its counter.
              if (confirmCount) ++*confirmCount;
              co_return true;
            },
            .showSuccess = {},
            .showError = {},
            .isTopmost = [](const QWidget*) { return true; },
        },
        project(projectId).value_or(PpProject{}));
    page->resize(1280, 800);
    page->show();
    // Sizes and painting are checked later, so the window has to be on screen before a test goes
    // on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    awaitController();
  }
  // Waits for the controller first and then runs the pending events, so that widgets reacting to
  // its changes have had their turn. With no controller it just runs the events.
  void awaitController() {
    if (PickPhotoController* controller = page->controller()) await(controller->idle());
    QCoreApplication::processEvents();
  }
  // Dereferences without a check, so it is for use between openPage() and the reset of the page.
  PickPhotoController& pageController() const { return *page->controller(); }
  // A missing label and a hidden one both give an empty string, which the grid case below uses as
  // "no text shown".
  QString shownEmptyText() const {
    auto* label = page->findChild<QLabel*>(QStringLiteral("ppPickEmptyText"));
    return label != nullptr && label->isVisible() ? label->text() : QString();
  }
  // Null when the grid has no such cell, which is how a test sees that a photo has left.
  PpShrinkingCell* cellNamed(const QString& name) const {
    return qobject_cast<PpShrinkingCell*>(page->grid()->cellFor(shots() + u'/' + name));
  }
  // Changes the row behind the controller's back and then announces it with the remote sync event,
  // so the controller has to pick the status up from the database. The id is looked up among the
  // loaded photos, so the photo must belong to the open project; otherwise it stays 0.
  void remoteStatus(std::int64_t projectId, const QString& name, int status) {
    exec(QStringLiteral("UPDATE pp_images SET status = %1 WHERE name = '%2' AND project_id = %3")
             .arg(status)
             .arg(name)
             .arg(projectId));
    std::int64_t imageId = 0;
    for (const auto& photo : pageController().photos())
      if (photo->fileName == name) imageId = photo->imageId;
    events.emit(QString::fromLatin1(kPpPickRemoteSyncEvent),
                QVariant::fromValue(PpPickRemoteSyncPayload{.projectId = projectId, .imageDbId = imageId}));
    awaitController();
  }
  // Down from the lowest cell's bottom to the end of the scrolled content.
  double bottomMargin() const {
    const auto& layout = page->grid()->layout();
    double lowest = 0;
    for (const QRectF& cell : layout->cells()) lowest = std::max(lowest, cell.bottom());
    return layout->contentHeight() - lowest;
  }

  // Members are destroyed in reverse order: the gallery, then the page, then this registry. That
  // is the order TearDown keeps as well.
  ServiceRegistry registry;
  std::unique_ptr<PickPhotoPage> page;
  std::unique_ptr<QWidget> gallery;
  int* confirmCount = nullptr;  // counts the page's questions while set
  int made = 0;
  int pops = 0;
};

TEST_F(PpPickPhotoPageTest, TheGridAreaShowsTheEmptyTextOfTheModeAndCondition) {
  struct Case {
    const char* name;
    QStringList photos;
    std::int64_t pickMode;
    std::int64_t condition;
    std::int64_t starFilter;
    const char* emptyText;  // "" for the grid
  };
  for (const Case& c : {
           Case{"an empty folder", {}, 0, 0, 0, "该路径下还没有任何照片"},
           Case{"tick mode, selected only, none selected", {"a.jpg", "b.jpg"}, 0, 1, 0, "您还未选择任何照片~"},
           Case{"star mode, a filter nothing passes", {"a.jpg", "b.jpg"}, 1, 0, 5, "没有符合筛选条件的照片"},
           Case{"tick mode, every photo", {"a.jpg", "b.jpg"}, 0, 0, 0, ""},
       }) {
    SCOPED_TRACE(c.name);
    openPage(projectOf(c.photos, {.pickMode = c.pickMode}));
    // 0 is what a fresh page starts with, so the change is made just for cases that need another
    // value.
    if (c.condition != 0) pageController().changeCondition(c.condition);
    if (c.starFilter != 0) pageController().changeStarFilter(c.starFilter);
    awaitController();
    EXPECT_EQ(shownEmptyText(), QString::fromUtf8(c.emptyText));
    // Grid and empty text exclude each other: the grid is visible exactly when no text is
    // expected.
    EXPECT_EQ(page->grid()->isVisible(), QByteArray(c.emptyText).isEmpty());
    if (page->grid()->isVisible()) {
      EXPECT_EQ(page->grid()->builtCellCount(), c.photos.size());
    }
    // The registry keeps a controller that is already registered, so the page must take its own
    // away before the next case opens one.
    page.reset();
  }
}

TEST_F(PpPickPhotoPageTest, ClickingACellOpensTheGalleryOfTheConditionAtTheCellsPlace) {
  struct Case {
    const char* name;
    std::int64_t condition;
    const char* clicked;
    bool picked;  // the picked gallery, else the pick gallery
    int startIndex;
  };
  // The start index counts within the shown list. c.jpg is third of all three photos, index 2;
  // with "selected only" the list is b.jpg and c.jpg, so it is at index 1.
  for (const Case& c : {Case{"all photos", 0, "c.jpg", false, 2}, Case{"selected only", 1, "c.jpg", true, 1}}) {
    SCOPED_TRACE(c.name);
    openPage(projectOf({"a.jpg", "b.jpg", "c.jpg"}, {.pickMode = 0}, {0, 1, 1}));
    if (c.condition != 0) pageController().changeCondition(c.condition);
    awaitController();
    PpShrinkingCell* cell = cellNamed(QString::fromLatin1(c.clicked));
    ASSERT_NE(cell, nullptr);
    ptClickOn(cell);
    ASSERT_TRUE(pumpUntil([&] { return gallery != nullptr; }));
    // This cast succeeds for both kinds of gallery, since the picked gallery is a pick gallery
    // too. The cast to PickedGalleryPage below is what tells them apart.
    auto* opened = qobject_cast<PickGalleryPage*>(gallery.get());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(qobject_cast<PickedGalleryPage*>(gallery.get()) != nullptr, c.picked);
    EXPECT_EQ(opened->browse().currentIndex(), c.startIndex);
    ASSERT_NE(opened->browse().current(), nullptr);
    EXPECT_EQ(opened->browse().current()->fileName, QString::fromLatin1(c.clicked));
    gallery.reset();
    page.reset();
  }
}

TEST_F(PpPickPhotoPageTest, TheCellsShowTheirPhotosOnThePagesDarkGround) {
  openPage(projectOf({"a.jpg", "b.jpg"}, {.pickMode = 0}));
  PpShrinkingCell* first = cellNamed(QStringLiteral("a.jpg"));
  ASSERT_NE(first, nullptr);
  const QColor photo = QColor::fromHsv(0, 200, 220);  // a.jpg's colour
  const QPoint middle = first->mapTo(page.get(), first->rect().center());
  // Allows 24 per channel, since JPEG compression and scaling shift a colour slightly.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
  };
  EXPECT_TRUE(pumpUntil([&] {
    // Waiting alone would not finish the fade, as it follows the test clock; each poll moves it 50
    // ms on.
    clock()->advanceBy(50);  // the fade-in
    return near(page->grab().toImage().pixelColor(middle), photo);
  })) << "the thumbnail in the middle of its cell";
  // Between the cells and in the margin the page's ground shows, not a light default.
  const QImage shown = page->grab().toImage();
  // The gaps and side margins are 15 wide, so 7 pixels beyond the cell's edge lies near the middle
  // of either.
  const QPoint gap = first->mapTo(page.get(), QPoint(first->width() + 7, first->height() / 2));
  const QPoint margin = first->mapTo(page.get(), QPoint(-7, first->height() / 2));
  for (const QPoint at : {gap, margin}) EXPECT_EQ(shown.pixelColor(at), QColor(0x10, 0x10, 0x12)) << at.x();
  // The ground is painted: a style sheet on the page would restyle every cell and layer as it is made.
  EXPECT_EQ(first->cell().style(), QApplication::style());
}

TEST_F(PpPickPhotoPageTest, TheTickOfACellMarksThePhotoAndAnEliminatedOneShrinksOutOfTheList) {
  struct Case {
    const char* name;
    std::int64_t passMode;
    std::int64_t condition;
    int statusAfter;
    bool leaves;  // the photo leaves the shown list
    int questions;
  };
  for (const Case& c : {Case{"a tick in tick mode", 0, 0, 1, false, 0},
                        Case{"un-ticked in elimination mode, selected only", 1, 1, 0, true, 1}}) {
    SCOPED_TRACE(c.name);
    int questions = 0;
    confirmCount = &questions;
    // The opposite of the expected status, so that the click really changes something. b.jpg is
    // selected throughout, which keeps the "selected only" list from running empty.
    const int statusBefore = c.statusAfter == 1 ? 0 : 1;
    openPage(projectOf({"a.jpg", "b.jpg"}, {.pickMode = 0, .passMode = c.passMode}, {statusBefore, 1}));
    if (c.condition != 0) pageController().changeCondition(c.condition);
    awaitController();
    PpShrinkingCell* cell = cellNamed(QStringLiteral("a.jpg"));
    ASSERT_NE(cell, nullptr);
    test_support::ptHover(cell);
    auto* controls = cell->findChild<PpPhotoMarkOverlay*>();
    ASSERT_NE(controls, nullptr);
    ptClickOn(controls, controls->tickRect().center());
    awaitController();
    EXPECT_EQ(questions, c.questions);
    if (c.leaves) {
      EXPECT_TRUE(pageController().photos().front()->removalPending) << "shrinking before it goes";
      // One frame more than the delay, so that a frame falls past its end and the removal is
      // carried out.
      clock()->advanceBy(PpPhotoMarkingFlow::kRemovalDelayMs + PpShrinkingCell::kFrameMs);  // past the shrink
      awaitController();
    }
    // a.jpg stays first in photos() even after its cell has left the grid, so its id and status
    // can be read the same way in both cases.
    const std::int64_t imageId = pageController().photos().front()->imageId;
    // The row is written in the background, so the database is polled instead of read once.
    EXPECT_TRUE(pumpUntil([&] {
      return queryInt(QStringLiteral("SELECT status FROM pp_images WHERE id = %1").arg(imageId)) == c.statusAfter;
    })) << "stored";
    EXPECT_EQ(pageController().photos().front()->status, c.statusAfter);
    // The grid drops the cell on its next layout after the list changed, which a loaded machine may delay.
    EXPECT_TRUE(pumpUntil([&] { return (cellNamed(QStringLiteral("a.jpg")) == nullptr) == c.leaves; }))
        << (c.leaves ? "the cell is gone" : "the cell stays");
    // The page goes first, because its confirm callback counts into `questions`, which ends with
    // this pass of the loop.
    page.reset();
    confirmCount = nullptr;
  }
}

TEST_F(PpPickPhotoPageTest, TheCellMenuRecommendsThePhotoAndThenOffersToTakeItBack) {
  openPage(projectOf({"a.jpg", "b.jpg"}, {.pickMode = 0}));
  const std::int64_t imageId = pageController().photos().front()->imageId;
  const auto recommendedRow = [&] {
    return queryInt(QStringLiteral("SELECT recommended FROM pp_images WHERE id = %1").arg(imageId));
  };
  struct Step {
    const char* offered;
    std::int64_t after;
  };
  // The steps build on each other: the first leaves the photo recommended, and that makes the same
  // menu entry offer the way back.
  for (const Step& step : {Step{"推荐", 1}, Step{"取消推荐", 0}}) {
    SCOPED_TRACE(step.offered);
    auto* cell = qobject_cast<PickPhotoGridCell*>(&cellNamed(QStringLiteral("a.jpg"))->cell());
    ASSERT_NE(cell, nullptr);
    ptClickOn(cell, cell->rect().center(), Qt::RightButton);
    QMenu* menu = cell->flyouts().openMenu();
    ASSERT_NE(menu, nullptr);
    // The entry is clicked at its place in the menu, and that place is reliable once the menu is
    // shown.
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
    // value(1) gives null for a menu with fewer than two entries, so the check below fails cleanly
    // where an index would go out of range.
    QAction* second = menu->actions().value(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), QString::fromUtf8(step.offered));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(second).center());
    EXPECT_TRUE(pumpUntil([&] { return recommendedRow() == step.after; })) << "stored";
    awaitController();
    EXPECT_EQ(pageController().photos().front()->recommended, step.after);
    // Uses the cell found before the click, so the cell has to take the new value in place and not
    // be replaced by another.
    EXPECT_EQ(cell->inputs().photo.recommended, step.after) << "the cell shows it";
    EXPECT_EQ(gallery, nullptr) << "no gallery opened";
  }
}

TEST_F(PpPickPhotoPageTest, TheRemarkButtonOfACellOpensTheRemarkDialogOfItsPhoto) {
  const std::int64_t projectId = projectOf({"a.jpg", "b.jpg"}, {.pickMode = 0});
  // Written before the page opens, so that the controller loads the setting with the project.
  exec(QStringLiteral("UPDATE pp_project_settings SET status_remark = 1 WHERE project_id = %1").arg(projectId));
  openPage(projectId);
  auto* cell = qobject_cast<PickPhotoGridCell*>(&cellNamed(QStringLiteral("b.jpg"))->cell());
  ASSERT_NE(cell, nullptr);
  test_support::ptHover(cell);
  ASSERT_NE(cell->remarkButton(), nullptr) << "the project collects remarks";
  ptClickOn(cell->remarkButton());
  // Looks through the children of the top-level windows because the dialog is expected inside a
  // window. Hidden dialogs are passed over, so one that is closed but not yet deleted counts as
  // gone.
  const auto openDialog = [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* dialog : top->findChildren<PhotoRemarkDialog*>())
        if (dialog->isVisible()) return dialog;
    // The cast gives both returns the same type, which the deduced return type of the lambda
    // requires.
    return static_cast<PhotoRemarkDialog*>(nullptr);
  };
  ASSERT_TRUE(pumpUntil([&] { return openDialog() != nullptr; }));
  EXPECT_EQ(gallery, nullptr) << "the remark button does not open the photo";
  // Sent to the window and not to the dialog widget, so the key takes the way of a real one,
  // through the focused widget.
  QTest::keyClick(openDialog()->window()->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
}

TEST_F(PpPickPhotoPageTest, ThePageRegistersOneControllerAndItGoesWithThePage) {
  openPage(projectOf({"a.jpg"}, {.pickMode = 0}));
  PickPhotoController* registered = registry.find<PickPhotoController>();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(page->controller(), registered);
  EXPECT_EQ(pageController().photos().size(), 1U);  // registering started it: the photos are loaded

  // Another build finds the registered one; the new controller is dropped unstarted.
  EXPECT_EQ(registry.put(newController(pageController().project(), std::nullopt)), registered);

  const int updatesBefore = eventCount(QStringLiteral("pp_project_updated"));
  page.reset();
  EXPECT_FALSE(registry.isRegistered<PickPhotoController>());
  // The closed controller still has work running when the page is gone. The events are counted
  // after that work has ended.
  EXPECT_TRUE(detachedTasks.drain(std::chrono::seconds(30)));
  EXPECT_GT(eventCount(QStringLiteral("pp_project_updated")), updatesBefore);  // the closed controller told the list
}

TEST_F(PpPickPhotoPageTest, APhotoLeavingTheListShrinksAwayWhileTheOthersStay) {
  openPage(projectOf({"a.jpg", "b.jpg"}, {.pickMode = 0}));
  PpShrinkingCell* leaving = cellNamed(QStringLiteral("a.jpg"));
  PpShrinkingCell* staying = cellNamed(QStringLiteral("b.jpg"));
  ASSERT_NE(leaving, nullptr);
  ASSERT_NE(staying, nullptr);
  const QSize fullSize = leaving->cell().size();
  // At rest the inner cell fills its shrinking frame. Later checks compare against this size
  // because the inner cell alone gets smaller.
  EXPECT_EQ(fullSize, leaving->size());

  // Marks the photo directly, without the tick and its question, so that the shrink is tested
  // alone.
  pageController().markRemovalPending(shots() + QStringLiteral("/a.jpg"));
  EXPECT_EQ(leaving->cell().size(), fullSize);  // starting from its full size
  clock()->advanceBy(PpShrinkingCell::kDurationMs / 2);
  EXPECT_LT(leaving->cell().width(), fullSize.width());  // under way, not at once
  EXPECT_GT(leaving->cell().width(), 0);
  EXPECT_TRUE(leaving->cell().isVisible());
  // Two halves make up the full duration; the extra frame makes sure the last step is drawn.
  clock()->advanceBy(PpShrinkingCell::kDurationMs / 2 + PpShrinkingCell::kFrameMs);
  EXPECT_EQ(leaving->scale(), 0.0);
  EXPECT_FALSE(leaving->cell().isVisible());
  EXPECT_EQ(staying->scale(), 1.0);
  EXPECT_EQ(staying->cell().size(), staying->size());
}

TEST_F(PpPickPhotoPageTest, TheBottomMarginMakesRoomForTheDockWithoutANewLayoutOnLaterMarks) {
  const std::int64_t projectId = projectOf({"a.jpg", "b.jpg", "c.jpg"}, {.pickMode = 0});
  openPage(projectId);
  EXPECT_DOUBLE_EQ(bottomMargin(), 15);
  const auto& geometry = page->grid()->layout()->cells().front();
  // Five spaces of 15 take 75 of the 1280, and a quarter of the remaining 1205 is 301.25.
  EXPECT_DOUBLE_EQ(geometry.width(), 301.25);  // 1280 wide at 300: 4 columns

  remoteStatus(projectId, QStringLiteral("a.jpg"), 1);  // the dock shows
  // The dock adds 40 to the margin of 15.
  EXPECT_DOUBLE_EQ(bottomMargin(), 55);
  // Taken after the dock has appeared, since its first showing does change the layout. The second
  // mark must not add to the count.
  const int layouts = page->grid()->layoutCount();
  remoteStatus(projectId, QStringLiteral("b.jpg"), 1);  // the dock stays: the places stay
  EXPECT_EQ(page->grid()->layoutCount(), layouts);
  EXPECT_DOUBLE_EQ(bottomMargin(), 55);
}

// The grid follows the window's width: a wider window lays it out in more columns, while a resize under the same
// width keeps every cell as the last change left it, down to its tick button.
TEST_F(PpPickPhotoPageTest, AWiderWindowAddsColumnsAndAResizeUnderTheSameWidthKeepsTheCells) {
  openPage(projectOf({"a.jpg", "b.jpg", "c.jpg"}, {.pickMode = 0}));
  // A QPointer turns null when its widget is deleted, so it reveals a rebuilt cell even if a new
  // button were to take the same address.
  const QPointer<PpPhotoMarkOverlay> tick = cellNamed(QStringLiteral("a.jpg"))->findChild<PpPhotoMarkOverlay*>();
  ASSERT_TRUE(tick);
  page->resize(1280, 700);
  QCoreApplication::processEvents();
  EXPECT_TRUE(tick) << "the same tick button under the same width";
  EXPECT_DOUBLE_EQ(page->grid()->layout()->cells().front().width(), 301.25);

  page->resize(1600, 700);
  QCoreApplication::processEvents();
  // Six spaces of 15 leave 1510 of the 1600, and a fifth of that is 302.
  EXPECT_DOUBLE_EQ(page->grid()->layout()->cells().front().width(), 302);  // 1600 wide at 300: 5 columns
  EXPECT_EQ(page->grid()->geometry().columns, 5);
}

}  // namespace
