// AI repaint edits of best-group photos (ogp_ai_inpaint_edits) and their patch files in the project folder.
// Database failures reach the caller; file deletions never fail an operation and never leave the project.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge/records/group_photo_edit.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT OgpAiInpaintEditRepository {
 public:
  explicit OgpAiInpaintEditRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // By sequence, then id.
  QCoro::Task<std::vector<OgpAiInpaintEdit>> editsForImageOrdered(std::int64_t imageId);
  QCoro::Task<std::optional<OgpAiInpaintEdit>> editById(std::int64_t editId);
  // The row and its patch file in one transaction; the new id.
  QCoro::Task<std::int64_t> insert(std::int64_t projectId, std::int64_t imageId, std::int64_t blendSeq,
                                   bridge::OgpAiInpaintCropContext crop, QString prompt, QStringList referencePaths,
                                   QByteArray patchBytes, QString projectFolder);
  // Writes the edit as it is, id included.
  QCoro::Task<> restore(OgpAiInpaintEdit edit);
  // The photo's rows become exactly `edits`, in one transaction; patch files stay.
  QCoro::Task<> restoreEditsForImage(std::vector<OgpAiInpaintEdit> edits, std::int64_t imageId);
  QCoro::Task<> removeByIdKeepPatch(std::int64_t editId);
  QCoro::Task<> removeEditsWithPatches(std::vector<OgpAiInpaintEdit> edits, QString projectFolder);
  QCoro::Task<> removeAllForImage(std::int64_t imageId, QString projectFolder);
  QCoro::Task<bool> imageHasEdits(std::int64_t imageId);
  QCoro::Task<QSet<std::int64_t>> imageIdsWithEditsInProject(std::int64_t projectId);

  static std::vector<OgpAiInpaintEdit> editsForImageOrdered(SqliteConnection& db, std::int64_t imageId);
  static void restore(SqliteConnection& db, const OgpAiInpaintEdit& edit);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
