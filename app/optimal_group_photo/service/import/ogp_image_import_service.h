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

// Forgets the running session however the import ends (a named type: a coroutine frame keeps it).
struct OgpRunningSession {
  OgpImageImportSession*& slot;
  ~OgpRunningSession();
};

class APP_EXPORT OgpImageImportService {
 public:
  // Everything must outlive the service.
  OgpImageImportService(AppDatabase& database, OgpImportEngine& engine, std::int64_t projectId,
                        std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<OgpImageImportBatch> prepareBatch(QStringList paths);
  // Failures of the analysis and the clustering are outcomes; database errors propagate.
  QCoro::Task<OgpImageImportOutcome> import(QStringList paths, OgpImageImportSession& session);
  // The running import, if any, stops at its next test as if the user had cancelled it (the page closing,
  // the app quitting).
  void cancelRunning();

  OgpImportEngine& engine() const { return *_engine; }

 private:
  QCoro::Task<OgpImageImportOutcome> _import(QStringList paths, OgpImageImportSession& session);

  AppDatabase* _database;
  OgpImportEngine* _engine;
  std::int64_t _projectId;
  std::shared_ptr<AppClock> _clock;
  OgpImageImportSession* _running = nullptr;
};
