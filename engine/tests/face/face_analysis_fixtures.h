// Small images and the generated contract models of the face analysis tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {

// width × height pixels coloured by `colour(x, y)` (R, G, B).
Rgb8Image painted_rgb8(uint32_t width, uint32_t height, const std::function<std::array<uint8_t, 3>(uint32_t, uint32_t)>& colour);
Rgb8Image uniform_rgb8(uint32_t width, uint32_t height, std::array<uint8_t, 3> colour);

// Equal counts, and each point within `tolerance` of its expected place in x and in y.
void expect_points_near(const std::vector<FacePoint>& actual, const std::vector<FacePoint>& expected, float tolerance);

// Loads <test models>/<file> under `model_id` and answers its record; fails the test when it cannot.
template <ModelKind K>
std::shared_ptr<KindRecordT<K>> load_contract_model(std::string_view model_id, std::string_view file) {
  const std::string path = test_model(file);
  const auto loaded = load_model_api(std::string(model_id), path, std::string(file));
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().text());
  auto record = get_loaded_model_as<K>(model_id);
  EXPECT_TRUE(record) << model_id << " is not loaded as its kind";
  return record;
}

}  // namespace engine::testing
