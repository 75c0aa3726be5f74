// Face detection with the SCRFD detector (model id "face_detection", [1,3,640,640] input): letterboxed
// single passes, and overlapping 2048-pixel windows for very long photos. Boxes, scores and five key points
// come back in photo pixels, clamped to the stated width and height.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kFaceDetectionModelId = "face_detection";
inline constexpr uint32_t kScrfdInputSide = 640;

// One decoded detector row in 640 × 640 input space.
struct ScrfdCandidate {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  std::array<FacePoint, 5> points{};
  float score = 0;
  bool operator==(const ScrfdCandidate&) const = default;
};

// The entries callers use. `image` is RGBA32F (channels 0..1) for detect_faces_tiled, packed RGB8 for the
// _rgb8 form; width × height is the size the caller states (output coordinates are clamped to it). Scores
// must be strictly above `threshold`. Windows are used when the long side exceeds 6000 and the aspect ratio
// exceeds 16:9; the first failing window ends the call. Errors are coded inference errors.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_tiled(const SlotModel& model,
                                                                         const DecodedImage& image, uint32_t width,
                                                                         uint32_t height, float threshold);
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_tiled_rgb8(const SlotModel& model,
                                                                              const Rgb8Image& image, uint32_t width,
                                                                              uint32_t height, float threshold);

// One letterboxed pass over the whole image, results in descending score after overlap suppression.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once(const SlotModel& model,
                                                                        const DecodedImage& image, uint32_t width,
                                                                        uint32_t height, float threshold);
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_rgb8(const SlotModel& model,
                                                                             const Rgb8Image& image, uint32_t width,
                                                                             uint32_t height, float threshold);
// The detections detect_faces_once_rgb8 gives for the w × h rectangle at (x, y) of `photo` cut out, in that
// rectangle's pixels, bit for bit, without the rectangle being cut out: the detector's input is resampled from the
// photo's own rows. An error when the rectangle leaves the photo.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_in_region_rgb8(const SlotModel& model,
                                                                                  const Rgb8Image& photo, uint32_t x,
                                                                                  uint32_t y, uint32_t w, uint32_t h,
                                                                                  float threshold);
// The detections detect_faces_once gives for convert_rgb8_image(image), bit for bit, without that float image
// being made (the _rgb8 form resamples the bytes themselves, which moves boxes by a pixel or so).
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_as_rgba_f32(const SlotModel& model,
                                                                                    const Rgb8Image& image,
                                                                                    uint32_t width, uint32_t height,
                                                                                    float threshold);

// Greedy merge of the detections of all windows: stable sort by score, then a face is dropped when its IoU
// with a kept face exceeds 0.4 (boxes without common area are both kept).
std::vector<DetectedFace> merge_tile_detections(std::vector<DetectedFace> faces);

// What a detector run looks at its input for.
enum class DetectorLook : uint8_t {
  whole_input,
  // A square cut about a face already found, which fills about half of it (the second looks): a session of the
  // pooled form (kSquareLookInput) runs its square look, which sees the input whole but not in tiles and so gives
  // the faces of more than a tenth of the square as the whole detector does; any other runs the whole detector.
  face_square,
};

// The boolean input of the detector's pooled form that turns its square look on; left out, it runs whole.
inline constexpr std::string_view kSquareLookInput = "square_look";

// Runs SCRFD on a prepared [1,3,640,640] tensor under the slot's lock and decodes its nine outputs into
// the candidates scoring above `threshold`, by descending score (stable). Errors are onnxruntime's text
// or a description of a malformed output.
std::expected<std::vector<ScrfdCandidate>, std::string> run_scrfd_session(SessionSlotCell& slot,
                                                                          std::span<const float> tensor,
                                                                          float threshold,
                                                                          DetectorLook look = DetectorLook::whole_input);

}  // namespace engine
