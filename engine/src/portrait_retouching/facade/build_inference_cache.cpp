/*
 * Fills one photo's RetouchInferenceCache by running the steps that the needs select, and a failed
 * step leaves the rest running. The face steps and the skin map come first, side by side; the
 * large-face flag, the body pose and the flaw pass follow, as they read the faces or wait for the
 * skin map. The session build runs the same sequence without the flaw pass, then runs that pass
 * beside the per-face caches. Parallel branches may share the cache without a lock only because
 * each writes a different member.
 */
#include "portrait_retouching/facade/build_inference_cache.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "models/registry/loaded_models.h"
#include "portrait_retouching/body_reshaping/body_flow_inputs.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"
#include "portrait_retouching/body_reshaping/person_poses.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/face_preprocess.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"
#include "portrait_retouching/skin_adjustment/skin_segmentation.h"
#include "runtime/logging.h"

namespace engine {

namespace {

// Landmarks and parsing are added to the faces in place. With no faces both steps are skipped, but
// the elapsed time is still logged.
void preprocess_faces(const RetouchModelSet& models, const Rgb8Image& rgb8, std::vector<RetouchFace>& faces,
                      const InferenceNeeds& needs) {
  const ElapsedMs timer;
  if (!faces.empty()) {
    if (needs.landmarks_106) add_face_landmarks(rgb8, faces);
    if ((needs.face_parsing || needs.hair_parsing) && models.face_parsing) {
      // One call serves both parsing needs; the two flags tell it which of them was asked for.
      add_face_parsing(rgb8, faces, *models.face_parsing, needs.face_parsing, needs.hair_parsing);
    }
  }
  log_info(kRetouchLogModule, "[cache] 预处理人脸: {} ms", timer.count());
}

void add_skin_map(const RetouchModelSet& models, const Rgb8Image& rgb8, RetouchInferenceCache& cache) {
  const ElapsedMs timer;
  auto map = segment_skin(rgb8, models.skin_seg.get());
  if (map) {
    cache.skin_seg = std::move(*map);
  } else {
    // skin_seg stays empty after a failure, which also switches off the whole-body flaw pass
    // later.
    log_warn(kRetouchLogModule, "皮肤分割失败: {}", map.error());
  }
  log_info(kRetouchLogModule, "[cache] 皮肤分割: {} ms", timer.count());
}

// Returns nothing when the model is not loaded, when the inputs cannot be prepared or when the run
// fails; only a failed run is logged here.
std::optional<FbbrPrecompute> body_flow_precompute(const Rgb8Image& rgb8, const BodyPose& pose) {
  const SessionSlot fbbr = get_loaded_model_as<ModelKind::generic>("fbbr");
  if (!fbbr) return std::nullopt;
  auto inputs = prepare_fbbr_inputs(rgb8, pose);
  if (!inputs) return std::nullopt;
  auto flow = run_fbbr(*fbbr, *inputs);
  if (!flow) {
    log_warn(kRetouchLogModule, "FBBR预计算失败: {}", flow.error().text());
    return std::nullopt;
  }
  // The geometry may be moved out only now, because run_fbbr needed the complete inputs.
  FbbrPrecompute precompute = std::move(inputs->geometry);
  precompute.flow = std::move(*flow);
  return precompute;
}

// With several faces, a pose per person besides the whole photo's (which the length sliders read).
void add_person_bodies(const RtmposeModel& model, const Rgb8Image& rgb8, const std::vector<RetouchFace>& faces,
                       const InferenceNeeds& needs, RetouchInferenceCache& cache) {
  std::vector<FaceBox> boxes;
  for (const RetouchFace& face : faces) boxes.push_back(face.box);
  auto persons = detect_person_poses(rgb8, boxes, model);
  if (!persons) {
    log_warn(kRetouchLogModule, "多人骨骼检测失败: {}", persons.error().text());
    cache.body_notice = "未能识别照片中人物的身体姿态，身体塑形不生效";
    return;
  }
  for (const PersonPose& person : *persons) {
    // A person without a pose is dropped, so a position in cache.persons need not match the
    // position in the detected list.
    if (!person.pose) continue;
    cache.persons.push_back({*person.pose, needs.fbbr_precompute ? body_flow_precompute(rgb8, *person.pose) : std::nullopt});
  }
  // Built from the full list, including the persons skipped above.
  cache.body_notice = skipped_persons_notice(*persons);
  log_info(kRetouchLogModule, "[cache] 多人骨骼: {} 人中 {} 人可用", persons->size(), cache.persons.size());
}

void add_body_pose(const RetouchModelSet& models, const Rgb8Image& rgb8, const std::vector<RetouchFace>& faces,
                   const InferenceNeeds& needs, RetouchInferenceCache& cache) {
  const ElapsedMs timer;
  if (models.rtmpose) {
    auto pose = detect_body_pose(rgb8, *models.rtmpose);
    if (!pose) {
      log_warn(kRetouchLogModule, "骨骼检测失败: {}", pose.error().text());
    } else {
      cache.body_pose = *pose;
      if (needs.fbbr_precompute) cache.fbbr_precompute = body_flow_precompute(rgb8, *pose);
    }
    // Runs even if the whole-photo pose failed, since this detection starts from the face boxes. A
    // single face gets the whole-photo pose only.
    if (faces.size() >= 2) add_person_bodies(*models.rtmpose, rgb8, faces, needs, cache);
  }
  log_info(kRetouchLogModule, "[cache] RTMPose+FBBR: {} ms", timer.count());
}

void add_body_flaws(const Rgb8Image& rgb8, RetouchInferenceCache& cache) {
  const ElapsedMs timer;
  const SessionSlot detection = get_loaded_model_as<ModelKind::generic>("flaw_detection");
  const SessionSlot inpainting = get_loaded_model_as<ModelKind::generic>("flaw_inpainting");
  // The pass needs both models; if either is missing, the slot stays empty and no warning is
  // logged.
  if (detection && inpainting) {
    auto removed = remove_face_flaws(rgb8, detection, inpainting);
    if (removed) {
      cache.body_flaw_removed = changed_or_nothing(rgb8, std::move(*removed));
    } else {
      log_warn(kRetouchLogModule, "全身祛瑕疵预计算失败: {}", removed.error().text());
    }
  }
  log_info(kRetouchLogModule, "[cache] 全身祛瑕疵: {} ms", timer.count());
}

}  // namespace

// The values follow the field order of InferenceNeeds. A field added at the end without a value
// here would keep its default of false.
InferenceNeeds InferenceNeeds::all() { return {true, true, true, true, true, true, true, true}; }

RetouchModelSet loaded_retouch_models() {
  RetouchModelSet models;
  models.skin_seg = get_loaded_model_as<ModelKind::generic>("skin_seg");
  models.face_parsing = get_loaded_model_as<ModelKind::generic>("face_parsing");
  models.rtmpose = get_loaded_model_as<ModelKind::rtmpose>("rtmpose");
  return models;
}

bool has_large_face(const std::vector<RetouchFace>& faces, uint32_t width, uint32_t height) {
  // A 4000 × 3000 photo gives a limit of 1600, so a face box with a longer side of 1601 counts as
  // large and one of 1600 does not.
  const float limit = 0.4f * static_cast<float>(std::max(width, height));
  return std::ranges::any_of(faces, [&](const RetouchFace& face) {
    return std::max(face.box.width, face.box.height) > limit;
  });
}

// The faces arrive by value, are completed by the first parallel branch and are moved into the
// cache last, so each step that reads them has to come before that move.
RetouchInferenceCache build_inference_cache(const RetouchModelSet& models, const Rgb8Image& rgb8,
                                            std::vector<RetouchFace> faces, const InferenceNeeds& needs) {
  RetouchInferenceCache cache;
  cache.image_width = rgb8.width;
  cache.image_height = rgb8.height;
  // The faces' models and the skin model read the picture only, each into its own results: they run side by
  // side.
  tbb::parallel_invoke(
      [&] {
        if (needs.landmarks_106 || needs.face_parsing || needs.hair_parsing) preprocess_faces(models, rgb8, faces, needs);
      },
      [&] {
        if (needs.skin_segmentation) add_skin_map(models, rgb8, cache);
      });
  cache.large_face = has_large_face(faces, rgb8.width, rgb8.height);
  if (needs.rtmpose) add_body_pose(models, rgb8, faces, needs, cache);
  // The skin map is only a condition here: add_body_flaws does not read it. The check must follow
  // the parallel block, which fills the map.
  if (needs.body_flaw_precompute && cache.skin_seg) add_body_flaws(rgb8, cache);
  cache.faces = std::move(faces);
  return cache;
}

// Each face's cache beside the whole-body flaw pass, the faces in parallel; a face whose precompute fails
// keeps its empty slot.
RetouchInferenceCache build_session_inference_cache(const RetouchModelSet& models, const Rgb8Image& rgb8,
                                                    std::vector<RetouchFace> faces) {
  InferenceNeeds needs = InferenceNeeds::all();
  // Held back from the inner build so that it can run beside the face caches instead of before
  // them.
  needs.body_flaw_precompute = false;
  RetouchInferenceCache cache = build_inference_cache(models, rgb8, std::move(faces), needs);
  // Reads cache.faces while the other branch writes body_flaw_removed. A step that changed the
  // faces or the skin map in either branch would introduce a data race.
  const auto face_caches = [&] { cache.face_caches = face_caches_side_by_side(rgb8, cache.faces); };
  const auto body_flaws = [&] {
    if (cache.skin_seg) add_body_flaws(rgb8, cache);
  };
  tbb::parallel_invoke(face_caches, body_flaws);
  return cache;
}

}  // namespace engine
