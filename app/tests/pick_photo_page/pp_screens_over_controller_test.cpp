// The pick screens over the pick page's real controller and database: the galleries following the folder
// watch and the browsers' changes, the project's watermark replaced under its name, the star filter bar's
// count and clearing, and a cell's information strip for a listed photo.
#include <QDateTime>
#include <QDir>
#include <QPromise>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/progress_ring.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/gallery/pp_controller_gallery_seams.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"
#include "pick_photo/page/grid/pp_pick_grid_area.h"
#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pp_info_strip_in_cell.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/marking/pp_controller_star_filter.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "pp_cached_pick_fixture.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"

namespace {

using pp_test::PickSettings;
using test_support::ptClickOn;
using test_support::pumpUntil;

// The first visible child of the type, in findChildren order. An empty name matches any widget of
// the type, and nullptr means that none is on screen. A child whose ancestor is hidden counts as
// not visible, so a control the page has put away is not found even though it still exists.
template <class W>
W* visibleNamed(const QWidget& root, const QString& name = {}) {
  for (W* widget : root.findChildren<W*>())
    if (widget->isVisible() && (name.isEmpty() || widget->objectName() == name)) return widget;
  return nullptr;
}

// Runs real gallery pages and a real filter bar on the fixture's controller. A test builds a
// project with projectOf, opens it, then shows a widget. Later changes reach the controller as a
// folder event, a sync event or a click, its changed signal refreshes the widget, and the test
// reads the labels on screen.
class PpScreensOverController : public pp_test::PpCachedPickFixture {
 protected:
  // The page and the bar hold callbacks made from *controller, so both go before the base fixture
  // is torn down; otherwise a late refresh could call through them.
  void TearDown() override {
    gallery.reset();
    filterBar.reset();
    PpPickFixture::TearDown();
  }

  // A project of the named photos, each a file in the folder and a row with its status and stars.
  std::int64_t projectOf(const QStringList& names, PickSettings settings, std::int64_t status = 0,
                         QList<int> stars = {}) {
    const std::int64_t projectId = makeProject(settings);
    for (qsizetype index = 0; index < names.size(); ++index) {
      // Each photo gets its own hue, 80 degrees apart: 0, 80, 160 and 240 for four names.
      writePhoto(names[index], QColor::fromHsv(static_cast<int>(index) * 80 % 360, 200, 220));
      // QList::value gives 0 past the end of the list, so a short or empty stars list leaves the
      // remaining photos without stars.
      addImage(projectId, names[index], status, stars.value(index));
    }
    // Runs after the loop because one UPDATE sets the path of all the rows the project has by
    // then.
    placeRowsInFolder(projectId);
    return projectId;
  }
  // The rows' paths name the files in the shots folder.
  void placeRowsInFolder(std::int64_t projectId) {
    // Gives each row the same folder, slash and name form that deleteFromFolder hands to the
    // watcher, so the path in an event equals the path in the row.
    exec(QStringLiteral("UPDATE pp_images SET path = '%1/' || name WHERE project_id = %2").arg(shots()).arg(projectId));
  }
  // Closing is only counted and confirming answers yes at once, so no test waits on a dialog. The
  // refresh hook checks the pointer because the hooks are made while the page is still being
  // constructed, before show() stores it in gallery.
  PpGalleryHostHooks hooks() {
    PpGalleryHostHooks hooks;
    hooks.close = [this] { ++closes; };
    hooks.confirm = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    hooks.refresh = [this] {
      if (gallery) gallery->refresh();
    };
    hooks.watermark = &watermark;
    return hooks;
  }
  // Needs an open controller. The page is the context object of the connection, so the connection
  // ends with the page. A page shown earlier is destroyed by the move assignment.
  void show(std::unique_ptr<PickGalleryPage> page) {
    gallery = std::move(page);
    QObject::connect(controller.get(), &PickPhotoController::changed, gallery.get(), &PickGalleryPage::refresh);
    gallery->resize(1280, 800);
    gallery->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.get()));
  }
  // start is an index from 0, so openGallery(1) on three photos shows "2 / 3".
  void openGallery(int start) { show(std::make_unique<PickGalleryPage>(start, ppGallerySeamsOver(*controller, hooks()), images)); }
  // The same page handling over the picked seams: start counts among the selected photos only, not
  // among all photos of the project.
  void openPickedGallery(int start) {
    show(std::make_unique<PickedGalleryPage>(start, ppPickedGallerySeamsOver(*controller, hooks()), images));
  }
  // The counter's text is run through an HTML fragment to drop its markup, so tests compare plain
  // text such as "2 / 3". An empty string means that no counter is visible, which is how the tests
  // recognise the states without a photo.
  QString counterText() const {
    QLabel* counter = visibleNamed<QLabel>(*gallery, QStringLiteral("ppGalleryCounter"));
    return counter == nullptr ? QString() : QTextDocumentFragment::fromHtml(counter->text()).toPlainText();
  }
  QString shownName() const {
    QLabel* name = visibleNamed<QLabel>(*gallery, QStringLiteral("ppGalleryFileName"));
    return name == nullptr ? QString() : name->text();
  }
  // The file goes before the event is delivered, so whoever looks at the folder on that event
  // finds it gone. Deferred deletes are then sent by hand, since processing events at the same
  // loop level does not run them, and widgets given to deleteLater would still be found among the
  // children.
  void deleteFromFolder(const QString& name) {
    const QString path = shots() + u'/' + name;
    ASSERT_TRUE(QFile::remove(path));
    watcher.deliver(PpFolderEventKind::Deleted, path);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Plays the part of a change made in a browser. The row is written first because the event
  // carries only the project and image ids: a listener has to read the new status from the
  // database.
  void remoteStatus(std::int64_t projectId, const QString& name, int status) {
    exec(QStringLiteral("UPDATE pp_images SET status = %1 WHERE name = '%2'").arg(status).arg(name));
    const std::int64_t imageId = photoNamed(name).imageId;
    events.emit(QString::fromLatin1(kPpPickRemoteSyncEvent),
                QVariant::fromValue(PpPickRemoteSyncPayload{.projectId = projectId, .imageDbId = imageId}));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Runs on its own manual clock and asks the page for a repaint when it has something new. It
  // stands before gallery because the page is given a pointer to it and members are destroyed in
  // reverse order.
  PpGalleryWatermark watermark{std::make_shared<ManualClock>(), [this] {
                                 if (gallery) gallery->update();
                               }};
  std::unique_ptr<PickGalleryPage> gallery;
  std::unique_ptr<PpStarFilterBar> filterBar;
  // Calls of the close hook; the page itself stays open, so a test can go on reading it.
  int closes = 0;
};

// Starts on index 1, "b.jpg". When b goes, c moves into index 1 and the counter reads "2 / 2".
// When a goes, c moves down to index 0, so the page has to follow the photo rather than keep its
// index, which would now be past the end.
TEST_F(PpScreensOverController, APhotoDeletedByTheFolderWatchLeavesTheGalleryOnAValidPhoto) {
  open(projectOf({"a.jpg", "b.jpg", "c.jpg"}, {.pickMode = 0}));
  openGallery(1);
  EXPECT_EQ(counterText(), QStringLiteral("2 / 3"));
  EXPECT_EQ(shownName(), QStringLiteral("b.jpg"));

  struct Step {
    const char* deleted;
    const char* counter;
    const char* shown;
  };
  for (const Step& step : {Step{"b.jpg", "2 / 2", "c.jpg"},  // the shown photo went: the next one takes its place
                           Step{"a.jpg", "1 / 1", "c.jpg"},  // another photo went: the shown one stays
                           Step{"c.jpg", "", ""}}) {          // the last one went: the empty state
    SCOPED_TRACE(step.deleted);
    deleteFromFolder(QString::fromLatin1(step.deleted));
    EXPECT_EQ(counterText(), QString::fromLatin1(step.counter));
    EXPECT_EQ(shownName(), QString::fromLatin1(step.shown));
  }
  // The empty state is recognised by its text among all visible labels.
  bool emptyShown = false;
  for (QLabel* label : gallery->findChildren<QLabel*>())
    emptyShown = emptyShown || (label->isVisible() && label->text() == QStringLiteral("没有可以查看的照片"));
  EXPECT_TRUE(emptyShown);
  EXPECT_TRUE(rowNames().isEmpty());
}

TEST_F(PpScreensOverController, TheProjectWatermarkReplacedUnderItsNameShowsAfterTheEpochBump) {
  const std::int64_t projectId = projectOf({"a.jpg"}, {.pickMode = 0});
  // Written before open(), so the project is opened with the watermark already on. The checks
  // below compare for an exact colour, so the mark has to cover the middle of the photo without
  // blending.
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1, wm_layout = 0, wm_grid_index = 4, "
                      "wm_opacity = 100, wm_image_file = '%1' WHERE project_id = %2")
           .arg(PpSettingsRepository::kProjectWatermarkFile)
           .arg(projectId));
  open(projectId);
  ASSERT_FALSE(controller->watermarkFolder().isEmpty());
  // QImage::save does not create missing folders, so the folder has to exist before the first mark
  // is written.
  makeFolder(controller->watermarkFolder());
  const QString markPath = QDir(controller->watermarkFolder()).filePath(PpSettingsRepository::kProjectWatermarkFile);
  // Writes to the same path each time, so neither the file name nor the setting tells the page
  // that the picture has changed.
  const auto writeMark = [&](Qt::GlobalColor colour) {
    QImage mark(60, 60, QImage::Format_RGB32);
    mark.fill(colour);
    return mark.save(markPath);
  };
  ASSERT_TRUE(writeMark(Qt::red));
  openGallery(0);
  auto* viewer = gallery->findChild<PpGalleryViewer*>();
  ASSERT_NE(viewer, nullptr);
  // The rectangle stays empty until there is a photo to place, and the colour samples below need a
  // laid-out photo.
  ASSERT_TRUE(pumpUntil([&] { return !viewer->photoRect().isEmpty(); }));
  // Repaints and grabs afresh at each poll, so a mark that finishes loading between two polls is
  // seen. The photo itself is reddish, about (220, 47, 47) from hue 0, and so cannot be taken for
  // the pure red of the mark.
  const auto middle = [&] {
    gallery->repaint();
    return viewer->grab().toImage().pixelColor(viewer->overlayRect().center().toPoint());
  };
  ASSERT_TRUE(pumpUntil([&] { return middle() == QColor(Qt::red); }));

  ASSERT_TRUE(writeMark(Qt::blue));
  // With path and settings unchanged, the epoch is the signal that the picture must be read again.
  controller->bumpWatermarkImageEpoch();
  ASSERT_TRUE(pumpUntil([&] { return middle() == QColor(Qt::blue); })) << "the picture replaced under its name";
}

// All four photos start selected and index 2 shows c as "3 / 4". Unselecting a, which stands
// before it, leaves c as the second of three.
TEST_F(PpScreensOverController, RemoteUnselectionsShrinkThePickedGalleryAndUnselectingAllShowsTheRing) {
  const QStringList names{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
  const std::int64_t projectId = projectOf(names, {.pickMode = 0}, 1);
  open(projectId);
  openPickedGallery(2);
  EXPECT_EQ(counterText(), QStringLiteral("3 / 4"));
  remoteStatus(projectId, QStringLiteral("a.jpg"), 0);
  EXPECT_EQ(counterText(), QStringLiteral("2 / 3"));
  EXPECT_EQ(shownName(), QStringLiteral("c.jpg")) << "the photo shown stays";
  // Writes a.jpg a second time although it is already unselected; repeating a status has to do no
  // harm. After d.jpg no selected photo is left.
  for (const QString& name : names) remoteStatus(projectId, name, 0);
  EXPECT_EQ(counterText(), QString());
  ProgressRing* ring = gallery->findChild<ProgressRing*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(closes, 0) << "a remote change does not close the page";

  // The same page comes back from the ring to a photo once one is selected again, without being
  // reopened.
  remoteStatus(projectId, QStringLiteral("d.jpg"), 1);
  EXPECT_EQ(counterText(), QStringLiteral("1 / 1"));
  EXPECT_EQ(shownName(), QStringLiteral("d.jpg"));
}

TEST_F(PpScreensOverController, TheStarFilterBarCountsThePassingPhotosAndClearingEndsTheFilter) {
  // The stars 5, 4, 2, 0 make each filter below pass a different number of photos, and d.jpg
  // without stars passes none of them.
  open(projectOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {.pickMode = 1}, 0, {5, 4, 2, 0}));
  filterBar = std::make_unique<PpStarFilterBar>([this] { return ppStarFilterView(*controller); },
                                                ppStarFilterActions(*controller));
  // The bar is rebuilt on each change of the controller. Sending the deferred deletes straight
  // afterwards keeps count() and clickStar() from finding widgets that the rebuild has discarded.
  QObject::connect(controller.get(), &PickPhotoController::changed, filterBar.get(), [this] {
    filterBar->rebuild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  filterBar->resize(900, PpStarFilterBar::kHeight);
  filterBar->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(filterBar.get()));
  const auto count = [&] {
    QLabel* label = visibleNamed<QLabel>(*filterBar, QStringLiteral("ppStarFilterCount"));
    return label == nullptr ? QString() : label->text();
  };
  // Looks the buttons up for each click, because the rebuild after the previous click may have
  // replaced them.
  const auto clickStar = [&](int star) {
    auto* buttons = visibleNamed<PpStarFlagButtons>(*filterBar);
    ASSERT_NE(buttons, nullptr);
    ptClickOn(buttons, buttons->starRect(star).center());
  };
  EXPECT_EQ(count(), QString());

  struct Step {
    int star;
    const char* count;
    std::int64_t filter;
  };
  // A filter passes photos with at least that many stars: 4 passes 5 and 4, 2 passes 5, 4 and 2,
  // and 5 passes one. Each click goes straight from one filter to the next, with no clearing
  // between.
  for (const Step& step : {Step{4, "2 / 4", 4}, Step{2, "3 / 4", 2}, Step{5, "1 / 4", 5}}) {
    SCOPED_TRACE(step.star);
    clickStar(step.star);
    EXPECT_EQ(controller->starFilter(), step.filter);
    EXPECT_EQ(count(), QString::fromLatin1(step.count));
  }
  auto* clear = visibleNamed<QPushButton>(*filterBar);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), QStringLiteral("清空筛选"));
  ptClickOn(clear);
  EXPECT_EQ(controller->starFilter(), 0);
  // Without a filter the photo with no stars is listed too.
  EXPECT_EQ(controller->filteredByStarList().size(), 4u);
  EXPECT_EQ(count(), QString());
  EXPECT_EQ(visibleNamed<QPushButton>(*filterBar), nullptr);
}

TEST_F(PpScreensOverController, ACellsInformationStripNamesAListedPhotoWithItsFileAndPixelSizes) {
  const std::int64_t projectId = makeProject({.pickMode = 0});
  // Not a decodable picture, so the pixel sizes in the strip can come only from the row. 3000
  // bytes are 3000 / 1024 = 2.93, shown as "2.9 KB".
  writeFile(shots() + QStringLiteral("/IMG_0001.jpg"), QByteArray(3000, 'x'));
  addImage(projectId, QStringLiteral("IMG_0001.jpg"));
  exec(QStringLiteral("UPDATE pp_images SET width = 6000, height = 4000"));
  placeRowsInFolder(projectId);
  open(projectId);
  const LocalPhoto& photo = photoNamed(QStringLiteral("IMG_0001.jpg"));
  // Stays unfinished until the test fills it, which holds the strip in the state where the
  // shooting time is still being read and "…" stands in its place.
  QPromise<std::int64_t> shot;
  PpPickShootTimeCache shootTimes([&](const QString&) { return shot.future(); });
  QWidget cell;
  PpPickPhotoInfoBar* strip = pp_info_strip_test::showStripInCell(cell, photo, shootTimes);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->fileNameText(), QStringLiteral("IMG_0001.jpg"));
  EXPECT_EQ(strip->detailText(), QStringLiteral("2.9 KB · 6000×4000 · …"));
  shot.start();
  // Built from local time, and the expected text is the same local time, so the result does not
  // depend on the machine's time zone.
  shot.addResult(QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch());
  shot.finish();
  ASSERT_TRUE(pumpUntil([&] { return !strip->detailText().endsWith(QStringLiteral("…")); }));
  EXPECT_EQ(strip->detailText(), QStringLiteral("2.9 KB · 6000×4000 · 2024-05-01 14:03:09"));
}

// Keeps the order of the list, so the comparisons check the order as well as the names.
QStringList namesOf(const std::vector<LocalPhoto*>& photos) {
  QStringList names;
  for (const LocalPhoto* photo : photos) names << photo->fileName;
  return names;
}

// Each case opens its own project, may change the condition or the filter, and then asks which
// list and text belong to the state. An empty change leaves the project as opened.
TEST_F(PpScreensOverController, TheGridAreaShowsTheListOfTheModeOrItsEmptyTextAndTheDockFollowsTheMarks) {
  struct Case {
    const char* name;
    PickSettings settings;
    std::int64_t status;
    QList<int> stars;
    std::function<void(PickPhotoController&)> change;
    QStringList shown;
    const char* emptyText;
    bool dock;
  };
  const QStringList names{"a.jpg", "b.jpg", "c.jpg"};
  // The dock follows the marks, not the list: the filter for 5 stars shows nothing, yet the dock
  // stays because photos with 4 and 2 stars exist. In the filter for 3 stars only a.jpg with 4
  // passes.
  const Case cases[] = {
      {"tick mode, all photos", {.pickMode = 0}, 0, {}, {}, names, "", false},
      {"tick mode, selected only, none selected", {.pickMode = 0}, 0, {},
       [](PickPhotoController& c) { c.changeCondition(1); }, {}, "您还未选择任何照片~", false},
      {"tick mode, selected only, all selected", {.pickMode = 0}, 1, {},
       [](PickPhotoController& c) { c.changeCondition(1); }, names, "", true},
      {"star mode, no filter", {.pickMode = 1}, 0, {4, 0, 2}, {}, names, "", true},
      {"star mode, at least three stars", {.pickMode = 1}, 0, {4, 0, 2},
       [](PickPhotoController& c) { c.changeStarFilter(3); }, {"a.jpg"}, "", true},
      {"star mode, a filter that matches nothing", {.pickMode = 1}, 0, {4, 0, 2},
       [](PickPhotoController& c) { c.changeStarFilter(5); }, {}, "没有符合筛选条件的照片", true},
      {"star mode, nothing marked", {.pickMode = 1}, 0, {}, {}, names, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(projectOf(names, c.settings, c.status, c.stars));
    if (c.change) c.change(*controller);
    const PpPickGridArea area = ppPickGridArea(*controller);
    EXPECT_EQ(area.kind, c.shown.isEmpty() ? PpPickGridArea::Kind::Empty : PpPickGridArea::Kind::Grid);
    EXPECT_EQ(namesOf(area.shown), c.shown);
    EXPECT_EQ(area.emptyText, QString::fromUtf8(c.emptyText));
    EXPECT_EQ(ppPickFloatingDockVisible(*controller), c.dock);
    // The cases share one folder and the same names, so the project is closed and its rows are
    // deleted before the next case adds its own.
    close();
    exec(QStringLiteral("DELETE FROM pp_images"));
  }
}

// An empty project has a text of its own, different from the one for a selection or filter that
// leaves nothing to show.
TEST_F(PpScreensOverController, AFolderWithoutPhotosShowsItsOwnEmptyText) {
  open(makeProject({.pickMode = 0}));
  const PpPickGridArea area = ppPickGridArea(*controller);
  EXPECT_EQ(area.kind, PpPickGridArea::Kind::Empty);
  EXPECT_EQ(area.emptyText, QStringLiteral("该路径下还没有任何照片"));
  EXPECT_FALSE(ppPickFloatingDockVisible(*controller));
  EXPECT_EQ(ppPickLoadProgressNumerator(*controller), 0);
}

}  // namespace
