/*
 * Chooses a format for the bytes in memory and builds the decoder for it. A failed guess ends the
 * call even when sniff_image_format has named a format; a guess that succeeds without finding one
 * leaves that format in place.
 */
#include "image/general_decoder.h"

#include <optional>

#include "image/sniff_format.h"
#include "runtime/shared_error_texts.h"

namespace engine {

std::expected<std::unique_ptr<codec::ImageDecoder>, EngineError> make_file_decoder(const std::string& path,
                                                                                 codec::MemorySource& source,
                                                                                 DecoderFailureText not_made) {
  std::optional<ImageFormat> format = sniff_image_format(path, source.bytes());
  auto guessed = codec::guess_format(source);
  if (!guessed) return std::unexpected(shared_errors::unrecognised_image_format(path, guessed.error()));
  // The codec's own recognition overrides the earlier answer.
  if (*guessed) format = *guessed;
  auto decoder = codec::make_decoder(format, source, codec::CodecLimits{});
  if (!decoder) return std::unexpected(not_made(path, decoder.error()));
  return std::move(*decoder);
}

}  // namespace engine
