// A detail controller whose clustering runs meet the fake engine: the test reads what a run sent (paths,
// thresholds, target embeddings), feeds its progress stream, answers the result fetch, and looks at the
// events, info bars, telemetry and rows the run left. The progress dialog opens over a real window.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <bridge/bridge_reader.h>
#include <bridge/records/cluster.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "face_cluster_controllers/fc_detail_fixture.h"
#include "page/component/common/dialog_route.h"
#include "service/native/ai_engine_error_tracker.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"

namespace fc_clustering_test {

using fc_detail_test::DetailHarness;
using test_support::Bytes;

// The arguments of a batch clustering call, decoded as the engine reads them.
struct BatchCall {
  // The position holds only until startAfresh clears that list, so a call decoded before the clear
  // must not be used to answer afterwards.
  std::size_t index = 0;  // in the fake engine's dispatched calls
  std::vector<std::string> paths;
  std::vector<std::vector<float>> targetEmbeddings;  // target-person runs only
  double similarityThreshold = 0;
  bool singlePersonPhotos = false;
  int64_t port = 0;
  std::optional<bool> enableSaliencyDetection;
  std::optional<float> saliencyThreshold;
  std::optional<float> faceQualityThreshold;
};

// Reads the arguments strictly in wire order, because each read moves the reader on. A
// target-person call carries its embeddings right after the paths and has a shorter tail than a
// plain batch call, so the function id decides which fields are read.
inline BatchCall decodeBatchCall(const test_support::DispatchedCall& call, std::size_t index) {
  using bridge::read;
  const bool targets = call.functionId == bridge::to_int(bridge::FunctionId::batch_process_with_target_persons_progress);
  bridge::BridgeReader reader(call.arguments, bridge::Direction::app_to_engine);
  BatchCall decoded;
  decoded.index = index;
  decoded.paths = read<std::vector<std::string>>(reader);
  if (targets) decoded.targetEmbeddings = read<std::vector<std::vector<float>>>(reader);
  decoded.similarityThreshold = read<double>(reader);
  decoded.singlePersonPhotos = read<bool>(reader);
  decoded.port = read<bridge::StreamPort>(reader).port;
  decoded.enableSaliencyDetection = read<std::optional<bool>>(reader);
  decoded.saliencyThreshold = read<std::optional<float>>(reader);
  if (targets) {
    // The read inside the expectation also consumes the field. Dropping the check would shift the
    // quality threshold that follows it.
    EXPECT_FALSE(read<std::optional<float>>(reader).has_value()) << "the further value goes absent";
    decoded.faceQualityThreshold = read<std::optional<float>>(reader);
  } else {
    EXPECT_FALSE(read<std::optional<bool>>(reader).has_value()) << "whole-photo faces are not asked for";
    decoded.faceQualityThreshold = read<std::optional<float>>(reader);
    EXPECT_FALSE(read<std::optional<float>>(reader).has_value()) << "the detection score threshold is left alone";
    EXPECT_FALSE(read<std::optional<bool>>(reader).has_value()) << "clustering is not skipped";
  }
  // Leftover bytes mean that the sender has an argument this decoder does not know, so a changed
  // call signature shows up here.
  EXPECT_EQ(reader.remaining(), 0u);
  return decoded;
}

// Result records in a few words.
inline bridge::FaceDetection face(float x, float score = 0.9f, bool withLandmarks = false) {
  // The x value also becomes the first number of the embedding in photoResult, so giving each face
  // its own x keeps both its box and its embedding distinguishable.
  bridge::FaceDetection detection;
  detection.box = {x, x + 1, 40, 50};
  detection.score = score;
  if (withLandmarks) {
    // The five points are derived from x as well: face(1, 0.9f, true) gets (2, 2), (4, 4), (6, 6),
    // (8, 8) and (10, 10). The last member stays absent.
    detection.landmarks = bridge::FaceLandmark{{x + 1, 2}, {x + 3, 4}, {x + 5, 6}, {x + 7, 8}, {x + 9, 10}, std::nullopt};
  }
  return detection;
}
inline bridge::ImageFaceResult photoResult(const QString& path, std::vector<bridge::FaceDetection> faces) {
  bridge::ImageFaceResult result;
  result.image_path = path.toStdString();
  // One embedding is made per face, at the same index. This has to happen before the faces are
  // moved into the result, since the loop reads their boxes.
  for (std::size_t i = 0; i < faces.size(); ++i) result.embeddings.push_back({faces[i].box.x, 0.5f, -1.25f});
  result.faces = std::move(faces);
  return result;
}
// The faces are positions in the list of all faces of a result, photo after photo. The size is
// taken from that list, so cluster(0, {0, 2}, 2) has size 2 and is represented by face 2.
inline bridge::FaceCluster cluster(uint64_t id, std::vector<uint64_t> faces, uint64_t representative, bool isolated = false,
                                   bool noise = false, std::optional<uint64_t> target = std::nullopt) {
  return {id, faces, representative, faces.size(), isolated, noise, target};
}

class ClusteringTest : public fc_detail_test::DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
  }
  // The window goes first, then the deletions posted by its dialogs are carried out while the base
  // fixture is still set up. Calling the base first would leave those objects to die after it.
  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DetailTest::TearDown();
  }

  // The controller gets references and pointers to members of this fixture, so it must not outlive
  // the test. The readiness callback reads modelsReady at the moment it is asked, which lets a
  // test change the flag after the controller exists.
  std::unique_ptr<DetailHarness> makeRunController(std::int64_t projectId, const QString& path = QStringLiteral("/nowhere")) {
    Project project;
    project.id = projectId;
    project.path = path;
    FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                   events, clock()};
    // These have to be set before the context is moved into the harness below.
    context.enginesLoaded = heldBasicLoad();
    context.telemetry = &telemetry;
    context.engineErrors = &engineErrors;
    auto controller = std::make_unique<DetailHarness>(project, std::move(context));
    // The refresh is awaited here, so a test never starts a run while the controller's first load
    // is still going on.
    await(controller->refreshProject());
    return controller;
  }

  // The controller's flows run over the shown window.
  std::shared_ptr<FcDetailFlowPage> windowPage(const FcProjectDetailController& controller) const {
    return flowPage(window.get(), controller);
  }

  // Runs the event loop until `done` holds; fails after the safety timeout.
  static void pumpUntil(const std::function<bool()>& done, const char* what) {
    ASSERT_TRUE(test_support::pumpUntil(done)) << what;
  }

  // nth counts from zero and goes down only on a matching call, because the comparison before it
  // short-circuits. With nth = 1 the first match lowers it to 0 and the second match is returned.
  std::optional<std::size_t> callIndex(bridge::FunctionId function, std::size_t nth = 0) const {
    for (std::size_t i = 0; i < fake.dispatched.size(); ++i) {
      if (fake.dispatched[i].functionId == bridge::to_int(function) && nth-- == 0) return i;
    }
    return std::nullopt;
  }
  std::size_t callCount(bridge::FunctionId function) const {
    std::size_t count = 0;
    for (const auto& call : fake.dispatched) count += call.functionId == bridge::to_int(function) ? 1 : 0;
    return count;
  }

  // Lets the dialog's pause pass and waits for the engine job the run starts.
  BatchCall awaitBatchCall(bridge::FunctionId function = bridge::FunctionId::batch_process_with_progress) {
    // The test clock moves only when told to, so without this step the run would stay in its pause
    // and the wait below would time out.
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
    pumpUntil([&] { return callIndex(function).has_value(); }, "the run did not start the engine job");
    const std::size_t index = *callIndex(function);
    return decodeBatchCall(fake.dispatched.at(index), index);
  }
  // The stage and the counts are fixed; tests tell items apart by progress and message. The item
  // is only posted here, so a caller has to pump until the run has taken it.
  void sendProgress(const BatchCall& call, double progress, const std::string& message) {
    ASSERT_TRUE(fake.post(call.port, test_support::successMessage(bridge::ClusterProgress{"clustering", 1, 2, progress, message})));
  }
  void endStream(const BatchCall& call) { ASSERT_TRUE(fake.post(call.port, test_support::closeMessage())); }
  // Answers the run's fetch of the result.
  void answerResult(const Bytes& message) {
    // The run asks for the result only after it has seen the stream end, so the call may not exist
    // yet. The first such call is the one answered, which is why a test with several runs clears
    // the list between them.
    pumpUntil([&] { return callIndex(bridge::FunctionId::get_last_cluster_result).has_value(); },
              "the run did not fetch the result");
    answer(*callIndex(bridge::FunctionId::get_last_cluster_result), message);
  }
  // Ends the stream with `items` and answers the fetch with `result`.
  void finishEngineJob(const BatchCall& call, const bridge::ClusterResult& result) {
    endStream(call);
    answerResult(test_support::successMessage(result));
  }

  std::vector<FcClusterProgressEvent> progressEvents() const { return _progress; }
  // Forgets what an earlier run left: events, info bars, telemetry and engine calls (all answered).
  void startAfresh() {
    // Open calls are answered before the list is cleared, since afterwards their positions would
    // be lost and a waiting coroutine could not be resumed.
    answerPendingCalls(test_support::WireBytes().success().u64(0));
    _progress.clear();
    view.bars.clear();
    telemetry.events.clear();
    answered.clear();
    fake.dispatched.clear();
  }
  int openDialogs() const {
    int count = 0;
    // A finished route can still be a child of the window until its deletion is processed, so it
    // is looked at but not counted.
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) count += route->isFinished() ? 0 : 1;
    return count;
  }
  std::vector<QString> barTexts() const {
    std::vector<QString> texts;
    for (const InfoBarOptions& bar : view.bars) texts.push_back(bar.title + u'/' + bar.content);
    return texts;
  }

  RecordingTelemetry telemetry;
  // Built from telemetry, so it has to be declared after it.
  AiEngineErrorTracker engineErrors{telemetry, clock()};
  std::unique_ptr<QWidget> window;

 private:
  std::vector<FcClusterProgressEvent> _progress;
  // Declared after the vector its handler writes to. Members are destroyed in reverse order, so
  // the subscription goes first and no event can reach a dead vector.
  EventSubscription _progressSubscription =
      events.on(QStringLiteral("fc_cluster_progress"),
                [this](const QVariant& value) { _progress.push_back(value.value<FcClusterProgressEvent>()); });
};

}  // namespace fc_clustering_test
