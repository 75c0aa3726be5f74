// The steps every file-based matting job shares: the model lookup, and a photo file matted at full size
// behind the memory guard and post-processed.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "models/registry/model_records.h"
#include "portrait_matting/matting_memory.h"
#include "portrait_matting/rgba_cutout.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kMattingModelMissing = "人像抠图模型未加载";
// The most pixels an RGBA buffer from the app may claim.
inline constexpr uint64_t kMaxRgbaPixels = (uint64_t{1} << 62) - 1;

inline EngineError matting_failure(std::string text) { return EngineError{std::move(text), {}}; }

// The loaded model, held by the caller for the whole job; "人像抠图模型未加载" when missing or of another kind.
std::expected<std::shared_ptr<SquareInputModel>, EngineError> loaded_matting_model();

// Dimensions read without decoding, the memory guard, the decode, the model and the post-processing;
// each step's error passes through.
std::expected<Rgba8Image, EngineError> matte_photo_file(const SquareInputModel& model, const std::string& path,
                                                        std::optional<float> edge_adjust, const MattingMemory& memory);

// Writes the file under a temporary name beside it and renames it when complete.
// Error: "无法保存图像 {path}: {cause}".
std::expected<void, EngineError> write_matting_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace engine
