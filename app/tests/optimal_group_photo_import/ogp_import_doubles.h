// Doubles of what an import talks to: an engine whose streams and held results each test scripts, and a
// progress sink that records what it was told.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/engine_held_result_lock.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"
#include "optimal_group_photo/service/import/ogp_import_progress_sink.h"
#include "support/answer_gate.h"

namespace ogp_import_test {

struct ImportBatchCall {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  bool detectClosedEyes = false;
  double faceQualityThreshold = 0;
};

// What a test scripts and what the engine double records.
struct FakeImportEngineState {
  // The import batch: its items, an optional failure after them, and what the take gives.
  std::vector<bridge::OgpImportImageProgress> importItems;
  std::optional<std::string> importStreamError;
  bridge::OgpImportPipelineBatchOutput importOutput;
  std::optional<std::string> importTakeError;
  // Runs before item i is handed over.
  std::function<void(std::size_t)> beforeImportItem;
  // When set, the take gives what the last stream left, as the engine holds one import result: the output for
  // that stream's inputs.
  std::function<bridge::OgpImportPipelineBatchOutput(const ImportBatchCall&)> importOutputOf;

  // Clustering: items, failure, and the result. Without a scripted result, every face of the results the last
  // stream was given becomes one person, with those results echoed (the engine holds one cluster result).
  std::vector<bridge::ClusterProgress> clusterItems;
  std::optional<std::string> clusterStreamError;
  std::optional<bridge::ClusterResult> clusterResult;
  std::optional<std::string> clusterTakeError;
  std::function<void(std::size_t)> beforeClusterItem;
  // The first stream, after its items, lets the event loop run until another flow waits for the held-result
  // lock or starts a stream of its own, so that two flows overlap as far as the lock lets them.
  bool firstStreamAwaitsAnotherFlow = false;
  int streamsBegun = 0;

  // The engine's answer to a cancel of the import tasks: held back while the gate is closed, then a failure
  // when one is scripted.
  AnswerGate importCancelAnswer;
  std::optional<std::string> importCancelError;

  // What was asked.
  std::vector<ImportBatchCall> importCalls;
  int importTakes = 0;
  std::vector<std::vector<bridge::ImageFaceResult>> clusterCalls;
  int clusterTakes = 0;
  int clusterStreamsCancelled = 0;
  int importCancels = 0;
  int faceCancels = 0;
  // Whether the held-result lock was held at each take.
  std::vector<bool> lockHeldAtTake;
  // Streams and takes in the order they began: "import stream <first path>", "import take", "cluster stream",
  // "cluster take".
  std::vector<std::string> heldResultCalls;
};

class FakeImportEngine : public OgpImportEngine, public FakeImportEngineState {
 public:
  // A fresh script and record; the lock stays.
  void reset() { static_cast<FakeImportEngineState&>(*this) = FakeImportEngineState(); }

  EngineHeldResultLock& heldResultLock() override { return _lock; }
  QCoro::Task<bool> streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs, bool detectClosedEyes,
                                      double faceQualityThreshold, ImportItemHandler onItem) override;
  QCoro::Task<bridge::OgpImportPipelineBatchOutput> takeImportBatch() override;
  QCoro::Task<bool> streamClustering(std::vector<bridge::ImageFaceResult> results, ClusterItemHandler onItem) override;
  QCoro::Task<bridge::ClusterResult> takeClusterResult() override;
  QCoro::Task<> cancelImportTasks() override;
  QCoro::Task<> cancelFaceTasks() override;

 private:
  QCoro::Task<> awaitAnotherFlowIfFirst(int streamNumber);

  EngineHeldResultLock _lock;
};

// The engine's echo of one analysed photo: `faces` faces in a row, each with a three-value embedding.
bridge::ImageFaceResult analysedPhoto(const QString& path, int faces, std::uint32_t width = 4000,
                                      std::uint32_t height = 3000, std::uint64_t fileSize = 123456);

class RecordingProgressSink : public OgpImportProgressSink {
 public:
  QStringList registered;
  QStringList background;
  std::vector<bridge::OgpImportImageProgress> events;
  QStringList phases;
  QString failure;
  bool cancelRequested = false;
  std::function<void(const bridge::OgpImportImageProgress&)> onEvent;

  void registerForImport(const QStringList& paths) override { registered += paths; }
  void setBackgroundAnalyzePaths(const QStringList& paths) override { background = paths; }
  void applyEngineImageEvent(const bridge::OgpImportImageProgress& event) override {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
  void setPhaseMessage(const QString& text) override { phases.push_back(text); }
  void setFailureReason(const QString& text) override {
    if (!text.isEmpty()) failure = text;
  }
  void clearFailureReason() override { failure.clear(); }
  QString failureReason() const override { return failure; }
  bool isCancelRequested() const override { return cancelRequested; }
  void requestCancel() override { cancelRequested = true; }
};

}  // namespace ogp_import_test
