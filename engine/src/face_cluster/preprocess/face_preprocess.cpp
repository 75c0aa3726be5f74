/*
 * Takes one photo from its path to a record of prepared faces and hands that record to the job's
 * sender. Both public entry points run the same sequence: cancellation check, memory reservation,
 * decoding, hash, optional saliency map, then either the normal or the large-photo branch, chosen
 * by the window plan. The steps share one result, which they fill in place, and one unit tracker;
 * failures become the record's error text, so a photo that failed to decode or detect is still
 * sent. Progress and timing may be null, and the steps then run without them.
 */
#include "face_cluster/preprocess/face_preprocess.h"

#include <exception>

#include <fmt/format.h>

#include "face/alignment/crop_align_face_112.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/preprocess/preprocess_log.h"
#include "face/preprocess/quality_gate.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "face/saliency/saliency.h"
#include "face_cluster/batch_job/pipeline_timing.h"
#include "face_cluster/preprocess/branch_rules.h"
#include "face_cluster/preprocess/candidate_filters.h"
#include "face_cluster/preprocess/large_image_branch.h"
#include "face_cluster/preprocess/photo_units.h"
#include "face_cluster/preprocess/stage_timer.h"
#include "image/open_image.h"
#include "image/phash.h"
#include "image/rgb8_image.h"
#include "models/preprocess_budget/decode_memory_gate.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// One call's view of its job: the clustering form has progress and timing, the target-person form neither.
struct StepContext {
  const FacePreprocessSettings& settings;
  const std::string& path;
  PhotoUnits& units;
  // Null in the target-person form, so it has to be tested or passed to a helper that accepts
  // null.
  PipelineTiming* timing;
  bool guard_large_branch;  // turn a failure inside the large-photo branch into the photo's error
};

void count_image(PipelineTiming* timing, PipelineCount count) {
  if (timing != nullptr) timing->add_count(count);
}

// The wording follows the same test as the quality check: a threshold of 0.3 announces quality
// assessment, 0 announces alignment only.
std::string stage_text(const FacePreprocessSettings& settings) {
  return settings.face_quality_threshold > 0.0f ? "正在评估人脸质量" : "正在对齐人脸";
}

// The path goes to the log only; the record already carries it in image_path.
void set_detection_error(PreparedImage& result, const std::string& path, const std::string& cause) {
  log_error(kPreprocessLogModule, "检测失败: {} | {}", path, cause);
  result.error = fmt::format("检测失败: {}", cause);
}

// Must stay in step with the conditions in saliency_stage. If this returned false while that stage
// still ran the model, the model would read an image whose pixels had already been moved away.
bool saliency_reads_pixels(const FacePreprocessSettings& settings, const DecodedImage& decoded) {
  return settings.enable_saliency_detection && settings.saliency &&
         saliency_size_allowed(decoded.width, decoded.height);
}

// Reads the pixels of `decoded` only when saliency_reads_pixels says so; its size in any case.
std::optional<SaliencyMap> saliency_stage(const StepContext& step, const DecodedImage& decoded) {
  const FacePreprocessSettings& settings = step.settings;
  if (!settings.enable_saliency_detection) return std::nullopt;
  if (!saliency_size_allowed(decoded.width, decoded.height)) {
    log_info(kPreprocessLogModule, "跳过显著性检测: {} ({}x{})", step.path, decoded.width, decoded.height);
    return std::nullopt;
  }
  if (!settings.saliency) return std::nullopt;
  OptionalStageTimer time(step.timing, PipelineStage::saliency);
  // A model failure is only a warning: the photo goes on without a map, as if saliency had been
  // skipped, and its error stays unset.
  auto map = run_saliency(*settings.saliency, decoded);
  if (!map) {
    log_warn(kPreprocessLogModule, "显著性检测失败: {}", map.error().text());
    return std::nullopt;
  }
  return std::move(*map);
}

// Alignment, the quality check and the recognition input of one candidate; nothing when it is dropped.
std::optional<PreparedFace> prepare_normal_face(const StepContext& step, const Rgb8Image& rgb, DetectedFace&& face) {
  const FacePreprocessSettings& settings = step.settings;
  auto aligned = crop_align_face_112(rgb, face.box, face.landmarks);
  if (!aligned) return std::nullopt;
  const float threshold = settings.face_quality_threshold;
  // The quality model is dereferenced only inside this block, so face_quality must be set whenever
  // the threshold is above 0. A failed model run drops this face alone, not the photo.
  if (threshold > 0.0f) {
    const auto quality = run_face_quality(*settings.face_quality, rgba32f_to_rgb32f(*aligned));
    if (!quality) {
      log_warn(kPreprocessLogModule, "质量评估失败: {}, 跳过此人脸", quality.error().text());
      return std::nullopt;
    }
    const bool rescue = quality_rescue_enabled(settings.face_detect_score_threshold);
    if (judge_face_quality(*quality, threshold, face.score, rescue) == QualityVerdict::reject) {
      log_debug(kPreprocessLogModule, "过滤低质量人脸: {} (质量分: {:.3f}, 阈值: {}, conf: {:.3f})", step.path, *quality,
                threshold, face.score);
      return std::nullopt;
    }
  }
  // The box and landmarks kept here are in photo coordinates as detected, while the tensor comes
  // from the aligned crop.
  return PreparedFace{KeptFace{face.box, face.score, std::move(face.landmarks)}, recognition_input_tensor(*aligned)};
}

void normal_branch(const StepContext& step, const Rgb8Image& rgb, const SaliencyMap* saliency, PreparedImage& result) {
  const FacePreprocessSettings& settings = step.settings;
  std::expected<std::vector<DetectedFace>, EngineError> detected;
  {
    OptionalStageTimer time(step.timing, PipelineStage::face_detection);
    // Points a mirrored copy of the photo shares, so the copy's faces embed as the photo's do. One pass each:
    // photos that need windows take the large-photo branch.
    detected =
        detect_faces_once_mirror_averaged_rgb8(*settings.face_detector, rgb, settings.face_detect_score_threshold);
  }
  if (!detected) {
    // Returns before kUnitsDetected is added; prepare_photo still counts the failure and calls
    // finish afterwards.
    set_detection_error(result, step.path, detected.error().text());
    return;
  }
  step.units.add(kUnitsDetected);
  const CandidateFilterSettings filters{settings.enable_saliency_detection, settings.saliency_threshold,
                                        settings.single_face_per_image, settings.use_whole_image_if_no_face};
  std::vector<DetectedFace> candidates = filter_candidate_faces(std::move(*detected), rgb.width, rgb.height, saliency,
                                                                filters, step.path, FaceBranch::normal);
  const size_t m = candidates.size();
  // With a total of 0 the message has no count of its own, so describe shows this text beside the
  // photo position. Jobs of several photos would have the message dropped, so it is not posted for
  // them.
  if (step.units.image_count() == 1 && m >= 1) step.units.post(std::nullopt, ProgressMessage{"正在检测人脸位置…"});
  const std::string text = stage_text(settings);
  for (size_t i = 0; i < m; ++i) {
    {
      OptionalStageTimer time(step.timing, PipelineStage::crop_and_quality);
      // Dropped candidates leave no gap: result.faces keeps the candidates' order but can be
      // shorter than m.
      if (auto face = prepare_normal_face(step, rgb, std::move(candidates[i]))) result.faces.push_back(std::move(*face));
    }
    // Units and the count advance for dropped faces too, so with m = 3 the text runs 1/3, 2/3, 3/3
    // even if only one face is kept.
    if (const uint64_t units = per_face_units(step.units.used(), m); units > 0) step.units.add(units);
    step.units.post(std::nullopt, ProgressMessage{fmt::format("{} {}/{}", text, i + 1, m), i + 1, m});
  }
}

// Rethrowing is the way to reach the exception behind the pointer. The pointer must not be null,
// which holds because the caller is inside a catch block.
std::string failure_text(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "未知 panic";
  }
}

void large_image_branch(const StepContext& step, const Rgb8Image& rgb, const SaliencyMap* saliency,
                        const WindowGrid& grid, PreparedImage& result) {
  const std::string text = stage_text(step.settings);
  const LargeImageContext context{step.settings, step.path, saliency, text, step.units, step.timing, grid};
  std::optional<EngineError> error;
  // Unguarded, an exception passes on to the caller of the entry point; an error that is returned
  // rather than thrown is handled alike in both forms.
  if (!step.guard_large_branch) {
    error = prepare_large_image_faces(rgb, context, result.faces);
  } else {
    // The target-person job keeps its other photos when one large photo fails unexpectedly.
    try {
      // Faces are appended straight to the result, so those finished before an exception stay in
      // the record next to its error.
      error = prepare_large_image_faces(rgb, context, result.faces);
    } catch (...) {
      error = EngineError{fmt::format("大图预处理异常: {}", failure_text(std::current_exception())), {}};
    }
  }
  if (error) set_detection_error(result, step.path, error->text());
}

// Decoding to the end of the face work: fills `result`, and adds the photo's units except the closing post.
void prepare_photo(const StepContext& step, PreparedImage& result) {
  std::expected<DecodedImage, EngineError> decoded;
  {
    OptionalStageTimer time(step.timing, PipelineStage::decode);
    decoded = open_image(step.path);
  }
  // This path returns before the closing finish call, so it adds the photo's full 1000 units at
  // once and counts the failure itself. The hash stays absent.
  if (!decoded) {
    const std::string cause = decoded.error().text();
    log_error(kPreprocessLogModule, "加载图片失败: {} | {}", step.path, cause);
    result.error = fmt::format("加载图片失败: {}", cause);
    step.units.add(kProgressUnitsPerImage);
    count_image(step.timing, PipelineCount::images_failed);
    return;
  }
  step.units.add(kUnitsDecoded);
  Rgb8Image rgb;
  {
    OptionalStageTimer time(step.timing, PipelineStage::rgb8_conversion);
    // Only the saliency model reads the decoded image after this; otherwise its bytes are taken over.
    rgb = saliency_reads_pixels(step.settings, *decoded) ? to_rgb8(*decoded) : to_rgb8(std::move(*decoded));
  }
  {
    OptionalStageTimer time(step.timing, PipelineStage::perceptual_hash);
    const PerceptualHash hash = perceptual_hash(rgb);
    result.phash = std::vector<uint64_t>(hash.words.begin(), hash.words.end());
  }
  step.units.add(kUnitsHashed);
  const std::optional<SaliencyMap> saliency = saliency_stage(step, *decoded);
  // Added whether or not a map was computed, so skipping saliency does not hold the bar back.
  step.units.add(kUnitsSaliency);
  const DetectionWindowPlan plan = plan_and_log_detection_windows(
      decoded->width, decoded->height, *step.settings.face_detector, kMinFaceLongSide, kPreprocessLogModule);
  step.units.add(kUnitsBranch);
  // From here only the 8-bit copy is held: windows and context squares are cut from it too.
  decoded = DecodedImage{};
  // Points into the local optional above, which outlives both branches; null means no map,
  // whatever the reason.
  const SaliencyMap* map = saliency ? &*saliency : nullptr;
  if (plan.windowed()) {
    large_image_branch(step, rgb, map, plan.grid, result);
  } else {
    normal_branch(step, rgb, map, result);
  }
  // Has to follow the branches, because they set the error. A photo that decoded but failed
  // detection therefore counts as failed, not as decoded.
  count_image(step.timing, result.error ? PipelineCount::images_failed : PipelineCount::images_decoded);
  step.units.finish();
}

void preprocess_image(const FacePreprocessSettings& settings, const std::string& path, DetectionProgress* progress,
                      PipelineTiming* timing, bool guard_large_branch) {
  // Checked once, before any memory is reserved or units are added; a cancellation that comes
  // later does not stop this photo here.
  if (is_task_cancelled(settings.task_id)) {
    log_info(kPreprocessLogModule, "任务 #{} 已被取消，跳过图片: {}", settings.task_id, path);
    return;
  }
  // Declared outside the condition and before the result, so it lives until the function returns
  // and is destroyed after the result and the pixels. It is thus also held while the sender blocks
  // on a full channel.
  DecodeMemoryReservation reservation;
  if (settings.memory_gate) reservation = DecodeMemoryReservation(settings.memory_gate, estimate_decode_bytes(path));
  PreparedImage result{path, {}, std::nullopt, std::nullopt};
  PhotoUnits units(progress);
  if (units.image_count() == 1) units.post(std::nullopt, ProgressMessage{"正在加载合影…"});
  prepare_photo(StepContext{settings, path, units, timing, guard_large_branch}, result);
  // An empty std::function throws when called, hence the test. The result is moved from here on,
  // and the closing post follows the hand-over.
  if (settings.send) settings.send(std::move(result));
  units.post();
}

}  // namespace

// Members that a kept face does not carry stay at their defaults; the landmarks are copied, so the
// kept face remains usable.
DetectedFace detection_of(const KeptFace& face) {
  DetectedFace detection;
  detection.box = face.box;
  detection.score = face.confidence;
  detection.landmarks = face.landmarks;
  return detection;
}

// Passes raw pointers, so the links must keep progress and timing alive until the call returns.
void preprocess_image_for_clustering(const FacePreprocessSettings& settings, const ClusteringPreprocessLinks& links,
                                     const std::string& image_path) {
  preprocess_image(settings, image_path, links.progress.get(), links.timing.get(), false);
}

void preprocess_image_for_target_persons(const FacePreprocessSettings& settings, const std::string& image_path) {
  preprocess_image(settings, image_path, nullptr, nullptr, true);
}

}  // namespace engine
