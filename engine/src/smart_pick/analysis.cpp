/*
 * Decodes one photo and fills the output record check by check. Faces are detected at most once
 * and serve three steps: the closed-eye check, the regions of the blur check and the face count in
 * the duplicate rank. One decoded image passes through all steps; the face step may borrow its
 * bytes but puts them back, so blur, exposure and hash work on uncorrected pixels. The duplicate
 * rank comes last because it reads the four verdicts already written to the output.
 */
#include "smart_pick/analysis.h"

#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "face/detection/face_detection.h"
#include "face/eyes/service.h"
#include "image/open_image.h"
#include "image/raw/raw_develop.h"
#include "image/raw/raw_extensions.h"
#include "image/raw/raw_linear.h"
#include "image/rgb8_image.h"
#include "image/working_rgb.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"
#include "smart_pick/blur_check.h"
#include "smart_pick/dup_hash.h"
#include "smart_pick/duplicate_quality.h"
#include "smart_pick/exposure_check.h"
#include "smart_pick/exposure_correction.h"
#include "smart_pick/gray_image.h"
#include "smart_pick/luma_spread.h"
#include "smart_pick/smart_pick_log.h"

namespace engine {
namespace {

using Params = bridge::SpSmartPickAnalysisParams;

constexpr uint32_t kRawDevelopSide = 2048;
constexpr uint32_t kRawExposureSide = 512;
constexpr float kDetectionScoreThreshold = 0.5f;
// Target side of the gray copy whose tones decide whether the face steps get a corrected image.
constexpr uint32_t kToneSide = 512;
constexpr const char* kFaceDetectionNotLoaded = "人脸检测模型未加载";

// The photo as the checks see it; a camera RAW file also keeps the linear copy its exposure is measured on.
struct AnalysedPhoto {
  DecodedImage image;
  std::optional<LinearRgbF32> exposure_linear;
};

EngineError plain_error(std::string message) { return EngineError{std::move(message), {}}; }

std::expected<AnalysedPhoto, EngineError> develop_raw_photo(const std::string& path) {
  AnalysedPhoto photo;
  // Declared outside the block so that the result outlives the large developed buffer; its error
  // is looked at only after that buffer is gone.
  std::expected<WorkingRgb, std::string> working;
  {
    // The 2048 linear development lives only until the working image is made from it.
    auto developed = develop_raw_linear_f32(path, kRawDevelopSide, kRawDevelopSide);
    if (!developed) return std::unexpected(std::move(developed.error()));
    // Has to happen inside this block: the linear values are released at its end, and the final
    // image holds only 8 bits per channel.
    auto small = raw_to_linear_f32_resized(developed->width, developed->height, developed->data, kRawExposureSide,
                                           kRawExposureSide);
    if (!small) return std::unexpected(std::move(small.error()));
    photo.exposure_linear = std::move(*small);
    working = working_rgb_from_linear_prophoto(developed->width, developed->height, developed->data);
  }
  if (!working) return std::unexpected(plain_error(fmt::format("RAW → WorkingRgb: {}", working.error())));
  auto rgb = working_rgb_to_rgb8(*working);
  if (!rgb) return std::unexpected(plain_error(std::move(rgb.error())));
  photo.image = to_decoded_image(std::move(*rgb));
  return photo;
}

// The path's extension alone picks the decoder. The empty second member later sends the exposure
// check to the 8-bit image instead of a linear copy.
std::expected<AnalysedPhoto, EngineError> decode_photo(const std::string& path) {
  if (is_raw_extension(path)) return develop_raw_photo(path);
  auto opened = open_whole_image(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return AnalysedPhoto{std::move(*opened), std::nullopt};
}

// The detector's handle is held only for the detection.
std::expected<std::vector<DetectedFace>, EngineError> detect_photo_faces(const Rgb8Image& rgb) {
  const auto detector = get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId);
  // A missing detector is an error and not an empty face list, which would look the same as a
  // photo without people.
  if (!detector) return std::unexpected(plain_error(kFaceDetectionNotLoaded));
  return detect_faces_tiled_rgb8(*detector, rgb, rgb.width, rgb.height, kDetectionScoreThreshold);
}

// Group photos above the threshold skip the closed-eye check (counts compared as signed 32-bit values).
bool skips_group_photo(const Params& params, size_t face_count) {
  return params.closed_eye_skip_group_over_n && face_count > 0 &&
         static_cast<int32_t>(params.closed_eye_group_people_threshold) < static_cast<int32_t>(face_count);
}

std::expected<bool, EngineError> has_closed_eyes(const Rgb8Image& rgb, const std::vector<DetectedFace>& faces,
                                                 const Params& params) {
  // The result false therefore covers three cases: no closed eyes found, check switched off, and
  // group photo skipped. In the last two the eye classifier is not run.
  if (!params.closed_eye_enabled || skips_group_photo(params, faces.size())) return false;
  const auto judged = classify_detected_faces_eyes(rgb, faces, params.closed_eye_open_threshold);
  if (!judged) return std::unexpected(judged.error());
  return summarize_eye_state(*judged).has_closed_eyes;
}

struct FaceFindings {
  std::vector<DetectedFace> faces;
  bool closed_eye = false;
};

// Detection runs even when the closed-eye check is off, because the blur check needs the faces as
// well.
std::expected<FaceFindings, EngineError> find_faces_and_closed_eyes(const Rgb8Image& rgb, const Params& params) {
  auto faces = detect_photo_faces(rgb);
  if (!faces) return std::unexpected(std::move(faces.error()));
  const auto closed = has_closed_eyes(rgb, *faces, params);
  if (!closed) return std::unexpected(closed.error());
  return FaceFindings{std::move(*faces), *closed};
}

// The face steps need packed 8-bit RGB: an RGB8 photo lends its bytes and takes them back; any other layout,
// and a dark or washed-out photo, which they see stretched to a normal exposure, is converted into a copy.
std::expected<FaceFindings, EngineError> face_findings(DecodedImage& photo, const std::string& path,
                                                       const Params& params) {
  const LumaSpread spread = luma_spread(resize_gray(photo, kToneSide).values);
  const ExposureCorrection correction = exposure_correction(spread);
  // A gain of exactly 1 means that the photo is used as it is. The tones come from a reduced gray
  // copy, so the full image is converted only when a correction is needed.
  if (correction.gain != 1.0f) {
    log_info(kSmartPickLogModule, "[smart_pick] path={} 人脸与闭眼检测前曝光校正 ×{:.2f}（{}: 均值={:.1f}）", path,
             correction.gain, correction.from_white ? "过亮" : "过暗", spread.mean);
    // Only this temporary copy is corrected. The photo keeps its own pixels, on which the later
    // checks depend.
    return find_faces_and_closed_eyes(exposure_corrected(to_rgb8(photo), correction), params);
  }
  if (photo.layout != PixelLayout::RGB8) return find_faces_and_closed_eyes(to_rgb8(photo), params);
  // From here until the bytes are moved back, photo is a moved-from image. The findings are kept
  // in a local and returned afterwards, so the photo is restored even when they hold an error.
  Rgb8Image rgb = to_rgb8(std::move(photo));
  auto findings = find_faces_and_closed_eyes(rgb, params);
  photo = to_decoded_image(std::move(rgb));
  return findings;
}

// The members are filled by position, so this order has to follow the declaration of
// DuplicateVerdicts.
DuplicateVerdicts verdicts_of(const bridge::SpSmartPickAnalysisOutput& output) {
  return {output.closed_eye, output.blurry, output.overexposed, output.underexposed};
}

}  // namespace

std::expected<bridge::SpSmartPickAnalysisOutput, EngineError> analyze_image_for_smart_pick(std::string path,
                                                                                        Params params) {
  auto photo = decode_photo(path);
  if (!photo) return std::unexpected(std::move(photo.error()));

  // If both face-based checks are off, this stays at no faces and no closed eye, and the duplicate
  // rank below is given a face count of 0.
  FaceFindings findings;
  // Blur alone is enough to require the detector, so its errors can end the analysis even with the
  // closed-eye check off.
  if (params.blur_enabled || params.closed_eye_enabled) {
    auto found = face_findings(photo->image, path, params);
    if (!found) return std::unexpected(std::move(found.error()));
    findings = std::move(*found);
  }

  bridge::SpSmartPickAnalysisOutput output;
  output.closed_eye = findings.closed_eye;
  output.blurry = params.blur_enabled && smart_pick_blur_check(photo->image, path, findings.faces, params);
  // A RAW photo is measured on its linear copy, any other on the decoded image; the two overloads
  // return the same kind of flags.
  const ExposureFlags exposure = photo->exposure_linear ? smart_pick_exposure_check(*photo->exposure_linear, params)
                                                        : smart_pick_exposure_check(photo->image, path, params);
  output.overexposed = exposure.over;
  output.underexposed = exposure.under;
  // With the check off, phash and duplicate_quality keep the values they have in a fresh output
  // record.
  if (params.duplicate_enabled) {
    output.phash = smart_pick_dup_hash(photo->image);
    output.duplicate_quality = duplicate_rank(duplicate_quality(photo->image), verdicts_of(output),
                                              findings.faces.size());
  }
  return output;
}

}  // namespace engine
