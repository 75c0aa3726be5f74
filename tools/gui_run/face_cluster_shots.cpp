/*
 * Shoots the clustering pane and a clustered project without running the engine, and supplies the
 * lookups and waits that other captures build on. Photos are drawn, a matching result is made up
 * from the same tables and stored through the repositories, and the real window is then driven to
 * show it. Database work runs as coroutines while waitUntil turns the event loop. The lookups
 * return null until their screen is ready, so they double as wait conditions; callers poll them
 * instead of keeping pointers to pages that may go away.
 */
#include "face_cluster_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QVariant>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/controller/fc_project_controller.h"
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "face_cluster/data/target_person_repository.h"
#include "event_loop_wait.h"
#include "shown_widgets.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/window/title_bar.h"
#include "page/component/window/window_buttons.h"
#include "page/component/window/window_button.h"
#include "face_cluster/page/fc_project_detail_page.h"
#include "face_cluster/page/pane/face_cluster_home_pane.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/uncluster_view.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "user_input.h"

namespace {

// The face boxes below are in pixels of this size, and the same size is stored with the image
// rows, so a change here must keep the boxes inside it. The widest reach is the second person's
// hair, to x = 560 + 200 + 14 = 774.
constexpr int kPhotoWidth = 960;
constexpr int kPhotoHeight = 720;

// One drawn person: where the face sits on the photo and its colours.
struct DrawnFace {
  QRectF box;
  QColor skin;
  QColor hair;
};

// The boxes leave room for both persons on one photo: with 14 pixels of hair at each side the
// first ends at x = 534 and the second starts at 546. The index in this array is the person number
// used in kPhotoPersons.
const std::array<DrawnFace, 2> kPersons{
    DrawnFace{QRectF(300, 180, 220, 280), QColor(236, 196, 160), QColor(60, 40, 30)},
    DrawnFace{QRectF(560, 200, 200, 260), QColor(210, 160, 120), QColor(20, 20, 20)},
};

// Which persons stand on each generated photo.
const std::vector<std::vector<int>> kPhotoPersons{{0}, {0, 1}, {1}, {0, 1}, {0}};

// Paint order matters: the hair goes first and the skin covers its lower part, leaving a rim on
// top. For the first person the hair spans y 156 to 320 and the face 180 to 460, with eyes at y =
// 180 + 112 = 292 and the mouth at 180 + 210 = 390. The last two numbers of the eye and mouth
// ellipses are radii, and do not scale with the box.
void drawFace(QPainter& painter, const DrawnFace& face) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(face.hair);
  painter.drawEllipse(face.box.adjusted(-14, -24, 14, -face.box.height() / 2));
  painter.setBrush(face.skin);
  painter.drawEllipse(face.box);
  painter.setBrush(QColor(40, 40, 40));
  const QPointF centre = face.box.center();
  const qreal eyeDx = face.box.width() * 0.2;
  const qreal eyeY = face.box.top() + face.box.height() * 0.4;
  painter.drawEllipse(QPointF(centre.x() - eyeDx, eyeY), 10, 7);
  painter.drawEllipse(QPointF(centre.x() + eyeDx, eyeY), 10, 7);
  painter.setBrush(QColor(170, 60, 60));
  painter.drawEllipse(QPointF(centre.x(), face.box.top() + face.box.height() * 0.75), 28, 10);
}

std::expected<QStringList, QString> writePhotos(const QString& folder) {
  QStringList paths;
  for (std::size_t index = 0; index < kPhotoPersons.size(); ++index) {
    QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    // Gives each photo its own background: the hues are 0, 55, 110, 165 and 220.
    photo.fill(QColor::fromHsv(static_cast<int>(index) * 55 % 360, 60, 200));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int person : kPhotoPersons[index]) drawFace(painter, kPersons.at(static_cast<std::size_t>(person)));
    // Painting must be finished before the image is saved, and the painter would otherwise stay
    // active until the end of the loop body.
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("合影_%1.jpg").arg(index + 1));
    if (!photo.save(path, "JPEG", 90)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    paths.append(path);
  }
  return paths;
}

// The engine's answer as a clustering run would have stored it: one person per drawn person.
void describeResult(const QStringList& paths, std::vector<bridge::ImageFaceResult>& images,
                    std::vector<bridge::FaceCluster>& clusters) {
  // Face numbers run on across photos instead of restarting on each. With the table above, the
  // first person gets faces 0, 1, 4 and 6 and the second 2, 3 and 5. The numbers follow the order
  // in which faces are added to `images`, so both must be filled in the same loop.
  std::array<std::vector<uint64_t>, kPersons.size()> facesOf;
  uint64_t faceIndex = 0;
  for (qsizetype index = 0; index < paths.size(); ++index) {
    bridge::ImageFaceResult image;
    image.image_path = paths[index].toStdString();
    // Pairs the path with the table row at the same index, so `paths` must be in the order
    // writePhotos made them and no longer than the table.
    for (int person : kPhotoPersons[static_cast<std::size_t>(index)]) {
      const QRectF box = kPersons.at(static_cast<std::size_t>(person)).box;
      bridge::FaceDetection face;
      face.box = {static_cast<float>(box.x()), static_cast<float>(box.y()), static_cast<float>(box.width()),
                  static_cast<float>(box.height())};
      face.score = 0.95f;
      image.faces.push_back(face);
      // Faces of one person get equal vectors and the two persons differ in the first value: {0,
      // 1, 0.5} and {1, 1, 0.5}.
      image.embeddings.push_back({static_cast<float>(person), 1.0f, 0.5f});
      facesOf.at(static_cast<std::size_t>(person)).push_back(faceIndex++);
    }
    images.push_back(std::move(image));
  }
  for (std::size_t person = 0; person < facesOf.size(); ++person) {
    const std::vector<uint64_t>& faces = facesOf[person];
    // front() needs a face, so each person in kPersons must stand on at least one photo of
    // kPhotoPersons.
    clusters.push_back({person, faces, faces.front(), faces.size(), false, false, std::nullopt});
  }
}

// `paths` is taken by value so that the coroutine owns it across its suspensions. The project
// comes first because the later inserts need its id. A project that cannot be read back is
// reported by an exception, which storeProject turns into its error text.
QCoro::Task<Project> storeClusteredProject(QStringList paths) {
  ProjectRepository projects(AppDatabase::instance());
  ImageRepository images(AppDatabase::instance());
  ClusterRepository clusters(AppDatabase::instance());
  const std::int64_t projectId = co_await projects.createProject(QStringLiteral("毕业合影"), std::nullopt);
  std::vector<FcImageInsertEntry> entries;
  for (const QString& path : paths) entries.push_back({path, kPhotoWidth, kPhotoHeight, QFileInfo(path).size()});
  co_await images.batchInsertImages(std::move(entries), projectId);
  std::vector<bridge::ImageFaceResult> results;
  std::vector<bridge::FaceCluster> persons;
  describeResult(paths, results, persons);
  // The first photo's person as a target person, so that the page offers its target-person list too.
  TargetPersonRepository targets(AppDatabase::instance());
  const QString reference = paths.front();
  std::vector<TargetPersonImageInsertData> referencePhotos{
      {reference, kPhotoWidth, kPhotoHeight, QFileInfo(reference).size()}};
  auto insertingReferences = targets.batchInsertTargetPersonImages(std::move(referencePhotos), projectId);
  QHash<QString, std::int64_t> referenceIds = co_await insertingReferences;
  // Copied here, before `results` is moved away below. The first photo shows one person, so its
  // result holds a single face, and the hand-written cluster on the next line names face 0 with a
  // count of 1. Putting a second person on the first photo would call for a change there too.
  std::vector<bridge::ImageFaceResult> referenceFaces{results.front()};
  std::vector<bridge::FaceCluster> targetPersons{{0, {0}, 0, 1, false, false, std::nullopt}};
  auto savingTargets = targets.saveTargetPersonClusterResult(std::move(targetPersons), std::move(referenceFaces),
                                                            std::move(referenceIds), projectId);
  co_await savingTargets;
  co_await clusters.saveClusterResult(std::move(persons), std::move(results), projectId);
  co_await projects.updateProjectStats(projectId);
  // Read after the statistics update, so that the Project handed to the page is not the row as it
  // was first created.
  const std::optional<Project> project = co_await projects.getProject(projectId);
  if (!project) throw std::runtime_error("the stored project cannot be read back");
  co_return *project;
}

// Runs the task to its end on the event loop.
std::expected<Project, QString> storeProject(const QStringList& paths, std::chrono::milliseconds safety) {
  // One of these two is set when the coroutine ends, and the wait below watches both. Without the
  // catch, an exception would stay inside the task and the wait would run to its time limit
  // instead of reporting the cause.
  std::optional<Project> stored;
  std::optional<QString> failure;
  // The closure is kept in a named variable because the coroutine reads its captures through it
  // after each suspension; calling a temporary lambda would leave them dangling.
  auto store = [&]() -> QCoro::Task<> {
    try {
      stored = co_await storeClusteredProject(paths);
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    }
  };
  QCoro::Task<> storing = store();
  const auto done = waitUntil([&] { return stored || failure; }, safety, QStringLiteral("the stored project"));
  if (!done) return std::unexpected(done.error());
  if (failure) return std::unexpected(QStringLiteral("storing the project failed: %1").arg(*failure));
  return *stored;
}

FaceClusterPane* shownPane(const CustomAppNavPane& nav) {
  return qobject_cast<FaceClusterPane*>(nav.currentPane());
}

}  // namespace

// Hidden pages are passed over, since a closed page can remain a child of the window until its
// deferred deletion. Null means that no project page is on screen.
FcProjectDetailPage* shownProjectPage(QWidget& window) {
  for (auto* page : window.findChildren<FcProjectDetailPage*>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

// Succeeds once three things hold in turn: the page is out of sight with the pane visible again,
// the pane's controller has finished its work, and the page object itself is gone. It fails at
// once if no page is shown, so it cannot be called twice for one page.
std::expected<void, QString> closeProjectPage(QWidget& window, std::chrono::milliseconds safety) {
  FcProjectDetailPage* page = shownProjectPage(window);
  if (page == nullptr) return std::unexpected(QStringLiteral("no project page to close"));
  if (page->titleBar()->windowButtons() == nullptr || page->titleBar()->windowButtons()->closeButton() == nullptr)
    return std::unexpected(QStringLiteral("the project's page has no close control"));
  if (auto clicked = clickAsUserWhenFree(*page->titleBar()->windowButtons()->closeButton(), safety); !clicked)
    return clicked;
  auto* home = window.findChild<AppHomeFrame*>();
  const auto closed = waitUntil(
      [&] {
        // A missing home frame or navigation pane yields a null pane here, so the wait cannot
        // succeed without them; this is why they are used unchecked after it.
        const FaceClusterPane* pane = home != nullptr && home->navPane() != nullptr ? shownPane(*home->navPane()) : nullptr;
        return shownProjectPage(window) == nullptr && pane != nullptr && pane->isVisible();
      },
      safety, QStringLiteral("the pane again after closing the page"));
  if (!closed) return closed;
  // Back on the pane, the cards load their covers anew; the run waits until they are shown, as a user would
  // before going on, so that the program is not quit in the middle of that work.
  FaceClusterPane* pane = shownPane(*home->navPane());
  const auto covered = runTaskToEnd([pane] { return pane->controller().idle(); }, safety,
                                    QStringLiteral("the pane's cards with their covers"));
  if (!covered) return covered;
  // Deferred deletions are delivered by force, because a nested event loop does not carry out
  // those requested outside it. The check that follows searches hidden pages as well, which
  // shownProjectPage would miss.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!window.findChildren<FcProjectDetailPage*>().isEmpty()) return std::unexpected(QStringLiteral("the closed page stayed"));
  return {};
}

std::expected<void, QString> captureFaceClusterScreens(QWidget& window, const QString& photoFolder,
                                                       std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  const auto photos = writePhotos(photoFolder);
  if (!photos) return std::unexpected(photos.error());
  // Stored before the pane is first built, so that its first load lists the project.
  const auto project = storeProject(*photos, safety);
  if (!project) return std::unexpected(project.error());

  CustomAppNavPane& nav = *home->navPane();
  RailButton* rail = nav.paneButton(kFaceClusterPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no face-clustering button"));
  if (auto clicked = clickAsUserWhenFree(*rail, safety); !clicked) return clicked;
  const auto listed = waitUntil(
      [&] {
        const FaceClusterPane* pane = shownPane(nav);
        // A visible pane is not enough: the grid must be the body on show and hold its items, or
        // the shot could catch the pane before its list has loaded.
        return pane != nullptr && pane->isVisible() && pane->grid() != nullptr &&
               pane->currentBody() == static_cast<QWidget*>(pane->grid()) && pane->grid()->itemCount() >= 2;
      },
      safety, QStringLiteral("the face-clustering pane listing the project"));
  if (!listed) return listed;
  shoot(QStringLiteral("face_cluster_pane"), window);

  // As a click on the project's card asks for it.
  Q_EMIT shownPane(nav)->openProjectRequested(*project, {});
  const auto opened = waitUntil(
      [&] {
        FcProjectDetailPage* page = shownProjectPage(window);
        if (page == nullptr || page->body() != FcProjectDetailPage::Body::Clustered) return false;
        // Every action of a clustered project with a target person.
        if (page->targetPersonButton() == nullptr || page->exportButton() == nullptr) return false;
        // The action buttons alone do not end the wait; the view must also have its photos and
        // avatars decoded and faded in, so that the shot shows the finished page.
        return shownClusteredViewLoaded(window) != nullptr;
      },
      safety, QStringLiteral("the project's page on the clustered view"));
  if (!opened) return opened;
  shoot(QStringLiteral("face_cluster_project"), window);

  // Back to the pane through the page's own close control, so that the page ends while the app stands.
  return closeProjectPage(window, safety);
}

// Null stands for any state short of ready: no page, another body, a load under way, no images or
// a picture still to come. A project whose clusters hold no images therefore never counts as
// loaded, and a wait on it runs out.
ClusteredView* shownClusteredViewLoaded(QWidget& window) {
  FcProjectDetailPage* page = shownProjectPage(window);
  if (page == nullptr || page->body() != FcProjectDetailPage::Body::Clustered) return nullptr;
  auto* view = qobject_cast<ClusteredView*>(page->bodyWidget());
  if (view == nullptr || view->controller() == nullptr || view->controller()->isLoading() ||
      view->controller()->isLoadingImages() || view->controller()->clusterImages().empty())
    return nullptr;
  // The shown photos decoded (asking starts the decodes that have not begun).
  bool decoded = true;
  for (const ImageModel& image : view->controller()->displayedClusterImages()) {
    // Worked out before it is combined with `decoded`, so that image() is called for each photo
    // even after one was found not ready. A photo that failed to decode counts as done; otherwise
    // one broken file would hold up the wait.
    const bool ready = view->imageCache().image(image.path).has_value() || view->imageCache().hasFailed(image.path);
    decoded = decoded && ready;
  }
  // And the person avatars, which decode on their own.
  for (const FaceBoxAvatarWidget* avatar : view->findChildren<FaceBoxAvatarWidget*>()) {
    decoded = decoded && !avatar->isDecoding();
  }
  return decoded && photosFadedIn(*view) ? view : nullptr;
}

std::expected<Project, QString> storeEmptyProject(const QString& name, std::chrono::milliseconds safety) {
  std::optional<Project> stored;
  std::optional<QString> failure;
  auto store = [&]() -> QCoro::Task<> {
    try {
      ProjectRepository projects(AppDatabase::instance());
      const std::int64_t id = co_await projects.createProject(name, std::nullopt);
      stored = co_await projects.getProject(id);
      // An empty read leaves `stored` unset, so the failure must be set here for the wait below to
      // end.
      if (!stored) failure = QStringLiteral("the new project cannot be read back");
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    }
  };
  QCoro::Task<> storing = store();
  const auto done = waitUntil([&] { return stored || failure; }, safety, QStringLiteral("the new project"));
  if (!done) return std::unexpected(done.error());
  if (failure) return std::unexpected(QStringLiteral("storing the project failed: %1").arg(*failure));
  return *stored;
}

// Besides the page, the view itself must be visible, so a body that is set but not yet on screen
// still gives null.
UnclusterView* shownUnclusterView(QWidget& window) {
  FcProjectDetailPage* page = shownProjectPage(window);
  if (page == nullptr || page->body() != FcProjectDetailPage::Body::Unclustered) return nullptr;
  auto* view = qobject_cast<UnclusterView*>(page->bodyWidget());
  return view != nullptr && view->isVisible() ? view : nullptr;
}

// The number must match exactly: with 16 expected, both 15 and 17 listed photos count as
// unsettled. For a count of 0 the loop has nothing to check, and an empty view is settled if it
// shows its grid.
bool photosSettled(UnclusterView& view, qsizetype count) {
  if (static_cast<qsizetype>(view.images().size()) != count || !view.showsGrid()) return false;
  bool settled = true;
  for (const ImageModel& image : view.images()) {
    // `settled` stands last in the condition so that short-circuiting does not skip image() for
    // the photos after the first unready one; asking is what starts their decoding.
    settled = (view.imageCache().image(image.path).has_value() || view.imageCache().hasFailed(image.path)) && settled;
  }
  return settled;
}
