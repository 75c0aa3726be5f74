// The Chinese NER tokenizer, when it exists only inside the bundle, is written to a file for the tokenizer
// reader: <temp>/vexilo_ai-<uid>/embedded_models/chinese_ner/tokenizer.json. The first folder belongs to
// the user alone (mode 0700) and no folder on the way is followed through a link, so another user of a
// shared temporary folder can neither read the file nor redirect the write.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// TMPDIR when set and not empty, else /tmp.
std::filesystem::path system_temp_folder();

// Writes `bytes` under `temp_folder` (overwriting an earlier file) and answers the file's path.
std::expected<std::string, EngineError> write_embedded_tokenizer_in(const std::filesystem::path& temp_folder,
                                                                    std::span<const uint8_t> bytes);
std::expected<std::string, EngineError> write_embedded_tokenizer(std::span<const uint8_t> bytes);

}  // namespace engine
