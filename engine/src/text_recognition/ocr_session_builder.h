// Sessions of the text-recognition networks: all built for model id "ocr", which never uses a GPU
// provider, with the engine's session options.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "models/onnx_runtime/model_session.h"

namespace Ort {
struct SessionOptions;
}

namespace engine {

// Session options ready for a model to be loaded into; the error is onnxruntime's text.
std::expected<Ort::SessionOptions, std::string> ocr_session_builder();

// A session of the model file at `path`, or of the model `bytes`; the error is onnxruntime's text.
std::expected<ModelSession, std::string> ocr_session_from_file(const std::string& path);
std::expected<ModelSession, std::string> ocr_session_from_bytes(std::span<const uint8_t> bytes);

// Whether the file's metadata can be read (the models' existence check before a build from files).
bool ocr_model_file_readable(const std::string& path);

}  // namespace engine
