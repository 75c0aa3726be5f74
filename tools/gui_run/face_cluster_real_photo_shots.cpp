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

// How many copies of each source the dropped folder holds.
constexpr int kCopiesPerSource = 4;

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
  for (const QString& source : sources) {
    const QImage photo(source);
    if (photo.isNull()) return std::unexpected(QStringLiteral("cannot read %1: run scripts/setup.sh").arg(source));
    const QString base = QFileInfo(source).completeBaseName();
    const std::array<std::pair<QString, QImage>, kCopiesPerSource> copies{{
        {QString(), photo},
        {QStringLiteral("_镜像"), photo.mirrored(true, false)},
        {QStringLiteral("_半尺寸"), photo.scaled(photo.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
        {QStringLiteral("_暗"), darkened(photo)},
    }};
    for (const auto& [suffix, copy] : copies) {
      if (!copy.save(folder.filePath(base + suffix + QStringLiteral(".jpg")), "JPEG", 92))
        return std::unexpected(QStringLiteral("cannot write the copies of %1").arg(source));
    }
  }
  return folder.path();
}

QPushButton* shownButton(QWidget& window, const QString& text) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == text && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

std::expected<void, QString> clickButton(QWidget& window, const QString& text, std::chrono::milliseconds safety) {
  QPushButton* button = nullptr;
  const auto shown = waitUntil([&] { return (button = shownButton(window, text)) != nullptr; }, safety,
                               QStringLiteral("the button \"%1\"").arg(text));
  if (!shown) return shown;
  return clickAsUserWhenFree(*button, safety);
}

}  // namespace

QStringList realPhotoSources(const QString& sourceDir) {
  const QString skimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  const QString facedetect = QDir(sourceDir).filePath(QStringLiteral(".deps/photos/"));
  return {skimage + QStringLiteral("astronaut.png"), skimage + QStringLiteral("camera.png"),
          facedetect + QStringLiteral("grace_hopper_512x512.jpg"),
          facedetect + QStringLiteral("640px-IceBlockNearJoekullsarlon.jpg")};
}

std::expected<void, QString> captureRealPhotoClustering(QWidget& window, const QString& folder,
                                                        const QStringList& sources,
                                                        std::vector<std::int64_t> personPhotos,
                                                        std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kFaceClusterPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no face-clustering button"));
  if (auto clicked = clickAsUserWhenFree(*rail, safety); !clicked) return clicked;
  FaceClusterPane* pane = nullptr;
  const auto paneShown = waitUntil(
      [&] {
        pane = qobject_cast<FaceClusterPane*>(home->navPane()->currentPane());
        return pane != nullptr && pane->isVisible();
      },
      safety, QStringLiteral("the face-clustering pane"));
  if (!paneShown) return paneShown;
  const auto photos = writeRealPhotoFolder(folder, sources);
  if (!photos) return std::unexpected(photos.error());
  const auto project = storeEmptyProject(QStringLiteral("真实照片"), safety);
  if (!project) return std::unexpected(project.error());
  Q_EMIT pane->openProjectRequested(*project, {});
  const auto opened = waitUntil([&] { return shownUnclusterView(window) != nullptr; }, safety,
                                QStringLiteral("the new project's photo view"));
  if (!opened) return opened;
  if (!dropFolderOn(*shownUnclusterView(window)->dropTarget(), *photos))
    return std::unexpected(QStringLiteral("the view refused %1").arg(*photos));
  const qsizetype count = sources.size() * kCopiesPerSource;
  const auto imported = waitUntil(
      [&] {
        UnclusterView* view = shownUnclusterView(window);
        return view != nullptr && photosSettled(*view, count);
      },
      safety, QStringLiteral("the %1 dropped photos").arg(count));
  if (!imported) return imported;
  // The photos fade in and the title bar settles after the import: the start is clicked on a still screen.
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("the imported photos")); !still)
    return std::unexpected(still.error());
  shoot(QStringLiteral("face_cluster_real_photos_imported"), window);
  if (auto start = clickButton(window, QStringLiteral("开始分片"), safety); !start) return start;
  if (auto confirm = clickButton(window, QStringLiteral("立即分片"), safety); !confirm) return confirm;
  const auto clustered = waitUntil([&] { return shownClusteredViewLoaded(window) != nullptr; }, safety,
                                   QStringLiteral("the clustered view"));
  if (!clustered) return clustered;
  // The finished run's dialog, when it stays, is closed as a user closes it.
  if (QPushButton* ok = shownButton(window, QStringLiteral("好的")); ok != nullptr) {
    if (auto closed = clickAsUserWhenFree(*ok, safety); !closed) return closed;
  }
  ClusteredView* view = nullptr;
  const auto settled = waitUntil([&] { return (view = shownClusteredViewLoaded(window)) != nullptr; }, safety,
                                 QStringLiteral("the clustered view's photos"));
  if (!settled) return settled;
  shoot(QStringLiteral("face_cluster_real_photos_clustered"), window);
  std::vector<std::int64_t> shown;
  for (const ClusterModel& person : view->controller()->clusters()) shown.push_back(person.imageCount);
  std::ranges::sort(shown, std::greater<>());
  std::ranges::sort(personPhotos, std::greater<>());
  if (shown != personPhotos) {
    QStringList counts;
    for (const std::int64_t photos : shown) counts << QString::number(photos);
    return std::unexpected(QStringLiteral("the clustered view shows %1 persons with %2 photos")
                               .arg(shown.size())
                               .arg(counts.join(QStringLiteral(", "))));
  }
  return closeProjectPage(window, safety);
}
