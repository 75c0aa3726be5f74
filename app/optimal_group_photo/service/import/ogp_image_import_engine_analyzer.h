// The engine's analysis of an import's photos: one batch with a progress row per photo, then the take of
// its held output, both under the engine's held-result lock.
#pragma once

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo/service/import/ogp_image_import_types.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"

class APP_EXPORT OgpImageImportEngineAnalyzer {
 public:
  // The engine's quality check of detected faces during an import.
  static constexpr double kFaceQualityThreshold = 0.4;

  explicit OgpImageImportEngineAnalyzer(OgpImportEngine& engine) : _engine(&engine) {}

  // None when the analysis failed (the reason is on the session's sink) or was cancelled.
  QCoro::Task<std::optional<OgpImageAnalyzeResult>> analyze(OgpImportPlan plan, OgpImageImportSession& session,
                                                            QMap<QString, QString> rawByWorking);

 private:
  OgpImportEngine* _engine;
};

// One engine input per path: a RAW photo opens its RAW file and is analysed as its working JPEG.
APP_EXPORT std::vector<bridge::OgpImportPipelineImageInput> ogpImportInputs(const QStringList& paths,
                                                                           const QMap<QString, QString>& rawByWorking);
