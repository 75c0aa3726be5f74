// Applies the messages a browser sends on a pick connection to the project's records: photo marks (a
// change reopens a confirmed pick), the package selection and the confirmation or withdrawal of the pick
// under the quota rules. What follows a stored change (the broadcasts, the desktop's notice) goes through
// the effects; an answer meant for the sender alone comes back as the error text. UI thread only.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pp_pick_client_message.h"
#include "pick_photo/service/pp_pick_remote_sync.h"

struct APP_EXPORT PpPickMessageEffects {
  std::function<void(std::int64_t projectId)> broadcastSnapshot;
  std::function<void(std::int64_t projectId, std::int64_t photoId)> broadcastImageRow;
  std::function<void(const PpPickRemoteSyncPayload&)> notifyDesktop;
};

class APP_EXPORT PpPickMessageHandler {
 public:
  static constexpr char kConfirmBlocked[] = "当前选片方案无法确认，请联系摄影师";

  PpPickMessageHandler(AppDatabase& database, PpPickMessageEffects effects);

  // The error to send to the sender, when the message was refused.
  QCoro::Task<std::optional<QString>> handle(std::int64_t projectId, PpPickClientMessage message);

 private:
  QCoro::Task<> storePhotoValue(std::int64_t projectId, PpPhotoValueMessage message);
  QCoro::Task<> storeTagsRemark(std::int64_t projectId, PpTagsRemarkMessage message);
  QCoro::Task<> afterPhotoChange(std::int64_t projectId, std::int64_t photoId);
  QCoro::Task<> selectPackages(std::int64_t projectId, PpSelectPackagesMessage message);
  QCoro::Task<std::optional<QString>> confirmPick(std::int64_t projectId, PpConfirmPickMessage message);
  QCoro::Task<> revokePick(std::int64_t projectId);
  // The photo when it exists and belongs to the project.
  QCoro::Task<std::optional<PpImage>> projectPhoto(std::int64_t projectId, std::int64_t photoId);

  PpImageRepository _images;
  PpProjectRepository _projects;
  PpSettingsRepository _settings;
  PpProjectUpsellPackageRepository _packages;
  PpPickMessageEffects _effects;
};
