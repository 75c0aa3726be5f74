// The import's engine calls on the bridge client.
#pragma once

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"

class EngineApiClient;

class APP_EXPORT OgpImportEngineClient : public OgpImportEngine {
 public:
  // Clustering of prepared faces uses this similarity.
  static constexpr double kSimilarityThreshold = 0.6;

  // The client must outlive this object.
  explicit OgpImportEngineClient(EngineApiClient& client) : _client(&client) {}

  EngineHeldResultLock& heldResultLock() override;
  QCoro::Task<bool> streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs, bool detectClosedEyes,
                                      double faceQualityThreshold, ImportItemHandler onItem) override;
  QCoro::Task<bridge::OgpImportPipelineBatchOutput> takeImportBatch() override;
  QCoro::Task<bool> streamClustering(std::vector<bridge::ImageFaceResult> results, ClusterItemHandler onItem) override;
  QCoro::Task<bridge::ClusterResult> takeClusterResult() override;
  QCoro::Task<> cancelImportTasks() override;
  QCoro::Task<> cancelFaceTasks() override;

 private:
  EngineApiClient* _client;
};
