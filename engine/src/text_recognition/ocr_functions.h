// The bridge-facing glue of text recognition: loadOcr, and the hooks through which the model registry
// releases the engine and rebuilds it on the CPU.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// Bridge function loadOcr: five model paths (server detector, mobile detector, classifier, server
// recogniser, mobile recogniser), then their bundle keys in the same order. Builds once; later calls skip.
std::expected<void, EngineError> load_ocr(std::string detector_server_path, std::string detector_mobile_path,
                                          std::string classifier_path, std::string recognizer_server_path,
                                          std::string recognizer_mobile_path, std::string detector_server_key,
                                          std::string detector_mobile_key, std::string classifier_key,
                                          std::string recognizer_server_key, std::string recognizer_mobile_key);

// Configuration, lanes and counters dropped; the registry removes the "ocr" / "ocr_fast" entries itself.
void release_ocr_engine();

// Makes the model registry's release and CPU rebuild of "ocr" reach this engine.
void install_ocr_registry_hooks();

}  // namespace engine
