// The per-image step, the refinement and the single-face bridge functions with the generated contract
// models: the detector reports a face where the red channel is bright, so white 8 × 8 spots on black are
// one face each; the quality model scores the mean of its input, which rejects faces cut from black.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "face/detection/face_detection.h"
#include "face/detection/letterboxed_input.h"
#include "face/face_analysis_fixtures.h"
#include "face/preprocess/face_refine.h"
#include "face/recognition/aligned_face.h"
#include "face/recognition/face_recognition.h"
#include "face_cluster/batch_job/pipeline_timing.h"
#include "face_cluster/preprocess/detection_progress.h"
#include "face_cluster/preprocess/face_preprocess.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/rgb8_to_rgba_f32.h"
#include "runtime/face_task_registry.h"
#include "support/call_buffer.h"
#include "support/log_capture.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// The first byte of a bridge reply when the call worked; the failing calls checked below start
// with 1 and carry text after it.
constexpr uint8_t kSuccess = 0;

// The spot must lie wholly inside the image: a row past the right edge would run on into the next
// one, and a row below the bottom would write past the buffer.
void paint_white(Rgb8Image& image, uint32_t x, uint32_t y, uint32_t side) {
  for (uint32_t r = y; r < y + side; ++r) {
    // The offset is computed in size_t from the first product on, so it can't wrap at 32 bits. For
    // a spot at (80, 160) in a photo 640 wide, row 160 starts at byte (160 * 640 + 80) * 3 =
    // 307440 and takes 24 bytes.
    std::fill_n(image.pixels.begin() + static_cast<ptrdiff_t>((size_t{r} * image.width + x) * 3), size_t{side} * 3,
                uint8_t{255});
  }
}

// Spots are given by their top left corner. To keep the default spots on whole JPEG blocks both
// coordinates must be multiples of 8, as 80, 160 and 400 are.
Rgb8Image black_with_spots(uint32_t w, uint32_t h, std::vector<std::pair<uint32_t, uint32_t>> spots,
                           uint32_t side = 8) {
  Rgb8Image image = uniform_rgb8(w, h, {0, 0, 0});
  for (const auto& [x, y] : spots) paint_white(image, x, y, side);
  return image;
}

// Tests build settings() and usually job(), run one preprocess call and then read two outlets:
// sent_ for the prepared image and the port of the job for its progress items.
class FacePreprocessTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    RecordingPort::instance().install();
    const std::string detector = vexilo::test_path("VEXILO_FACE_DETECTOR_DIR") + "/face_detection.onnx";
    // A fatal assertion in SetUp makes gtest skip the test body, so no test runs with a null
    // detector or quality model.
    ASSERT_TRUE(load_model_api("face_detection", detector, "face_detection.onnx"));
    detector_ = get_loaded_model_as<ModelKind::face_detection>("face_detection");
    quality_ = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_score.onnx");
    ASSERT_TRUE(detector_ && quality_);
  }

  // JPEG 4:4:4 at quality 100: the white spots sit on whole 8 × 8 blocks, so they come back white.
  std::string write_photo(const std::string& name, const Rgb8Image& image) {
    const auto path = (folder_.path() / name).string();
    const auto bytes = encode_jpeg_turbo(image, 0, 100.0f).value();
    // The stream is a temporary and closes at the end of this statement, so the file is fully
    // written before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Gives a fresh copy that a test may alter. A quality threshold of 0 lets through even faces cut
  // from black, so tests of the other stages keep their faces.
  FacePreprocessSettings settings() {
    FacePreprocessSettings s;
    s.face_detector = detector_;
    s.face_quality = quality_;
    s.face_quality_threshold = 0.0f;
    // The callback captures the fixture and appends without a lock; the tests read sent_ as soon
    // as the preprocess call returns.
    s.send = [this](PreparedImage&& image) { sent_.push_back(std::move(image)); };
    return s;
  }

  // A clustering job of `photos` photos whose progress goes to a fresh port.
  ClusteringPreprocessLinks job(uint64_t photos) {
    // Replaces the port that items() and fractions() read, so after a second job() the progress of
    // the first can no longer be reached through them.
    port_ = RecordingPort::instance().new_port();
    return {std::make_shared<DetectionProgress>(ProgressSink(port_), photos), std::make_shared<PipelineTiming>()};
  }

  std::vector<bridge::ClusterProgress> items() const {
    std::vector<bridge::ClusterProgress> out;
    for (const auto& m : RecordingPort::instance().received(port_)) {
      // A message of one byte or less, such as the close message, holds no record to decode. In
      // the others the record starts after one leading byte, hence the subspan below.
      if (m.bytes.size() <= 1) continue;
      bridge::BridgeReader reader(std::span<const uint8_t>(m.bytes).subspan(1), bridge::Direction::engine_to_app);
      out.push_back(bridge::read<bridge::ClusterProgress>(reader));
    }
    return out;
  }

  std::vector<double> fractions() const {
    std::vector<double> out;
    for (const auto& item : items()) out.push_back(item.progress);
    return out;
  }

  TempFolder folder_;
  std::shared_ptr<SlotModel> detector_;
  std::shared_ptr<SlotModel> quality_;
  // Grows with every image sent, across calls too: a test that processes several photos either
  // counts them all or clears this in between.
  std::vector<PreparedImage> sent_;
  // Stays 0 until job() is called, so the progress helpers mean something only after that.
  int64_t port_ = 0;
};

// The detection share of the bar after `units` of a job of two photos.
double bar(uint64_t units) { return 0.85 * 0.55 * static_cast<double>(units) / 2000.0; }

// Expected values are running totals of units, not increments. One photo is worth 1000 units, so
// {1000} in a job of two stands for 0.85 * 0.55 * 1000 / 2000 = 0.23375.
void expect_fractions(const std::vector<double>& actual, const std::vector<uint64_t>& units) {
  // Equal sizes are required before the loop indexes both vectors. As this is a helper, a failure
  // here leaves the helper but not the calling test.
  ASSERT_EQ(actual.size(), units.size());
  for (size_t i = 0; i < units.size(); ++i) EXPECT_NEAR(actual[i], bar(units[i]), 1e-12) << "item " << i;
}

// A photo that fails to load must still be sent, with its error, and must still use up its 1000
// units, or the bar of the job could not reach its end.
TEST_F(FacePreprocessTest, UnreadableFileSendsTheLoadErrorWithAllUnitsAtOnce) {
  const auto links = job(2);
  const std::string path = (folder_.path() / "missing.jpg").string();
  preprocess_image_for_clustering(settings(), links, path);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].image_path, path);
  ASSERT_TRUE(sent_[0].error);
  EXPECT_TRUE(sent_[0].error->starts_with("加载图片失败: ")) << *sent_[0].error;
  // The prefix alone is not enough: the loader's own reason has to follow it.
  EXPECT_GT(sent_[0].error->size(), std::string("加载图片失败: ").size());
  EXPECT_FALSE(sent_[0].phash);
  EXPECT_TRUE(sent_[0].faces.empty());
  EXPECT_EQ(links.progress->detection_units, 1000u);
  expect_fractions(fractions(), {1000});
  EXPECT_EQ(links.timing->count(PipelineCount::images_failed), 1u);
  EXPECT_EQ(links.timing->count(PipelineCount::images_decoded), 0u);
}

// The stages add 200, 120, 130, 100 and 200 units, and the last 250 come at the end because there
// are no faces to share them. The saliency step adds its 130 although settings() sets no saliency
// model.
TEST_F(FacePreprocessTest, PhotoWithoutFacesAddsItsUnitsStageByStage) {
  const auto links = job(2);
  preprocess_image_for_clustering(settings(), links, write_photo("empty.jpg", black_with_spots(640, 480, {})));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_FALSE(sent_[0].error);
  EXPECT_TRUE(sent_[0].faces.empty());
  ASSERT_TRUE(sent_[0].phash);
  EXPECT_EQ(sent_[0].phash->size(), 4u);
  // decoded, hashed, saliency, branch, detected, then the rest at the end; the closing post repeats nothing.
  expect_fractions(fractions(), {200, 320, 450, 550, 750, 1000});
  EXPECT_EQ(links.timing->count(PipelineCount::images_decoded), 1u);
}

TEST_F(FacePreprocessTest, TwoFacesGetTheirShareAndTensorsWithQualityOff) {
  const auto links = job(2);
  const std::string path = write_photo("two.jpg", black_with_spots(640, 480, {{80, 160}, {400, 160}}));
  preprocess_image_for_clustering(settings(), links, path);
  ASSERT_EQ(sent_.size(), 1u);
  ASSERT_EQ(sent_[0].faces.size(), 2u);
  for (const auto& face : sent_[0].faces) {
    EXPECT_EQ(face.input.shape, (std::array<int64_t, 4>{1, 3, 112, 112}));
    EXPECT_EQ(face.input.values.size(), 3u * 112 * 112);
    EXPECT_TRUE(face.face.landmarks);
    EXPECT_FLOAT_EQ(face.face.confidence, 1.0f);
  }
  // The faces arrive from left to right here, matching the spots at x = 80 and x = 400.
  EXPECT_LT(sent_[0].faces[0].face.box.x, sent_[0].faces[1].face.box.x);
  const auto posted = items();
  std::vector<std::string> messages;
  for (const auto& item : posted) messages.push_back(item.message);
  // One of two photos tells no face counts of its own: every item is the job's count of photos.
  for (const std::string& message : messages) EXPECT_EQ(message, "正在处理 1 / 2 张");
  // 750 after detection, then 175 and 75 for the two faces; the closing post repeats nothing.
  expect_fractions(fractions(), {200, 320, 450, 550, 750, 925, 1000});
}

// The face is cut from a nearly black area, so its mean score stays under 0.3. Being dropped is no
// error: the photo is sent with an empty face list and its units still reach 1000.
TEST_F(FacePreprocessTest, QualityGateDropsDarkFacesButStillCountsTheUnits) {
  const auto links = job(2);
  FacePreprocessSettings s = settings();
  s.face_quality_threshold = 0.3f;
  preprocess_image_for_clustering(s, links, write_photo("dark.jpg", black_with_spots(640, 480, {{80, 160}})));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(sent_[0].faces.empty());
  EXPECT_FALSE(sent_[0].error);
  EXPECT_EQ(links.progress->detection_units, 1000u);
  std::vector<std::string> messages;
  for (const auto& item : items()) messages.push_back(item.message);
  EXPECT_NE(std::ranges::find(messages, "正在处理 1 / 2 张"), messages.end());
}

// With one photo in the job the reporter passes on the texts of the stages, which the two-photo
// tests see replaced by the photo count. The loading text has to come first, while the bar is
// still at 0.
TEST_F(FacePreprocessTest, SingleImageJobAnnouncesLoadingAndDetection) {
  const auto links = job(1);
  preprocess_image_for_clustering(settings(), links, write_photo("one.jpg", black_with_spots(640, 480, {{80, 160}})));
  const auto posted = items();
  ASSERT_GE(posted.size(), 2u);
  EXPECT_EQ(posted[0].message, "正在加载合影…");
  EXPECT_EQ(posted[0].progress, 0.0);
  std::vector<std::string> messages;
  for (const auto& item : posted) messages.push_back(item.message);
  EXPECT_NE(std::ranges::find(messages, "正在检测人脸位置…"), messages.end());
  EXPECT_EQ(links.progress->detection_units, 1000u);
}

// The target-person path takes no job links, so only sent_ is checked. Without a face the whole
// photo becomes one, with confidence 1 and no landmarks; with two faces one is kept, and which one
// is left open here.
TEST_F(FacePreprocessTest, SingleFaceWithWholeImageFallback) {
  FacePreprocessSettings s = settings();
  s.single_face_per_image = true;
  s.use_whole_image_if_no_face = true;
  preprocess_image_for_target_persons(s, write_photo("none.jpg", black_with_spots(640, 480, {})));
  preprocess_image_for_target_persons(s, write_photo("pair.jpg", black_with_spots(640, 480, {{80, 160}, {400, 160}})));
  ASSERT_EQ(sent_.size(), 2u);
  ASSERT_EQ(sent_[0].faces.size(), 1u);
  EXPECT_EQ(sent_[0].faces[0].face.box, (FaceBox{0, 0, 640, 480}));
  EXPECT_EQ(sent_[0].faces[0].face.confidence, 1.0f);
  EXPECT_FALSE(sent_[0].faces[0].face.landmarks);
  EXPECT_EQ(sent_[1].faces.size(), 1u);
}

TEST_F(FacePreprocessTest, BrokenDetectorGivesTheDetectionError) {
  const std::string broken = vexilo::test_path("VEXILO_FACE_DETECTOR_DIR") + "/face_detection_short_rows.onnx";
  // The fixture has already loaded the good detector under this id, and detector_ still points to
  // it. The settings therefore need the model fetched again after the reload.
  reset_model_runtime();  // a loaded id is not loaded again
  ASSERT_TRUE(load_model_api("face_detection", broken, "face_detection.onnx"));
  FacePreprocessSettings s = settings();
  s.face_detector = get_loaded_model_as<ModelKind::face_detection>("face_detection");
  const auto links = job(2);
  LogCapture log;
  const std::string path = write_photo("a.jpg", black_with_spots(640, 480, {{80, 160}}));
  preprocess_image_for_clustering(s, links, path);
  ASSERT_EQ(sent_.size(), 1u);
  ASSERT_TRUE(sent_[0].error);
  EXPECT_TRUE(sent_[0].error->starts_with("检测失败: ")) << *sent_[0].error;
  // The hash is made before detection, so it survives the detection error and is sent along with
  // it.
  EXPECT_TRUE(sent_[0].phash);
  EXPECT_TRUE(contains(log, "检测失败: " + path + " | "));
  // Detection would have brought the total from 550 to 750. As it fails, the remaining 450 units
  // are added in one step.
  expect_fractions(fractions(), {200, 320, 450, 550, 1000});
  EXPECT_EQ(links.timing->count(PipelineCount::images_failed), 1u);
}

// Only the saliency model reads the decoded photo after its conversion to 8 bits, so it must still see the
// photo's pixels: a threshold above every map value drops the face as a passer-by, which only a map does,
// and a threshold of 0 keeps it.
TEST_F(FacePreprocessTest, SaliencyMapIsComputedFromTheDecodedPhoto) {
  FacePreprocessSettings s = settings();
  s.saliency = load_contract_model<ModelKind::saliency>("saliency", "saliency.onnx");
  ASSERT_TRUE(s.saliency);
  s.enable_saliency_detection = true;
  const std::string path = write_photo("one.jpg", black_with_spots(640, 480, {{80, 160}}));
  LogCapture log;
  // The first pass expects the face to be dropped, the second expects the same face from the same
  // file to be kept; only the threshold differs.
  for (const auto& [threshold, faces] : {std::pair{100.0f, size_t{0}}, std::pair{0.0f, size_t{1}}}) {
    // Without this the second pass would find two images and fail the size check below.
    sent_.clear();
    s.saliency_threshold = threshold;
    preprocess_image_for_clustering(s, job(2), path);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_FALSE(sent_[0].error);
    EXPECT_EQ(sent_[0].faces.size(), faces) << "threshold " << threshold;
    EXPECT_TRUE(sent_[0].phash);
  }
  EXPECT_FALSE(contains(log, "显著性检测失败"));
}

// Lets a wait with a time limit run out at once: every reading of the clock is one second later
// than the last, starting at 1 s, and sleeping returns immediately.
class FixedStepClock : public CancelWaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return now_ += std::chrono::seconds(1); }
  void sleep_for(std::chrono::milliseconds) override {}

 private:
  std::chrono::steady_clock::time_point now_{};
};

TEST_F(FacePreprocessTest, CancelledTaskSendsNothingAndAddsNoUnits) {
  // The guard keeps the task registered to the end of the test, so it is still running when the
  // cancel comes; the stepped clock spares the test any real waiting for it to finish.
  const RunningTaskGuard task = register_running_task(kFaceClusteringTaskType);
  FixedStepClock clock;
  cancel_tasks_of_type(kFaceClusteringTaskType, clock);
  FacePreprocessSettings s = settings();
  // Ties the preprocess call to the cancelled task; the id is also what the log line below must
  // name.
  s.task_id = task.task_id();
  const auto links = job(2);
  LogCapture log;
  // The file does not exist, and a load attempt would have sent an error as in the unreadable-file
  // test. An empty sent_ thus shows that the cancel is noticed before loading.
  preprocess_image_for_clustering(s, links, "/nowhere/x.jpg");
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(links.progress->detection_units, 0u);
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(contains(log, fmt::format("任务 #{} 已被取消，跳过图片: /nowhere/x.jpg", task.task_id())));
}

// With a step of 1536 the four windows start at x = 0, 1536, 3072 and 4608. The spot covers x from
// 1000 to 1040, and the final box, in photo coordinates, has to reach past it on both sides.
TEST_F(FacePreprocessTest, LargePhotoIsScannedInWindowsAndRefined) {
  const auto links = job(2);
  LogCapture log;
  // 6100 × 1000: four windows in one row; one 40-pixel spot in the first.
  const std::string path = write_photo("wide.jpg", black_with_spots(6100, 1000, {{1000, 480}}, 40));
  preprocess_image_for_clustering(settings(), links, path);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_FALSE(sent_[0].error);
  ASSERT_EQ(sent_[0].faces.size(), 1u);
  const FaceBox box = sent_[0].faces[0].face.box;
  EXPECT_LT(box.x, 1000.0f);
  EXPECT_GT(box.x + box.width, 1040.0f);
  EXPECT_TRUE(contains(log, "超大图改走分块检测: 原图 6100x1000, 横向 4 块, 纵向 1 块, 共 4 块, 步长 1536"));
  EXPECT_TRUE(contains(log, "[large_face_diag] SUMMARY path=" + path + " image=6100x1000 candidates=1 kept=1"));
  EXPECT_EQ(links.timing->count(PipelineCount::images_sliding_window), 1u);
  EXPECT_EQ(links.progress->detection_units, 1000u);
  // Only items with the photo count are compared; those with other texts are skipped, so the list
  // follows the units alone.
  std::vector<double> share;
  for (const auto& item : items()) {
    if (item.message.starts_with("正在处理")) share.push_back(item.progress);
  }
  // An item per window (100 each), the rest at the end; the face's item repeats the count at 950 and is left out.
  expect_fractions(share, {200, 320, 450, 550, 650, 750, 850, 950, 1000});
}

// Which detector pass of the refinement found the candidates.
enum class RoiPass { first, retry, none };

// The refinement's search written out plainly: the converted square searched at the threshold, and searched
// again at the lower one when that finds nothing.
std::pair<std::vector<DetectedFace>, RoiPass> two_pass_candidates(const SlotModel& detector, const Rgb8Image& square,
                                                                  float threshold) {
  // Acts as the yardstick for roi_candidates, so it should stay this literal: sharing shortcuts
  // with the tested code would let both be wrong in the same way.
  const DecodedImage image = convert_rgb8_image(square);
  const auto pass = [&](float t) {
    std::vector<DetectedFace> found = detect_faces_tiled(detector, image, image.width, image.height, t).value();
    // Drops faces whose longer side is under 48 pixels of the square. The negated comparison also
    // drops a box whose sides are both NaN, which a plain "< 48" would keep.
    std::erase_if(found, [](const DetectedFace& f) { return !(std::fmax(f.box.width, f.box.height) >= 48.0f); });
    return found;
  };
  std::vector<DetectedFace> found = pass(threshold);
  if (!found.empty()) return {std::move(found), RoiPass::first};
  // A retry makes sense only when it would lower the threshold: 0.4 is searched again at 0.25,
  // while 0.2 is not searched again. The small margin keeps a threshold of 0.25 itself from being
  // repeated.
  if (threshold > 0.25f + 0.000001f) found = pass(std::max(0.15f, std::min(threshold, 0.25f)));
  return {found, found.empty() ? RoiPass::none : RoiPass::retry};
}

// A noisy dark square with discs of the given red levels along its middle row.
Rgb8Image square_with_discs(std::vector<uint8_t> reds, uint32_t seed) {
  // The same seed gives the same square, so a failing case can be repeated. Noise fills all three
  // channels with levels 0 to 59, and a disc changes only the red one.
  Rgb8Image square = uniform_rgb8(1024, 1024, {0, 0, 0});
  for (uint8_t& v : square.pixels) {
    // Unsigned arithmetic wraps at 32 bits by definition, and the noise level is taken from the
    // top byte of the state.
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>((seed >> 24) % 60);
  }
  for (size_t i = 0; i < reds.size(); ++i) {
    // Centres lie at (180, 500), (510, 513) and (840, 526). With a radius of 120 the discs stay
    // apart and inside the square; a fourth would start at x = 1050, outside it, so three levels
    // are the limit.
    const float cx = 180.0f + 330.0f * static_cast<float>(i);
    const float cy = 500.0f + 13.0f * static_cast<float>(i);
    for (uint32_t y = 0; y < 1024; ++y) {
      for (uint32_t x = 0; x < 1024; ++x) {
        const float dx = static_cast<float>(x) - cx;
        const float dy = static_cast<float>(y) - cy;
        if (dx * dx + dy * dy < 120.0f * 120.0f) square.pixels[(size_t{y} * 1024 + x) * 3] = reds[i];
      }
    }
  }
  return square;
}

// The contract detector scores a bright red disc about 0.88, a red of 175 about 0.37 and a red of 150 about
// 0.18: one detector pass must give exactly the candidates of the two-pass search, whichever pass finds them.
TEST_F(FacePreprocessTest, RoiCandidatesAreThoseOfTheTwoPassSearchBitForBit) {
  struct Case {
    std::vector<uint8_t> reds;
    float threshold;
    RoiPass pass;
  };
  // Examples: two discs of 175 score 0.37, which misses 0.4 but passes the retry at 0.25. A disc
  // of 150 scores 0.18, which misses both 0.4 and 0.25; at 0.2 it misses too and there is no
  // retry; at 0.16 it is found in the first pass.
  const Case cases[] = {
      {{240, 200, 175}, 0.4f, RoiPass::first}, {{240}, 0.5f, RoiPass::first},   {{175, 175}, 0.4f, RoiPass::retry},
      {{175}, 0.5f, RoiPass::retry},           {{150, 150}, 0.4f, RoiPass::none}, {{150}, 0.2f, RoiPass::none},
      {{150, 175}, 0.16f, RoiPass::first},     {{}, 0.4f, RoiPass::none},
  };
  uint32_t seed = 3;
  for (const Case& c : cases) {
    const std::string label = fmt::format("reds {} at {}", fmt::join(c.reds, ","), c.threshold);
    const Rgb8Image square = square_with_discs(c.reds, seed++);
    const auto [expected, pass] = two_pass_candidates(*detector_, square, c.threshold);
    // Checks the case itself: if the detector's scores moved, the comparison below could still
    // hold while the retry was no longer exercised.
    EXPECT_EQ(pass, c.pass) << label;
    // Compares with ==, without tolerance, so order, boxes and scores must all match exactly.
    EXPECT_EQ(roi_candidates(*detector_, square, c.threshold), expected) << label;
  }
}

TEST_F(FacePreprocessTest, RefinementAcceptsTheReDetectedFaceAndFallsBackOtherwise) {
  const Rgb8Image photo = black_with_spots(640, 480, {{80, 160}});
  auto found = detect_faces_tiled_rgb8(*detector_, photo, 640, 480, 0.5f);
  ASSERT_TRUE(found && found->size() == 1);
  const auto roi = crop_face_context_square(photo, found->front());
  ASSERT_TRUE(roi);

  // A face placed exactly where the square's own detection lies is accepted and kept.
  const DecodedImage roi_image = convert_rgb8_image(roi->image);
  auto in_roi = detect_faces_tiled(*detector_, roi_image, 1024, 1024, 0.5f);
  ASSERT_TRUE(in_roi && !in_roi->empty());
  // Maps the detection from the 1024 square back to photo coordinates, the space in which
  // refine_face_roi takes and returns a face.
  DetectedFace matching = face_from_roi_1024(in_roi->front(), *roi);
  // Saved first because the refinement writes its result into the face it is given.
  const FaceBox expected = matching.box;
  FaceDiagStats stats(2);
  refine_face_roi(*roi, matching, *detector_, stats, 0, "/d/a.jpg", 0.5f);
  EXPECT_EQ(stats.roi_refine_ok, 1u);
  EXPECT_EQ(stats.roi_refine_fallback, 0u);
  EXPECT_NEAR(matching.box.x, expected.x, 0.01f);
  EXPECT_NEAR(matching.box.width, expected.width, 0.01f);

  // A face far from anything the square shows falls back to itself with a sample.
  DetectedFace elsewhere = found->front();
  // A box of 10 by 10 pixels just inside the corner of the square, away from the face in its
  // middle, so the overlap is nil and the sample ends in iou=0.00.
  elsewhere.box = {roi->left + 2.0f, roi->top + 2.0f, 10.0f, 10.0f};
  const FaceBox given = elsewhere.box;
  refine_face_roi(*roi, elsewhere, *detector_, stats, 1, "/d/a.jpg", 0.5f);
  EXPECT_EQ(stats.roi_refine_fallback, 1u);
  EXPECT_NEAR(elsewhere.box.x, given.x, 0.01f);
  EXPECT_NEAR(elsewhere.box.height, given.height, 0.01f);
  ASSERT_EQ(stats.samples.size(), 1u);
  // The sample names the face by the index passed in and the photo by its file name, without the
  // folder.
  EXPECT_TRUE(stats.samples[0].starts_with("face#1 file=a.jpg roi_refine_fallback roi_dets=")) << stats.samples[0];
  EXPECT_TRUE(stats.samples[0].ends_with(" iou=0.00")) << stats.samples[0];

  // Samples stop at 24; the count goes on.
  for (size_t i = 0; i < 30; ++i) {
    // Works on a copy, so all 30 rounds start from the same face. With the fallback above they
    // make 31, while the samples gain 23 and stop at 24.
    DetectedFace again = elsewhere;
    refine_face_roi(*roi, again, *detector_, stats, i, "/d/a.jpg", 0.5f);
  }
  EXPECT_EQ(stats.roi_refine_fallback, 31u);
  EXPECT_EQ(stats.samples.size(), 24u);

  const auto crop = crop_detected_face(*roi, found->front());
  ASSERT_TRUE(crop) << crop.error().text();
  EXPECT_EQ(crop->width, 112u);
  EXPECT_EQ(crop->layout, PixelLayout::RGBA32F);
}

TEST_F(FacePreprocessTest, ARefinementFromTheInputMadeAheadMatchesOneFromTheSquare) {
  const Rgb8Image photo = black_with_spots(640, 480, {{80, 160}, {400, 160}});
  auto found = detect_faces_tiled_rgb8(*detector_, photo, 640, 480, 0.5f);
  ASSERT_TRUE(found && found->size() == 2);
  for (const DetectedFace& face : *found) {
    const auto roi = crop_face_context_square(photo, face);
    ASSERT_TRUE(roi);
    const auto prepared = letterbox_as_rgba_f32(roi->image);
    ASSERT_TRUE(prepared) << prepared.error().text();
    // At 0.5 the search may need its lower second threshold, at 0.2 it has none, so both ways
    // through the search are compared.
    for (const float threshold : {0.5f, 0.2f}) {
      EXPECT_EQ(roi_candidates(*detector_, *prepared, threshold), roi_candidates(*detector_, roi->image, threshold));
    }
    // The face itself, and one far from anything the square shows.
    DetectedFace elsewhere = face;
    elsewhere.box = {roi->left + 2.0f, roi->top + 2.0f, 10.0f, 10.0f};
    // The first face sits where the square shows one, the second has to fall back. Each is copied
    // twice, since both refinements overwrite their argument and must start alike.
    for (const DetectedFace& given : {face, elsewhere}) {
      DetectedFace from_square = given;
      DetectedFace from_input = given;
      FaceDiagStats square_stats(1);
      FaceDiagStats input_stats(1);
      refine_face_roi(*roi, from_square, *detector_, square_stats, 0, "/d/a.jpg", 0.5f);
      refine_face_roi(*roi, *prepared, from_input, *detector_, input_stats, 0, "/d/a.jpg", 0.5f);
      EXPECT_EQ(from_input.box, from_square.box);
      EXPECT_EQ(from_input.landmarks, from_square.landmarks);
      EXPECT_EQ(input_stats.roi_refine_ok, square_stats.roi_refine_ok);
      EXPECT_EQ(input_stats.samples, square_stats.samples);
    }
  }
  // A 4 × 4 image needs 48 bytes and this one has 5; it must be refused instead of being read past
  // its end.
  EXPECT_FALSE(letterbox_as_rgba_f32(Rgb8Image{4, 4, std::vector<uint8_t>(5)}));
}

// --- bridge functions 3 and 31 through engine_dispatch ---

template <class... Args>
Bytes call(bridge::FunctionId id, const Args&... args) {
  // Installed here as well because the plain TEST below has no fixture to do it. Each call gets
  // its own port, so the first message on it is the reply to this call.
  RecordingPort::instance().install();
  const int64_t port = RecordingPort::instance().new_port();
  const CallBuffer buffer = call_buffer(encode_arguments(args...));
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return RecordingPort::instance().wait_for(port, 1).at(0).bytes;
}

// T must be the type the called function replies with, since the bytes after the status are
// decoded as T. The status is checked with EXPECT because gtest's ASSERT macros need a function
// returning void; on failure the reply's text is printed.
template <class T>
T value_of(const Bytes& reply) {
  EXPECT_EQ(reply.at(0), kSuccess) << text_of(reply);
  bridge::BridgeReader reader(std::span<const uint8_t>(reply).subspan(1), bridge::Direction::engine_to_app);
  return bridge::read<T>(reader);
}

TEST(FaceEmbeddingBridge, CalculateSimilaritySumsInSinglePrecision) {
  struct Case {
    std::vector<float> a, b;
    double expected;
  };
  // The result is the plain dot product with no division by the lengths: 1 * 4 + 2 * 5 + 3 * 6 =
  // 32.
  const std::vector<Case> cases{
      {{1, 2, 3}, {4, 5, 6}, 32.0},
      // In double the sum would be 1; in single precision 1e8 + 1 rounds back to 1e8.
      {{1e8f, 1, -1e8f}, {1, 1, 1}, 0.0},
      {{0.1f, 0.2f}, {0.3f, 0.4f}, static_cast<double>(0.1f * 0.3f + 0.2f * 0.4f)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_of<double>(call(bridge::FunctionId::calculate_similarity, c.a, c.b)), c.expected);
  }
  const double empty = value_of<double>(call(bridge::FunctionId::calculate_similarity, std::vector<float>{},
                                             std::vector<float>{}));
  EXPECT_EQ(empty, 0.0);
  // Empty vectors give negative zero. The comparison above can't tell it from 0.0, as the two are
  // equal, so the sign bit is checked on its own.
  EXPECT_TRUE(std::signbit(empty));
  // Covers a longer second and a longer first vector; both are refused with status 1 and no sum.
  for (const auto& [a, b] : {std::pair<size_t, size_t>{3, 4}, {512, 511}}) {
    EXPECT_EQ(call(bridge::FunctionId::calculate_similarity, std::vector<float>(a, 1.0f), std::vector<float>(b, 1.0f)),
              text_message(1, "Length mismatch"));
  }
}

// Same fixture under a suite name of its own. Its SetUp loads the detector and the quality model
// but no recognition model, which the first check below relies on.
class FaceEmbeddingBridgeModels : public FacePreprocessTest {};

TEST_F(FaceEmbeddingBridgeModels, ExtractFaceEmbeddingCutsTheBoxWithoutAlignment) {
  const std::string missing = (folder_.path() / "missing.jpg").string();
  // Both the model and the file are missing here, and the reply names the model: that check comes
  // before the photo is opened. The same call at the end, with the model loaded, fails on the file
  // instead.
  EXPECT_EQ(call(bridge::FunctionId::extract_face_embedding, missing, bridge::FaceBox{0, 0, 10, 10}),
            text_message(1, "人脸识别模型未加载"));

  const auto model = load_contract_model<ModelKind::face_recognition>("face_recognition", "face_recognition.onnx");
  ASSERT_TRUE(model);
  // Red follows x, green follows y and blue their sum, so a box cut at the wrong place gives other
  // pixels. The sum reaches 298 in the far corner and wraps to 42.
  Rgb8Image photo = painted_rgb8(200, 100, [](uint32_t x, uint32_t y) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(x + y)};
  });
  const std::string path = write_photo("ramp.jpg", photo);
  // The expected pixels are read back from the written file and not taken from photo, because JPEG
  // changes them slightly and the embeddings are compared exactly.
  const DecodedImage rgba = convert_rgb8_image(to_rgb8(open_image(path).value()));
  // The second box runs to x = 250 and y = 160 on a photo of 200 by 100, so a box reaching over
  // the edge is covered too.
  for (const FaceBox box : {FaceBox{20, 10, 60, 50}, FaceBox{150, 60, 100, 100}}) {
    const auto reply = call(bridge::FunctionId::extract_face_embedding, path, box);
    const auto embedding = value_of<std::vector<float>>(reply);
    const auto face = crop_face_box(rgba, box, std::nullopt);
    ASSERT_TRUE(face);
    const auto expected = run_face_recognition(*model, recognition_input_tensor(*face));
    ASSERT_TRUE(expected);
    EXPECT_EQ(embedding.size(), 512u);
    EXPECT_EQ(embedding, *expected) << box.x;
  }
  const Bytes failed = call(bridge::FunctionId::extract_face_embedding, missing, bridge::FaceBox{0, 0, 10, 10});
  EXPECT_EQ(failed.at(0), 1);
  EXPECT_FALSE(text_of(failed).empty());
}

}  // namespace
}  // namespace engine::testing
