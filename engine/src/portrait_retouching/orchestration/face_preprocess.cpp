/*
 * Runs the landmark and parsing models over the faces of a photo and stores what they find in each
 * RetouchFace. Faces are processed in parallel, and each task writes to its own element of the
 * span alone. Face and hair parsing share one path: a ParsingPass picks template, labels,
 * destination and messages, the face is aligned and parsed, and the label map is split into float
 * masks. A step that fails or finds nothing is logged and leaves the face's field as it was, so
 * the other faces go on.
 */
#include "portrait_retouching/orchestration/face_preprocess.h"

#include <tbb/parallel_for.h>

#include <array>
#include <string>

#include <fmt/format.h>

#include "face/alignment/affine_transform.h"
#include "face/landmark/landmark_106.h"
#include "face/parsing/face_parsing_helper.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr FivePointTemplate kFaceParsingTemplate = {{{192.9814f, 239.9471f},
                                                     {318.9028f, 240.1936f},
                                                     {256.6342f, 314.0193f},
                                                     {201.2612f, 371.4104f},
                                                     {313.0891f, 371.1512f}}};
// The upper two points lie 75.6 pixels apart here against 125.9 in the face template, so the same
// face comes out at about 0.6 of the size and the crop takes in more of its surroundings.
constexpr FivePointTemplate kHairParsingTemplate = {{{218.1888f, 250.9682f},
                                                     {293.7417f, 251.1162f},
                                                     {256.3805f, 295.4116f},
                                                     {223.1567f, 329.8463f},
                                                     {290.2534f, 329.6907f}}};
// Label 17 is in both lists; the two passes store their results in separate fields, so neither
// overwrites the other.
constexpr std::array<uint8_t, 14> kKeptFaceLabels = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 17, 18};
constexpr std::array<uint8_t, 1> kHairLabel = {17};

// The face aligned with `target`, parsed, and the labels' masks; an error text when a model step fails,
// nothing when no label occurs.
std::expected<std::optional<FaceParsingEntry>, std::string> parse_aligned(const Rgb8Image& photo, const RetouchFace& face,
                                                                          SessionSlotCell& model,
                                                                          const FivePointTemplate& target,
                                                                          std::span<const uint8_t> labels) {
  auto aligned = align_face_five_points(photo, detection_from_retouch_face(face), target, kFaceParsingSide);
  if (!aligned) return std::unexpected(aligned.error().text());
  auto map = parse_face_regions(model, aligned->image);
  if (!map) return std::unexpected(map.error().text());
  // The masks are in crop pixels, so the inverse of the alignment goes with them to lead back to
  // the photo.
  return parsing_entry_from_labels(*map, labels, inverse_or_identity(aligned->matrix));
}

// One of the two parsing passes: its alignment, the labels it keeps, where it stores and what it says.
struct ParsingPass {
  // The template and labels are referred to, not copied, so they must outlive the pass; the two
  // passes below point at constants of static lifetime.
  const FivePointTemplate& target;
  std::span<const uint8_t> labels;
  // A pointer to member, so one function can fill either field of the face.
  std::optional<FaceParsingEntry> RetouchFace::*slot;
  // Used both for a face without five points and for a map without a wanted label.
  LogLevel none_level;
  const char* none_text;    // "{}" the face number
  const char* failed_text;  // "{}: {}" the face number and the error
  const char* done_text;
};

const ParsingPass kFaceParsingPass{kFaceParsingTemplate, kKeptFaceLabels, &RetouchFace::parsing, LogLevel::warn,
                                   "人脸 {} 解析无结果", "人脸 {} 解析失败: {}", "人脸 {} 解析完成"};
const ParsingPass kHairParsingPass{kHairParsingTemplate, kHairLabel, &RetouchFace::hair_parsing, LogLevel::info,
                                   "人脸 {} 无头发区域", "人脸 {} 头发解析失败: {}", "人脸 {} 头发解析完成"};

void run_parsing_pass(const ParsingPass& pass, const Rgb8Image& photo, RetouchFace& face, std::size_t number,
                      SessionSlotCell& model) {
  // The texts reach fmt at run time, so the compiler doesn't check them: a text with more
  // placeholders than arguments throws when it is logged. The face number is always the first
  // argument.
  const auto say = [&](LogLevel level, const char* text, auto&&... args) {
    if (log_enabled(level, kRetouchLogModule)) {
      log_line(level, kRetouchLogModule, fmt::format(fmt::runtime(text), number, args...));
    }
  };
  if (!face.keypoints) return say(pass.none_level, pass.none_text);
  auto entry = parse_aligned(photo, face, model, pass.target, pass.labels);
  // The outer level is a failed model step, the inner one a parse that ran but met none of the
  // labels; the double dereference below relies on both tests.
  if (!entry) return say(LogLevel::warn, pass.failed_text, entry.error());
  if (!*entry) return say(pass.none_level, pass.none_text);
  face.*pass.slot = std::move(**entry);
  say(LogLevel::info, pass.done_text);
}

}  // namespace

// For example, the map {0, 17, 17, 3} with labels {17} gives a single mask {0, 1, 1, 0} under key
// 17.
std::optional<FaceParsingEntry> parsing_entry_from_labels(const FaceLabelMap& map, std::span<const uint8_t> labels,
                                                          const std::array<float, 6>& crop_to_photo) {
  FaceParsingEntry entry;
  entry.affine.assign(crop_to_photo.begin(), crop_to_photo.end());
  // One pass over the map for all the classes asked for; a class's mask is made once a pixel of it is met.
  std::array<bool, 256> wanted{};
  for (const uint8_t label : labels) wanted[label] = true;
  // With 256 slots a uint8_t label can index both arrays without a range check.
  std::array<std::vector<float>, 256> masks;
  for (std::size_t i = 0; i < map.labels.size(); ++i) {
    const uint8_t label = map.labels[i];
    if (!wanted[label]) continue;
    std::vector<float>& mask = masks[label];
    // An empty vector marks a class not met so far; after the assign it is as long as the map, so
    // this runs once per class.
    if (mask.empty()) mask.assign(map.labels.size(), 0.0f);
    mask[i] = 1.0f;
  }
  for (std::size_t label = 0; label < masks.size(); ++label) {
    if (!masks[label].empty()) entry.masks.emplace(static_cast<uint32_t>(label), std::move(masks[label]));
  }
  if (entry.masks.empty()) return std::nullopt;
  return entry;
}

void add_face_landmarks(const Rgb8Image& photo, std::span<RetouchFace> faces) {
  const auto model = get_loaded_model_as<ModelKind::landmark_106>(std::string(kLandmark106ModelId));
  if (!model) return;
  tbb::parallel_for(std::size_t{0}, faces.size(), [&](std::size_t i) {
    RetouchFace& face = faces[i];
    auto points = align_face_from_landmark106(*model, photo, detection_from_retouch_face(face));
    if (!points) {
      log_warn(kRetouchLogModule, "人脸 {} 106 关键点检测失败: {}", i + 1, points.error().text());
      return;
    }
    // Tested after the detection, so a face without five points can still log a failure, but its
    // landmarks are not stored.
    if (!face.keypoints) return;
    face.landmarks = std::move(*points);
    log_info(kRetouchLogModule, "人脸 {} 检测到 106 关键点", i + 1);
  });
}

void add_face_parsing(const Rgb8Image& photo, std::span<RetouchFace> faces, SessionSlotCell& parsing_model,
                      bool face_parsing, bool hair_parsing) {
  tbb::parallel_for(std::size_t{0}, faces.size(), [&](std::size_t i) {
    // Both passes for a face run one after the other in the same task, so no two tasks touch one
    // face; the model is shared by all of them.
    if (face_parsing) run_parsing_pass(kFaceParsingPass, photo, faces[i], i + 1, parsing_model);
    if (hair_parsing) run_parsing_pass(kHairParsingPass, photo, faces[i], i + 1, parsing_model);
  });
}

}  // namespace engine
