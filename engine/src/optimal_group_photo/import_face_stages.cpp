#include "optimal_group_photo/import_face_stages.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "face/detection/face_context_square.h"
#include "face/eyes/face_eye_classification.h"
#include "face/preprocess/face_diag_stats.h"
#include "face/preprocess/face_refine.h"
#include "face/preprocess/quality_gate.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/landmarks_and_pose.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"
#include "runtime/side_by_side.h"

namespace engine {
namespace {

constexpr float kRefineDetectThreshold = 0.4f;
constexpr std::string_view kRecognitionNotLoaded = "人脸识别模型未加载";

class ImportStageStopwatch {
 public:
  double elapsed_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::shared_ptr<SlotModel> loaded_recognition_model() {
  return get_loaded_model_as<ModelKind::face_recognition>(kFaceRecognitionModelId);
}

// The face refined on `detector`, or nothing without one. The detection stays as it was when nothing in the
// crop matches it.
std::optional<RefinedFace> refine_tile(ImportFaceStages& stages, const SlotModel* detector, uint64_t face_index,
                                       CroppedFace content) {
  const ImportStageStopwatch watch;
  if (detector) {
    FaceDiagStats stats(1);
    if (content.refine_input) {
      refine_face_roi(content.crop, *content.refine_input, content.face, *detector, stats, face_index,
                      stages.settings.path, kRefineDetectThreshold);
    } else {
      refine_face_roi(content.crop, content.face, *detector, stats, face_index, stages.settings.path,
                      kRefineDetectThreshold);
    }
  }
  content.refine_input.reset();
  stages.times.refine.add(watch.elapsed_ms());
  if (!detector) return std::nullopt;
  return RefinedFace{face_index, std::move(content)};
}

// A stage's input, taken by its threads one item at a time; `on_taken` runs for each item taken, under the
// same lock.
template <typename T>
class SharedQueue {
 public:
  explicit SharedQueue(ChannelReceiver<T>& items, std::function<void()> on_taken = {})
      : items_(items), on_taken_(std::move(on_taken)) {}

  std::optional<T> next() {
    const std::lock_guard lock(mutex_);
    std::optional<T> item = items_.receive();
    if (item && on_taken_) on_taken_();
    return item;
  }

 private:
  std::mutex mutex_;
  ChannelReceiver<T>& items_;
  const std::function<void()> on_taken_;
};

// The crop stage's tiles; each tile taken frees its crop slot.
using TileQueue = SharedQueue<FaceTile>;

// Until the queue runs out: each face refined on `detector`, or skipped.
void refine_tiles_on(ImportFaceStages& stages, const SlotModel* detector, TileQueue& queue,
                     const ChannelSender<RefinedFace>& refined, const ChannelSender<FaceOutcome>& outcomes) {
  while (auto tile = queue.next()) {
    if (is_task_cancelled(stages.settings.task_id) || !tile->content) {
      report_face_skipped(stages, tile->face_index, outcomes);
      continue;
    }
    auto face = refine_tile(stages, detector, tile->face_index, std::move(*tile->content));
    if (!face) log_debug(kImportPipelineLogModule, "[ogp 导入] ROI 重检失败 face#{}", tile->face_index);
    if (!face || !refined.send(std::move(*face))) report_face_skipped(stages, tile->face_index, outcomes);
  }
}

std::expected<AlignedImportFace, EngineError> align_refined_face(CroppedFace content) {
  if (!loaded_recognition_model()) return std::unexpected(EngineError{std::string(kRecognitionNotLoaded), {}});
  auto face_112 = crop_detected_face(content.crop, content.face);
  if (!face_112) return std::unexpected(std::move(face_112.error()));
  ModelInputTensor tensor = recognition_input_tensor(*face_112);
  return AlignedImportFace{std::move(content), std::move(*face_112), std::move(tensor)};
}

enum class EmbeddingStep : uint8_t { failed, rejected };

// The embedding unless the quality gate rejects the face or recognition fails (warned here).
std::expected<std::vector<float>, EmbeddingStep> embed_face(ImportFaceStages& stages, uint64_t face_index,
                                                            const AlignedImportFace& face) {
  const ImportStageStopwatch watch;
  const auto warn = [&](std::string_view error) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] embedding 失败 face#{} {}: {}", face_index,
             file_name_for_log(stages.settings.path), error);
    return std::unexpected(EmbeddingStep::failed);
  };
  const auto recognition = loaded_recognition_model();
  if (!recognition) return warn(kRecognitionNotLoaded);
  if (const auto quality = get_loaded_model_as<ModelKind::face_quality>(kFaceQualityModelId)) {
    FaceDiagStats stats(1);
    if (!quality_gate_faces(face.face_112, *quality, stages.settings.path, face_index, true,
                            stages.settings.quality_threshold, face.cropped.face.score, stats)) {
      stages.times.embed.add(watch.elapsed_ms());
      return std::unexpected(EmbeddingStep::rejected);
    }
  }
  auto embedding = run_face_recognition(*recognition, face.recognition_input);
  if (!embedding) return warn(embedding.error().text());
  stages.times.embed.add(watch.elapsed_ms());
  return std::move(*embedding);
}

// The context crop of the face's current box: the one already cut when the region is the same, else a new
// one kept in `fresh`; nothing when that cannot be cut.
const FaceRoiCrop* crop_for_landmarks(const Rgb8Image& photo, const FaceRoiCrop& cut, const DetectedFace& face,
                                      std::optional<FaceRoiCrop>& fresh) {
  const SquareRegion region = face_context_square(photo.width, photo.height, face.box);
  if (region == SquareRegion{cut.left, cut.top, cut.side}) return &cut;
  auto crop = crop_face_context_square(photo, face);
  if (!crop) return nullptr;
  fresh = std::move(*crop);
  return &*fresh;
}

// The eye check on the face's lane, or on the loaded models without one.
std::optional<FaceEyeResult> classify_import_face_eyes(ImportFaceStages& stages, const DetectedFace& face,
                                                       const FaceRoiCrop* crop, const FaceModelLane* lane) {
  if (!stages.eye_models_ready()) {
    if (stages.settings.check_eyes) stages.eye_notice.set_if_empty(kEyeModelsMissingNotice);
    return std::nullopt;
  }
  const ImportStageStopwatch watch;
  const Rgb8Image& photo = *stages.photo;
  // The crop goes in as face 0 of a one-crop list; without one the classifier cuts its own.
  const std::span<const FaceRoiCrop> crops = crop ? std::span<const FaceRoiCrop>(crop, 1) : std::span<const FaceRoiCrop>();
  const EyeModels models = lane ? EyeModels{*lane->eye_classifier, lane->face_mesh.get()}
                                : EyeModels{*stages.models.eye_classifier, stages.models.face_mesh.get()};
  FaceEyeResult result = classify_face_eyes(0, face, photo, crops, stages.settings.eye_threshold, photo.width,
                                            photo.height, nullptr, models);
  stages.times.eye.add(watch.elapsed_ms());
  return result;
}

// The finished face, or nothing when it is skipped.
std::optional<FinishedFace> enrich_face(ImportFaceStages& stages, uint64_t face_index, AlignedImportFace aligned,
                                        const FaceModelLane* lane) {
  auto embedding = embed_face(stages, face_index, aligned);
  if (!embedding) return std::nullopt;
  DetectedFace face = std::move(aligned.cropped.face);
  std::optional<FaceRoiCrop> fresh_crop;
  const FaceRoiCrop* crop = crop_for_landmarks(*stages.photo, aligned.cropped.crop, face, fresh_crop);
  {
    const ImportStageStopwatch watch;
    add_landmarks_and_pose(stages.models.landmark_106.get(), crop, face);
    stages.times.lm106.add(watch.elapsed_ms());
  }
  std::optional<FaceEyeResult> eyes = classify_import_face_eyes(stages, face, crop, lane);
  return FinishedFace{std::move(*embedding), std::move(face), std::move(eyes)};
}

// The lanes of the photo's eye check: the batch's, opened now if no photo has asked yet, when the photo has
// many faces to check and the batch has at least two lanes; else none.
const FaceModelLanes* eye_lanes_for(ImportFaceStages& stages) {
  if (!stages.eye_models_ready() || !stages.models.eye_lanes || stages.face_count < kFacesForModelLanes) return nullptr;
  const FaceModelLanes& lanes = stages.models.eye_lanes->sessions();
  return lanes.size() >= 2 ? &lanes : nullptr;
}

// Until the queue runs out: each face enriched with its eye check on `lane` (the loaded models without one), or
// skipped; the slot of each comes back once the face has left, so the slots bound the faces not yet reported.
void enrich_faces_on(ImportFaceStages& stages, const FaceModelLane* lane, SharedQueue<PreparedImportFace>& queue,
                     const ChannelSender<FaceOutcome>& outcomes, const ChannelSender<SlotToken>& prep_slots) {
  while (auto item = queue.next()) {
    if (is_task_cancelled(stages.settings.task_id)) {
      report_face_skipped(stages, item->face_index, outcomes);
      prep_slots.send(SlotToken{});
      continue;
    }
    std::optional<FinishedFace> finished;
    if (item->content) finished = enrich_face(stages, item->face_index, std::move(*item->content), lane);
    stages.progress.tick();
    prep_slots.send(SlotToken{});
    outcomes.send(FaceOutcome{item->face_index, std::move(finished)});
  }
}

}  // namespace

void MillisecondSum::add(double ms) {
  const std::lock_guard lock(mutex_);
  total_ += ms;
}

double MillisecondSum::total() const {
  const std::lock_guard lock(mutex_);
  return total_;
}

void EyeNotice::set_if_empty(std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (!text_) text_ = std::string(text);
}

std::optional<std::string> EyeNotice::text() const {
  const std::lock_guard lock(mutex_);
  return text_;
}

void report_face_skipped(ImportFaceStages& stages, uint64_t face_index, const ChannelSender<FaceOutcome>& outcomes) {
  stages.progress.tick();
  outcomes.send(FaceOutcome{face_index, std::nullopt});
}

void crop_tile_job(const ImportFaceStages& stages, const DetectedFace& face, uint64_t face_index,
                   const ChannelSender<FaceTile>& tiles) {
  if (is_task_cancelled(stages.settings.task_id)) {
    tiles.send(FaceTile{face_index, std::nullopt});
    return;
  }
  auto crop = crop_face_context_square(*stages.photo, face);
  if (!crop) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 裁剪 tile 失败 face#{}: {}", face_index, crop.error().text());
    tiles.send(FaceTile{face_index, std::nullopt});
    return;
  }
  CroppedFace content{std::move(*crop), face};
  // Failing here leaves the refinement to make the input itself, and meet the same failure.
  if (auto input = letterbox_as_rgba_f32(content.crop.image)) content.refine_input = std::move(*input);
  tiles.send(FaceTile{face_index, std::move(content)});
}

void refine_stage(ImportFaceStages& stages, ChannelReceiver<FaceTile> tiles, ChannelSender<RefinedFace> refined,
                  ChannelSender<FaceOutcome> outcomes, ChannelSender<SlotToken> crop_slots) {
  TileQueue queue(tiles, [&crop_slots] { crop_slots.send(SlotToken{}); });
  const DetectorSessionPool& sessions = stages.models.refine_sessions;
  if (!stages.models.detector || sessions.size() < 2) {
    refine_tiles_on(stages, stages.models.detector.get(), queue, refined, outcomes);
    return;
  }
  run_on_detector_pool(sessions, sessions.size(), [&](size_t, const SlotModel& session) {
    refine_tiles_on(stages, &session, queue, refined, outcomes);
  });
}

void align_face_job(ImportFaceStages& stages, RefinedFace face, const ChannelSender<PreparedImportFace>& prepared) {
  const ImportStageStopwatch watch;
  PreparedImportFace record{face.face_index, std::nullopt};
  if (auto aligned = align_refined_face(std::move(face.content))) {
    record.content = std::move(*aligned);
  } else {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 112 对齐/tensor 失败 face#{}: {}", face.face_index,
             aligned.error().text());
  }
  stages.times.prep_sum.add(watch.elapsed_ms());
  prepared.send(std::move(record));
}

void enrich_stage(ImportFaceStages& stages, ChannelReceiver<PreparedImportFace> prepared,
                  ChannelSender<FaceOutcome> outcomes, ChannelSender<SlotToken> prep_slots) {
  SharedQueue<PreparedImportFace> queue(prepared);
  const FaceModelLanes* lanes = eye_lanes_for(stages);
  if (lanes == nullptr) {
    enrich_faces_on(stages, nullptr, queue, outcomes, prep_slots);
    return;
  }
  run_side_by_side(lanes->size(),
                   [&](size_t lane) { enrich_faces_on(stages, &(*lanes)[lane], queue, outcomes, prep_slots); });
}

}  // namespace engine
