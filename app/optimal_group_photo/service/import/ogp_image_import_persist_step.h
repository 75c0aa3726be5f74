// Writes an analysed and clustered import in one transaction: the new photos, every face and person, the
// replacements and baked-face links carried over, the eye states and the project's counters. A cancel
// inside rolls it all back.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <bridge/records/cluster.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo/service/import/ogp_image_import_types.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

struct APP_EXPORT OgpImportPersistInput {
  OgpImageAnalyzeResult analysis;
  bridge::ClusterResult clusterResult;
  QMap<QString, QString> rawByWorking;
  std::int64_t projectId = 0;
};

class APP_EXPORT OgpImageImportPersistStep {
 public:
  OgpImageImportPersistStep(AppDatabase& database, OgpProjectFolders folders,
                            std::shared_ptr<AppClock> clock = systemAppClock());

  // True when saved, false when the session was cancelled (nothing written); database errors propagate.
  QCoro::Task<bool> run(OgpImportPersistInput input, OgpImageImportSession& session);

  // The write itself, on the caller's connection inside its transaction; throws OgpImageImportAbort.
  static void write(SqliteConnection& db, const OgpImportPersistInput& input, const OgpImageImportSession& session,
                    const OgpProjectFolders& folders, std::int64_t nowMs);

 private:
  AppDatabase* _database;
  OgpProjectFolders _folders;
  std::shared_ptr<AppClock> _clock;
};
