/*
 * Takes one photo through padding, detection, cropping and recognition. ocr_run_image does so on a
 * lane engine and locks its detector just for detection; ocr_run_pipeline works on a pipeline its
 * caller has locked. Boxes, crops and lines are tied by index alone, so each step must keep their
 * order.
 */
#include "text_recognition/ocr_run_image.h"

#include <exception>

#include "runtime/ai_engine_error.h"
#include "text_recognition/ocr_scale.h"
#include "text_recognition/recognize_crops.h"
#include "text_recognition/rotate_crop.h"

namespace engine {
namespace {

// Boxes are found on the padded image, so the crops are cut from that same image.
std::vector<OcrImage> crops_of(const OcrImage& padded, const std::vector<OcrTextBox>& boxes) {
  std::vector<OcrImage> crops;
  crops.reserve(boxes.size());
  for (const OcrTextBox& box : boxes) crops.push_back(rotate_crop(padded, box.points));
  return crops;
}

EngineError ocr_inference_error(const std::string& text) { return format_inference_error("ocr", text, true, false); }

}  // namespace

std::vector<OcrTextBlock> ocr_blocks(const std::vector<OcrTextBox>& boxes, std::vector<OcrTextLine> lines) {
  std::vector<OcrTextBlock> blocks;
  blocks.reserve(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    OcrTextBlock block{.box_points = {}, .box_score = boxes[i].score, .angle_index = 0, .angle_score = 0,
                       .text = {}, .text_score = 0};
    for (const OcrPoint& point : boxes[i].points) block.box_points.push_back(unpad_point(point));
    // Boxes without a line keep an empty text and score 0: with five boxes and three lines, the
    // last two blocks are empty. Surplus lines are ignored.
    if (i < lines.size()) {
      block.text = std::move(lines[i].text);
      block.text_score = lines[i].score;
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::expected<std::vector<OcrTextBlock>, EngineError> ocr_run_image(const Rgb8Image& image, OcrSplitEngine& engine) {
  const OcrImage padded = pad_for_ocr(image);
  // Computed from the size before padding.
  const OcrScaleParam scale = ocr_scale_for(image.width, image.height);
  auto boxes = run_locked_ocr_step([&] {
    // The guard ends with the lambda, so another photo can use the detector while this one is
    // being recognised.
    auto detector = lock_ocr_network(engine.detector);
    return detector->detect(padded, scale, kOcrDbSettings);
  });
  if (!boxes) return std::unexpected(ocr_inference_error(boxes.error()));
  // A photo without text is a success with no blocks, and the recognisers are not run.
  if (boxes->empty()) return std::vector<OcrTextBlock>{};
  const std::vector<OcrImage> crops = crops_of(padded, *boxes);
  auto lines = recognize_crops<TextRecognizer>(engine.recognizers, crops);
  if (!lines) return std::unexpected(ocr_inference_error(lines.error()));
  return ocr_blocks(*boxes, std::move(*lines));
}

// Takes no lock itself: the caller must hold the engine's guard throughout, as run_on_fallback
// does. Errors are plain texts for the caller to wrap.
std::expected<std::vector<OcrTextBlock>, std::string> ocr_run_pipeline(const Rgb8Image& image, OcrPipeline& pipeline) {
  const OcrImage padded = pad_for_ocr(image);
  const OcrScaleParam scale = ocr_scale_for(image.width, image.height);
  auto boxes = pipeline.detector.detect(padded, scale, kOcrDbSettings);
  if (!boxes) return std::unexpected(std::move(boxes.error()));
  if (boxes->empty()) return std::vector<OcrTextBlock>{};
  const std::vector<OcrImage> crops = crops_of(padded, *boxes);
  auto lines = pipeline.recognizer.recognize(crops);
  if (!lines) return std::unexpected(std::move(lines.error()));
  return ocr_blocks(*boxes, std::move(*lines));
}

}  // namespace engine
