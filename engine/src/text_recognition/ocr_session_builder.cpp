/*
 * Opens ONNX Runtime sessions for the text networks, from a path or from bytes in memory. Both
 * ways run through one helper, which prepares the options first, then loads the model and wraps
 * the session with its provider and the outcome of that provider's run check. Ort exceptions are
 * caught here and become error texts, so callers handle a std::expected.
 */
#include "text_recognition/ocr_session_builder.h"

#include <filesystem>
#include <system_error>

#include <onnxruntime_cxx_api.h>

#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/ort_env.h"
#include "models/onnx_runtime/provider_backend.h"
#include "models/onnx_runtime/session_builder.h"

namespace engine {
namespace {

constexpr std::string_view kOcrModelId = "ocr";

// `open` receives the finished options and returns the raw session; it is called inside the try
// block, so a model that fails to load is reported as text too.
template <class Open>
std::expected<ModelSession, std::string> open_with_builder(Open&& open) {
  auto options = ocr_session_builder();
  if (!options) return std::unexpected(std::move(options.error()));
  try {
    const ExecutionProvider provider = gpu_ep_enabled_for(kOcrModelId);
    return ModelSession(open(*options), provider, provider_backend()->run_check(provider));
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace

std::expected<Ort::SessionOptions, std::string> ocr_session_builder() {
  try {
    Ort::SessionOptions options;
    // Asks for the provider under the same model id as open_with_builder, which keeps the options
    // and the provider recorded in the ModelSession in agreement.
    const auto threads = create_ort_session(options, gpu_ep_enabled_for(kOcrModelId), *provider_backend());
    if (!threads) return std::unexpected(threads.error());
    return options;
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<ModelSession, std::string> ocr_session_from_file(const std::string& path) {
  return open_with_builder(
      [&](const Ort::SessionOptions& options) { return Ort::Session(ort_env(), path.c_str(), options); });
}

std::expected<ModelSession, std::string> ocr_session_from_bytes(std::span<const uint8_t> bytes) {
  return open_with_builder([&](const Ort::SessionOptions& options) {
    return Ort::Session(ort_env(), bytes.data(), bytes.size(), options);
  });
}

bool ocr_model_file_readable(const std::string& path) {
  // The error_code overload reports a failed lookup without throwing; the file itself is not
  // opened.
  std::error_code error;
  return std::filesystem::status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

}  // namespace engine
