// The OCR run of one image: detection, the straightened crops of the boxes, recognition, and the blocks in
// the image's own coordinates.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"
#include "text_recognition/db_settings.h"
#include "text_recognition/ocr_fallback_engine.h"
#include "text_recognition/ocr_split_engine.h"
#include "text_recognition/ocr_types.h"

namespace engine {

// Binarisation 0.3, box score 0.5, unclip 1.6.
inline constexpr DbSettings kOcrDbSettings{};

// On a lane engine: detection under the detector's lock only, recognition over the engine's recognisers.
// Failures are coded inference failures of model "ocr".
std::expected<std::vector<OcrTextBlock>, EngineError> ocr_run_image(const Rgb8Image& image, OcrSplitEngine& engine);

// On the fall-back pipeline, which the caller holds locked: the same steps, crops read one after another.
// Failures are the pipeline's own texts.
std::expected<std::vector<OcrTextBlock>, std::string> ocr_run_pipeline(const Rgb8Image& image, OcrPipeline& pipeline);

// One block per box, points moved back out of the padding, text and score from the line of equal index.
std::vector<OcrTextBlock> ocr_blocks(const std::vector<OcrTextBox>& boxes, std::vector<OcrTextLine> lines);

}  // namespace engine
