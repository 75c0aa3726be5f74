// Loads one of the generated contract detectors (tools/test_models/make_face_detection_models.py) under the
// detector's model id and relative path, so that it is found as the process's face detector.
#pragma once

#include <memory>
#include <stdexcept>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {

inline std::shared_ptr<SlotModel> load_contract_detector(const char* file) {
  const auto loaded = load_model_by_id("face_detection", test_model(file), "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  if (!loaded) throw std::runtime_error(loaded.error().text());
  return get_loaded_model_as<ModelKind::face_detection>("face_detection");
}

}  // namespace engine::testing
