/*
 * Takes the app through folder imports that go wrong and through the end of a clustering run, with
 * a picture of each. The inputs are written first, then an empty project is stored and opened
 * through the pane's own signal, and the two drops and the progress dialog follow on that one
 * project page. The page has to stay open until the last picture, since the drops look up its
 * photo view and the dialog opens over it. Widgets are looked up again after waits, because the
 * event loop may have replaced or deleted them.
 */
#include "face_cluster_import_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QImage>
#include <QPushButton>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/service/fc_unreadable_photos.h"
#include "data/app_database.h"
#include "face_cluster/data/project_repository.h"
#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"
#include "face_cluster/page/fc_project_detail_page.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "face_cluster/page/view/uncluster_view.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "unreadable_photos.h"
#include "user_input.h"
#include "utils/event_bus.h"

namespace {

constexpr int kShotPhotoSide = 640;
// Writes a plain JPEG of 640 by 640 * 3 / 4 = 480 pixels in one colour.
std::expected<void, QString> writePhoto(const QString& path, const QColor& colour) {
  QImage photo(kShotPhotoSide, kShotPhotoSide * 3 / 4, QImage::Format_RGB32);
  photo.fill(colour);
  if (!photo.save(path, "JPEG", 90)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return {};
}

// Two photos, a note named as a photo and a photo cut short inside its header.
std::expected<QString, QString> writeFcBadInputFolder(const QString& root) {
  const QDir folder(QDir(root).filePath(QStringLiteral("坏照片")));
  if (!QDir().mkpath(folder.path())) return std::unexpected(QStringLiteral("cannot create %1").arg(folder.path()));
  for (const auto& [name, colour] : {std::pair{"照片_1.jpg", QColor(90, 140, 200)}, std::pair{"照片_2.jpg", QColor(200, 150, 90)}}) {
    if (auto written = writePhoto(folder.filePath(QString::fromUtf8(name)), colour); !written) return std::unexpected(written.error());
  }
  // Adds the two unreadable files to the two good photos; the caller's counts of 4 photos and 2
  // unreadable ones rest on this.
  if (auto unreadable = writeUnreadablePhotos(folder.path()); !unreadable) return std::unexpected(unreadable.error());
  return folder.path();
}

// The bar with this content, once it has faded in fully.
InfoBarEntry* fullyShownBar(QWidget& window, const QString& content) {
  for (InfoBar* bar : window.findChildren<InfoBar*>()) {
    auto* entry = qobject_cast<InfoBarEntry*>(bar->parentWidget());
    // The same text may still stand on a bar that is closing or hidden; such a bar is passed over
    // and the search goes on.
    if (bar->content() != content || entry == nullptr || entry->isClosing() || entry->isBarHidden()) continue;
    // The opacity is read as a property by name. Without an effect, or with one that lacks the
    // property, the bar does not count as shown; at 0.6 it is still fading in.
    if (entry->graphicsEffect() != nullptr && entry->graphicsEffect()->property("opacity").toDouble() >= 1) return entry;
  }
  return nullptr;
}

// Drops `folder` on the photo view and takes the picture once the bar with `barText` is fully
// shown. `photos` is the count the view has to settle at; 0 skips that test, for a drop that
// brings no photos.
std::expected<void, QString> shootDrop(QWidget& window, const QString& folder, const QString& barText, qsizetype photos,
                                       const QString& name, std::chrono::milliseconds safety,
                                       const FaceClusterShoot& shoot) {
  // Bars stand in one place: the app's earlier ones go first.
  const auto clear = waitUntil(
      [&] {
        // The bars are collected anew at each check, since closed ones may be deleted meanwhile.
        // With no bars at all the condition holds at once.
        const QList<InfoBar*> bars = window.findChildren<InfoBar*>();
        return std::ranges::none_of(bars, [](const InfoBar* bar) { return bar->isVisible(); });
      },
      safety, QStringLiteral("the earlier bars to go"));
  if (!clear) return clear;
  // Fetched only after the wait, so the pointer is not carried across a run of the event loop.
  UnclusterView* view = shownUnclusterView(window);
  if (view == nullptr) return std::unexpected(QStringLiteral("no photo view to drop %1 on").arg(folder));
  if (!dropFolderOn(*view->dropTarget(), folder)) return std::unexpected(QStringLiteral("the view refused %1").arg(folder));
  const auto told = waitUntil(
      [&] {
        UnclusterView* shown = shownUnclusterView(window);
        // Both have to hold in the same check: if the bar goes before the photos have settled, the
        // wait does not end on its earlier appearance.
        return fullyShownBar(window, barText) != nullptr && shown != nullptr &&
               (photos == 0 || photosSettled(*shown, photos));
      },
      safety, QStringLiteral("the bar \"%1\"").arg(barText));
  if (!told) return told;
  shoot(name, window);
  return {};
}

// The dialog as a clustering run leaves it once its result is stored (the run then reloads the page).
std::expected<void, QString> shootFinishedProgress(QWidget& window, std::int64_t projectId,
                                                   std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  FcProjectDetailPage* page = shownProjectPage(window);
  if (page == nullptr) return std::unexpected(QStringLiteral("no project page for the progress dialog"));
  // `open` takes over the ownership, so a plain pointer is kept beforehand to search the dialog
  // for its button.
  auto owned = std::make_unique<ClusterProgressDialog>(projectId, FcProgressJobControlLookup{}, bus());
  ClusterProgressDialog* dialog = owned.get();
  if (FcEventProgressDialog::open(page, std::move(owned)) == nullptr)
    return std::unexpected(QStringLiteral("the progress dialog did not open"));
  // Sent only after the dialog is open, and with the project id the dialog was built for. No
  // clustering runs here; the event alone brings the dialog to its finished state.
  bus().emit(QString::fromLatin1(fc_events::kClusterProgress),
             QVariant::fromValue(FcClusterProgressEvent{projectId, 1, QStringLiteral("完成！"), true, true}));
  QPushButton* close = nullptr;
  const auto finished = waitUntil(
      [&] {
        // The button counts only when it is visible, so a hidden one does not end the wait early.
        for (QPushButton* button : dialog->body()->actionArea()->findChildren<QPushButton*>()) {
          if (button->text() == QStringLiteral("好的") && button->isVisible()) close = button;
        }
        return close != nullptr;
      },
      safety, QStringLiteral("the finished progress dialog"));
  if (!finished) return finished;
  shoot(QStringLiteral("face_cluster_progress_finished"), window);
  // The click on the button dismisses the dialog, as a user would, before the caller closes the
  // project page.
  return clickAsUserWhenFree(*close, safety);
}

}  // namespace

std::expected<void, QString> captureFaceClusterImportScreens(QWidget& window, const QString& folder,
                                                             std::chrono::milliseconds safety,
                                                             const FaceClusterShoot& shoot) {
  auto* home = window.findChild<AppHomeFrame*>();
  // The cast gives null both for no current pane and for a pane of another kind, so the one test
  // below covers all these cases.
  auto* pane = home != nullptr && home->navPane() != nullptr ? qobject_cast<FaceClusterPane*>(home->navPane()->currentPane())
                                                             : nullptr;
  if (pane == nullptr || !pane->isVisible()) return std::unexpected(QStringLiteral("no face-clustering pane to start from"));
  const QString empty = QDir(folder).filePath(QStringLiteral("空文件夹"));
  if (!QDir().mkpath(empty)) return std::unexpected(QStringLiteral("cannot create %1").arg(empty));
  const auto bad = writeFcBadInputFolder(folder);
  if (!bad) return std::unexpected(bad.error());
  // The project is stored directly and not through the window; the pane's signal below then opens
  // it.
  const auto project = storeEmptyProject(QStringLiteral("导入检查"), safety);
  if (!project) return std::unexpected(project.error());

  Q_EMIT pane->openProjectRequested(*project, {});
  const auto opened = waitUntil([&] { return shownUnclusterView(window) != nullptr; }, safety,
                                QStringLiteral("the new project's photo view"));
  if (!opened) return opened;
  // The empty folder comes first: it adds no photos, so the count for the next drop starts from an
  // empty project.
  if (auto shot = shootDrop(window, empty, fcNoImportablePhotosMessage(), 0, QStringLiteral("face_cluster_import_empty_folder"),
                            safety, shoot);
      !shot)
    return shot;
  // The folder holds 2 good and 2 unreadable files: the bar speaks of 2, while the view has to
  // settle at all 4.
  if (auto shot = shootDrop(window, *bad, fcUnreadablePhotosMessage(2), 4, QStringLiteral("face_cluster_import_unreadable"),
                            safety, shoot);
      !shot)
    return shot;
  if (auto shot = shootFinishedProgress(window, project->id, safety, shoot); !shot) return shot;
  return closeProjectPage(window, safety);
}
