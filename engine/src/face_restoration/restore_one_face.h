// One detected face restored: five points, alignment onto the template, the network run with the switch
// from the GPU provider to the CPU, and the grey path for black-and-white photos.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "face/alignment/affine_transform.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

struct RestoredFace {
  Rgb8Image face;         // the network's output size
  AffineMatrix matrix{};  // working-image pixels to aligned-face pixels
  uint64_t cpu_ms = 0;    // alignment, tensor, grey transfer
  uint64_t run_ms = 0;
  uint64_t post_ms = 0;
};

// The aligned N × N face and its matrix; an error means the face is skipped.
struct AlignedInput {
  Rgb8Image face;
  AffineMatrix matrix{};
};
std::expected<AlignedInput, EngineError> align_for_restoration(const Rgb8Image& working, const DetectedFace& face,
                                                               uint32_t side);

// nullopt: the face could not be aligned and is skipped (logged); an error ends the job (a coded
// inference error, or the CPU rebuild's error).
using OneFaceOutcome = std::expected<std::optional<RestoredFace>, EngineError>;
OneFaceOutcome restore_one_face(const SquareInputModel& model, uint32_t side, const Rgb8Image& working,
                                size_t face_index, const DetectedFace& face, float fidelity, bool greyscale);

}  // namespace engine
