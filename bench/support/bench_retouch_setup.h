// What the retouch benchmarks share: a photo of three people for the contract detector, and the contract
// models of the retouch operations loaded under their ids.
#pragma once

#include <cstdint>

#include "image/rgb8_image.h"

namespace bench {

// A detailed photo, its red channel held low so that the contract detector sees nothing in it, with three
// bright red face discs side by side across its middle.
engine::Rgb8Image three_face_photo(uint32_t width, uint32_t height);

// The generator, the face detector, skin segmentation, flaw detection and inpainting, body pose, body flow,
// the 106 landmarks, face parsing and the face mesh, from the folders of the keys VEXILO_BENCH_MODELS_DIR,
// VEXILO_BENCH_DETECTOR_DIR, VEXILO_BENCH_ANALYSIS_MODELS_DIR and VEXILO_BENCH_EYE_MODELS_DIR; throws
// std::runtime_error when one fails to load.
void load_retouch_contract_models();

// Drops every loaded model, then loads the measured models of our own that set-up fits (skin segmentation, face
// parsing, the generator, inpainting and body flow) from the source tree's .deps/public_models, where a fresh
// install has them, under the relative paths the app loads them by (key VEXILO_SOURCE_DIR), and the contract
// models for the other ids: the detector, landmarks, mesh, pose and flaw detection stay the contract's, so that
// the three face discs are still found. Returns the first fitted file that is missing (empty when all were loaded); throws std::runtime_error
// when one fails to load.
std::string load_retouch_fitted_models();

}  // namespace bench
