/*
 * Drives one clustering run from a dropped folder of photos to a checked result.
 * captureRealPhotoClustering writes the folder, lets clusterPhotoFolder take the window through
 * import, start and finish, compares the persons shown with the expected counts, and closes the
 * project page. Errors travel up as text in std::expected, and the first one ends the run at the
 * step where it arose. The steps depend on the screen the one before them left, so each waits for
 * its screen before it acts, and `safety` is handed to each wait afresh rather than shared out
 * between them.
 */
#include "face_cluster_real_photo_shots.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/page/fc_project_detail_page.h"
#include "face_cluster/page/pane/face_cluster_home_pane.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/uncluster_view.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "still_screen.h"
#include "user_input.h"

namespace {

// How many copies of each source the dropped folder holds, and how their names end.
constexpr int kCopiesPerSource = 4;
// Entry i names the image at index i of `copies` in writePhotoCopies, so both lists must keep the
// same order. The first suffix is empty: base "camera" gives camera.jpg, then camera_镜像.jpg and so
// on.
const std::array<QString, kCopiesPerSource> kCopySuffixes{QString(), QStringLiteral("_镜像"), QStringLiteral("_半尺寸"),
                                                          QStringLiteral("_暗")};

// Halves each colour byte, rounding up: 255 becomes 128, 1 stays 1 and 0 stays 0. The conversion
// to three bytes a pixel is what makes the inner loop's width * 3 right; it also stops short of
// the padding that may end a scan line. The caller's photo is left as it was, since scanLine
// detaches the copy.
QImage darkened(const QImage& photo) {
  QImage dark = photo.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < dark.height(); ++y) {
    uchar* line = dark.scanLine(y);
    for (int x = 0; x < dark.width() * 3; ++x) line[x] = static_cast<uchar>((line[x] + 1) / 2);
  }
  return dark;
}

// Each source as it is, mirrored, at half its size and at half its brightness.
std::expected<QString, QString> writeRealPhotoFolder(const QString& root, const QStringList& sources) {
  const QDir folder(QDir(root).filePath(QStringLiteral("真实照片")));
  if (!QDir().mkpath(folder.path())) return std::unexpected(QStringLiteral("cannot create %1").arg(folder.path()));
  // The copies are named by the source's file name without its last extension, so the sources need
  // different base names. Two files called a.png and a.jpg would write the same four names, and
  // the import would then wait for more photos than the folder holds.
  for (const QString& source : sources) {
    const QImage photo(source);
    if (photo.isNull()) return std::unexpected(QStringLiteral("cannot read %1: run scripts/setup.sh").arg(source));
    if (auto written = writePhotoCopies(folder, QFileInfo(source).completeBaseName(), photo); !written)
      return std::unexpected(written.error());
  }
  return folder.path();
}

// Matches the whole text exactly and returns the first fitting button among the window's
// descendants. A hidden or disabled button counts as absent, which lets callers poll this until a
// button becomes usable.
QPushButton* shownButton(QWidget& window, const QString& text) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == text && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

}  // namespace

std::expected<void, QString> clickShownButton(QWidget& window, const QString& text, std::chrono::milliseconds safety) {
  QPushButton* button = nullptr;
  // The predicate stores the button it found, so `button` is set once the wait succeeds and needs
  // no second search.
  const auto shown = waitUntil([&] { return (button = shownButton(window, text)) != nullptr; }, safety,
                               QStringLiteral("the button \"%1\"").arg(text));
  if (!shown) return shown;
  return clickAsUserWhenFree(*button, safety);
}

QStringList photoCopyNames(const QString& base) {
  QStringList names;
  for (const QString& suffix : kCopySuffixes) names << base + suffix + QStringLiteral(".jpg");
  return names;
}

std::expected<void, QString> writePhotoCopies(const QDir& folder, const QString& base, const QImage& photo) {
  const QStringList names = photoCopyNames(base);
  // The half-size copy rounds each side to the nearest pixel: 512x512 becomes 256x256, and a side
  // of 427 becomes 214. The constant fixes the array's size, but a missing entry would compile as
  // a null image, whose save fails below.
  const std::array<QImage, kCopiesPerSource> copies{
      photo, photo.mirrored(true, false),
      photo.scaled(photo.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), darkened(photo)};
  for (int i = 0; i < kCopiesPerSource; ++i) {
    if (!copies[static_cast<std::size_t>(i)].save(folder.filePath(names[i]), "JPEG", 92))
      return std::unexpected(QStringLiteral("cannot write the copies of %1").arg(base));
  }
  return {};
}

QStringList realPhotoSources(const QString& sourceDir) {
  const QString skimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  // The trailing slash is kept by filePath, so the file names can simply be appended.
  const QString facedetect = QDir(sourceDir).filePath(QStringLiteral(".deps/photos/"));
  return {skimage + QStringLiteral("astronaut.png"), skimage + QStringLiteral("camera.png"),
          facedetect + QStringLiteral("grace_hopper_512x512.jpg"),
          facedetect + QStringLiteral("640px-IceBlockNearJoekullsarlon.jpg")};
}

// Needs the home frame in the window with its navigation pane. `count` must be the exact number of
// photos the view will list, since the import wait ends on equality, not on "at least". On success
// the project page is left open for the caller to inspect and close; the returned view belongs to
// that page and must not be used after closing it.
std::expected<ClusteredView*, QString> clusterPhotoFolder(QWidget& window, const QString& projectName,
                                                          const QString& photos, qsizetype count,
                                                          std::chrono::milliseconds safety, const QString& shotPrefix,
                                                          const FaceClusterShoot& shoot) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kFaceClusterPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no face-clustering button"));
  if (auto clicked = clickAsUserWhenFree(*rail, safety); !clicked) return std::unexpected(clicked.error());
  FaceClusterPane* pane = nullptr;
  const auto paneShown = waitUntil(
      [&] {
        pane = qobject_cast<FaceClusterPane*>(home->navPane()->currentPane());
        return pane != nullptr && pane->isVisible();
      },
      safety, QStringLiteral("the face-clustering pane"));
  if (!paneShown) return std::unexpected(paneShown.error());
  const auto project = storeEmptyProject(projectName, safety);
  if (!project) return std::unexpected(project.error());
  // The project was stored with the pane already up, so the run does not look for its card in the
  // list; it asks the pane directly to open the project it has just read back.
  Q_EMIT pane->openProjectRequested(*project, {});
  const auto opened = waitUntil([&] { return shownUnclusterView(window) != nullptr; }, safety,
                                QStringLiteral("the new project's photo view"));
  if (!opened) return std::unexpected(opened.error());
  if (!dropFolderOn(*shownUnclusterView(window)->dropTarget(), photos))
    return std::unexpected(QStringLiteral("the view refused %1").arg(photos));
  const auto imported = waitUntil(
      [&] {
        // Looked up anew on each poll, so that no pointer to a view is kept while the event loop
        // runs and may replace it.
        UnclusterView* view = shownUnclusterView(window);
        return view != nullptr && photosSettled(*view, count);
      },
      safety, QStringLiteral("the %1 dropped photos").arg(count));
  if (!imported) return std::unexpected(imported.error());
  // The photos fade in and the title bar settles after the import: the start is clicked on a still screen.
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("the imported photos")); !still)
    return std::unexpected(still.error());
  shoot(shotPrefix + QStringLiteral("_imported"), window);
  if (auto start = clickShownButton(window, QStringLiteral("开始分片"), safety); !start) return std::unexpected(start.error());
  if (auto confirm = clickShownButton(window, QStringLiteral("立即分片"), safety); !confirm)
    return std::unexpected(confirm.error());
  const auto clustered = waitUntil([&] { return shownClusteredViewLoaded(window) != nullptr; }, safety,
                                   QStringLiteral("the clustered view"));
  if (!clustered) return std::unexpected(clustered.error());
  // The finished run's dialog, when it stays, is closed as a user closes it.
  if (QPushButton* ok = shownButton(window, QStringLiteral("好的")); ok != nullptr) {
    if (auto closed = clickAsUserWhenFree(*ok, safety); !closed) return std::unexpected(closed.error());
  }
  ClusteredView* view = nullptr;
  // Asked for again after the dialog step, so that the view that is shot and returned is one that
  // is loaded now, not one seen before the click.
  const auto settled = waitUntil([&] { return (view = shownClusteredViewLoaded(window)) != nullptr; }, safety,
                                 QStringLiteral("the clustered view's photos"));
  if (!settled) return std::unexpected(settled.error());
  shoot(shotPrefix + QStringLiteral("_clustered"), window);
  return view;
}

// Sorting both lists the same way makes the comparison ignore order but not repeats: {4, 8}
// matches {8, 4}, while {4, 4} does not match {4}. `personPhotos` is taken by value because it is
// sorted here. The view must have a controller, which shownClusteredViewLoaded has checked for the
// views it returns.
std::expected<void, QString> expectPersonPhotoCounts(const ClusteredView& view, std::vector<std::int64_t> personPhotos) {
  std::vector<std::int64_t> shown;
  for (const ClusterModel& person : view.controller()->clusters()) shown.push_back(person.imageCount);
  std::ranges::sort(shown, std::greater<>());
  std::ranges::sort(personPhotos, std::greater<>());
  if (shown == personPhotos) return {};
  QStringList counts;
  for (const std::int64_t photos : shown) counts << QString::number(photos);
  return std::unexpected(QStringLiteral("the clustered view shows %1 persons with %2 photos")
                             .arg(shown.size())
                             .arg(counts.join(QStringLiteral(", "))));
}

std::expected<void, QString> captureRealPhotoClustering(QWidget& window, const QString& folder,
                                                        const QStringList& sources,
                                                        std::vector<std::int64_t> personPhotos,
                                                        std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  const auto photos = writeRealPhotoFolder(folder, sources);
  if (!photos) return std::unexpected(photos.error());
  // Four sources make 4 * 4 = 16 photos to wait for.
  const auto view = clusterPhotoFolder(window, QStringLiteral("真实照片"), *photos, sources.size() * kCopiesPerSource,
                                       safety, QStringLiteral("face_cluster_real_photos"), shoot);
  if (!view) return std::unexpected(view.error());
  // A failed count returns before the page is closed, so the project page is still open then.
  if (auto counted = expectPersonPhotoCounts(**view, std::move(personPhotos)); !counted) return counted;
  return closeProjectPage(window, safety);
}
