#include "portrait_retouching/shared/model_output_check.h"

#include <fmt/format.h>

#include "runtime/ai_engine_error.h"

namespace engine {

std::expected<void, EngineError> require_model_output(std::string_view model_id, std::span<const float> values,
                                                      std::size_t needed) {
  if (values.size() >= needed) return {};
  // "输出为空" / "len=" with "模型" mark a malformed output: it is never retried on another provider.
  const std::string text = values.empty() ? fmt::format("{} 模型输出为空", model_id)
                                          : fmt::format("{} 模型输出过短: len={}, 需要 {}", model_id, values.size(), needed);
  return std::unexpected(format_inference_error(model_id, text, true, false));
}

}  // namespace engine
