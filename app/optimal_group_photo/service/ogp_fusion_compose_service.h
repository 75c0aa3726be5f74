// A photo's edit timeline turned into the engine's compose steps, composed for the fused preview and for the
// full-size JPEG export.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/group_photo_edit.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"

class OptimalGroupPhotoService;

// The caller's conversion of stored pairs into the engine's replace operations.
using OgpBuildReplaceOps =
    std::function<QCoro::Task<std::vector<bridge::OgpReplaceOp>>(std::vector<OgpReplacementPair> pairs)>;

class APP_EXPORT OgpFusionComposeService {
 public:
  explicit OgpFusionComposeService(OptimalGroupPhotoService& service) : _service(&service) {}

  // Runs of replacements become one face step each; an AI entry ends the run, and adds a patch step when its
  // patch file is inside the project folder and exists.
  QCoro::Task<std::vector<bridge::OgpFusionComposeStep>> buildComposeSteps(
      OgpBuildReplaceOps buildReplaceOps, QString projectDir, std::vector<OgpFusionTimelineEntry> timeline);
  // The packed preview, or none when the timeline yields no step.
  QCoro::Task<std::optional<QByteArray>> composePreviewPacked(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                              OgpProgressCallback onProgress, QString projectDir,
                                                              std::vector<OgpFusionTimelineEntry> timeline);
  // Writes the JPEG (maxLongSide 0: the photo's size; quality within 1..100); nothing when there is no step.
  QCoro::Task<> composeExportToFile(QString basePath, OgpBuildReplaceOps buildReplaceOps, std::uint32_t maxLongSide,
                                    OgpProgressCallback onProgress, QString outputPath, QString projectDir,
                                    int jpegQuality, std::vector<OgpFusionTimelineEntry> timeline);

 private:
  OptimalGroupPhotoService* _service;
};
