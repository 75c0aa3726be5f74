// The export dialog's rules on its own inputs: the smallest face count of a group photo as typed, and the
// root folder the export writes to.
#pragma once

#include <QString>

#include <cstdint>

#include "app_export.h"

inline constexpr std::int64_t kFcMinGroupFacesFloor = 2;

// The typed text as a whole number (2 when it is none), brought into 2 … maxFaceCount; never below 2.
APP_EXPORT std::int64_t fcMinGroupFacesFromText(const QString& text, std::int64_t maxFaceCount);
// The chosen location joined with the project's name made safe and "_人脸分片".
APP_EXPORT QString fcExportRootFolder(const QString& selectedDir, const QString& projectName);
