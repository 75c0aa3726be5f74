// Writing a new pick project: the project row over a photo folder and its settings copied from a pick preset.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"

class PpProjectRepository;
class PpSettingsRepository;

// Writes the project over the folder and its settings from the pick preset (the default one when none is
// given) and answers the new id. The preset is looked up before the project row is written, so that a missing
// preset leaves no project without settings behind: throws PpStateError "无选片预设" when no preset exists and
// "选片预设不存在" for a missing one. The repositories are shared with the running write.
APP_EXPORT QCoro::Task<std::int64_t> ppCreateProjectWithSettings(std::shared_ptr<PpProjectRepository> projects,
                                                                 std::shared_ptr<PpSettingsRepository> settings,
                                                                 QString name, QString folderPath,
                                                                 std::optional<std::int64_t> pickPresetId,
                                                                 std::optional<std::int64_t> retouchPresetId);
