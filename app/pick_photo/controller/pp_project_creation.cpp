/*
 * Settles the preset id first, then writes the project row, then copies the preset's settings
 * under the new project id. Each step is awaited before the next starts, because the copy needs
 * both ids.
 */
#include "pick_photo/controller/pp_project_creation.h"

#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_state_error.h"

QCoro::Task<std::int64_t> ppCreateProjectWithSettings(std::shared_ptr<PpProjectRepository> projects,
                                                      std::shared_ptr<PpSettingsRepository> settings, QString name,
                                                      QString folderPath, std::optional<std::int64_t> pickPresetId,
                                                      std::optional<std::int64_t> retouchPresetId) {
  std::int64_t presetId = 0;
  if (pickPresetId) {
    auto reading = settings->getPickPreset(*pickPresetId);
    // A given id is only checked for existence here; the row that was read is dropped and the id
    // alone goes on to the copy.
    if (!(co_await reading)) throw PpStateError(QStringLiteral("选片预设不存在"));
    presetId = *pickPresetId;
  } else {
    auto findingDefault = settings->getDefaultPickPresetId();
    presetId = co_await findingDefault;
  }
  // The name and folder path are moved away here, so nothing after this line may read them.
  auto creating = projects->createProject(std::move(name), std::move(folderPath), retouchPresetId);
  const std::int64_t projectId = co_await creating;
  auto copying = settings->createProjectSettingsFromPickPreset(projectId, presetId);
  co_await copying;
  co_return projectId;
}
