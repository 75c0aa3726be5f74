// One photo restored from decoded pixels to the restored picture: working size, grey test, detection,
// face selection and the per-face loop of restoration and paste-back.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

struct FaceRestoreOutput {
  Rgb8Image image;          // the working size
  uint32_t face_count = 0;  // faces kept by the selection (not the number restored)
};

// Sums of the restored faces' stage times, for the timing summary.
struct FaceLoopTimes {
  uint64_t align_ms = 0;
  uint64_t run_ms = 0;
  uint64_t post_ms = 0;
  uint64_t blend_ms = 0;
};

struct FaceLoopResult {
  Rgb8Image canvas;
  FaceLoopTimes times;
};

// Restores and pastes each face into a copy of `working`, every face aligned from `working` itself.
// Skipped faces are passed over; "未能成功处理任何人脸" when all are; a run or paste error ends the loop.
std::expected<FaceLoopResult, EngineError> restore_face_list(const SquareInputModel& model, const Rgb8Image& working,
                                                             const std::vector<DetectedFace>& faces, float fidelity,
                                                             bool greyscale, bool use_parse);

// Takes the photo; fidelity is clamped to 0..1. Errors: "人脸检测模型未加载", detection's, the selection's,
// the loop's.
std::expected<FaceRestoreOutput, EngineError> restore_faces(const SquareInputModel& model, Rgb8Image image,
                                                            bool centre_face_only, bool use_parse, float fidelity);

}  // namespace engine
