// The per-face stages of an import photo with the generated contract models: the detector sees a face where
// the red channel is bright, the quality model scores the mean of its input, the others answer fixed
// functions of theirs (tools/test_models/). The stages run one after the other on one thread here, through
// channels wide enough that no send waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "face/detection/contract_detector.h"
#include "face/detection/face_context_square.h"
#include "face/detection/face_detection.h"
#include "face/recognition/face_recognition.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/face_pose_geom.h"
#include "optimal_group_photo/import_face_stages.h"
#include "optimal_group_photo/landmarks_and_pose.h"
#include "runtime/face_task_registry.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr size_t kWideChannel = 64;

void load_stage_model(const char* folder_key, const std::string& model_id, std::string_view file) {
  const std::string path = (std::filesystem::path(vexilo::test_path(folder_key)) / file).string();
  const auto loaded = load_model_by_id(model_id, path, std::string(file));
  ASSERT_TRUE(loaded) << loaded.error().text();
}

void load_recognition() { load_stage_model("VEXILO_FACE_ANALYSIS_DIR", "face_recognition", "face_recognition.onnx"); }
void load_quality() { load_stage_model("VEXILO_FACE_ANALYSIS_DIR", "face_quality", "face_quality_score.onnx"); }

using SpotCorner = std::pair<uint32_t, uint32_t>;

// Black, with a red 8 × 8 spot on one detector cell per face: the contract detector sees one face of
// about 70 pixels around each.
std::shared_ptr<const Rgb8Image> photo_with_red_faces(
    std::initializer_list<SpotCorner> spots = {SpotCorner{96, 104}, SpotCorner{400, 200}}) {
  constexpr uint32_t kWidth = 640;
  auto photo = std::make_shared<Rgb8Image>(Rgb8Image{kWidth, 480, std::vector<uint8_t>(size_t{kWidth} * 480 * 3, 0)});
  for (const auto& [x, y] : spots) {
    for (uint32_t row = y; row < y + 8; ++row) {
      for (uint32_t col = x; col < x + 8; ++col) photo->pixels[(size_t{row} * kWidth + col) * 3] = 255;
    }
  }
  return photo;
}

struct PostedItem {
  std::string stage;
  std::string label;
  double fraction;
};

class ImportFaceStagesTest : public ModelRuntimeTest {
 protected:
  std::unique_ptr<ImportFaceStages> make_stages(std::shared_ptr<const Rgb8Image> photo, uint64_t face_count,
                                                ImportFaceSettings settings = {}, ImportFaceModels models = {}) {
    settings.path = "/photos/group.jpg";
    // The photo's detector session, as the pipeline hands it in: the loaded detector.
    if (!models.detector) models.detector = get_loaded_model_as<ModelKind::face_detection>("face_detection");
    return std::make_unique<ImportFaceStages>(
        std::move(settings), std::move(photo), std::move(models),
        [this](std::string_view stage, std::string_view label, double f) {
          items_.push_back({std::string(stage), std::string(label), f});
        },
        FaceProgressRange{0.2, 0.3, 0.5}, face_count);
  }

  // The detections of the contract detector on the photo.
  static std::vector<DetectedFace> detect(const Rgb8Image& photo) {
    const auto detector = load_contract_detector("face_detection.onnx");
    auto faces = detect_faces_tiled_rgb8(*detector, photo, photo.width, photo.height, 0.4f);
    EXPECT_TRUE(faces) << faces.error().text();
    return faces ? *faces : std::vector<DetectedFace>{};
  }

  // Crop jobs, refinement, alignment jobs and enrichment in turn; the outcomes as they came.
  std::vector<FaceOutcome> run_all_stages(ImportFaceStages& stages, const std::vector<DetectedFace>& faces) {
    auto [tiles_out, tiles_in] = make_bounded_channel<FaceTile>(kWideChannel);
    for (size_t i = 0; i < faces.size(); ++i) crop_tile_job(stages, faces[i], i, tiles_out);
    tiles_out.reset();

    auto [outcomes_out, outcomes_in] = make_bounded_channel<FaceOutcome>(kWideChannel);
    auto [refined_out, refined_in] = make_bounded_channel<RefinedFace>(kWideChannel);
    refine_stage(stages, std::move(tiles_in), std::move(refined_out), outcomes_out, slot_sender(crop_slots_));

    auto [prepared_out, prepared_in] = make_bounded_channel<PreparedImportFace>(kWideChannel);
    while (auto refined = refined_in.receive()) align_face_job(stages, std::move(*refined), prepared_out);
    prepared_out.reset();
    enrich_stage(stages, std::move(prepared_in), std::move(outcomes_out), slot_sender(prep_slots_));
    return drain(outcomes_in);
  }

  // Enrichment alone on the given records.
  std::vector<FaceOutcome> run_enrich(ImportFaceStages& stages, std::vector<PreparedImportFace> records) {
    auto [prepared_out, prepared_in] = make_bounded_channel<PreparedImportFace>(kWideChannel);
    for (auto& record : records) prepared_out.send(std::move(record));
    prepared_out.reset();
    auto [outcomes_out, outcomes_in] = make_bounded_channel<FaceOutcome>(kWideChannel);
    enrich_stage(stages, std::move(prepared_in), std::move(outcomes_out), slot_sender(prep_slots_));
    return drain(outcomes_in);
  }

  template <class T>
  static std::vector<T> drain(ChannelReceiver<T>& receiver) {
    std::vector<T> all;
    while (auto item = receiver.receive()) all.push_back(std::move(*item));
    return all;
  }

  // Counts the tokens a stage gives back.
  ChannelSender<SlotToken> slot_sender(ChannelReceiver<SlotToken>& receiver) {
    auto [out, in] = make_bounded_channel<SlotToken>(kWideChannel);
    receiver = std::move(in);
    return std::move(out);
  }

  static size_t tokens(ChannelReceiver<SlotToken>& receiver) { return drain(receiver).size(); }

  size_t faces_items() const {
    size_t count = 0;
    for (const PostedItem& item : items_) count += item.stage == "faces" ? 1 : 0;
    return count;
  }

  std::vector<PostedItem> items_;
  ChannelReceiver<SlotToken> crop_slots_;
  ChannelReceiver<SlotToken> prep_slots_;
};

size_t finished_count(const std::vector<FaceOutcome>& outcomes) {
  size_t count = 0;
  for (const FaceOutcome& o : outcomes) count += o.finished ? 1 : 0;
  return count;
}

TEST_F(ImportFaceStagesTest, EveryFaceFinishesWithItsEmbeddingPoseAndOneTick) {
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  load_recognition();
  auto stages = make_stages(photo, faces.size());
  const auto outcomes = run_all_stages(*stages, faces);

  ASSERT_EQ(outcomes.size(), 2u);
  for (const FaceOutcome& o : outcomes) {
    ASSERT_TRUE(o.finished) << "face#" << o.face_index;
    EXPECT_EQ(o.finished->embedding.size(), kEmbeddingLength);
    const DetectedFace& face = o.finished->face;
    ASSERT_TRUE(face.landmarks);
    const HeadPose pose{face.pitch_deg, face.yaw_deg, face.roll_deg};
    EXPECT_EQ(pose, estimate_head_pose(*face.landmarks));
    EXPECT_TRUE(face.pitch_deg || face.yaw_deg || face.roll_deg) << "the pose step ran";
    EXPECT_FALSE(o.finished->eyes) << "the eye check is off";
  }
  EXPECT_NE(outcomes[0].face_index, outcomes[1].face_index);
  EXPECT_EQ(stages->progress.faces_done(), 2u);
  ASSERT_EQ(faces_items(), 2u);
  EXPECT_EQ(items_[0].label, "已处理1/2张人脸");
  EXPECT_EQ(items_[1].label, "已处理2/2张人脸");
  EXPECT_DOUBLE_EQ(items_[1].fraction, 0.99);
  EXPECT_EQ(tokens(crop_slots_), 2u);
  EXPECT_EQ(tokens(prep_slots_), 2u);
  EXPECT_FALSE(stages->eye_notice.text());
}

// Without the recognition model the alignment job gives up on every face, which still ticks once.
TEST_F(ImportFaceStagesTest, WithoutRecognitionEveryFaceIsSkipped) {
  LogCapture log;
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  auto stages = make_stages(photo, faces.size());
  const auto outcomes = run_all_stages(*stages, faces);

  EXPECT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(finished_count(outcomes), 0u);
  EXPECT_EQ(faces_items(), 2u);
  EXPECT_EQ(log.lines_containing("[ogp 导入] 112 对齐/tensor 失败 face#0: 人脸识别模型未加载").size(), 1u);
  EXPECT_EQ(log.lines_containing("[ogp 导入] 112 对齐/tensor 失败 face#1: 人脸识别模型未加载").size(), 1u);
  for (const std::string& line : log.lines_containing("[ogp 导入]")) {
    EXPECT_NE(line.find("vexilo_ai_native::optimal_group_photo::import_pipeline"), std::string::npos) << line;
  }
}

// Without a detector to refine with, refinement itself skips the faces.
TEST_F(ImportFaceStagesTest, WithoutDetectorRefinementSkipsEveryFace) {
  LogCapture log;
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  remove_loaded_model("face_detection");
  load_recognition();
  auto stages = make_stages(photo, faces.size());
  const auto outcomes = run_all_stages(*stages, faces);

  EXPECT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(finished_count(outcomes), 0u);
  EXPECT_EQ(faces_items(), 2u);
  EXPECT_EQ(tokens(crop_slots_), 2u);
  EXPECT_EQ(log.lines_containing("[ogp 导入] ROI 重检失败 face#1").size(), 1u);
}

// A photo without pixels gives no crop: each face is skipped with a warning, and still ticks once.
TEST_F(ImportFaceStagesTest, FailedCropSkipsTheFace) {
  LogCapture log;
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  load_recognition();
  auto stages = make_stages(std::make_shared<Rgb8Image>(), faces.size());
  const auto outcomes = run_all_stages(*stages, faces);

  EXPECT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(finished_count(outcomes), 0u);
  EXPECT_EQ(log.lines_containing("[ogp 导入] 裁剪 tile 失败 face#0: ROI 裁剪参数无效").size(), 1u);
  EXPECT_EQ(log.lines_containing("[ogp 导入] 裁剪 tile 失败 face#1: ROI 裁剪参数无效").size(), 1u);
  EXPECT_EQ(faces_items(), 2u);
}

// The 112 × 112 face as a flat grey whose contract quality score is `quality`: the model averages
// (v × 255 − 127.5) / 128.
PreparedImportFace prepared_grey_face(const Rgb8Image& photo, float quality, float score) {
  DetectedFace face;
  face.box = FaceBox{60, 70, 80, 80};
  face.score = score;
  auto crop = crop_face_context_square(photo, face);
  EXPECT_TRUE(crop);
  const float v = (quality * 128.0f + 127.5f) / 255.0f;
  DecodedImage grey{112, 112, PixelLayout::RGB32F, std::vector<float>(size_t{112} * 112 * 3, v)};
  ModelInputTensor tensor = recognition_input_tensor(grey);
  return PreparedImportFace{0, AlignedImportFace{CroppedFace{std::move(*crop), face}, std::move(grey), std::move(tensor)}};
}

// Quality 0.3 under the threshold 0.4: a confident detection is rescued, another is skipped; without the
// quality model no face is gated.
TEST_F(ImportFaceStagesTest, QualityGateRescuesConfidentDetections) {
  const struct {
    bool quality_model;
    float score;
    bool finished;
  } cases[] = {
      {true, 0.85f, true},
      {true, 0.7f, false},
      {false, 0.7f, true},
  };
  const auto photo = photo_with_red_faces();
  for (const auto& c : cases) {
    reset_model_runtime();
    load_recognition();
    if (c.quality_model) load_quality();
    ImportFaceSettings settings;
    settings.quality_threshold = 0.4f;
    auto stages = make_stages(photo, 1, settings);
    std::vector<PreparedImportFace> records;
    records.push_back(prepared_grey_face(*photo, 0.3f, c.score));
    const auto outcomes = run_enrich(*stages, std::move(records));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].finished.has_value(), c.finished) << c.quality_model << " " << c.score;
    EXPECT_EQ(stages->progress.faces_done(), 1u);
    EXPECT_EQ(tokens(prep_slots_), 1u);
  }
}

TEST_F(ImportFaceStagesTest, WithoutRecognitionEnrichWarnsWithTheFileName) {
  LogCapture log;
  const auto photo = photo_with_red_faces();
  auto stages = make_stages(photo, 1);
  std::vector<PreparedImportFace> records;
  records.push_back(prepared_grey_face(*photo, 0.5f, 0.9f));
  const auto outcomes = run_enrich(*stages, std::move(records));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].finished);
  EXPECT_EQ(log.lines_containing("[ogp 导入] embedding 失败 face#0 group.jpg: 人脸识别模型未加载").size(), 1u);
  EXPECT_EQ(stages->times.embed.total(), 0.0) << "a failed embedding adds no time";
}

// The 106 points need the landmark model; the pose comes either way, from the five points at least.
TEST_F(ImportFaceStagesTest, DensePointsOnlyWithTheLandmarkModel) {
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  load_recognition();
  for (const bool with_model : {true, false}) {
    ImportFaceModels models;
    if (with_model) {
      load_stage_model("VEXILO_FACE_ANALYSIS_DIR", "landmark_106", "landmark_106.onnx");
      models.landmark_106 = get_loaded_model_as<ModelKind::landmark_106>("landmark_106");
      ASSERT_TRUE(models.landmark_106);
    }
    items_.clear();
    auto stages = make_stages(photo, faces.size(), {}, models);
    const auto outcomes = run_all_stages(*stages, faces);
    ASSERT_EQ(finished_count(outcomes), 2u);
    for (const FaceOutcome& o : outcomes) {
      const auto& landmarks = o.finished->face.landmarks;
      ASSERT_TRUE(landmarks);
      EXPECT_EQ(landmarks->points.has_value(), with_model) << "face#" << o.face_index;
      if (with_model) {
        EXPECT_EQ(landmarks->points->size(), 106u);
      }
      EXPECT_EQ((HeadPose{o.finished->face.pitch_deg, o.finished->face.yaw_deg, o.finished->face.roll_deg}),
                estimate_head_pose(*landmarks));
    }
  }
}

// Enrichment reuses the crop that came with the face while its box gives the same square; moved by one
// pixel, the square is cut again from the photo. The record's crop is painted grey so the contract landmark
// model, which reads the crop's mean colour, tells the two apart.
TEST_F(ImportFaceStagesTest, LandmarksReuseTheCropOnlyForTheSameSquare) {
  const auto photo = photo_with_red_faces();
  load_recognition();
  load_stage_model("VEXILO_FACE_ANALYSIS_DIR", "landmark_106", "landmark_106.onnx");
  ImportFaceModels models;
  models.landmark_106 = get_loaded_model_as<ModelKind::landmark_106>("landmark_106");
  ASSERT_TRUE(models.landmark_106);

  PreparedImportFace reference = prepared_grey_face(*photo, 0.5f, 0.9f);
  const DetectedFace face = reference.content->cropped.face;
  FaceRoiCrop grey = reference.content->cropped.crop;
  std::fill(grey.image.pixels.begin(), grey.image.pixels.end(), uint8_t{128});
  const auto from_photo = crop_face_context_square(*photo, face);
  ASSERT_TRUE(from_photo);
  const auto landmarks_from = [&](const FaceRoiCrop& crop) {
    DetectedFace expected = face;
    add_landmarks_and_pose(models.landmark_106.get(), &crop, expected);
    return expected.landmarks;
  };
  ASSERT_NE(landmarks_from(grey), landmarks_from(*from_photo)) << "the fixture cannot tell the crops apart";

  for (const uint32_t shift : {0u, 1u}) {
    PreparedImportFace record = prepared_grey_face(*photo, 0.5f, 0.9f);
    record.content->cropped.crop = grey;
    record.content->cropped.crop.left += shift;
    auto stages = make_stages(photo, 1, {}, models);
    std::vector<PreparedImportFace> records;
    records.push_back(std::move(record));
    const auto outcomes = run_enrich(*stages, std::move(records));
    ASSERT_EQ(finished_count(outcomes), 1u);
    EXPECT_EQ(outcomes[0].finished->face.landmarks, landmarks_from(shift == 0 ? grey : *from_photo)) << shift;
  }
}

// The eye check needs both eye models; when one is missing the photo's notice says so once.
TEST_F(ImportFaceStagesTest, EyeResultsAndTheMissingModelNotice) {
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  load_recognition();
  load_stage_model("VEXILO_EYE_MODELS_DIR", "eye_classifier", "eye_classifier.onnx");
  load_stage_model("VEXILO_EYE_MODELS_DIR", "face_mesh", "face_mesh.onnx");
  const auto classifier = get_loaded_model_as<ModelKind::eye_classifier>("eye_classifier");
  const auto mesh = get_loaded_model_as<ModelKind::face_mesh>("face_mesh");
  ASSERT_TRUE(classifier && mesh);
  const struct {
    const char* name;
    bool check_eyes;
    bool with_mesh;
    bool eye_results;
    const char* notice;
  } cases[] = {
      {"both models", true, true, true, nullptr},
      {"no face mesh", true, false, false, "闭眼检测模型未加载"},
      {"check off", false, true, false, nullptr},
  };
  for (const auto& c : cases) {
    ImportFaceModels models{nullptr, c.with_mesh ? mesh : nullptr, classifier, nullptr, {}, nullptr};
    ImportFaceSettings settings;
    settings.check_eyes = c.check_eyes;
    auto stages = make_stages(photo, faces.size(), settings, models);
    const auto outcomes = run_all_stages(*stages, faces);
    ASSERT_EQ(finished_count(outcomes), 2u) << c.name;
    for (const FaceOutcome& o : outcomes) EXPECT_EQ(o.finished->eyes.has_value(), c.eye_results) << c.name;
    EXPECT_EQ(stages->eye_notice.text(), c.notice ? std::optional<std::string>(c.notice) : std::nullopt) << c.name;
  }
}

// Faces refined side by side on single-thread sessions come out as on the photo's one detector session: the
// same faces with the same boxes, points and embeddings, each face once, one crop slot back per face.
TEST_F(ImportFaceStagesTest, PooledRefinementMatchesTheDetectorSessionFaceByFace) {
  const auto photo = photo_with_red_faces(
      {SpotCorner{96, 104}, SpotCorner{400, 200}, SpotCorner{240, 320}, SpotCorner{520, 400}, SpotCorner{96, 360},
       SpotCorner{520, 64}});
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 6u);
  load_recognition();
  const auto by_index = [](std::vector<FaceOutcome> outcomes) {
    std::sort(outcomes.begin(), outcomes.end(),
              [](const FaceOutcome& a, const FaceOutcome& b) { return a.face_index < b.face_index; });
    return outcomes;
  };
  auto alone = make_stages(photo, faces.size());
  const auto reference = by_index(run_all_stages(*alone, faces));
  ASSERT_EQ(finished_count(reference), faces.size());
  (void)tokens(crop_slots_);

  for (const size_t sessions : {size_t{2}, size_t{3}, size_t{8}}) {
    ImportFaceModels models;
    for (size_t s = 0; s < sessions; ++s) models.refine_sessions.push_back(load_contract_detector("face_detection.onnx"));
    auto pooled = make_stages(photo, faces.size(), {}, std::move(models));
    const auto outcomes = by_index(run_all_stages(*pooled, faces));
    ASSERT_EQ(outcomes.size(), reference.size()) << sessions << " sessions";
    for (size_t i = 0; i < outcomes.size(); ++i) {
      EXPECT_EQ(outcomes[i].face_index, i) << sessions << " sessions";
      ASSERT_TRUE(outcomes[i].finished) << sessions << " sessions, face#" << i;
      EXPECT_EQ(outcomes[i].finished->face, reference[i].finished->face) << sessions << " sessions, face#" << i;
      EXPECT_EQ(outcomes[i].finished->embedding, reference[i].finished->embedding) << sessions << " sessions";
    }
    EXPECT_EQ(pooled->progress.faces_done(), faces.size()) << sessions << " sessions";
    EXPECT_EQ(tokens(crop_slots_), faces.size()) << sessions << " sessions";
  }
}

// Stands still until asked to sleep, so the cancellation wait ends at once.
class JumpingCancelClock : public CancelWaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return now_; }
  void sleep_for(std::chrono::milliseconds pause) override { now_ += pause * 1000; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

// A cancelled task: every face handed to the stages still ends in one skip and one tick.
TEST_F(ImportFaceStagesTest, CancelledTaskSkipsEveryFaceOnce) {
  const auto photo = photo_with_red_faces();
  const auto faces = detect(*photo);
  ASSERT_EQ(faces.size(), 2u);
  load_recognition();
  const RunningTaskGuard task = register_running_task(kOgpImportTaskType);
  JumpingCancelClock clock;
  cancel_tasks_of_type(kOgpImportTaskType, clock);
  ASSERT_TRUE(is_task_cancelled(task.task_id()));
  ImportFaceSettings settings;
  settings.task_id = task.task_id();
  auto stages = make_stages(photo, faces.size(), settings);
  const auto outcomes = run_all_stages(*stages, faces);
  EXPECT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(finished_count(outcomes), 0u);
  EXPECT_EQ(faces_items(), 2u);
}

}  // namespace
}  // namespace engine::testing
