/*
 * Delivers the stroke repair either as an encoded file or as an in-memory preview buffer. Both
 * functions hand the work to inpaint_with_strokes, differ in its preview flag, and return its
 * errors unchanged.
 */
#include "inpaint/inpaint_bridge_functions.h"

#include <utility>

#include "image/output_image_format.h"
#include "image/replace_file.h"
#include "image/rgba_preview_buffer.h"
#include "inpaint/inpaint_log.h"
#include "inpaint/inpaint_service.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {

std::expected<std::string, EngineError> inpaint_image(const std::string& image_path,
                                                      const std::vector<bridge::InpaintStroke>& strokes,
                                                      const std::string& output_path, uint32_t quality) {
  const auto format = output_image_format_for_path(output_path);
  if (!format) return std::unexpected(format.error());
  // `false` keeps the photo's own resolution, so the strokes are used unscaled.
  auto result = inpaint_with_strokes(image_path, strokes, false);
  if (!result) return std::unexpected(std::move(result.error()));
  auto encoded = encode_output_image(std::move(*result), *format, quality);
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  // Reached only once the encoded bytes are complete, so a failed repair or encoding leaves an
  // existing output file as it was.
  if (auto written = replace_file_contents(output_path, *encoded); !written) {
    return std::unexpected(shared_errors::cannot_save_image(output_path, written.error()));
  }
  log_info(kInpaintLog, "涂抹消除完成: {} -> {}", image_path, output_path);
  return std::string("Inpaint completed");
}

std::expected<std::vector<uint8_t>, EngineError> inpaint_preview(const std::string& image_path,
                                                                 const std::vector<bridge::InpaintStroke>& strokes) {
  // `true` limits the long side to 3000. Strokes are still given in the full photo's coordinates;
  // the callee scales them along with the photo.
  auto result = inpaint_with_strokes(image_path, strokes, true);
  if (!result) return std::unexpected(std::move(result.error()));
  std::vector<uint8_t> buffer = rgba_preview_buffer(*result);
  log_info(kInpaintLog, "涂抹消除预览完成: {}", image_path);
  return buffer;
}

}  // namespace engine
