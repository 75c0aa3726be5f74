// Making the general codec's decoder for a whole file held in memory, the format told by signature first
// and by name after.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "image/codec/image_codec.h"
#include "runtime/engine_error.h"

namespace engine {

// Puts the codec's text of a decoder that could not be made into the caller's words.
using DecoderFailureText = EngineError (*)(std::string_view path, std::string_view cause);

// A decoder over `source`, which holds the bytes of the file at `path` and must outlive the decoder: the
// format the codec recognises by signature, else the one sniff_image_format names. Errors:
// "无法识别图片格式 {path}: {cause}" when the signature cannot be read; not_made(path, codec's text) when
// the decoder cannot be made.
std::expected<std::unique_ptr<codec::ImageDecoder>, EngineError> make_file_decoder(const std::string& path,
                                                                                 codec::MemorySource& source,
                                                                                 DecoderFailureText not_made);

}  // namespace engine
