// What the per-face stages of the import hand each other for one face of a photo. A face is named by its
// index in the photo's detection list; a record without content is that face skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/face_context_square.h"
#include "face/detection/letterboxed_input.h"
#include "face/eyes/face_eye_classification.h"
#include "image/decoded_image.h"
#include "models/session_runner.h"

namespace engine {

inline constexpr std::string_view kImportPipelineLogModule = "vexilo_ai_native::optimal_group_photo::import_pipeline";

// The face's context square (1024 × 1024) and its detection in photo pixels; until the refinement has run,
// the square's detector input, made by the crop stage so that the refinement is left the model's run alone.
struct CroppedFace {
  FaceRoiCrop crop;
  DetectedFace face;
  std::optional<LetterboxedInput> refine_input = std::nullopt;
};

// Crop job to refine.
struct FaceTile {
  uint64_t face_index = 0;
  std::optional<CroppedFace> content;  // absent: skipped
};

// Refine to prep; the detection is the refined one.
struct RefinedFace {
  uint64_t face_index = 0;
  CroppedFace content;
};

struct AlignedImportFace {
  CroppedFace cropped;
  DecodedImage face_112;
  ModelInputTensor recognition_input;  // 1 × 3 × 112 × 112
};

// Prep job to enrich.
struct PreparedImportFace {
  uint64_t face_index = 0;
  std::optional<AlignedImportFace> content;  // absent: skipped
};

struct FinishedFace {
  std::vector<float> embedding;  // as the model gives it, not normalised
  DetectedFace face;             // with its 106 points and pose when they were found
  std::optional<FaceEyeResult> eyes;
};

// Refine or enrich to the collector.
struct FaceOutcome {
  uint64_t face_index = 0;
  std::optional<FinishedFace> finished;  // absent: skipped
};

// A place for one more face between two stages.
struct SlotToken {};

}  // namespace engine
