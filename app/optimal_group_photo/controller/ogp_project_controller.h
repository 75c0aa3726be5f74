// The best group photo's project list: the shared project list over the tool's projects with each card's
// cover material (coversChanged tells of it): photos of projects not clustered yet, person faces and their
// avatar files of clustered ones. It follows the tool's change notices.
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
#include "controller/project_list/project_list_controller.h"
#include "data/face/face_model.h"
#include "data/face/project_cover_avatar_cache.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "routes/service_registry.h"

class AppDatabase;

using OgpCoverAvatars = std::vector<std::optional<QString>>;

// A clustered project's cover: its persons' faces and their avatar files, parallel.
struct APP_EXPORT OgpProjectCover {
  std::vector<OgpFaceModel> faces;
  OgpCoverAvatars avatars;
};

struct OgpProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  project_cover_avatars::AvatarCutter cutAvatars = &project_cover_avatars::cutWithEngine;
  // The cover photos of a slice of projects; none: the image repository.
  std::function<QCoro::Task<std::map<std::int64_t, std::vector<OgpImageModel>>>(std::vector<std::int64_t>)> coverPhotos{};
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT OgpProjectController : public ProjectListController<OgpProject>, public RegisteredController {
  Q_OBJECT

 public:
  explicit OgpProjectController(OgpProjectControllerDeps deps, QObject* parent = nullptr);
  ~OgpProjectController() override;

  void onInit() override;
  void onClose() override;

  const std::map<std::int64_t, std::vector<OgpImageModel>>& projectImages() const { return _projectImages; }
  const std::map<std::int64_t, std::vector<OgpFaceModel>>& projectCoverFaces() const { return _coverFaces; }
  const std::map<std::int64_t, OgpCoverAvatars>& projectCoverAvatars() const { return _coverAvatars; }

  // The new project, first in the list, without cover material; none when it cannot be read back.
  QCoro::Task<std::optional<OgpProject>> createProject(QString name, bool autoDetectClosedEye);

  // Completes once the work started without waiting (cover passes, refreshes) has ended.
  QCoro::Task<> idle();

 private:
  struct Repositories;

  OgpProjectController(OgpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);
  void _onListLoaded(std::vector<OgpProject> projects) override;
  void _dropCovers(std::int64_t projectId) override;
  // Announces "ogp_project_updated" once the renamed list is in.
  void _onRenamed(std::int64_t projectId) override;
  void _start(QCoro::Task<> task);
  QCoro::Task<> _loadProjectImages(std::vector<OgpProject> projects);
  QCoro::Task<> _loadProjectImagesOrLog(std::vector<OgpProject> projects, QString prefix);
  QCoro::Task<> _refreshProject(std::int64_t projectId);
  QCoro::Task<> _refreshProjectCover(std::int64_t projectId);

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  project_cover_avatars::AvatarCutter _cutAvatars;
  std::function<QCoro::Task<std::map<std::int64_t, std::vector<OgpImageModel>>>(std::vector<std::int64_t>)> _coverPhotos;
  std::function<void(const QString&)> _debugLog;

  std::map<std::int64_t, std::vector<OgpImageModel>> _projectImages;
  std::map<std::int64_t, std::vector<OgpFaceModel>> _coverFaces;
  std::map<std::int64_t, OgpCoverAvatars> _coverAvatars;
  std::vector<QCoro::Task<>> _pending;
};
