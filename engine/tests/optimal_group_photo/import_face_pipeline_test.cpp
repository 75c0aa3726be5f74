// The face pipeline of one import photo, end to end on the generated contract models: the detector sees a
// face where the red channel is bright, so the photos are black with red spots for faces. Tickers are driven
// by a sleeper that never ticks unless a test asks; holds and cancellations happen at probe points or at the
// k-th progress item, never after a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "face/detection/contract_detector.h"
#include "face/detection/face_detection.h"
#include "models/load_model.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/import_face_pipeline.h"
#include "optimal_group_photo/import_photo_result.h"
#include "runtime/face_task_registry.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr std::string_view kPipelinePhotoPath = "/photos/team.jpg";
constexpr FaceProgressRange kPipelineRange{0.08, 0.3, 0.62};
constexpr std::string_view kPerFaceLabelStart = "已处理";

void load_pipeline_model(const char* folder_key, const std::string& model_id, std::string_view file) {
  const std::string path = (std::filesystem::path(vexilo::test_path(folder_key)) / file).string();
  const auto loaded = load_model_by_id(model_id, path, std::string(file));
  ASSERT_TRUE(loaded) << loaded.error().text();
}

void load_pipeline_recognition() {
  load_pipeline_model("VEXILO_FACE_ANALYSIS_DIR", "face_recognition", "face_recognition.onnx");
}

void load_pipeline_eye_models(bool with_mesh) {
  load_pipeline_model("VEXILO_EYE_MODELS_DIR", "eye_classifier", "eye_classifier.onnx");
  if (with_mesh) load_pipeline_model("VEXILO_EYE_MODELS_DIR", "face_mesh", "face_mesh.onnx");
}

struct SpotAt {
  uint32_t x;
  uint32_t y;
};

// Black, with a red square of `side` pixels at each spot.
Rgb8Image pipeline_rgb_photo(uint32_t width, uint32_t height, const std::vector<SpotAt>& spots, uint32_t side = 8) {
  Rgb8Image photo{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 0)};
  for (const SpotAt& spot : spots) {
    for (uint32_t row = spot.y; row < spot.y + side; ++row) {
      for (uint32_t col = spot.x; col < spot.x + side; ++col) photo.pixels[(size_t{row} * width + col) * 3] = 255;
    }
  }
  return photo;
}

std::shared_ptr<const Rgb8Image> pipeline_photo(uint32_t width, uint32_t height, const std::vector<SpotAt>& spots,
                                                uint32_t side = 8) {
  return std::make_shared<const Rgb8Image>(pipeline_rgb_photo(width, height, spots, side));
}

// Two faces of about 70 pixels on a 640 × 480 photo.
std::shared_ptr<const Rgb8Image> two_face_photo() { return pipeline_photo(640, 480, {{96, 104}, {400, 200}}); }

// Thirty faces in six columns and five rows, apart enough that no two boxes overlap.
std::vector<SpotAt> thirty_spots() {
  std::vector<SpotAt> spots;
  for (const uint32_t y : {40u, 136u, 232u, 328u, 424u}) {
    for (const uint32_t x : {40u, 144u, 248u, 352u, 456u, 560u}) spots.push_back({x, y});
  }
  return spots;
}

// Waits for the ticker's stop without ticking; `ticks` ticks first when asked.
TickSleeper pipeline_sleeper(uint32_t ticks = 0) {
  return [ticks](std::stop_token stop, std::chrono::milliseconds) mutable {
    if (ticks > 0) {
      --ticks;
      return true;
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait(lock, stop, [] { return false; });
    return false;
  };
}

struct PipelineItem {
  std::string stage;
  std::string label;
  double fraction;
  bool operator==(const PipelineItem&) const = default;
};

bool is_per_face(const PipelineItem& item) { return item.label.starts_with(kPerFaceLabelStart); }

// The photo's items, posted from several threads; a test may act at the k-th per-face item. Shared, because
// stage threads left to end on their own may still post after the call.
struct PipelineItems {
  std::mutex mutex;
  std::vector<PipelineItem> items;
  size_t per_face = 0;
  std::function<void(size_t per_face_count)> on_per_face;

  void post(std::string_view stage, std::string_view label, double fraction) {
    std::function<void(size_t)> hook;
    size_t count = 0;
    {
      const std::lock_guard lock(mutex);
      items.push_back({std::string(stage), std::string(label), fraction});
      if (!is_per_face(items.back())) return;
      count = ++per_face;
      hook = on_per_face;
    }
    if (hook) hook(count);
  }

  std::vector<PipelineItem> all() {
    const std::lock_guard lock(mutex);
    return items;
  }
};

// What the probe saw, shared for the same reason as the items.
struct PipelineProbeLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ImportStage> ended;
  std::vector<uint64_t> scheduled;
  std::optional<uint64_t> first_slot_wait;
};

class ImportFacePipelineTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    load_contract_detector("face_detection.onnx");
  }

  ImportFacePipelineInput input_for(std::shared_ptr<const Rgb8Image> photo, bool check_eyes = false) {
    ImportFacePipelineInput input;
    input.photo = std::move(photo);
    input.path = std::string(kPipelinePhotoPath);
    input.post = [items = items_](std::string_view stage, std::string_view label, double f) {
      items->post(stage, label, f);
    };
    input.range = kPipelineRange;
    input.check_eyes = check_eyes;
    input.task_id = task_.task_id();
    input.seams.tick_sleeper = pipeline_sleeper();
    input.seams.probe = [log = probe_log_](ImportPipelineEvent event, uint64_t value) {
      const std::lock_guard lock(log->mutex);
      if (event == ImportPipelineEvent::stage_ended) log->ended.push_back(static_cast<ImportStage>(value));
      if (event == ImportPipelineEvent::crop_scheduled) log->scheduled.push_back(value);
      if (event == ImportPipelineEvent::crop_slot_wait && !log->first_slot_wait) log->first_slot_wait = value;
      log->changed.notify_all();
    };
    return input;
  }

  std::vector<PipelineItem> per_face_items() {
    std::vector<PipelineItem> faces;
    for (const PipelineItem& item : items_->all()) {
      if (is_per_face(item)) faces.push_back(item);
    }
    return faces;
  }

  RunningTaskGuard task_ = register_running_task(kOgpImportTaskType);
  std::shared_ptr<PipelineItems> items_ = std::make_shared<PipelineItems>();
  std::shared_ptr<PipelineProbeLog> probe_log_ = std::make_shared<PipelineProbeLog>();
};

double detection_end() { return kPipelineRange.det_start + kPipelineRange.det_span; }
double conversion_end() { return kPipelineRange.det_start + 0.19 * kPipelineRange.det_span; }

// The items of a whole-photo detection before the per-face work, as they must come without ticks.
std::vector<PipelineItem> whole_photo_detection_items() {
  return {
      {"faces", "正在准备分析", kPipelineRange.det_start},
      {"faces", "正在准备分析", conversion_end()},
      {"faces", "正在找出每张人脸", conversion_end()},
      {"faces", "正在找出每张人脸", detection_end()},
      {"faces", "正在筛选人脸", detection_end()},
      {"faces", "正在整理检测结果", detection_end()},
  };
}

void expect_near_items(const std::vector<PipelineItem>& got, const std::vector<PipelineItem>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].stage, want[i].stage) << i;
    EXPECT_EQ(got[i].label, want[i].label) << i;
    EXPECT_NEAR(got[i].fraction, want[i].fraction, 1e-12) << i;
  }
}

double box_centre_distance(const FaceBox& a, const FaceBox& b) {
  return std::hypot((a.x + a.width / 2) - (b.x + b.width / 2), (a.y + a.height / 2) - (b.y + b.height / 2));
}

TEST_F(ImportFacePipelineTest, ProgressStaysBelowTheFinalItemWithTheEyeCheckOnAndOff) {
  load_pipeline_recognition();
  load_pipeline_eye_models(true);
  for (const bool check_eyes : {false, true}) {
    items_ = std::make_shared<PipelineItems>();
    const auto output = run_import_face_pipeline(input_for(two_face_photo(), check_eyes));
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(output->faces.size(), 2u) << check_eyes;

    const std::vector<PipelineItem> items = items_->all();
    ASSERT_EQ(items.size(), 9u) << check_eyes;
    expect_near_items({items.begin(), items.begin() + 6}, whole_photo_detection_items());
    const std::vector<PipelineItem> ticks = per_face_items();
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].label, "已处理1/2张人脸");
    EXPECT_EQ(ticks[1].label, "已处理2/2张人脸");
    for (const PipelineItem& item : items) EXPECT_LE(item.fraction, 0.99) << item.label;
    for (const PipelineItem& tick : ticks) {
      EXPECT_GE(tick.fraction, kPipelineRange.det_start);
      EXPECT_LE(tick.fraction, 0.99);
    }
    const PipelineItem& wrap_up = items.back();
    EXPECT_EQ(wrap_up.label, "正在整理检测结果");
    EXPECT_EQ(wrap_up.fraction, ticks.back().fraction) << "every face is done";
    EXPECT_EQ(output->eye_output.closed_per_face.size(), check_eyes ? 2u : 0u);
  }
}

// Ticks of the two long detection steps stay inside their steps' shares and come before the step's end.
TEST_F(ImportFacePipelineTest, TickerItemsStayInsideTheirStep) {
  load_pipeline_recognition();
  ImportFacePipelineInput input = input_for(two_face_photo());
  input.seams.tick_sleeper = pipeline_sleeper(3);
  ASSERT_TRUE(run_import_face_pipeline(input));
  const std::vector<PipelineItem> items = items_->all();
  const struct {
    const char* label;
    double low;
    double high;
  } steps[] = {
      {"正在准备分析", kPipelineRange.det_start, conversion_end()},
      {"正在找出每张人脸", conversion_end(), detection_end()},
  };
  size_t last_preparing = 0;
  size_t first_finding = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    for (const auto& step : steps) {
      if (items[i].label != step.label) continue;
      EXPECT_GE(items[i].fraction, step.low) << step.label;
      EXPECT_LE(items[i].fraction, step.high) << step.label;
    }
    if (items[i].label == "正在准备分析") last_preparing = i;
    if (items[i].label == "正在找出每张人脸" && first_finding == items.size()) first_finding = i;
  }
  EXPECT_LT(last_preparing, first_finding);
}

// The size filter keeps a face whose larger side reaches 48 pixels and drops one below before any stage
// sees it; detected counts only the faces it kept.
TEST_F(ImportFacePipelineTest, SizeFilterDropsSmallFacesBeforeThePipeline) {
  load_pipeline_recognition();
  ImportFacePipelineInput input = input_for(pipeline_photo(640, 480, {}));
  input.seams.whole_photo_detector = [](const Rgb8Image&) -> std::expected<std::vector<DetectedFace>, std::string> {
    DetectedFace small;
    small.box = FaceBox{300, 200, 47, 47};
    small.score = 0.9f;
    DetectedFace kept;
    kept.box = FaceBox{100, 100, 47.9f, 60};
    kept.score = 0.8f;
    return std::vector<DetectedFace>{small, kept};
  };
  const auto output = run_import_face_pipeline(input);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->det_faces, 1u);
  EXPECT_EQ(output->detect_diag, (bridge::OgpImportDetectDiag{1, 1, false, 1.0f}));
  ASSERT_EQ(output->faces.size(), 1u);
  EXPECT_LT(box_centre_distance(output->faces[0].box, FaceBox{100, 100, 47.9f, 60}), 2.0) << "the larger box is kept";
  EXPECT_EQ(probe_log_->scheduled, (std::vector<uint64_t>{0})) << "one face reached the crop stage";
}

TEST_F(ImportFacePipelineTest, PhotoWithoutFacesSucceedsEmpty) {
  for (const bool check_eyes : {false, true}) {
    items_ = std::make_shared<PipelineItems>();
    const auto output = run_import_face_pipeline(input_for(pipeline_photo(640, 480, {}), check_eyes));
    ASSERT_TRUE(output) << output.error();
    EXPECT_TRUE(output->faces.empty());
    EXPECT_TRUE(output->features.empty());
    EXPECT_EQ(output->det_faces, 0u);
    EXPECT_EQ(output->detect_diag, (bridge::OgpImportDetectDiag{0, 0, false, 1.0f}));
    EXPECT_EQ(output->eye_output, eye_output_for_path(std::string(kPipelinePhotoPath)));
    std::vector<PipelineItem> want = whole_photo_detection_items();
    if (check_eyes) want.push_back({"enrich", "未发现人脸", detection_end()});
    expect_near_items(items_->all(), want);
  }
}

// The contract quality model scores a mostly black face far below any threshold, too low to be rescued.
TEST_F(ImportFacePipelineTest, FacesRejectedByTheQualityGateAreCountedButNotKept) {
  load_pipeline_recognition();
  load_pipeline_model("VEXILO_FACE_ANALYSIS_DIR", "face_quality", "face_quality_score.onnx");
  const auto output = run_import_face_pipeline(input_for(two_face_photo()));
  ASSERT_TRUE(output) << output.error();
  EXPECT_TRUE(output->faces.empty());
  EXPECT_EQ(output->detect_diag, (bridge::OgpImportDetectDiag{2, 0, false, 1.0f}));
  EXPECT_EQ(per_face_items().size(), 2u) << "rejected faces still tick";
}

TEST_F(ImportFacePipelineTest, MissingModels) {
  const struct {
    const char* name;
    bool detector;
    bool recognition;
    bool landmark_106;
    bool check_eyes;
    bool face_mesh;
    std::optional<std::string> error;
    size_t faces;
    bool dense_points;
    const char* warning;
    std::optional<std::string> eye_notice;
  } cases[] = {
      {"no detector", false, true, true, false, false, "人脸检测模型未加载", 0, false, nullptr, std::nullopt},
      {"no recognition", true, false, true, false, false, std::nullopt, 0, false, nullptr, std::nullopt},
      {"all loaded", true, true, true, false, false, std::nullopt, 2, true, nullptr, std::nullopt},
      {"no landmark_106", true, true, false, false, false, std::nullopt, 2, false,
       "[ogp 导入] 106 点模型未加载，跳过五官标记", std::nullopt},
      {"no face_mesh", true, true, true, true, false, std::nullopt, 2, true,
       "[ogp 导入] FaceMesh 模型未加载，将跳过闭眼检查", "闭眼检测模型未加载"},
  };
  for (const auto& c : cases) {
    reset_model_runtime();
    if (c.detector) load_contract_detector("face_detection.onnx");
    if (c.recognition) load_pipeline_recognition();
    if (c.landmark_106) load_pipeline_model("VEXILO_FACE_ANALYSIS_DIR", "landmark_106", "landmark_106.onnx");
    if (c.check_eyes) load_pipeline_eye_models(c.face_mesh);
    LogCapture log;
    const auto output = run_import_face_pipeline(input_for(two_face_photo(), c.check_eyes));
    if (c.error) {
      ASSERT_FALSE(output) << c.name;
      EXPECT_EQ(output.error(), *c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(output) << c.name << ": " << output.error();
    EXPECT_EQ(output->det_faces, 2u) << c.name;
    ASSERT_EQ(output->faces.size(), c.faces) << c.name;
    EXPECT_EQ(output->features.size(), c.faces) << c.name;
    for (const DetectedFace& face : output->faces) {
      ASSERT_TRUE(face.landmarks) << c.name;
      EXPECT_EQ(face.landmarks->points.has_value(), c.dense_points) << c.name;
    }
    if (c.warning) {
      EXPECT_EQ(log.lines_containing(c.warning).size(), 1u) << c.name;
    }
    EXPECT_EQ(output->eye_output.error, c.eye_notice) << c.name;
  }
}

// 6001 × 3000 is searched in eight 2048-pixel windows, each reported as it is done.
TEST_F(ImportFacePipelineTest, VeryLargePhotoIsSearchedWindowByWindow) {
  load_pipeline_recognition();
  const auto output = run_import_face_pipeline(input_for(pipeline_photo(6001, 3000, {{200, 300}, {5900, 2900}}, 64)));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->detect_diag, (bridge::OgpImportDetectDiag{2, 2, true, 0.3125f}));
  EXPECT_EQ(output->faces.size(), 2u);

  std::vector<PipelineItem> windows;
  for (const PipelineItem& item : items_->all()) {
    if (item.label == "正在找出每张人脸") windows.push_back(item);
  }
  std::vector<PipelineItem> want{{"faces", "正在找出每张人脸", kPipelineRange.det_start}};
  for (int k = 1; k <= 8; ++k) {
    want.push_back({"faces", "正在找出每张人脸", kPipelineRange.det_start + kPipelineRange.det_span * k / 8.0});
  }
  expect_near_items(windows, want);
}

// The batch's sessions take a photo's detector runs, starting at its turn: the faces, boxes, points and embeddings
// are those of the loaded detector whatever the turn, on a whole photo and on one searched in windows.
TEST_F(ImportFacePipelineTest, TheBatchSessionsFindTheLoadedDetectorsFacesWhateverThePhotosTurn) {
  load_pipeline_recognition();
  const struct {
    const char* name;
    std::shared_ptr<const Rgb8Image> photo;
    bool tiled;
  } photos[] = {
      {"whole photo", two_face_photo(), false},
      {"windows", pipeline_photo(6001, 3000, {{200, 300}, {5900, 2900}}, 64), true},
  };
  const DetectorSessionPool pool = open_detector_session_pool(3, kPipelinePhotoPath);
  ASSERT_EQ(pool.size(), 3u);
  for (const auto& p : photos) {
    const auto alone = run_import_face_pipeline(input_for(p.photo));
    ASSERT_TRUE(alone) << p.name << ": " << alone.error();
    ASSERT_EQ(alone->faces.size(), 2u) << p.name;
    EXPECT_EQ(alone->detect_diag.tiled, p.tiled) << p.name;
    for (const size_t turn : {size_t{0}, size_t{1}, size_t{2}, size_t{4}}) {
      ImportFacePipelineInput input = input_for(p.photo);
      input.window_sessions = std::make_shared<LazyDetectorSessionPool>([pool] { return pool; });
      input.session_turn = turn;
      const auto pooled = run_import_face_pipeline(input);
      ASSERT_TRUE(pooled) << p.name << ", turn " << turn << ": " << pooled.error();
      EXPECT_EQ(pooled->faces, alone->faces) << p.name << ", turn " << turn;
      EXPECT_EQ(pooled->features, alone->features) << p.name << ", turn " << turn;
      EXPECT_EQ(pooled->detect_diag, alone->detect_diag) << p.name << ", turn " << turn;
    }
  }
}

// A whole photo's pass runs on the batch's session at the photo's turn, not on the loaded detector: a session
// that cannot read the detector's output fails exactly the photos whose turn it is.
TEST_F(ImportFacePipelineTest, AWholePhotoIsDetectedOnTheBatchSessionAtItsTurn) {
  load_pipeline_recognition();
  auto broken_session = create_model_session(kFaceDetectionModelId, test_model("face_detection_short_rows.onnx"), 1);
  ASSERT_TRUE(broken_session) << broken_session.error().text();
  DetectorSessionPool pool = open_detector_session_pool(2, kPipelinePhotoPath);
  ASSERT_EQ(pool.size(), 2u);
  pool.insert(pool.begin() + 1,
              std::make_shared<SlotModel>(SlotModel{make_session_slot(std::move(*broken_session))}));
  for (const size_t turn : {size_t{0}, size_t{1}, size_t{2}, size_t{4}}) {
    ImportFacePipelineInput input = input_for(two_face_photo());
    input.window_sessions = std::make_shared<LazyDetectorSessionPool>([pool] { return pool; });
    input.session_turn = turn;
    const auto output = run_import_face_pipeline(input);
    if (turn % pool.size() == 1) {
      ASSERT_FALSE(output) << "turn " << turn;
      EXPECT_NE(output.error().find("输出格式错误"), std::string::npos) << output.error();
    } else {
      ASSERT_TRUE(output) << "turn " << turn << ": " << output.error();
      EXPECT_EQ(output->detect_diag.raw_face_count, 2u) << "turn " << turn;
    }
  }
}

// Refinement is held at its start: the crop stage hands out exactly twelve faces and then waits for a slot.
// Once released, every face comes out, in the detector's order.
TEST_F(ImportFacePipelineTest, ThirtyFacesAtMostTwelveBeforeRefineAndOutputInFaceOrder) {
  load_pipeline_recognition();
  const auto photo = pipeline_photo(640, 480, thirty_spots());
  const auto detector = get_loaded_model_as<ModelKind::face_detection>("face_detection");
  const auto detections = detect_faces_tiled_rgb8(*detector, *photo, 640, 480, 0.4f);
  ASSERT_TRUE(detections && detections->size() == 30u);

  ImportFacePipelineInput input = input_for(photo);
  std::optional<size_t> scheduled_at_wait;
  input.seams.probe = [record = input.seams.probe, log = probe_log_, &scheduled_at_wait](ImportPipelineEvent event,
                                                                                          uint64_t value) {
    record(event, value);
    if (event != ImportPipelineEvent::stage_started || value != static_cast<uint64_t>(ImportStage::refine)) return;
    std::unique_lock lock(log->mutex);
    log->changed.wait(lock, [&] { return log->first_slot_wait.has_value(); });
    scheduled_at_wait = log->scheduled.size();
  };
  const auto output = run_import_face_pipeline(input);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(probe_log_->first_slot_wait, std::optional<uint64_t>(12));
  EXPECT_EQ(scheduled_at_wait, std::optional<size_t>(12));

  ASSERT_EQ(output->faces.size(), 30u);
  EXPECT_EQ(output->features.size(), 30u);
  for (size_t i = 0; i < output->faces.size(); ++i) {
    size_t nearest = 0;
    for (size_t j = 1; j < detections->size(); ++j) {
      if (box_centre_distance(output->faces[i].box, (*detections)[j].box) <
          box_centre_distance(output->faces[i].box, (*detections)[nearest].box)) {
        nearest = j;
      }
    }
    EXPECT_EQ(nearest, i) << "face#" << i;
  }
}

// Stands still until asked to sleep, so the cancel request's wait ends at once.
class PipelineCancelClock : public CancelWaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return now_; }
  void sleep_for(std::chrono::milliseconds pause) override { now_ += pause * 1000; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

// The task is cancelled at the fifth per-face item: the call answers the cancellation, no faces, and only
// once every stage thread has ended.
TEST_F(ImportFacePipelineTest, CancelledDuringTheFacesEndsAfterEveryStage) {
  load_pipeline_recognition();
  items_->on_per_face = [](size_t count) {
    if (count != 5) return;
    PipelineCancelClock clock;
    cancel_tasks_of_type(kOgpImportTaskType, clock);
  };
  const auto output = run_import_face_pipeline(input_for(pipeline_photo(640, 480, thirty_spots())));
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "任务已取消");
  const std::lock_guard lock(probe_log_->mutex);
  EXPECT_EQ(probe_log_->ended.size(), 4u);
}

// A stage that ends by an exception fails the photo with that stage's text.
TEST_F(ImportFacePipelineTest, FailedStageGivesItsText) {
  load_pipeline_recognition();
  const struct {
    ImportStage stage;
    const char* text;
  } cases[] = {
      {ImportStage::crop, "裁剪线程异常退出"},
      {ImportStage::refine, "refine 线程异常退出"},
      {ImportStage::prep, "预处理线程异常退出"},
      {ImportStage::enrich, "GPU enrich 线程异常退出"},
  };
  for (const auto& c : cases) {
    ImportFacePipelineInput input = input_for(two_face_photo());
    // A stage still running after the call could use a model while the process ends.
    auto stages_ended = std::make_shared<std::atomic<int>>(0);
    input.seams.probe = [failing = c.stage, stages_ended](ImportPipelineEvent event, uint64_t value) {
      if (event == ImportPipelineEvent::stage_ended) stages_ended->fetch_add(1);
      if (event == ImportPipelineEvent::stage_started && value == static_cast<uint64_t>(failing)) {
        throw std::runtime_error("stage failed on purpose");
      }
    };
    const auto output = run_import_face_pipeline(input);
    ASSERT_FALSE(output) << c.text;
    EXPECT_EQ(output.error(), c.text);
    EXPECT_EQ(stages_ended->load(), 4) << c.text;
  }
}

TEST_F(ImportFacePipelineTest, CancelledBeforeTheCallDetectsNothing) {
  PipelineCancelClock clock;
  cancel_tasks_of_type(kOgpImportTaskType, clock);
  const auto output = run_import_face_pipeline(input_for(two_face_photo()));
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "任务已取消");
  EXPECT_TRUE(items_->all().empty());
}

}  // namespace
}  // namespace engine::testing
