// The batch compression tool's one-photo step: a JPEG or PNG shrunk into an output folder under a free name.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"

namespace engine {

// max_side 0: not given; min_side 0: not given; quality 0 is read as 1, above 100 as 100 (JPEG only);
// target_bytes 0: no target. JPEG input with only a target runs the automatic volume search; other JPEG
// calls scale to the sides and encode at the quality, shrinking towards a target when one is given. A source
// that already has the asked pixel size (and meets the target) keeps its own bytes when the encoding would be
// larger, with the message "原图已符合设置且更小，已保留原图".
// An unsupported extension, a failed decode or an empty image is a result with success false and the
// reason. Errors: encoding failures, a failed copy of the input, a failed write of the output.
// Also the bridge function compressToolImage.
std::expected<bridge::BatchCompressResult, EngineError> compress_tool_image(const std::string& input_path,
                                                                            const std::string& output_dir,
                                                                            uint32_t max_side, uint32_t min_side,
                                                                            uint8_t quality, uint64_t target_bytes);

}  // namespace engine
