// Adds photos to a best-group project: leaves out those it has, analyses what must be analysed, groups every
// face into persons and saves it all at once. One instance serves one import.
#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo/service/import/ogp_image_import_types.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT OgpImageImportService {
 public:
  // Everything must outlive the service.
  OgpImageImportService(AppDatabase& database, OgpImportEngine& engine, std::int64_t projectId,
                        std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<OgpImageImportBatch> prepareBatch(QStringList paths);
  // Failures of the analysis and the clustering are outcomes; database errors propagate.
  QCoro::Task<OgpImageImportOutcome> import(QStringList paths, OgpImageImportSession& session);

  OgpImportEngine& engine() const { return *_engine; }

 private:
  AppDatabase* _database;
  OgpImportEngine* _engine;
  std::int64_t _projectId;
  std::shared_ptr<AppClock> _clock;
};
