/*
 * Opens the file, lets the codec recognise its format and asks the resulting decoder for the
 * orientation code. Each of the three steps depends on the one before and returns its own error
 * text.
 */
#include <utility>

#include "image/codec/image_codec.h"
#include "image/exif/exif_orientation.h"
#include "runtime/shared_error_texts.h"

namespace engine {

std::expected<ExifOrientation, EngineError> read_exif_orientation(const std::string& path) {
  auto source = codec::FileSource::open(path);
  if (!source) return std::unexpected(shared_errors::cannot_open_image(path, source.error()));
  // Only the leading bytes decide here, never the file name.
  auto format = codec::guess_format(*source);
  if (!format) return std::unexpected(shared_errors::unrecognised_image_format(path, format.error()));
  auto decoder = codec::make_decoder(*format, *source, codec::CodecLimits{});
  if (!decoder) return std::unexpected(shared_errors::cannot_create_decoder(path, decoder.error()));
  const auto code = (*decoder)->orientation();
  // A decoder without a code yields 1, and codes outside 1 to 8 also end up as Normal.
  return exif_orientation_from_code(code.value_or(1));
}

}  // namespace engine
