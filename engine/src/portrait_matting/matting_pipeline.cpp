/*
 * Holds the steps that matting jobs share: finding the loaded model, taking a photo file through
 * to a post-processed cut-out, and saving the result.
 */
#include "portrait_matting/matting_pipeline.h"

#include "image/image_dimensions.h"
#include "image/open_image.h"
#include "image/replace_file.h"
#include "models/registry/loaded_models.h"
#include "portrait_matting/matte_postprocess.h"
#include "portrait_matting/matting.h"
#include "portrait_matting/matting_log.h"
#include "runtime/shared_error_texts.h"

namespace engine {

std::expected<std::shared_ptr<SquareInputModel>, EngineError> loaded_matting_model() {
  auto model = get_loaded_model_as<ModelKind::portrait_matting>(kPortraitMattingModelId);
  // Testing the slot here matters because run_portrait_matting dereferences it unchecked.
  if (!model || !model->slot) return std::unexpected(EngineError{std::string(kMattingModelMissing), {}});
  return model;
}

std::expected<Rgba8Image, EngineError> matte_photo_file(const SquareInputModel& model, const std::string& path,
                                                        std::optional<float> edge_adjust, const MattingMemory& memory) {
  // The dimensions are read on their own so that the memory guard can refuse a large photo before
  // open_image decodes it. The order dimensions, guard, decode must stay.
  const auto size = read_image_dimensions(path);
  if (!size) return std::unexpected(size.error());
  if (auto fits = check_matting_memory(size->width, size->height, memory); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  auto photo = open_image(path);
  if (!photo) return std::unexpected(std::move(photo.error()));
  auto cutout = run_portrait_matting(model, *photo);
  if (!cutout) return cutout;
  // The edge adjustment works at the photo's full size, after the model run.
  return postprocess_matte(std::move(*cutout), edge_adjust);
}

std::expected<void, EngineError> write_matting_file(const std::string& path, std::span<const uint8_t> bytes) {
  auto written = replace_file_contents(path, bytes);
  // Adds the path to the failure, so the caller can pass the error on unchanged.
  if (!written) return std::unexpected(shared_errors::cannot_save_image(path, written.error()));
  return {};
}

}  // namespace engine
