/*
 * Prepares what later steps read for each detected face: a crop around it, a flaw-free version of
 * that crop, eye masks and mesh points. face_caches_side_by_side runs session_face_precompute for
 * the faces in parallel, and that function cuts the crop first because the flaw removal works on
 * it. Only an empty crop rectangle makes a face fail. A missing model or a failed step merely
 * leaves its optional fields empty, so readers must check them.
 */
#include "portrait_retouching/orchestration/face_precompute.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "face/alignment/affine_transform.h"
#include "face/eyes/eye_segmentation.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"
#include "runtime/logging.h"

namespace engine {

namespace {

// Where the five face points should land in the aligned crop of side kFaceMeshSide that the mesh
// model receives.
constexpr FivePointTemplate kFaceMeshTemplate = {{{87.5305f, 118.1630f},
                                                  {168.0727f, 117.7175f},
                                                  {128.0576f, 163.9694f},
                                                  {94.9698f, 211.1212f},
                                                  {161.6683f, 210.7522f}}};

// The rectangle must lie inside the photo, as nothing is checked here; face_crop_rect guarantees
// it. Rows are copied one at a time because the photo's rows are longer than the crop's.
Rgb8Image copy_region(const Rgb8Image& photo, const FaceCropRect& rect) {
  Rgb8Image crop{rect.width, rect.height, std::vector<uint8_t>(std::size_t{rect.width} * rect.height * 3)};
  for (uint32_t row = 0; row < rect.height; ++row) {
    const auto from = photo.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{rect.y + row} * photo.width + rect.x) * 3);
    std::copy(from, from + static_cast<std::ptrdiff_t>(rect.width) * 3,
              crop.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * rect.width * 3));
  }
  return crop;
}

void add_flaw_removed_crop(FaceCache& cache) {
  const SessionSlot detection = get_loaded_model_as<ModelKind::generic>("flaw_detection");
  const SessionSlot inpainting = get_loaded_model_as<ModelKind::generic>("flaw_inpainting");
  // Both models are needed; without either, roi_flaw_removed stays empty and nothing is logged.
  if (!detection || !inpainting) return;
  auto removed = remove_face_flaws(cache.roi_rgb, detection, inpainting);
  if (!removed) {
    log_warn(kRetouchLogModule, "祛瑕疵预计算失败: {}", removed.error().text());
    return;
  }
  cache.roi_flaw_removed = changed_or_nothing(cache.roi_rgb, std::move(*removed));
}

// The face-mesh points in photo pixels and both eyes; an error text when a step fails.
std::expected<void, std::string> add_eyes(const Rgb8Image& photo, const RetouchFace& face, SessionSlotCell* mesh,
                                          FaceCache& cache) {
  auto aligned = align_face_five_points(photo, detection_from_retouch_face(face), kFaceMeshTemplate, kFaceMeshSide);
  if (!aligned) {
    log_warn(kRetouchLogModule, "FaceMesh裁剪失败: {}", aligned.error().text());
    // A failed alignment is logged here and returned as success, so the caller does not log it
    // again as an eye segmentation failure. The face simply has no eyes or mesh points.
    return {};
  }
  const AffineMatrix back = inverse_or_identity(aligned->matrix);
  if (mesh == nullptr) return std::unexpected(std::string("模型未加载"));
  auto points = eye_segmentation_for_face(*mesh, aligned->image);
  if (!points) return std::unexpected(points.error().text());
  std::vector<FacePoint> mapped;
  mapped.reserve(points->size());
  for (const FaceMeshPoint& p : *points) {
    // Takes each point from the aligned crop back to photo pixels. With back = {2, 0, 100, 0, 2,
    // 50}, the point (10, 20) becomes (120, 90). The eye ratios and masks below use these mapped
    // points, so the masks are built in photo coordinates.
    mapped.push_back({back[0] * p.x + back[1] * p.y + back[2], back[3] * p.x + back[4] * p.y + back[5]});
  }
  const auto eye = [&](const EyeLandmarkSet& set) {
    const float ratio = eye_aspect_ratio(mapped, set.aspect_points);
    return build_eye_region_masks(photo.width, photo.height, mapped, set.contour, ratio, eye_openness(ratio), set.iris,
                                  ratio >= kOpenEyeMinRatio);
  };
  // The three fields are filled only after every step that can return early, which keeps them all
  // present or all absent.
  cache.first_eye = eye(kFirstEye);
  cache.second_eye = eye(kSecondEye);
  cache.face_mesh_points = std::move(mapped);
  return {};
}

}  // namespace

// For a box at (100, 100) of 100 by 150 in a 1000 by 1000 photo, the side is 150 * 1.6 = 240 and
// the centre (150, 175), giving x 30, y 55 and a 240 by 240 crop. In a photo only 200 wide the
// right edge stops at 200 and the width is 170, so a clipped crop need not be square.
FaceCropRect face_crop_rect(const FaceBox& box, uint32_t photo_width, uint32_t photo_height) {
  // std::max returns its first argument when a comparison with NaN fails, so a NaN width would
  // win; a NaN height already loses.
  const float longer = std::isnan(box.width) ? box.height : std::max(box.width, box.height);
  const uint32_t side = saturating_u32(longer * 1.6f);
  const float half = static_cast<float>(side) * 0.5f;
  const float cx = box.x + box.width * 0.5f, cy = box.y + box.height * 0.5f;
  FaceCropRect rect;
  rect.x = std::min(saturating_u32(std::max(cx - half, 0.0f)), photo_width);
  rect.y = std::min(saturating_u32(std::max(cy - half, 0.0f)), photo_height);
  const uint32_t right = saturating_u32(std::min(cx + half, static_cast<float>(photo_width)));
  const uint32_t bottom = saturating_u32(std::min(cy + half, static_cast<float>(photo_height)));
  // The inner test stops the unsigned subtraction from wrapping when the box lies outside the
  // photo. The outer limit holds even where a very large photo width rounds up as a float.
  rect.width = std::min(right > rect.x ? right - rect.x : 0, photo_width - rect.x);
  rect.height = std::min(bottom > rect.y ? bottom - rect.y : 0, photo_height - rect.y);
  return rect;
}

std::optional<Rgb8Image> changed_or_nothing(const Rgb8Image& input, Rgb8Image result) {
  // Height needs no test of its own: the same number of bytes at the same width means the same
  // height.
  if (result.pixels == input.pixels && result.width == input.width) return std::nullopt;
  return result;
}

std::optional<FaceCache> session_face_precompute(const Rgb8Image& photo, const RetouchFace& face) {
  const FaceCropRect rect = face_crop_rect(face.box, photo.width, photo.height);
  if (rect.width == 0 || rect.height == 0) return std::nullopt;
  FaceCache cache;
  cache.roi_rgb = copy_region(photo, rect);
  cache.roi_x0 = rect.x;
  cache.roi_y0 = rect.y;
  add_flaw_removed_crop(cache);
  if (const auto mesh = get_loaded_model_as<ModelKind::face_mesh>(std::string(kFaceMeshModelId))) {
    // A registry entry may hold an empty slot; add_eyes receives it as a null pointer and reports
    // it as an error.
    if (auto eyes = add_eyes(photo, face, mesh->slot.get(), cache); !eyes) {
      log_warn(kRetouchLogModule, "眼睛分割失败: {}", eyes.error());
    }
  }
  return cache;
}

std::vector<std::optional<FaceCache>> face_caches_side_by_side(const Rgb8Image& photo,
                                                               std::span<const RetouchFace> faces,
                                                               const FaceCacheFollowUp& follow_up) {
  const ElapsedMs all_faces;
  // Sized up front so that each task writes only its own element and nothing is reallocated;
  // result i belongs to faces[i], and a failed face keeps its empty place.
  std::vector<std::optional<FaceCache>> caches(faces.size());
  tbb::parallel_for(std::size_t{0}, faces.size(), [&](std::size_t i) {
    const ElapsedMs one_face;
    caches[i] = session_face_precompute(photo, faces[i]);
    if (!caches[i]) log_warn(kRetouchLogModule, "人脸 {} 推理缓存失败", i + 1);
    log_info(kRetouchLogModule, "[cache] 人脸 {} 推理缓存: {} ms", i + 1, one_face.count());
    // Runs on the worker thread right after its face is done, so calls for different faces can
    // overlap and a callback must guard any state it shares. Its time is missing from the per-face
    // log line but included in the total, because parallel_for waits for every task.
    if (caches[i] && follow_up) follow_up(i, *caches[i]);
  });
  log_info(kRetouchLogModule, "[cache] 人脸推理缓存: {} ms", all_faces.count());
  return caches;
}

}  // namespace engine
