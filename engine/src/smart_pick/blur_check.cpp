/*
 * Measures sharpness on gray images at two scales and lets the rules of blur_rules turn the
 * numbers into one verdict. A sufficiently confident face can end the check before any pixel is
 * measured. Otherwise the sensitivity gives the thresholds, which travel with the photo and its
 * faces in a BlurContext through the helpers. In the face branch one blurred face decides for the
 * whole photo, while a sharp result needs at least one judged face and no blurred one. If that
 * branch yields no verdict, the whole photo is measured instead.
 */
#include "smart_pick/blur_check.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "image/image_crop.h"
#include "runtime/logging.h"
#include "smart_pick/blur_rules.h"
#include "smart_pick/exposure_correction.h"
#include "smart_pick/gray_image.h"
#include "smart_pick/sharpness.h"
#include "smart_pick/smart_pick_log.h"

namespace engine {
namespace {

// In both pairs the secondary side is half the primary one, so each region is also measured at a
// coarser scale.
constexpr uint32_t kFacePrimarySide = 400;
constexpr uint32_t kFaceSecondarySide = 200;
constexpr uint32_t kPhotoPrimarySide = 900;
constexpr uint32_t kPhotoSecondarySide = 450;
// In pixels, applied to width and height separately: a region 4 pixels wide is passed over however
// tall it is, one of 5 by 5 is tried.
constexpr uint32_t kMinMeasuredSide = 5;

// Holds references and a span, not copies, so it is valid only while the arguments of
// smart_pick_blur_check are alive. lap_floor is derived from th_lap, and the two must stay a
// matching pair.
struct BlurContext {
  const DecodedImage& photo;
  const std::string& path;
  std::span<const bridge::FaceDetection> faces;
  float th_lap;
  float lap_floor;
};

// The dash stands for a measure that has no secondary Laplacian.
std::string lap2_text(const SharpnessMeasure& m) { return m.lap2 ? fmt::format("{:.1f}", *m.lap2) : "—"; }

// "path={} face[{}] scrfd_conf={:.3} box=(…) 占图{:.2}%", the head of every line about one face.
std::string face_head(const BlurContext& ctx, size_t index, float share) {
  const auto& face = ctx.faces[index];
  return fmt::format("[smart_pick_blur] path={} face[{}] scrfd_conf={:.3f} box=({:.0f},{:.0f},{:.0f},{:.0f}) 占图{:.2f}%",
                     ctx.path, index, face.score, face.box.x, face.box.y, face.box.width, face.box.height, share);
}

// The secondary gray image, used only when it can be measured.
std::optional<GrayImage> usable_secondary(GrayImage gray) {
  if (!gray.measurable()) return std::nullopt;
  return gray;
}

// The gray images of one region at its two target sides, both stretched to a normal exposure by the tones
// of the primary one, so that a dark or bright region is judged on its detail rather than on its contrast.
struct RegionGrays {
  GrayImage primary;
  std::optional<GrayImage> secondary;
};

RegionGrays region_grays(const BlurContext& ctx, std::string_view region_name, const DecodedImage& image,
                         uint32_t primary_side, uint32_t secondary_side) {
  GrayImage primary = resize_gray(image, primary_side);
  // The tones must be read before the primary image is moved into its correction in the return
  // statement. The secondary image gets the same correction instead of one of its own, which keeps
  // the two scales comparable.
  const LumaSpread spread = luma_spread(primary.values);
  const ExposureCorrection correction = exposure_correction(spread);
  if (correction.gain != 1.0f) {
    log_info(kSmartPickLogModule, "[smart_pick_blur] path={} {} 曝光校正 ×{:.2f}（{}: 均值={:.1f} p1={:.1f} p99={:.1f}）",
             ctx.path, region_name, correction.gain, correction.from_white ? "过亮" : "过暗", spread.mean, spread.shadows,
             spread.highlights);
  }
  auto secondary = usable_secondary(exposure_corrected(resize_gray(image, secondary_side), correction));
  return {exposure_corrected(std::move(primary), correction), std::move(secondary)};
}

// An absent secondary image counts as a different size, which is also what allows the callers to
// dereference it in their log lines.
bool same_size(const std::optional<GrayImage>& secondary, const GrayImage& primary) {
  return secondary && secondary->width == primary.width && secondary->height == primary.height;
}

// Repeats the measurement on the centre of the gray images, which are already corrected, with the
// face's target sides. No value means that the centre could not be cropped or measured; the
// region's own verdict then stands.
std::optional<float> centre_score(const GrayImage& g1, const std::optional<GrayImage>& g2, float th_lap) {
  const auto c1 = center_crop_gray(g1);
  if (!c1) return std::nullopt;
  const auto c2 = g2 ? center_crop_gray(*g2) : std::nullopt;
  const auto mc = measure_sharpness(*c1, c2 ? &*c2 : nullptr, th_lap, kFacePrimarySide, kFaceSecondarySide);
  if (!mc) return std::nullopt;
  return mc->fused_score;
}

// Skipped is kept apart from sharp because only a judged face is evidence. A photo whose faces
// were all skipped goes on to the whole-photo measurement.
enum class FaceOutcome { skipped, sharp, blurred };

FaceOutcome judge_face(const BlurContext& ctx, size_t index, float gate) {
  const auto& face = ctx.faces[index];
  // Widened to 64 bits before the multiplication, so the pixel count of a very large photo does
  // not wrap. The share computed from it is a percentage for the log lines and takes no part in
  // the verdict.
  const uint64_t photo_area = uint64_t{ctx.photo.width} * ctx.photo.height;
  const float area = face_area(face);
  const float share = photo_area == 0 ? 0.0f : area / static_cast<float>(photo_area) * 100.0f;
  // The gate is at most half of the largest area, so this test drops small companions of a larger
  // face and not the largest one, unless its area is practically zero.
  if (area < gate) {
    log_info(kSmartPickLogModule, "{} box面积={:.0f} < a_max/(2n)={:.1f}（相对本图最大脸过小，不参与模糊）",
             face_head(ctx, index, share), area, gate);
    return FaceOutcome::skipped;
  }
  // The region is already clipped to the photo, so the crop stays inside it. A box lying wholly
  // outside gives a side of 0, which the next test catches.
  const PixelRegion region = face_blur_region(face.box, ctx.photo.width, ctx.photo.height);
  if (region.width < kMinMeasuredSide || region.height < kMinMeasuredSide) {
    log_info(kSmartPickLogModule, "{} crop过小跳过", face_head(ctx, index, share));
    return FaceOutcome::skipped;
  }
  const DecodedImage crop = crop_image(ctx.photo, region.x, region.y, region.width, region.height);
  const auto [g1, g2] = region_grays(ctx, fmt::format("face[{}]", index), crop, kFacePrimarySide, kFaceSecondarySide);
  if (!g1.measurable()) {
    log_info(kSmartPickLogModule, "{} gray主尺度无效跳过", face_head(ctx, index, share));
    return FaceOutcome::skipped;
  }
  if (same_size(g2, g1)) {
    log_info(kSmartPickLogModule,
             "[smart_pick_blur] path={} face[{}] 主/次灰度同尺寸 {}x{}（次尺度 Laplacian 与主尺度重复，融合分可能偏乐观）",
             ctx.path, index, g2->width, g2->height);
  }
  const auto measure = measure_sharpness(g1, g2 ? &*g2 : nullptr, ctx.th_lap, kFacePrimarySide, kFaceSecondarySide);
  if (!measure) return FaceOutcome::skipped;
  const bool region_blurred = counts_as_blurred(*measure, ctx.lap_floor);
  // The centre is measured only for a region that counts as blurred. It can overturn that verdict,
  // but it never makes a sharp region blurred, so for a sharp one the work would be wasted.
  const auto centre = region_blurred ? centre_score(g1, g2, ctx.th_lap) : std::nullopt;
  const FaceBlurJudgement judgement = judge_face_blur(*measure, centre, ctx.lap_floor);
  log_info(kSmartPickLogModule, "{} gray={}x{} fused_score={:.3f}(n={}) lap1={:.1f} ten={:.1f} lap2={}{}{}",
           face_head(ctx, index, share), g1.width, g1.height, measure->fused_score, static_cast<int>(measure->n),
           measure->lap1, measure->ten, lap2_text(*measure), judgement.verdict, judgement.centre_text);
  return judgement.blurred ? FaceOutcome::blurred : FaceOutcome::sharp;
}

// The verdict of the face branch, or none when no face could be judged.
std::optional<bool> judge_faces(const BlurContext& ctx) {
  const float gate = face_size_gate(ctx.faces);
  bool evaluated = false;
  // The order decides which face is named in the log and how much is measured: the first blurred
  // face returns, and the smaller ones after it are not looked at.
  for (const size_t index : faces_largest_first(ctx.faces)) {
    const FaceOutcome outcome = judge_face(ctx, index, gate);
    if (outcome == FaceOutcome::blurred) {
      log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 结论: 人脸ROI判糊（face[{}]）", ctx.path, index);
      return true;
    }
    // Once a face has been judged sharp this stays true, whatever is skipped later. Blurred faces
    // do not reach this line.
    evaluated = evaluated || outcome == FaceOutcome::sharp;
  }
  if (evaluated) {
    log_info(kSmartPickLogModule,
             "[smart_pick_blur] path={} 结论: 已评估的 SCRFD 人脸 ROI 均清晰 -> ai_blur=false（大糊脸若未进 SCRFD "
             "列表则不会参与）",
             ctx.path);
    return false;
  }
  log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 人脸分支无有效ROI -> 将回退全图；若 SCRFD 框过少可能是检测阈值/漏检",
           ctx.path);
  // No value is different from false here: it makes the caller measure the whole photo.
  return std::nullopt;
}

// Uses the same blur rule as a face region but with larger target sides and no centre veto. If the
// photo cannot be measured, the answer is not blurred.
bool judge_whole_photo(const BlurContext& ctx) {
  const auto [g1, g2] = region_grays(ctx, "全图", ctx.photo, kPhotoPrimarySide, kPhotoSecondarySide);
  if (!g1.measurable()) {
    log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 全图回退失败: gray 无效", ctx.path);
    return false;
  }
  if (same_size(g2, g1)) {
    log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 全图回退: 主/次灰度同尺寸 {}x{}（次尺度与主尺度重复）",
             ctx.path, g2->width, g2->height);
  }
  const auto m = measure_sharpness(g1, g2 ? &*g2 : nullptr, ctx.th_lap, kPhotoPrimarySide, kPhotoSecondarySide);
  if (!m) return false;
  const bool blurred = counts_as_blurred(*m, ctx.lap_floor);
  log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 全图回退 gray={}x{} fused_score={:.3f}(n={}) lap1={:.1f} "
           "ten={:.1f} lap2={} -> {}",
           ctx.path, g1.width, g1.height, m->fused_score, static_cast<int>(m->n), m->lap1, m->ten, lap2_text(*m),
           blurred ? blurred_verdict(*m, ctx.lap_floor) : std::string_view("清晰"));
  return blurred;
}

// Logs why the face branch cannot run; false when it can.
bool face_branch_unavailable(const BlurContext& ctx) {
  const auto& photo = ctx.photo;
  if (photo.width < kMinMeasuredSide || photo.height < kMinMeasuredSide) {
    log_info(kSmartPickLogModule, "[smart_pick_blur] path={} img={}x{} th_lap={:.1f} 人脸分支未执行: 图尺寸过小",
             ctx.path, photo.width, photo.height, ctx.th_lap);
    return true;
  }
  // Also keeps judge_faces from running on an empty list, for which face_size_gate would divide by
  // zero.
  if (ctx.faces.empty()) {
    log_info(kSmartPickLogModule,
             "[smart_pick_blur] path={} img={}x{} th_lap={:.1f} 人脸分支未执行: SCRFD 框数=0（大糊脸常漏检，将走全图回退）",
             ctx.path, photo.width, photo.height, ctx.th_lap);
    return true;
  }
  return false;
}

}  // namespace

bool smart_pick_blur_check(const DecodedImage& photo, const std::string& path,
                           std::span<const bridge::FaceDetection> faces, const bridge::SpSmartPickAnalysisParams& params) {
  // One face at or above the bound is enough, however many others there are. What is compared is
  // the detector's score, not a sharpness; the log shows the bound actually applied, which can be
  // higher than the setting.
  if (params.blur_skip_if_any_face_clear && !faces.empty()) {
    if (const auto highest = clear_face_confidence(faces, params.blur_clear_face_confidence)) {
      log_info(kSmartPickLogModule,
               "[smart_pick_blur] path={} SCRFD人脸数={} 跳过模糊检测: blur_skip_if_any_face_clear=true 且存在 "
               "conf>={:.2f} 的人脸（最高 conf={:.3f}）",
               path, faces.size(), clear_face_bound(params.blur_clear_face_confidence), *highest);
      return false;
    }
  }
  const float th_lap = blur_lap_threshold(params.blur_sensitivity);
  const BlurContext ctx{photo, path, faces, th_lap, laplacian_floor(th_lap)};
  log_info(kSmartPickLogModule,
           "[smart_pick_blur] path={} img={}x{} SCRFD人脸数={} th_lap={:.1f} sens={}（检测器 score 下限见 "
           "face_cluster/detection）",
           path, photo.width, photo.height, faces.size(), th_lap, params.blur_sensitivity);
  std::optional<bool> verdict;
  // The verdict stays empty in two cases, when the face branch cannot run and when it skipped
  // every face, and both lead to the whole photo.
  if (!face_branch_unavailable(ctx)) verdict = judge_faces(ctx);
  const bool blurred = verdict ? *verdict : judge_whole_photo(ctx);
  log_info(kSmartPickLogModule, "[smart_pick_blur] path={} 最终 ai_blur={}", path, blurred);
  return blurred;
}

}  // namespace engine
