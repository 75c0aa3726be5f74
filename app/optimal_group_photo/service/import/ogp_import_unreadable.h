// Photos the engine could not open (a note named .jpg, a JPEG cut short) are no photos of the project: they
// leave the import's new paths before clustering and storing, and are counted for the user.
#pragma once

#include <bridge/records/face.h>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_types.h"

// An error and no pixel size: the engine never opened the file.
APP_EXPORT bool ogpIsUnreadableResult(const bridge::ImageFaceResult& result);
// Removes the new paths whose results are unreadable; how many there were.
APP_EXPORT int ogpDropUnreadableNewPaths(OgpImageAnalyzeResult& analysis);
