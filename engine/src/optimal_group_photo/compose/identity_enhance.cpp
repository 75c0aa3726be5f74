/*
 * Repairs likeness after a smart replace by finding the edited face again in the fused photo and
 * pasting donor pixels over it. A square crop around the old target box goes through the detector,
 * the hits are mapped back to photo pixels, and the one overlapping the old box best is taken.
 * Three point sets then drive the overlay: the edited face's, the base face's and the donor's.
 * Failures in detection, matching or the overlay itself hand the smart result back with a warning,
 * whereas a failure to get points is returned as an error.
 */
#include "optimal_group_photo/compose/identity_enhance.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "face/alignment/affine_transform.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_context_square.h"
#include "face/detection/face_detection.h"
#include "live_portrait/lp_runners.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/landmark_enrichment.h"
#include "optimal_group_photo/landmark_points.h"
#include "runtime/logging.h"

namespace engine {

namespace {

// Applied to both sides about the box's centre, so a 100 by 200 box is searched as 180 by 360 and
// a face that moved a little is still inside.
constexpr float kIdentityDetectWiden = 1.8f;
constexpr float kIdentityDetectThreshold = 0.5f;

std::string identity_error_chain(const EngineError& error) {
  std::string text = error.message;
  for (const std::string& cause : error.causes) text += ": " + cause;
  return text;
}

// Takes the result by value and hands it back, so callers must move it in and return at once:
// references into its image are stale afterwards.
FusedFaceResult identity_skip(FusedFaceResult smart, std::string_view reason) {
  log_warn(kLpLogModule, "[ogp] identity_enhance: 跳过贴脸，保留智能替换结果；中间图检测失败: {}", reason);
  return smart;
}

struct IdentityDetectCrop {
  Rgb8Image image;
  SquareRegion square;
  float to_photo = 1.0f;  // one crop pixel in photo pixels
};

// The photo around the widened target box at its own scale, or at most 2048 pixels square.
std::expected<IdentityDetectCrop, EngineError> identity_detect_crop(const Rgb8Image& photo, const FaceBox& box) {
  // Sides below one pixel count as one, so a box without size still gives a 1.8 pixel window.
  const float w = kIdentityDetectWiden * std::max(box.width, 1.0f), h = kIdentityDetectWiden * std::max(box.height, 1.0f);
  const FaceBox widened{box.x + box.width / 2 - w / 2, box.y + box.height / 2 - h / 2, w, h};
  const SquareRegion square = face_context_square(photo.width, photo.height, widened);
  const uint32_t out_side = std::min(square.side, kIdentityDetectMaxSide);
  // Only shrinks: a 4096 square is rendered at 2048 with scale 0.5 and to_photo 2, while a 900
  // square keeps scale 1. The divisor is held at 1 or more to avoid dividing by zero.
  const float scale = float(out_side) / float(std::max(square.side, 1u));
  // Photo to crop: subtract the square's origin, then scale. The mapping of the detections in
  // identity_enhance must stay the exact inverse.
  const AffineMatrix to_crop{scale, 0, -scale * float(square.x), 0, scale, -scale * float(square.y)};
  auto image = warp_affine_rgb(photo, to_crop, out_side, out_side, {0, 0, 0});
  if (!image) return std::unexpected(std::move(image.error()));
  return IdentityDetectCrop{std::move(*image), square, 1.0f / scale};
}

constexpr std::string_view kBaseFaceBeforeEditLabel = "底图目标脸";

// How far points found again on the edited face may stand from the face before the edit, as a share of that
// face's size: their box's centre, and the box's width and height.
constexpr float kPointsCentreShift = 0.25f;
constexpr float kPointsSizeRatio = 1.33f;

struct PointsBox {
  float left, top, right, bottom;
};

// No points leave the box inside out at infinity, so callers must rule that out first.
PointsBox points_box(std::span<const FacePoint> points) {
  PointsBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const FacePoint& p : points)
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  return box;
}

}  // namespace

bool points_stand_alike(std::span<const FacePoint> found, std::span<const FacePoint> before) {
  if (found.empty() || before.empty()) return false;
  const PointsBox a = points_box(found), b = points_box(before);
  const float width = std::max(b.right - b.left, 1.0f), height = std::max(b.bottom - b.top, 1.0f);
  // The sum of two opposite edges is twice the centre, hence the halving.
  const float shift_x = std::abs((a.left + a.right) - (b.left + b.right)) / 2;
  const float shift_y = std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2;
  const float width_ratio = (a.right - a.left) / width, height_ratio = (a.bottom - a.top) / height;
  // Symmetric in both directions: ratios from about 0.752 (1 / 1.33) up to 1.33 pass, so shrinking
  // is judged as strictly as growing.
  const auto near_one = [](float ratio) { return ratio <= kPointsSizeRatio && ratio * kPointsSizeRatio >= 1.0f; };
  // All four tests must hold. Against a face 100 wide and 120 high, the centre may be off by 25
  // across and 30 down.
  return shift_x <= kPointsCentreShift * width && shift_y <= kPointsCentreShift * height && near_one(width_ratio) &&
         near_one(height_ratio);
}

// Two 10 by 10 boxes set 5 apart sideways share 50 of 150, giving 0.333. The area check keeps
// empty boxes from dividing by zero.
float rematch_iou(const FaceBox& a, const FaceBox& b) {
  const float inter = face_box_intersection(a, b);
  const float uni = face_box_area(a) + face_box_area(b) - inter;
  return uni > 1e-6f ? inter / uni : 0.0f;
}

std::optional<std::pair<size_t, float>> rematch_face(std::span<const DetectedFace> detections, const FaceBox& anchor) {
  std::optional<std::pair<size_t, float>> best;
  for (size_t i = 0; i < detections.size(); ++i) {
    const float iou = rematch_iou(detections[i].box, anchor);
    // Starting from 0 with a strict comparison keeps boxes that don't touch out, and the earliest
    // of equals wins.
    if (iou > (best ? best->second : 0.0f)) best = std::pair{i, iou};
  }
  return best;
}

std::expected<FusedFaceResult, EngineError> identity_enhance(FusedFaceResult smart, const Rgb8Image& base,
                                                             const Rgb8Image& donor, const DetectedFace& target,
                                                             const OgpReplaceOp& op) {
  const auto detector = get_loaded_model_as<ModelKind::face_detection>("face_detection");
  if (!detector) return identity_skip(std::move(smart), "人脸检测模型未加载");
  // An alias, not a copy: it is valid only until smart is moved from or its image is replaced,
  // which is why both happen last.
  const Rgb8Image& photo = smart.fused_image;
  auto crop = identity_detect_crop(photo, target.box);
  if (!crop) return identity_skip(std::move(smart), identity_error_chain(crop.error()));
  auto found = detect_faces_tiled_rgb8(*detector, crop->image, crop->image.width, crop->image.height,
                                       kIdentityDetectThreshold);
  if (!found) {
    return identity_skip(std::move(smart),
                         fmt::format("智能替换后 SCRFD 检测失败: {}", identity_error_chain(found.error())));
  }
  for (DetectedFace& face : *found) {
    // Scale first, then shift, because the square's origin is in photo pixels. With to_photo 2 and
    // origin (300, 400), crop point (100, 50) becomes (500, 500). The offsets are negated because
    // the shift subtracts them.
    face = shift_face_detection(scale_face_detection(face, crop->to_photo, crop->to_photo), -float(crop->square.x),
                                -float(crop->square.y));
  }
  const auto match = rematch_face(*found, target.box);
  if (!match) return identity_skip(std::move(smart), "智能替换后未检测到人脸");
  // Some overlap is not enough: a neighbour's face that only grazes the old box, say at 0.1, must
  // not receive this donor.
  if (match->second < kIdentityRematchMinIou) {
    return identity_skip(std::move(smart),
                         fmt::format("智能替换后重匹配 IoU 过低: {:.3} < {:.3}", match->second, kIdentityRematchMinIou));
  }
  DetectedFace chosen = (*found)[match->first];
  log_debug(kLpLogModule, "[ogp] identity_enhance rematch ok IoU={:.3} anchor=({},{},{},{}) new=({},{},{},{})",
            match->second, target.box.x, target.box.y, target.box.width, target.box.height, chosen.box.x,
            chosen.box.y, chosen.box.width, chosen.box.height);
  // A set of any other size counts as having none, so the model is run for it.
  const bool has_106 = chosen.landmarks && chosen.landmarks->points && chosen.landmarks->points->size() == 106;
  if (const auto model = get_loaded_model_as<ModelKind::landmark_106>("landmark_106"); model && !has_106) {
    if (auto context = crop_face_context_square(photo, chosen)) landmarks_106_for_face(*model, *context, chosen);
  } else if (!model) {
    log_warn(kLpLogModule, "[ogp] identity_enhance: 106 关键点模型未加载，直接替换将尝试现算 106 点");
  }
  // Each face is paired with the image it stands in: the rematched one with the fused photo, the
  // target with the base, the donor with its own photo. Swapping them would read points off the
  // wrong pixels.
  auto paste_points = detect_face_landmarks_106(chosen, "底图目标脸(LP后)", photo);
  if (!paste_points) return std::unexpected(std::move(paste_points.error()));
  auto frame_points = detect_face_landmarks_106(target, kBaseFaceBeforeEditLabel, base);
  if (!frame_points) return std::unexpected(std::move(frame_points.error()));
  auto face_points = detect_face_landmarks_106(op.donor_face, kDonorFaceLabel, donor);
  if (!face_points) return std::unexpected(std::move(face_points.error()));
  if (!points_stand_alike(*paste_points, *frame_points)) {
    log_warn(kLpLogModule, "[ogp] identity_enhance: 智能替换后的关键点偏离原人脸，改用原人脸的关键点贴脸");
    paste_points = *frame_points;
  }
  // The photo alias is read here, so the fused image may be overwritten only after this call has
  // returned.
  auto replaced = full_face_replace_512(FullFaceReplaceInput{photo, base, donor, *paste_points, *frame_points,
                                                             *face_points, op.face_sharpen_amount, smart.roi});
  if (!replaced) {
    log_warn(kLpLogModule, "[ogp] identity_enhance: 跳过贴脸，保留智能替换结果；mask 内直接替换失败: {}",
             identity_error_chain(replaced.error()));
    return smart;
  }
  // Only the pixels change; the region and the other fields stay those of the smart replace.
  smart.fused_image = std::move(*replaced);
  return smart;
}

}  // namespace engine
