// The face-clustering project pane's state: the shared project list over the tool's projects and the preview
// material of each card (coversChanged tells of it). It keeps the list current from the face-clustering
// change notices.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/service/fc_card_preview_loader.h"
#include "face_cluster/data/fc_project.h"
#include "controller/project_list/project_list_controller.h"
#include "data/face/project_cover_avatar_cache.h"

class AppDatabase;
class ClusterRepository;
class ImageRepository;
class ProjectRepository;

struct FcProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  project_cover_avatars::AvatarCutter cutAvatars = &project_cover_avatars::cutWithEngine;
  // Where the controller's debug lines go (none: the debug log).
  std::function<void(const QString&)> debugLog{};
};

class APP_EXPORT FcProjectController : public ProjectListController<Project> {
  Q_OBJECT

 public:
  explicit FcProjectController(FcProjectControllerDeps deps, QObject* parent = nullptr);
  ~FcProjectController() override;

  // Subscribes to the change notices and starts loading the list.
  void onInit();
  // Drops the subscriptions.
  void onClose();

  const FcRecentImages& previewImages() const { return _previewImages; }
  const std::map<std::int64_t, std::vector<FaceModel>>& coverFaces() const { return _coverFaces; }
  const std::map<std::int64_t, FcCoverAvatars>& coverAvatars() const { return _coverAvatars; }

  // The new project, first in the list; none when it cannot be read back.
  QCoro::Task<std::optional<Project>> createProject(QString name, std::optional<QString> description);

  // Completes once every refresh and preview pass started so far has ended.
  QCoro::Task<> idle() const;

 private:
  struct Repositories;

  FcProjectController(FcProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);
  void _onListLoaded(std::vector<Project> projects) override;
  void _dropCovers(std::int64_t projectId) override;
  QCoro::Task<> _loadProjectsOrLog();
  QCoro::Task<> _refreshProject(std::int64_t projectId);
  QCoro::Task<> _reloadCardPreview(std::int64_t projectId);
  QCoro::Task<> _loadPreviews(std::vector<Project> projects);
  QCoro::Task<> _loadPreviewsOrLog(std::vector<Project> projects);
  FcCardPreviewSources _previewSources() const;
  FcCardPreviewSink _previewSink();
  void _log(const QString& line) const;
  void _listen(const char* event, QCoro::Task<> (FcProjectController::*reaction)(std::int64_t));

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  project_cover_avatars::AvatarCutter _cutAvatars;
  std::function<void(const QString&)> _debugLog;

  FcRecentImages _previewImages;
  std::map<std::int64_t, std::vector<FaceModel>> _coverFaces;
  std::map<std::int64_t, FcCoverAvatars> _coverAvatars;

  FcBackgroundTasks _background;
};
