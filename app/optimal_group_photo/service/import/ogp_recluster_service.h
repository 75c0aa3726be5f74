// Groups a project's stored faces into persons again, without detecting anything, and saves the grouping
// in one transaction that keeps replacements, baked-face links and eye states.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"
#include "optimal_group_photo/service/import/ogp_import_plan.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT OgpReclusterService {
 public:
  OgpReclusterService(AppDatabase& database, OgpImportEngine& engine, std::shared_ptr<AppClock> clock = systemAppClock());

  // True when done or when the project has no photo; false when cancelled or failed. Errors of the final
  // write other than a cancel propagate.
  QCoro::Task<bool> reclusterFromCachedFaces(std::function<bool()> isCancelled, OgpProgressCallback onProgress,
                                             std::int64_t projectId);

 private:
  // The engine's grouping of the results, none when cancelled or failed.
  QCoro::Task<std::optional<bridge::ClusterResult>> cluster(std::vector<bridge::ImageFaceResult> results,
                                                            const std::function<bool()>& isCancelled,
                                                            const OgpProgressCallback& onProgress);
  QCoro::Task<bool> save(bridge::ClusterResult result, OgpFacesByImage facesByImage,
                         std::function<bool()> isCancelled, std::int64_t projectId);

  AppDatabase* _database;
  OgpImportEngine* _engine;
  std::shared_ptr<AppClock> _clock;
};
