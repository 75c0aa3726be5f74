/*
 * Prepares a reference image by decoding it, fitting its size and encoding it again as JPEG,
 * whatever format came in. Each step runs only if the one before it succeeded, and its failure is
 * returned as an EngineError.
 */
#include "ogp_ai_repaint/ai_reference_bridge.h"

#include "image/jpeg/jpeg_encode.h"
#include "image/rgb8_image.h"
#include "ogp_ai_repaint/ai_image_decode.h"
#include "ogp_ai_repaint/ai_reference_size.h"

namespace engine {
namespace {

constexpr float kReferenceJpegQuality = 90;
constexpr int32_t kReferenceJpegSubsampling = 2;  // 4:2:0

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> prepare_ai_inpaint_reference(const std::vector<uint8_t>& reference_bytes,
                                                                              bool strict_sizes, uint32_t max_long_side) {
  auto decoded = decode_service_image(reference_bytes);
  if (!decoded) return std::unexpected(EngineError{"decode reference image", {decoded.error()}});
  auto fitted = fit_reference_size(*decoded, strict_sizes, max_long_side);
  if (!fitted) return std::unexpected(std::move(fitted.error()));
  auto jpeg = encode_jpeg_turbo(*fitted, kReferenceJpegSubsampling, kReferenceJpegQuality);
  if (!jpeg) return std::unexpected(EngineError{"encode reference jpeg", {jpeg.error().text()}});
  // The bytes are moved out of the encoder's result; returning *jpeg without the move would copy
  // the whole buffer.
  return std::move(*jpeg);
}

}  // namespace engine
