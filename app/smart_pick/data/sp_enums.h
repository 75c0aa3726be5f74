// The enumerations of smart pick: detector strictness, duplicate closeness, the pick session of a project,
// the analysis state of a photo, the grid's filter and the mark kinds that can be exported.
#pragma once

#include <QString>

#include <cstdint>

#include "app_export.h"

enum class SpSensitivity { weak, standard, strong };
enum class SpDuplicateSimilarity { duplicate, standard, similar };
enum class SpPickSessionState { notStarted, running, completed };
// `unreadable`: the analysis ended without a verdict because the photo could not be read or analysed.
enum class SpImageAnalysisState { idle, queued, analyzing, done, unreadable };
enum class SpPhotoFilterKind { all, closedEye, blur, overexposure, underexposure, duplicate };
enum class SpExportMarkKind { normal, closedEye, blur, overexposure, underexposure, duplicate };

// Stored values out of range read as the nearest end.
APP_EXPORT SpPickSessionState spPickSessionStateFromDb(std::int64_t value);
APP_EXPORT SpImageAnalysisState spImageAnalysisStateFromDb(std::int64_t value);

// The value names as the settings JSON stores them.
APP_EXPORT const char* spValueName(SpSensitivity value);
APP_EXPORT const char* spValueName(SpDuplicateSimilarity value);

// "SpPickSessionState.running" and the like, for logs.
APP_EXPORT QString spText(SpSensitivity value);
APP_EXPORT QString spText(SpDuplicateSimilarity value);
APP_EXPORT QString spText(SpPickSessionState value);
APP_EXPORT QString spText(SpImageAnalysisState value);
APP_EXPORT QString spText(SpPhotoFilterKind value);
APP_EXPORT QString spText(SpExportMarkKind value);

template <class Enum>
constexpr int spIndex(Enum value) {
  return static_cast<int>(value);
}
