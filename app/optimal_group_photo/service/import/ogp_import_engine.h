// What imports, re-clusterings and bakes ask of the engine. The engine holds one import result and one
// cluster result at a time, so every stream-then-take runs under heldResultLock(); a test gives a double.
#pragma once

#include <bridge/records/cluster.h>
#include <bridge/records/face.h>
#include <bridge/records/group_photo_import.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

#include "bridge_client/engine_held_result_lock.h"

class OgpImportEngine {
 public:
  // Returns false to cancel the stream.
  using ImportItemHandler = std::function<bool(const bridge::OgpImportImageProgress&)>;
  using ClusterItemHandler = std::function<bool(const bridge::ClusterProgress&)>;

  virtual ~OgpImportEngine() = default;

  virtual EngineHeldResultLock& heldResultLock() = 0;
  // Reads the import batch's stream to its end (true) or until the handler cancels it (false); throws the
  // stream's failure.
  virtual QCoro::Task<bool> streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs,
                                              bool detectClosedEyes, double faceQualityThreshold,
                                              ImportItemHandler onItem) = 0;
  virtual QCoro::Task<bridge::OgpImportPipelineBatchOutput> takeImportBatch() = 0;
  // The same for clustering prepared face results at the client's similarity threshold.
  virtual QCoro::Task<bool> streamClustering(std::vector<bridge::ImageFaceResult> results, ClusterItemHandler onItem) = 0;
  virtual QCoro::Task<bridge::ClusterResult> takeClusterResult() = 0;
  // Stops every running import of the engine.
  virtual QCoro::Task<> cancelImportTasks() = 0;
  // Stops every running face task of the engine.
  virtual QCoro::Task<> cancelFaceTasks() = 0;
};
