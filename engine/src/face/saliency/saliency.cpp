/*
 * Produces a photo's saliency map by shrinking the photo to working size, letterboxing it into the
 * model input, running the model and sampling the output back. The working size and the letterbox
 * are computed once and used on both sides of the model run; different values on the way back
 * would shift or stretch the map against the photo.
 */
#include "face/saliency/saliency.h"

#include <fmt/core.h>

#include "image/resample.h"
#include "models/session_runner.h"

namespace engine {
namespace {

// Large photos come down to the working size with a cheap filter; only that image is resized again.
Rgb8Image working_image(const DecodedImage& photo, SaliencySize working) {
  // A photo already at working size skips the resampling and is only converted to 8-bit RGB.
  if (photo.width == working.width && photo.height == working.height) return to_rgb8(photo);
  return to_rgb8(resize_image(photo, working.width, working.height, ResampleFilter::Triangle));
}

}  // namespace

std::expected<SaliencyMap, EngineError> run_saliency(const SlotModel& model, const DecodedImage& photo) {
  // An empty photo has to be refused here, because saliency_working_size raises a zero side to 1
  // and would hide it.
  if (photo.width == 0 || photo.height == 0) {
    return std::unexpected(EngineError{fmt::format("图片尺寸非法: {}x{}", photo.width, photo.height), {}});
  }
  const SaliencySize working = saliency_working_size(photo.width, photo.height);
  const SaliencyLetterbox letterbox = saliency_letterbox(working);
  const ModelInputTensor input{{1, 3, kSaliencyInputSide, kSaliencyInputSide},
                               saliency_input_tensor(working_image(photo, working), letterbox)};
  auto output = run_single_input_model(kSaliencyModelId, *model.slot, input);
  if (!output) return std::unexpected(std::move(output.error()));
  auto map = sample_saliency_output(*output, working, letterbox);
  if (!map) return std::unexpected(EngineError{std::move(map.error()), {}});
  return std::move(*map);
}

}  // namespace engine
