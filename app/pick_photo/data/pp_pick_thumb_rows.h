// What a pick thumbnail follows from in the database, read in one turn of the database thread: the photo,
// its project's row and thumbnail limit, and the project's settings. The thumbnail route reads it for every
// request, those answered from memory included, so it costs one hop to the database thread, not four.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_image.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/data/pp_project_settings.h"

class AppDatabase;

struct APP_EXPORT PpPickThumbRows {
  std::optional<PpImage> image;
  std::optional<PpProject> project;
  // As PpProjectRepository::getRemotePickThumbMaxEdge gives it.
  std::int64_t thumbMaxEdge = 0;
  std::optional<PpProjectSettings> settings;
};

APP_EXPORT QCoro::Task<PpPickThumbRows> ppReadPickThumbRows(AppDatabase& database, std::int64_t projectId,
                                                            std::int64_t imageId);
