// Groups the faces of an import's photos into persons through the engine.
#pragma once

#include <bridge/records/cluster.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"

class APP_EXPORT OgpImageImportClusterStep {
 public:
  explicit OgpImageImportClusterStep(OgpImportEngine& engine) : _engine(&engine) {}

  // None when cancelled or failed (the reason is on the session's sink). `analyzed` explains a result
  // without faces.
  QCoro::Task<std::optional<bridge::ClusterResult>> run(std::vector<bridge::ImageFaceResult> analyzed,
                                                        std::vector<bridge::ImageFaceResult> toCluster,
                                                        OgpImageImportSession& session);

 private:
  OgpImportEngine* _engine;
};
