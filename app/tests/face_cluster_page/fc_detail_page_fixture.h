// A project page in a shown window over the test database, bus and clock, its detail controller on the
// fake engine (through the clustering fixture, which feeds the runs), its not-yet-clustered view decoding
// at once, and a marker widget standing for the clustered view. Helpers find the page's dialogs by type.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>

#include "face_cluster/controller/fc_project_detail_entry.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster_flows/fc_clustering_fixture.h"
#include "face_cluster_page/open_dialog.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/fade_in_image_source.h"
#include "face_cluster/page/component/start_clustering_confirm_dialog.h"
#include "face_cluster/page/fc_project_detail_page.h"
#include "routes/service_registry.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_page_test {

using bridge::FunctionId;
using fc_clustering_test::BatchCall;

inline constexpr char kClusteredMarker[] = "clusteredViewMarker";

class DetailPageTest : public fc_clustering_test::ClusteringTest {
 protected:
  FcProjectDetailPageDeps deps() {
    FcProjectDetailPageDeps deps;
    deps.registry = &registry;
    deps.makeController = [this](const Project& project, ViewUtil& pageView) {
      FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, pageView,
                                     events, clock()};
      context.telemetry = &telemetry;
      context.engineErrors = &engineErrors;
      return std::make_unique<FcProjectDetailController>(project, std::move(context));
    };
    deps.view = std::shared_ptr<ViewUtil>(&view, [](ViewUtil*) {});  // the fixture's, which outlives the pages
    deps.uncluster.clock = clock();
    deps.uncluster.makeController = [this](const Project& project) {
      return std::make_unique<FcUnclusterController>(project,
                                                     FcUnclusterControllerDeps{.database = database(),
                                                                               .events = events,
                                                                               .clock = clock(),
                                                                               .view = std::make_shared<RecordingViewUtil>()});
    };
    deps.uncluster.decode = [](const QString& path, QSize size) {
      FadeInImageSource source;
      source.filePath = path;
      source.cacheWidth = size.width();
      return QtFuture::makeReadyFuture(decodeFadeInImage(source));
    };
    deps.dialogs.database = &database();
    deps.dialogs.events = &events;
    deps.dialogs.clock = clock();
    // No system chooser may open in a test: every pick is cancelled.
    deps.dialogs.pickers.pickFiles = [](FilePickerTypeGroup) -> QCoro::Task<QStringList> { co_return QStringList(); };
    deps.dialogs.pickers.pickFolder = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    deps.dialogs.pickers.pickOpenFile = [](FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      co_return std::nullopt;
    };
    deps.dialogs.pickers.pickSavePath = [](QString, FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      co_return std::nullopt;
    };
    deps.makeClusteredView = [this](const Project& project) {
      ++clusteredViewsMade;
      auto marker = std::make_unique<QLabel>(project.name);
      marker->setObjectName(QString::fromLatin1(kClusteredMarker));
      return marker;
    };
    return deps;
  }

  // A project with `photos` photos (newest last), its counts written as the import writes them.
  std::int64_t addProjectWithPhotos(const QString& name, int photos) {
    const std::int64_t id = addProject(name);
    for (int i = 0; i < photos; ++i) addImage(id, QStringLiteral("/p/%1/%2.jpg").arg(id).arg(i), i + 1);
    exec(QStringLiteral("UPDATE fc_projects SET image_count = %1 WHERE id = %2").arg(photos).arg(id));
    return id;
  }
  void markClustered(std::int64_t projectId) {
    exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1, person_count = 1 WHERE id = %1").arg(projectId));
  }
  void markSceneSplit(std::int64_t projectId) {
    exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
  }
  // A target person with a usable reference face.
  void addTargetPerson(std::int64_t projectId) {
    write([projectId](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_person_images (project_id, path, created_at) VALUES (?, '/ref.jpg', 0)")
          .bind(1, projectId)
          .run();
      const std::int64_t photo = db.lastInsertRowId();
      db.prepare("INSERT INTO fc_target_persons (project_id, created_at, updated_at) VALUES (?, 0, 0)").bind(1, projectId).run();
      const std::int64_t person = db.lastInsertRowId();
      db.prepare(
            "INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, height, "
            "created_at) VALUES (?, ?, ?, 0, 0, 1, 1, 0)")
          .bind(1, person)
          .bind(2, photo)
          .bindBlob(3, QByteArray("\x00\x00\x80\x3f", 4))
          .run();
      return person;
    });
  }

  // The page of the project as the pane lists it, filling the shown window.
  FcProjectDetailPage* openPage(std::int64_t projectId, std::optional<QStringList> initialImportPaths = std::nullopt) {
    Project project;
    project.id = projectId;
    project.name = *queryText(QStringLiteral("SELECT name FROM fc_projects WHERE id = %1").arg(projectId));
    project.path = QStringLiteral("/nowhere");
    project.imageCount = queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(projectId));
    auto* page = new FcProjectDetailPage(deps(), project, std::move(initialImportPaths), window.get());
    page->setGeometry(window->rect());
    page->show();
    return page;
  }
  // Lets the controller's first load run to its end.
  void finishLoading(FcProjectDetailPage& page) {
    clock()->advanceBy(FcProjectDetailController::kInitDelayMs);
    pumpUntil([&] { return page.controller() != nullptr && !page.controller()->isLoading(); }, "the page did not load");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced buttons go
  }
  FcProjectDetailPage* openLoadedPage(std::int64_t projectId) {
    FcProjectDetailPage* page = openPage(projectId);
    finishLoading(*page);
    return page;
  }

  template <class Dialog>
  Dialog* openDialog() const {
    return openDialogOver<Dialog>(*window);
  }
  // The open dialog of the plain kind titled `title`.
  ContentDialog* openContentDialogTitled(const QString& title) const {
    for (ContentDialog* dialog : window->findChildren<ContentDialog*>()) {
      const DialogRoute* route = DialogRoute::of(dialog);
      if (route != nullptr && !route->isFinished() && dialog->title() == title) return dialog;
    }
    return nullptr;
  }
  // Closes every open dialog, as their close controls would.
  void closeDialogs() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (!route->isFinished()) route->finish();
    }
    QCoreApplication::processEvents();
  }
  // The visible button with the text in the open dialogs over the window.
  QPushButton* dialogButton(const QString& text) const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (route->isFinished()) continue;
      for (QPushButton* button : route->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(route)) return button;
      }
    }
    return nullptr;
  }

  // Presses the start button and then "立即分片" after choosing the positions given.
  void startFromPage(FcProjectDetailPage& page, std::optional<int> quality = std::nullopt,
                     std::optional<int> passersby = std::nullopt) {
    ASSERT_NE(page.startButton(), nullptr);
    page.startButton()->click();
    auto* question = openDialog<StartClusteringConfirmDialog>();
    ASSERT_NE(question, nullptr) << "the start button asks first";
    if (quality) question->qualityButton(*quality)->click();
    if (passersby) question->passersbyButton(*passersby)->click();
    question->startButton()->click();
  }

  // A result without faces: the run ends without storing anything.
  static bridge::ClusterResult emptyResult() {
    bridge::ClusterResult result;
    result.success = true;
    return result;
  }

  ServiceRegistry registry;
  int clusteredViewsMade = 0;
};

}  // namespace fc_page_test
