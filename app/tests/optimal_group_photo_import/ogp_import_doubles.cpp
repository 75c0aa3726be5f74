/*
 * Plays back what a test scripted and records what it was asked, so that an import can run without
 * the engine library. A stream hands its items to the caller's handler one at a time, may then
 * wait for a second flow, and ends by throwing its scripted error or returning true; a handler
 * that returns false ends it at once with false. The matching take is a separate call and may
 * answer from the inputs of the latest stream, so the order of streams matters. Calls are counted
 * or logged before a scripted error is thrown, so failed ones are on record too.
 */
#include "ogp_import_doubles.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace ogp_import_test {
namespace {

}  // namespace

// Import and clustering streams share one numbering, so only the very first of either kind waits
// here. The loop ends when the lock has a waiter or a second stream begins; a test that sets the
// flag has to start a second flow.
QCoro::Task<> FakeImportEngine::awaitAnotherFlowIfFirst(int streamNumber) {
  if (!firstStreamAwaitsAnotherFlow || streamNumber != 1) co_return;
  // Zero waits: the event loop runs what is ready (the other flow's database reads among it) in between.
  while (_lock.waiting() == 0 && streamsBegun == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

QCoro::Task<bool> FakeImportEngine::streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs,
                                                      bool detectClosedEyes, double faceQualityThreshold,
                                                      ImportItemHandler onItem) {
  // The first path has to be read before inputs is moved into importCalls below.
  heldResultCalls.push_back("import stream " + (inputs.empty() ? std::string() : inputs.front().path));
  const int streamNumber = ++streamsBegun;
  importCalls.push_back({std::move(inputs), detectClosedEyes, faceQualityThreshold});
  for (std::size_t i = 0; i < importItems.size(); ++i) {
    if (beforeImportItem) beforeImportItem(i);
    if (!onItem(importItems[i])) co_return false;
  }
  co_await awaitAnotherFlowIfFirst(streamNumber);
  if (importStreamError) throw std::runtime_error(*importStreamError);
  co_return true;
}

QCoro::Task<bridge::OgpImportPipelineBatchOutput> FakeImportEngine::takeImportBatch() {
  ++importTakes;
  lockHeldAtTake.push_back(_lock.isHeld());
  heldResultCalls.push_back("import take");
  if (importTakeError) throw std::runtime_error(*importTakeError);
  // co_return moves from what it names
  bridge::OgpImportPipelineBatchOutput output =
      importOutputOf && !importCalls.empty() ? importOutputOf(importCalls.back()) : importOutput;
  co_return output;
}

QCoro::Task<bool> FakeImportEngine::streamClustering(std::vector<bridge::ImageFaceResult> results,
                                                     ClusterItemHandler onItem) {
  heldResultCalls.push_back("cluster stream");
  const int streamNumber = ++streamsBegun;
  clusterCalls.push_back(std::move(results));
  for (std::size_t i = 0; i < clusterItems.size(); ++i) {
    if (beforeClusterItem) beforeClusterItem(i);
    if (!onItem(clusterItems[i])) {
      ++clusterStreamsCancelled;
      co_return false;
    }
  }
  co_await awaitAnotherFlowIfFirst(streamNumber);
  if (clusterStreamError) throw std::runtime_error(*clusterStreamError);
  co_return true;
}

QCoro::Task<bridge::ClusterResult> FakeImportEngine::takeClusterResult() {
  ++clusterTakes;
  lockHeldAtTake.push_back(_lock.isHeld());
  heldResultCalls.push_back("cluster take");
  if (clusterTakeError) throw std::runtime_error(*clusterTakeError);
  if (clusterResult) {
    bridge::ClusterResult scripted = *clusterResult;
    co_return scripted;
  }
  bridge::ClusterResult result;
  result.success = true;
  result.image_results = clusterCalls.empty() ? std::vector<bridge::ImageFaceResult>{} : clusterCalls.back();
  bridge::FaceCluster person;
  for (const bridge::ImageFaceResult& image : result.image_results) {
    // Faces are numbered across all photos in order: photos with two and one faces give the
    // indices 0, 1 and 2, and total_faces ends at 3.
    for (std::size_t i = 0; i < image.faces.size(); ++i) person.face_indices.push_back(result.total_faces++);
  }
  person.face_count = person.face_indices.size();
  result.total_images = result.image_results.size();
  // Photos without faces give no person at all instead of a person with no faces.
  if (result.total_faces > 0) {
    result.clusters.push_back(person);
    result.total_clusters = 1;
  }
  co_return result;
}

QCoro::Task<> FakeImportEngine::cancelImportTasks() {
  ++importCancels;
  // The cancel is counted before the gate, so a test can see that it was asked for while its
  // answer is still held back.
  co_await importCancelAnswer.pass();
  if (importCancelError) throw std::runtime_error(*importCancelError);
}

QCoro::Task<> FakeImportEngine::cancelFaceTasks() {
  ++faceCancels;
  co_return;
}

bridge::ImageFaceResult analysedPhoto(const QString& path, int faces, std::uint32_t width, std::uint32_t height,
                                      std::uint64_t fileSize) {
  bridge::ImageFaceResult result;
  result.image_path = path.toStdString();
  for (int i = 0; i < faces; ++i) {
    bridge::FaceDetection face;
    // Faces start at x = 100, 200 and so on; with boxes 60 wide, neighbours stay 40 apart. The
    // same x is the first embedding value, so faces of one photo differ while faces at the same
    // position in two photos have equal embeddings.
    const float x = 100.0f * static_cast<float>(i + 1);
    face.box = {x, 50, 60, 80};
    face.score = 0.9f;
    face.landmarks = bridge::FaceLandmark{{x + 10, 70}, {x + 40, 70}, {x + 25, 90}, {x + 15, 110}, {x + 35, 110}, std::nullopt};
    result.faces.push_back(face);
    result.embeddings.push_back({x, 0.5f, -1.0f});
  }
  result.width = width;
  result.height = height;
  result.file_size = fileSize;
  return result;
}

}  // namespace ogp_import_test
