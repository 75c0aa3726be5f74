// Why an import found no face at all, in words the user can act on.
#pragma once

#include <QString>
#include <bridge/records/face.h>

#include <optional>
#include <string>
#include <vector>

#include "app_export.h"

APP_EXPORT QString explainOgpImportNoFaces(const std::vector<bridge::ImageFaceResult>& results);
// The engine's error without its step prefix, cut to 80 characters.
APP_EXPORT QString ogpImportShortError(const std::optional<std::string>& error);
