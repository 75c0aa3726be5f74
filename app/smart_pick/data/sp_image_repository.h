// Smart pick photo rows: imports, dimensions, marks, analysis states and the covers of the project list.
// Every read and bulk write skips soft-deleted rows. Database failures reach the caller as exceptions.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT SpImageRepository {
 public:
  explicit SpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // By file name in natural order (the folders do not count).
  QCoro::Task<std::vector<SpImage>> getProjectImages(std::int64_t projectId);
  // In import order.
  QCoro::Task<std::vector<SpImage>> getProjectImagesPickOrder(std::int64_t projectId);
  // The project's photos among `imageIds`, in the order of the ids; ids of deleted photos or of photos of
  // another project are left out.
  QCoro::Task<std::vector<SpImage>> getProjectImagesByIds(std::int64_t projectId, std::vector<std::int64_t> imageIds);
  QCoro::Task<std::vector<SpImage>> getImagesWithoutDimensions(std::int64_t projectId);
  QCoro::Task<> updateImageDimensions(std::int64_t imageId, std::int64_t width, std::int64_t height);
  // One transaction; every row gets the same import time and takes path, width, height and file_size from
  // its map (NULL when absent). An empty list touches nothing.
  QCoro::Task<> batchInsertImages(QList<QVariantMap> rows, std::int64_t projectId);
  // The first two photos of each project in import order; projects without photos are absent.
  QCoro::Task<std::map<std::int64_t, QStringList>> getCoverPathsForProjects(std::vector<std::int64_t> projectIds);
  QCoro::Task<> setAnalysisState(std::int64_t imageId, SpImageAnalysisState state);
  // The four marks, no duplicate mark, `done` and no reason of an earlier failure.
  QCoro::Task<> updateImageAiAnalysis(std::int64_t imageId, bool closedEye, bool blur, bool overexposure,
                                      bool underexposure);
  // No AI marks and `unreadable` with the reason the user is shown: the analysis ended without a verdict.
  QCoro::Task<> markImageUnreadable(std::int64_t imageId, QString reason);
  QCoro::Task<> setAiDuplicateFlag(std::int64_t imageId, bool duplicate);
  QCoro::Task<> resetAiAndAnalysisForProject(std::int64_t projectId);
  QCoro::Task<> resetAllIssueMarksAndAnalysisForProject(std::int64_t projectId);
  // Marking sets the manual mark only; unmarking clears the manual and the AI mark. `all` writes nothing.
  QCoro::Task<> applyIssueMarkFromMenu(std::int64_t imageId, SpPhotoFilterKind kind, bool marked);

 private:
  QCoro::Task<std::vector<SpImage>> query(const char* sql, std::int64_t projectId);
  QCoro::Task<> write(std::string sql, std::vector<std::int64_t> values);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
