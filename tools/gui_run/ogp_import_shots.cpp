/*
 * Plays a user's photo imports on the app's real window and reports the first screen that differs
 * from what a step expects. captureOgpImportScreens opens a new empty project and runs its four
 * steps on that one page; photos a step leaves behind stay for the next, so the order of the steps
 * matters. The long import is shared by the cancelling step and by quitDuringImport. Steps act by
 * a drop or a click, then wait in the event loop for a condition, with `safety` as the limit of
 * each wait. A failure travels up as the text in the unexpected value.
 */
#include "ogp_import_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <optional>

#include "data/app_database.h"
#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/ogp_import_image_list.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar_state.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/common/info_bar.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "shown_widgets.h"
#include "unreadable_photos.h"
#include "user_input.h"
#include "window_manager_close.h"

namespace {

constexpr int kCancelledPhotos = 40;  // enough to be still importing when the user has answered
// The progress dialog is gone this many event-loop turns after the confirming click at most: it closes at
// once, not when the import's next step comes round.
constexpr int kCloseTurns = 5;
// 7296 × 5472 = 39,923,712 pixels. importLargePhoto also divides by this width to get the zoom in
// the photo's own pixels, so the file written and the zoom expected change together.
const QSize kLargePhotoSize(7296, 5472);  // 40 megapixels
// The steps find bars, buttons and labels by these texts, so a change of wording in the app has to
// be made here too.
constexpr char16_t kNoPhotos[] = u"所选文件夹中没有可导入的照片";
constexpr char16_t kUnreadable[] = u"2 张照片无法读取";
constexpr char16_t kConfirmCancel[] = u"确定取消";
constexpr char16_t kNotNow[] = u"暂不";
constexpr char16_t kQuitQuestion[] = u"确定要退出吗？";
constexpr char16_t kQuitStopsTheImport[] = u"最佳合照的照片导入正在进行，退出将中止。";
constexpr char16_t kConfirmQuit[] = u"确定";

// Two group photos, a note named as a photo and a JPEG cut short inside its header.
std::expected<QString, QString> writeOgpBadInputFolder(const QString& root) {
  // writeOgpGroupPhotos creates the folder when missing, so it goes before the unreadable files.
  // The two pairs make the 4 rows and the 2 photos read that dropBadFolder expects; another number
  // of files here means other numbers there.
  const QString folder = QDir(root).filePath(QStringLiteral("坏照片"));
  if (auto photos = writeOgpGroupPhotos(folder, 2); !photos) return std::unexpected(photos.error());
  if (auto unreadable = writeUnreadablePhotos(folder); !unreadable) return std::unexpected(unreadable.error());
  return folder;
}

// Creates the project and reads it back, so the caller gets it as the repository returns it, id
// included. The task itself yields nothing, which is why the project leaves it through `stored`. A
// task that did not end well and an id that reads back nothing give different messages.
std::expected<OgpProject, QString> storeEmptyProject(std::chrono::milliseconds safety) {
  std::optional<OgpProject> stored;
  const auto done = runTaskToEnd(
      [&]() -> QCoro::Task<> {
        OgpProjectRepository projects(AppDatabase::instance());
        stored = co_await projects.getProject(co_await projects.createProject(true, QStringLiteral("导入检查")));
      },
      safety, QStringLiteral("storing the project"));
  if (!done) return std::unexpected(done.error());
  if (!stored) return std::unexpected(QStringLiteral("the new project cannot be read back"));
  return *stored;
}

// Null when no project page is visible. Callers look the page up again instead of keeping the
// pointer across steps, and the places that dereference the result at once count on a page being
// open.
OgpProjectDetailPage* shownPage(QWidget& window) {
  for (auto* page : window.findChildren<OgpProjectDetailPage*>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

OgpImportProgressDialog* shownProgress() { return shownWidget<OgpImportProgressDialog>(); }

// Also false when no page is shown or the page has no uncluster controller. A false therefore does
// not prove that an import ended well, and the waits for an end pair it with photosShown.
bool importing(QWidget& window) {
  OgpProjectDetailPage* page = shownPage(window);
  return page != nullptr && page->unclusterController() != nullptr && page->unclusterController()->isImporting();
}

// 0 stands for an empty project as well as for no open page.
std::size_t photoCount(QWidget& window) {
  OgpProjectDetailPage* page = shownPage(window);
  return page != nullptr && page->controller() != nullptr ? page->controller()->images().size() : 0;
}

// Every row of the progress list laid out below the one before, each as tall as its own contents, and as
// many of them shown whole in the list as fit.
std::optional<QString> garbledRows(const OgpImportImageList& list, int rows) {
  // Gives the first fault found, or nothing when the rows are in order. What the list says it
  // holds and what is visible in it are counted separately, and both must equal `rows`, which has
  // to be at least 1 because the last check uses it as an index.
  if (list.rowCount() != rows) return QStringLiteral("%1 rows listed of %2").arg(list.rowCount()).arg(rows);
  const QWidget* content = list.widget();
  std::vector<QWidget*> tiles;
  // Direct children only, or widgets nested inside a row would count as rows of their own.
  for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) tiles.push_back(child);
  }
  if (static_cast<int>(tiles.size()) != rows) return QStringLiteral("%1 rows shown of %2").arg(tiles.size()).arg(rows);
  // findChildren follows the object tree, not the screen. Sorted by their top edge, neighbours in
  // the vector are neighbours in the list, which the overlap check relies on.
  std::ranges::sort(tiles, {}, [](const QWidget* tile) { return tile->y(); });
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    // A row squeezed below its minimum size hint has its contents cut or drawn over each other,
    // even where the rows themselves do not overlap.
    if (tiles[k]->height() < tiles[k]->minimumSizeHint().height())
      return QStringLiteral("row %1 is %2 high, its contents need %3").arg(k).arg(tiles[k]->height()).arg(tiles[k]->minimumSizeHint().height());
    // QRect::bottom() is top + height - 1: after a row at 0 that is 50 high it gives 49, so a next
    // row at 49 or 50 passes and one at 48 is reported.
    if (k > 0 && tiles[k]->y() < tiles[k - 1]->geometry().bottom())
      return QStringLiteral("row %1 lies over row %2").arg(k).arg(k - 1);
  }
  const int visible = list.viewport()->height();
  // Four whole rows are enough: with 40 rows the row at index 3 must end inside the viewport, with
  // 2 rows the one at index 1. Row positions count from the top of the content, so the comparison
  // is meant for a list not yet scrolled.
  const int wanted = std::min(rows, 4);
  if (tiles[static_cast<std::size_t>(wanted - 1)]->geometry().bottom() > visible)
    return QStringLiteral("the list shows %1 pixels, row %2 ends at %3").arg(visible).arg(wanted - 1)
        .arg(tiles[static_cast<std::size_t>(wanted - 1)]->geometry().bottom());
  return std::nullopt;
}

// Bars stand in one place: the earlier ones go before the next drop.
std::expected<void, QString> barsGone(QWidget& window, std::chrono::milliseconds safety) {
  // Visibility decides, not existence, as a hidden bar may still hang in the object tree. With no
  // bar at all none_of is true and the wait ends at once.
  return waitUntil(
      [&] {
        const QList<InfoBar*> bars = window.findChildren<InfoBar*>();
        return std::ranges::none_of(bars, [](const InfoBar* bar) { return bar->isVisible(); });
      },
      safety, QStringLiteral("the earlier bars to go"));
}

// The page showing its photos again after an import.
bool photosShown(QWidget& window, std::size_t photos) {
  // The count alone would hold as soon as the photos are listed. The image and the finished fade
  // are asked for as well, so that a screen shot taken next shows the photo and not an empty or
  // half-faded preview.
  OgpProjectDetailPage* page = shownPage(window);
  return page != nullptr && photoCount(window) == photos && page->preview()->isVisible() &&
         !page->preview()->photoLayer()->image().isNull() && photosFadedIn(*page);
}

// Answers "暂不" whenever the page asks to switch the highlight on after an import, until `done`.
std::expected<void, QString> decliningHighlight(const std::function<bool()>& done, std::chrono::milliseconds safety,
                                                const QString& what) {
  // Each round waits for either a "暂不" that can be clicked or for `done`, then clicks and starts
  // over, since the state that `done` describes may come only after the answer. The limit `safety`
  // starts afresh with each round.
  for (;;) {
    QPointer<QAbstractButton> notNow;
    const auto waited = waitUntil(
        [&] {
          // While the button is shown `done` is not asked, so a success is not reported with the
          // question still over the page. An empty clickRefusal means that a click would reach the
          // button; until then the wait goes on. The QPointer turns null if the button is deleted
          // while events run.
          notNow = shownButton(QString::fromUtf16(kNotNow));
          return notNow != nullptr ? !clickRefusal(*notNow).has_value() : done();
        },
        safety, what);
    if (!waited) return waited;
    // No button at the end of a successful wait means that `done` ended it.
    if (!notNow) return {};
    if (auto answered = clickAsUser(*notNow); !answered) return answered;
  }
}

// A folder without photos may bring up nothing but a bar. The last argument of the wait gives a
// reason to stop early: a progress dialog showing up fails the step at once with its own message
// instead of running into the time limit.
std::expected<void, QString> dropEmptyFolder(QWidget& window, const QString& root, std::chrono::milliseconds safety,
                                             const OgpShoot& shoot) {
  const QString empty = QDir(root).filePath(QStringLiteral("空文件夹"));
  if (!QDir().mkpath(empty)) return std::unexpected(QStringLiteral("cannot create %1").arg(empty));
  if (!dropFolderOn(*shownPage(window)->dropTarget(), empty)) return std::unexpected(QStringLiteral("the page refused the empty folder"));
  const auto told = waitUntil([] { return shownInfoBar(QString::fromUtf16(kNoPhotos)) != nullptr; }, safety,
                              QStringLiteral("the bar \"%1\"").arg(QString::fromUtf16(kNoPhotos)),
                              [&]() -> std::optional<QString> {
                                if (shownProgress() != nullptr) return QStringLiteral("an empty folder opened the import dialog");
                                return std::nullopt;
                              });
  if (!told) return told;
  shoot(QStringLiteral("ogp_import_empty_folder"), window);
  return {};
}

// Drops four files of which two can be read, checks the dialog's rows while the import runs, then
// the bar and the page after it. The photo count is compared with a plain 2, so the step needs a
// page that has no photos yet.
std::expected<void, QString> dropBadFolder(QWidget& window, const QString& root, std::chrono::milliseconds safety,
                                           const OgpShoot& shoot) {
  const auto folder = writeOgpBadInputFolder(root);
  if (!folder) return std::unexpected(folder.error());
  if (auto gone = barsGone(window, safety); !gone) return gone;
  if (!dropFolderOn(*shownPage(window)->dropTarget(), *folder)) return std::unexpected(QStringLiteral("the page refused %1").arg(*folder));
  // Kept outside the wait so that the last fault seen in the rows can be added to the message when
  // the wait fails.
  std::optional<QString> garbled;
  const auto listed = waitUntil(
      [&] {
        OgpImportProgressDialog* dialog = shownProgress();
        garbled = dialog != nullptr ? garbledRows(*dialog->imageList(), 4) : QStringLiteral("no dialog");
        return !garbled;
      },
      safety, QStringLiteral("the progress dialog listing 4 rows one below the other"), [&]() -> std::optional<QString> {
        // Once the import is over the dialog will not list its rows any more, so waiting on would
        // only hide the cause behind a timeout.
        if (!importing(window)) return QStringLiteral("the import ended first: %1").arg(garbled.value_or(QString()));
        return std::nullopt;
      });
  if (!listed) return std::unexpected(listed.error() + u' ' + garbled.value_or(QString()));
  shoot(QStringLiteral("ogp_import_progress"), window);
  // The two readable photos can bring up the highlight question while the bar is on its way.
  // Answering it belongs to the same wait, or the question would stand over the screen shot and
  // the next step's clicks.
  const auto told = decliningHighlight(
      [&] { return !importing(window) && shownInfoBar(QString::fromUtf16(kUnreadable)) != nullptr && photosShown(window, 2); },
      safety, QStringLiteral("the bar \"%1\" over the photos read").arg(QString::fromUtf16(kUnreadable)));
  if (!told) return told;
  if (photoCount(window) != 2) return std::unexpected(QStringLiteral("the page lists %1 photos, not the 2 readable").arg(photoCount(window)));
  shoot(QStringLiteral("ogp_import_unreadable"), window);
  return {};
}

// A folder of photos enough to be still importing when the user has answered, dropped on the shown page:
// returns the progress dialog once it lists them one below the other.
std::expected<QPointer<OgpImportProgressDialog>, QString> startLongImport(QWidget& window, const QString& folder,
                                                                          std::chrono::milliseconds safety) {
  // The paths come back in order and kCancelledPhotos is above 0, so front() below exists and its
  // parent is the folder to drop.
  const auto photos = writeOgpGroupPhotos(folder, kCancelledPhotos);
  if (!photos) return std::unexpected(photos.error());
  if (shownPage(window) == nullptr) return std::unexpected(QStringLiteral("no project page to import into"));
  if (!dropFolderOn(*shownPage(window)->dropTarget(), QFileInfo(photos->front()).path()))
    return std::unexpected(QStringLiteral("the page refused the folder %1").arg(folder));
  std::optional<QString> garbled;
  const auto shown = waitUntil(
      [&] {
        garbled = shownProgress() != nullptr ? garbledRows(*shownProgress()->imageList(), kCancelledPhotos)
                                             : QStringLiteral("no dialog");
        return !garbled;
      },
      safety, QStringLiteral("the progress dialog with its rows one below the other"), [&]() -> std::optional<QString> {
        // Gives up only when dialog and import are both gone; while either is there, the rows may
        // still get their layout.
        if (shownProgress() == nullptr && !importing(window)) return QStringLiteral("the import ended first");
        return std::nullopt;
      });
  if (!shown) return std::unexpected(shown.error() + u' ' + garbled.value_or(QString()));
  // The app owns the dialog and may delete it while the caller runs the event loop; the QPointer
  // then reads as null instead of dangling.
  return QPointer<OgpImportProgressDialog>(shownProgress());
}

// Checks that closing the progress dialog asks first, that the confirmed dialog goes at once, and
// that none of the dropped photos stay: with 2 photos before and 40 dropped, the page must be back
// at 2.
std::expected<void, QString> cancelImport(QWidget& window, const QString& root, std::chrono::milliseconds safety,
                                          const OgpShoot& shoot) {
  const std::size_t before = photoCount(window);
  const auto started = startLongImport(window, QDir(root).filePath(QStringLiteral("取消")), safety);
  if (!started) return std::unexpected(started.error());
  QPointer<OgpImportProgressDialog> dialog = *started;
  if (auto closed = clickAsUser(*dialog->closeControl()); !closed) return closed;
  // The question is recognised by its confirming button, the one clicked next.
  const auto asked = waitUntil([] { return shownButton(QString::fromUtf16(kConfirmCancel)) != nullptr; }, safety,
                               QStringLiteral("the question \"取消导入\""));
  if (!asked) return asked;
  shoot(QStringLiteral("ogp_import_cancel_question"), window);
  if (auto confirmed = clickAsUserWhenFree(*shownButton(QString::fromUtf16(kConfirmCancel)), safety); !confirmed)
    return confirmed;
  // Counts turns, not time: processEvents handles what is pending and returns without waiting for
  // more, so a dialog that closes only with later progress of the import is still open after the
  // fifth turn. A dialog already deleted makes `dialog` null and counts as closed.
  for (int turn = 0; turn < kCloseTurns && dialog && dialog->isVisible(); ++turn) {
    QCoreApplication::processEvents();
  }
  if (dialog && dialog->isVisible())
    return std::unexpected(QStringLiteral("the progress dialog stayed open after \"确定取消\""));
  // The dialog going away does not mean that the import has stopped, so its end is waited for
  // separately. photosShown wants an image in the preview, which is why this step runs on a page
  // that already has photos.
  const auto ended = decliningHighlight([&] { return !importing(window) && photosShown(window, before); }, safety,
                                        QStringLiteral("the cancelled import to end"));
  if (!ended) return ended;
  if (photoCount(window) != before)
    return std::unexpected(QStringLiteral("the cancelled import left %1 photos, %2 before").arg(photoCount(window)).arg(before));
  shoot(QStringLiteral("ogp_import_cancelled"), window);
  return {};
}

// A photo of 40 megapixels, one flat colour: cheap to write, and no faces to find.
std::expected<QString, QString> writeLargePhoto(const QString& root) {
  // The photo gets a folder of its own because the whole folder is dropped, and importLargePhoto
  // expects exactly one photo more.
  const QString folder = QDir(root).filePath(QStringLiteral("大照片"));
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  const QString path = QDir(folder).filePath(QStringLiteral("大合影.jpg"));
  // Four bytes a pixel make about 160 MB. If that memory cannot be had the QImage is null, its
  // save returns false and the step ends with the message below.
  QImage photo(kLargePhotoSize, QImage::Format_RGB32);
  photo.fill(QColor(70, 110, 160));
  if (!photo.save(path, "JPEG", 80)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return path;
}

// The photo of that file name chosen in the strip with a click on its thumbnail, then shown.
std::expected<void, QString> chooseInStrip(QWidget& window, const QString& name, std::chrono::milliseconds safety) {
  OgpPhotoStrip& strip = *shownPage(window)->strip();
  // Searches anew at each call, because the tiles can change while a wait runs events and an
  // iterator kept from before would no longer hold.
  const auto find = [&] {
    const std::vector<OgpStripTile>& tiles = strip.stripModel().tiles();
    return std::ranges::find(tiles, name, [](const OgpStripTile& t) { return ogpStripFileName(t.photo.path); });
  };
  const auto listed = waitUntil([&] { return find() != strip.stripModel().tiles().end(); }, safety,
                                QStringLiteral("the strip listing %1").arg(name));
  if (!listed) return listed;
  const std::vector<OgpStripTile>& tiles = strip.stripModel().tiles();
  const auto tile = find();
  // A tile's position in the vector is its row in the model: the third tile has offset 2 and row
  // 2.
  const QModelIndex index = strip.model()->index(static_cast<int>(tile - tiles.begin()), 0);
  // Scrolling comes before visualRect, which depends on the scroll position; a thumbnail outside
  // the viewport could not be clicked.
  strip.scrollTo(index);
  // The centre of the thumbnail, not of the tile, so the click lands on the picture whatever else
  // the tile holds.
  const QPoint thumb = ogpStripTileGeometry(strip.visualRect(index), *tile).thumb.center();
  if (auto clicked = clickAsUserWhenFree(*strip.viewport(), safety, thumb); !clicked) return clicked;
  return waitUntil(
      [&] {
        OgpProjectDetailPage* page = shownPage(window);
        const OgpImageFaceOverlay& preview = *page->preview();
        // The path can name the new photo while the preview still draws the one before; equal keys
        // rule that out. The transform is waited for because importLargePhoto reads the view's
        // scale next.
        return ogpStripFileName(preview.inputs().image.path) == name &&
               preview.photoLayer()->shownKey() == preview.photoLayer()->key() &&
               !preview.photoLayer()->image().isNull() && photosFadedIn(preview) &&
               preview.viewport()->transform().has_value();
      },
      safety, QStringLiteral("%1 shown after a click on its thumbnail").arg(name));
}

// A 40-megapixel photo imports beside the others, and shown it fits the preview whole, its zoom read in the
// photo's own pixels.
std::expected<void, QString> importLargePhoto(QWidget& window, const QString& root, std::chrono::milliseconds safety,
                                              const OgpShoot& shoot) {
  // The photos of the steps before are still on the page, so success is one more than now: 3 when
  // there are 2.
  const std::size_t before = photoCount(window);
  const auto large = writeLargePhoto(root);
  if (!large) return std::unexpected(large.error());
  if (auto gone = barsGone(window, safety); !gone) return gone;
  if (!dropFolderOn(*shownPage(window)->dropTarget(), QFileInfo(*large).path()))
    return std::unexpected(QStringLiteral("the page refused the large photo"));
  // A success always ends with the highlight question, which the strip's click must not meet.
  QPointer<QAbstractButton> notNow;
  const auto asked = waitUntil(
      [&] {
        notNow = shownButton(QString::fromUtf16(kNotNow));
        // Here the question is required, unlike in decliningHighlight: the import must be over,
        // the photos shown and the button ready for a click, all in the same moment.
        return !importing(window) && photosShown(window, before + 1) && notNow && !clickRefusal(*notNow);
      },
      safety, QStringLiteral("the large photo imported, then the highlight question"));
  if (!asked) return asked;
  if (auto declined = clickAsUser(*notNow); !declined) return declined;
  // A click sent is not yet a question closed; the wait keeps chooseInStrip from clicking while it
  // is still up.
  if (auto gone = waitUntil([] { return shownButton(QString::fromUtf16(kNotNow)) == nullptr; }, safety,
                            QStringLiteral("the highlight question answered"));
      !gone)
    return gone;
  if (auto chosen = chooseInStrip(window, QFileInfo(*large).fileName(), safety); !chosen) return chosen;
  // The scale reaches the toolbar once the viewport has drawn its fit.
  OgpImageFaceOverlay& preview = *shownPage(window)->preview();
  // Holds the sizes measured last, so a failed wait can say by how much the photo missed.
  QString seen;
  const auto fitted = waitUntil(
      [&] {
        const QSizeF content = preview.previewContentSize();
        const QSize area = preview.viewport()->size();
        const double shown = preview.viewScale();
        // Converts the view's scale from preview pixels to photo pixels. For instance, a preview
        // content 1824 wide shown at 0.5 covers 912 pixels, and 912 / 7296 = 0.125 is the zoom the
        // label has to show, not 0.5.
        const QString zoom = ogpZoomLabelText(shown * content.width() / kLargePhotoSize.width());
        seen = QStringLiteral("shown %1 × %2 in a preview of %3 × %4, the zoom reading %5 for %6")
                   .arg(content.width() * shown).arg(content.height() * shown).arg(area.width()).arg(area.height())
                   .arg(preview.toolbar()->zoomLabel()->text(), zoom);
        // One pixel of slack on each side length takes up the rounding of the fit.
        return content.width() * shown <= area.width() + 1 && content.height() * shown <= area.height() + 1 &&
               preview.toolbar()->zoomLabel()->text() == zoom;
      },
      safety, QStringLiteral("the large photo fitted with the zoom of its own pixels"));
  if (!fitted) return std::unexpected(fitted.error() + QStringLiteral(": ") + seen);
  shoot(QStringLiteral("ogp_import_large_photo"), window);
  return {};
}

}  // namespace

std::expected<void, QString> captureOgpImportScreens(QWidget& window, const QString& folder,
                                                     std::chrono::milliseconds safety, const OgpShoot& shoot) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kOgpPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no best group photo button"));
  if (auto clicked = clickAsUserWhenFree(*rail, safety); !clicked) return clicked;
  OgpProjectPane* pane = nullptr;
  // Until the rail's click has switched panes, currentPane() may be another kind of pane, for
  // which qobject_cast gives null. After the wait `pane` is the visible one and is used to the end
  // of the run.
  const auto paneShown = waitUntil(
      [&] {
        pane = qobject_cast<OgpProjectPane*>(home->navPane()->currentPane());
        return pane != nullptr && pane->isVisible();
      },
      safety, QStringLiteral("the best group photo pane"));
  if (!paneShown) return paneShown;
  const auto project = storeEmptyProject(safety);
  if (!project) return std::unexpected(project.error());
  // The project was written straight to the database, so its page is asked for through the pane's
  // signal and not by a click on an entry in the pane.
  Q_EMIT pane->openProjectRequested(*project, {});
  const auto opened = waitUntil([&] { return shownPage(window) != nullptr; }, safety, QStringLiteral("the new project's page"));
  if (!opened) return opened;
  // The order is fixed by the photos left behind: the first step imports none, the second needs an
  // empty page and leaves 2, the third needs photos to come back to, and the fourth adds one. Each
  // step writes to a subfolder of its own, so a drop brings no photos of another step.
  for (const auto& step : {&dropEmptyFolder, &dropBadFolder, &cancelImport, &importLargePhoto}) {
    if (auto done = step(window, folder, safety, shoot); !done) return done;
  }
  if (auto closed = clickAsUserWhenFree(*shownPage(window)->topBar()->closeButton(), safety); !closed) return closed;
  return waitUntil([&] { return shownPage(window) == nullptr && pane->isVisible(); }, safety,
                   QStringLiteral("the pane again after the page closed"));
}

std::expected<void, QString> quitDuringImport(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const OgpShoot& shoot) {
  // Taken before the drop, as the last check needs it to tell a finished import from one cut off.
  const std::size_t before = photoCount(window);
  const auto started = startLongImport(window, QDir(folder).filePath(QStringLiteral("退出")), safety);
  if (!started) return std::unexpected(started.error());
  // Held as a QPointer because quitting may destroy the controller before it is asked again below.
  const QPointer<OgpUnclusterController> import = shownPage(window)->unclusterController();
  if (auto requested = requestCloseAsWindowManager(window); !requested) return requested;
  const auto asked = waitUntil([] { return shownLabel(QString::fromUtf16(kQuitQuestion)) != nullptr; }, safety,
                               QStringLiteral("the question \"确定要退出吗？\""));
  if (!asked) return asked;
  shoot(QStringLiteral("ogp_quit_during_import"), window);
  // The screen is shot before this check, so a question lacking the warning is still there to look
  // at.
  if (shownLabel(QString::fromUtf16(kQuitStopsTheImport)) == nullptr)
    return std::unexpected(QStringLiteral("the quit question does not say that the running import would stop"));
  QAbstractButton* confirm = shownButton(QString::fromUtf16(kConfirmQuit));
  if (confirm == nullptr) return std::unexpected(QStringLiteral("the quit question has no \"确定\""));
  if (auto confirmed = clickAsUserWhenFree(*confirm, safety); !confirmed) return confirmed;
  if (auto quit = waitForQuit(window, safety, QStringLiteral("the app quitting during an import")); !quit) return quit;
  // A controller that is still alive, idle, and on a page with all 40 photos added (3 before, 43
  // now) shows that the import ran to its end first. A controller already destroyed passes, as
  // does an import cut off part way.
  if (import && !import->isImporting() && photoCount(window) == before + kCancelledPhotos)
    return std::unexpected(QStringLiteral("the app quit only after the import had ended"));
  return {};
}
