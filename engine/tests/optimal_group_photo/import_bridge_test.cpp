// The import batch through engine_dispatch with the contract models: photos whose faces are red squares, a
// DNG developed into its working JPEG, and a file that is no photo. A post function that holds the batch's
// stream at a chosen item gives the cancellation and the second batch a fixed point to meet the first at.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/group_photo_import.h"
#include "face/detection/contract_detector.h"
#include "image/jpeg/jpeg_encode.h"
#include "models/load_model.h"
#include "optimal_group_photo/import_batch.h"
#include "optimal_group_photo/import_test_support.h"
#include "runtime/face_task_registry.h"
#include "support/call_buffer.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

constexpr uint8_t kSuccessReply = 0;
constexpr uint8_t kClosedStream = 2;

// Holds every post to one port from its `hold_at`-th message on until released; others pass straight on.
class HeldStream {
 public:
  // A post function is a plain function pointer with no object behind it, so post() finds its
  // state through this one static instance. It outlives a single test, which is why hold() resets
  // all the fields and TearDown releases it.
  static HeldStream& instance() {
    static HeldStream held;
    return held;
  }
  // The wait comes before the forwarding, so a held message is not yet in RecordingPort while its
  // sender is blocked. Forwarding runs outside this class's mutex, so a slow recording does not
  // block posts to other ports.
  static bool post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
    instance().wait_if_held(port);
    return RecordingPort::post(port, bytes, len, release);
  }

  // Call it before dispatching the batch that writes to the port: counting starts at zero here.
  // With hold_at = 3, messages 1 and 2 go through, while the third and any that other threads send
  // after it block until release().
  void hold(int64_t port, size_t hold_at) {
    std::lock_guard lock(mutex_);
    port_ = port;
    hold_at_ = hold_at;
    seen_ = 0;
    released_ = false;
    reached_ = false;
  }
  // Blocks until a post has reached the hold.
  void wait_until_reached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return reached_; });
  }
  // Stays in force until the next hold(): later posts to the same port still count and set
  // reached_, but their wait ends at once.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  void wait_if_held(int64_t port) {
    std::unique_lock lock(mutex_);
    // Order matters in this condition: seen_ is raised only for the watched port, so traffic on
    // reply ports does not move the hold point.
    if (port != port_ || ++seen_ < hold_at_) return;
    reached_ = true;
    // Tells wait_until_reached() before this thread goes to sleep. The wait below gives up the
    // mutex, so the test can call release() and other workers can run into the same hold.
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  // With no hold set, released_ is true, so nothing blocks before the first call to hold().
  int64_t port_ = -1;
  size_t hold_at_ = 0;
  size_t seen_ = 0;
  bool released_ = true;
  bool reached_ = false;
};

// Returns without waiting for the answer. A fresh port per call means the first message on it is
// the reply to this call, which reply_of() relies on.
int64_t dispatch_import_call(FunctionId id, const std::vector<uint8_t>& arguments) {
  const int64_t port = RecordingPort::instance().new_port();
  const CallBuffer buffer = call_buffer(arguments);
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return port;
}

Bytes reply_of(int64_t port) { return RecordingPort::instance().wait_for(port, 1).at(0).bytes; }

// The first byte is the status and the rest is the encoded value, so {0, a, b} is read from a on.
// Any other status throws, which ends the test with the reply's text in place of a misread record.
template <class T>
T decoded(const Bytes& message) {
  if (message.at(0) != kSuccessReply) throw std::runtime_error("error reply: " + text_of(message));
  bridge::BridgeReader reader(std::span<const uint8_t>(message).subspan(1), bridge::Direction::engine_to_app);
  return bridge::read<T>(reader);
}

// Counterpart of decoded() for calls that have to fail: status 1 marks an error reply.
std::string error_text(const Bytes& reply) {
  EXPECT_EQ(reply.at(0), 1);
  return text_of(reply);
}

// A started batch: its reply port and its stream.
struct StartedBatch {
  int64_t reply;
  int64_t stream;
};

// The stream port has to exist before the dispatch, since its number travels inside the encoded
// arguments. Returns while the batch may still be running; wait with items_after_reply().
StartedBatch start_batch(const std::vector<bridge::OgpImportPipelineImageInput>& inputs, bool check_eyes) {
  const int64_t stream = RecordingPort::instance().new_port();
  const int64_t reply = dispatch_import_call(FunctionId::ogp_run_import_pipeline_batch_with_progress,
                                             encode_arguments(inputs, 0.9f, check_eyes, 0.4f, bridge::StreamPort{stream}));
  return {reply, stream};
}

// The stream's items once the batch has answered: the stream has closed by then.
std::vector<bridge::OgpImportImageProgress> items_after_reply(const StartedBatch& batch) {
  // Waiting for the reply is the only synchronisation here: received() is then read without a
  // further wait. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  EXPECT_EQ(reply_of(batch.reply), Bytes{kSuccessReply});
  const auto messages = RecordingPort::instance().received(batch.stream);
  std::vector<bridge::OgpImportImageProgress> items;
  if (messages.empty()) return items;
  EXPECT_EQ(messages.back().bytes, Bytes{kClosedStream});
  // Stops before the last message, the one-byte close, which decoded() would reject. Five messages
  // give four items.
  for (size_t i = 0; i + 1 < messages.size(); ++i) {
    items.push_back(decoded<bridge::OgpImportImageProgress>(messages[i].bytes));
  }
  return items;
}

// A failed ASSERT returns from this helper only, so SetUp goes on to the next model, but gtest
// then skips the test body because a fatal failure was recorded.
void load_import_model(const char* folder_key, const std::string& model_id, const std::string& file) {
  const auto loaded =
      load_model_by_id(model_id, (std::filesystem::path(vexilo::test_path(folder_key)) / file).string(), file);
  ASSERT_TRUE(loaded) << loaded.error().text();
}

// Black, with a red 8 × 8 spot per face, which the contract detector sees as a face of about 70 pixels.
std::string photo_with_faces(const ScratchDir& dir, const std::string& name, size_t faces) {
  // `faces` may be at most 3, the number of spots listed below.
  constexpr uint32_t kWidth = 640;
  constexpr uint32_t kHeight = 480;
  Rgb8Image photo{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3, 0)};
  const std::pair<uint32_t, uint32_t> spots[] = {{96, 104}, {400, 200}, {240, 360}};
  for (size_t f = 0; f < faces; ++f) {
    const auto [x, y] = spots[f];
    for (uint32_t row = y; row < y + 8; ++row) {
      // Writes only the first of the three bytes per pixel, leaving green and blue at 0. For the
      // first spot's corner (96, 104) the index is (104 * 640 + 96) * 3 = 199968.
      for (uint32_t col = x; col < x + 8; ++col) photo.pixels[(size_t{row} * kWidth + col) * 3] = 255;
    }
  }
  // 4:4:4 keeps the red spots sharp.
  const auto jpeg = encode_jpeg_turbo(photo, 0, 100);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  // The view carries an explicit length because JPEG data contains zero bytes, at which a C string
  // would end.
  return dir.file(name, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
}

class ImportBridgeTest : public ModelRuntimeTest {
 protected:
  // Posts go through HeldStream from here on, and still end up in RecordingPort. The final step
  // empties the stored import result, so that a test cannot take one left behind by an earlier
  // test.
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    engine_store_post_function(&HeldStream::post);
    load_contract_detector("face_detection.onnx");
    load_import_model("VEXILO_FACE_ANALYSIS_DIR", "face_recognition", "face_recognition.onnx");
    // No quality model: the contract one scores the mostly black faces below any threshold.
    load_import_model("VEXILO_FACE_ANALYSIS_DIR", "landmark_106", "landmark_106.onnx");
    load_import_model("VEXILO_EYE_MODELS_DIR", "eye_classifier", "eye_classifier.onnx");
    load_import_model("VEXILO_EYE_MODELS_DIR", "face_mesh", "face_mesh.onnx");
    (void)last_ogp_import_result().take();
  }
  void TearDown() override {
    // Comes first: if a test ended while its stream was held, a worker would still be blocked
    // inside post() when the runtime is torn down.
    HeldStream::instance().release();
    RecordingPort::instance().install();
    ModelRuntimeTest::TearDown();
  }

  // Removes the stored result as it reads it, so call it once per batch; a second call gets an
  // error reply and throws.
  bridge::OgpImportPipelineBatchOutput take() {
    return decoded<bridge::OgpImportPipelineBatchOutput>(
        reply_of(dispatch_import_call(FunctionId::ogp_take_import_pipeline_batch_result, {})));
  }

  ScratchDir dir;
};

TEST_F(ImportBridgeTest, ABatchStreamsEachPhotosItemsAndKeepsItsResultsInInputOrder) {
  LogCapture capture;
  const std::string dng = dir.dng("shot.dng", DngSpec{});
  const std::string working = dir.path("shot_work/shot.jpg");
  const std::vector<bridge::OgpImportPipelineImageInput> inputs{
      import_input(photo_with_faces(dir, "two.jpg", 2)), import_input(dng, working),
      import_input(dir.file("broken.jpg", "no photo")), import_input(photo_with_faces(dir, "one.jpg", 1))};
  const auto items = items_after_reply(start_batch(inputs, true));

  // Per photo: "queued" first, then its own items, one final item last.
  std::map<std::string, std::vector<bridge::OgpImportImageProgress>> by_photo;
  for (const auto& item : items) {
    EXPECT_EQ(item.total, 4u);
    by_photo[item.image_path].push_back(item);
  }
  ASSERT_EQ(by_photo.size(), 4u);
  // Photos may finish in any order, so the counters are gathered and compared as a whole: each
  // value from 1 to 4 has to turn up exactly once.
  std::multiset<uint32_t> finished;
  // Keyed by input path: progress items name the DNG itself, while the results further down name
  // its working JPEG. The unreadable file also gets a final item, whose label says that it could
  // not be opened and was skipped.
  const std::map<std::string, std::string> final_labels{{inputs[0].path, "已完成"},
                                                        {dng, "已完成"},
                                                        {inputs[2].path, "照片打不开，已跳过"},
                                                        {inputs[3].path, "已完成"}};
  for (const auto& [path, photo_items] : by_photo) {
    SCOPED_TRACE(path);
    EXPECT_EQ(photo_items.front().state, "queued");
    EXPECT_EQ(photo_items.back().label, final_labels.at(path));
    EXPECT_EQ(photo_items.back().progress, 1.0);
    finished.insert(photo_items.back().finished);
    // Leaves out the last item, so a final state or a full progress bar shown too early fails
    // here.
    for (size_t i = 0; i + 1 < photo_items.size(); ++i) {
      EXPECT_NE(photo_items[i].state, "completed");
      EXPECT_NE(photo_items[i].state, "failed");
      EXPECT_LE(photo_items[i].progress, 0.99);
    }
    const bool raw_items = std::ranges::any_of(photo_items, [](const auto& item) { return item.state == "raw"; });
    EXPECT_EQ(raw_items, path == dng);
  }
  EXPECT_EQ(finished, (std::multiset<uint32_t>{1, 2, 3, 4}));

  const auto output = take();
  ASSERT_EQ(output.image_results.size(), 4u);
  ASSERT_EQ(output.eye_results.size(), 4u);
  // The results follow the input order whatever order the photos finished in, and the failed photo
  // keeps its slot in both lists.
  const std::vector<std::string> reported{inputs[0].path, working, inputs[2].path, inputs[3].path};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(output.image_results[i].image_path, reported[i]);
    EXPECT_EQ(output.eye_results[i].image_path, reported[i]);
  }
  EXPECT_EQ(output.image_results[0].faces.size(), 2u);
  EXPECT_EQ(output.image_results[0].embeddings.size(), 2u);
  EXPECT_EQ(output.image_results[0].width, 640u);
  EXPECT_EQ(output.eye_results[0].closed_per_face.size(), 2u);
  EXPECT_FALSE(output.image_results[1].error);
  EXPECT_TRUE(std::filesystem::exists(working));
  // ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(output.image_results[2].error);
  EXPECT_TRUE(output.image_results[2].error->starts_with("打开照片失败: ")) << *output.image_results[2].error;
  EXPECT_EQ(output.image_results[3].faces.size(), 1u);
  // The trailing space belongs to the pattern: without it "kept=2" would also match "kept=20". The
  // same goes for "images=4 " below.
  EXPECT_EQ(capture.lines_containing("[ogp 导入][perf] two.jpg 640x480 det_faces=2 kept=2 ").size(), 1u);
  EXPECT_EQ(capture.lines_containing("[ogp 导入][perf] 批量完成 images=4 ").size(), 1u);

  EXPECT_EQ(error_text(reply_of(dispatch_import_call(FunctionId::ogp_take_import_pipeline_batch_result, {}))),
            "无 OGP 导入流水线结果");

  // Imported again, the DNG opens its working JPEG as it is.
  const auto developed_at = std::filesystem::last_write_time(working);
  const Bytes developed = file_bytes(working);
  const auto again = items_after_reply(start_batch({import_input(dng, working)}, false));
  // Both time and content are compared, because developing the DNG again could write the very same
  // bytes.
  EXPECT_EQ(std::filesystem::last_write_time(working), developed_at);
  EXPECT_EQ(file_bytes(working), developed);
  EXPECT_EQ(again.back().state, "completed");
  EXPECT_EQ(take().image_results.at(0).image_path, working);
}

TEST_F(ImportBridgeTest, ACancelDuringABatchStillStoresEveryResult) {
  // Has to exceed the number of photos the workers can have in hand at once, or no photo is left
  // waiting when the cancel arrives and the check on queued.size() fails.
  constexpr size_t n = 24;
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (size_t i = 0; i < n; ++i) inputs.push_back(import_input(photo_with_faces(dir, fmt::format("{}.jpg", i), 1)));
  // The batch's task is the next one registered.
  uint64_t batch_task = 0;
  {
    // Registers a task just to read its id. The guard's scope closes before the batch starts, and
    // the guess of "id + 1" holds as long as nothing else registers a task in between.
    const RunningTaskGuard probe = register_running_task(kOgpImportTaskType);
    batch_task = probe.task_id() + 1;
  }
  LogCapture capture;
  const int64_t stream = RecordingPort::instance().new_port();
  HeldStream::instance().hold(stream, 3);
  const int64_t reply = dispatch_import_call(FunctionId::ogp_run_import_pipeline_batch_with_progress,
                                             encode_arguments(inputs, 0.9f, false, 0.4f, bridge::StreamPort{stream}));
  // From here the batch is known to be running, so the cancel has a task to find.
  HeldStream::instance().wait_until_reached();
  const int64_t cancel = dispatch_import_call(FunctionId::cancel_ogp_import_tasks, {});
  // The workers go on only once the batch is marked.
  while (!is_task_cancelled(batch_task)) std::this_thread::yield();
  HeldStream::instance().release();
  (void)decoded<uint64_t>(reply_of(cancel));

  const auto items = items_after_reply({reply, stream});
  const auto output = take();
  ASSERT_EQ(output.image_results.size(), n);
  ASSERT_EQ(output.eye_results.size(), n);
  size_t cancelled = 0;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(output.image_results[i].image_path, inputs[i].path);
    const auto& error = output.image_results[i].error;
    // A photo finished before the cancel has no error, so the number of cancelled ones varies from
    // run to run; the only error allowed is the cancellation text.
    if (error) {
      EXPECT_EQ(*error, "任务已取消") << i;
      ++cancelled;
    }
  }
  std::set<std::string> queued;
  for (const auto& item : items) {
    if (item.state == "queued") queued.insert(item.image_path);
  }
  // The photos never taken up have neither a "queued" item nor a result of their own.
  EXPECT_LT(queued.size(), n);
  // A lower bound, since a queued photo can be cancelled midway too: with 10 of 24 queued, at
  // least 14 results carry the error.
  EXPECT_GE(cancelled, n - queued.size());
  EXPECT_EQ(capture.lines_containing("cancel=true").size(), 1u);
}

TEST_F(ImportBridgeTest, TwoBatchesStartedTogetherRunOneAfterTheOther) {
  const std::string photo = photo_with_faces(dir, "a.jpg", 1);
  const int64_t first_stream = RecordingPort::instance().new_port();
  // Blocks the very first message, so the first batch is certain to be unfinished when the second
  // is dispatched.
  HeldStream::instance().hold(first_stream, 1);
  const int64_t first_reply =
      dispatch_import_call(FunctionId::ogp_run_import_pipeline_batch_with_progress,
                           encode_arguments(std::vector{import_input(photo)}, 0.9f, false, 0.4f,
                                            bridge::StreamPort{first_stream}));
  HeldStream::instance().wait_until_reached();
  // This dispatch has to return while the first batch is still blocked, as the release comes only
  // after it.
  const StartedBatch second = start_batch({import_input(photo), import_input(photo)}, false);
  HeldStream::instance().release();
  const auto first_items = items_after_reply({first_reply, first_stream});
  const auto second_items = items_after_reply(second);
  EXPECT_FALSE(first_items.empty());
  EXPECT_FALSE(second_items.empty());
  // Every message of the first stream, its close included, came before the second stream's first.
  EXPECT_LT(RecordingPort::instance().received(first_stream).back().sequence,
            RecordingPort::instance().received(second.stream).front().sequence);
  // The first batch's result, with one photo, was never taken; the second batch's two photos have
  // replaced it.
  EXPECT_EQ(take().image_results.size(), 2u);
}

TEST_F(ImportBridgeTest, WarmupAnswersAtOnceWhenItHasRun) {
  EXPECT_EQ(reply_of(dispatch_import_call(FunctionId::ogp_warmup_import_models, {})), Bytes{kSuccessReply});
  // Capturing starts after the first warm-up, so a completion line in the log could only come from
  // the second call running it again.
  LogCapture capture;
  EXPECT_EQ(reply_of(dispatch_import_call(FunctionId::ogp_warmup_import_models, {})), Bytes{kSuccessReply});
  EXPECT_TRUE(capture.lines_containing("预热完成").empty());
}

TEST_F(ImportBridgeTest, AnEmptyBatchPostsNothingAndStoresEmptyLists) {
  const auto items = items_after_reply(start_batch({}, true));
  EXPECT_TRUE(items.empty());
  // An empty batch still stores a result: take() would throw on the error reply otherwise.
  // Comparing with a default-constructed output covers all its fields at once.
  EXPECT_EQ(take(), bridge::OgpImportPipelineBatchOutput{});
}

}  // namespace
}  // namespace engine::testing
