// What the retouch benchmarks share: a photo of three face discs for the contract detector and one of three
// real people for the installed models, and either set of retouch models loaded under their ids.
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

// The same detailed background with three real people side by side across its middle: the portraits that
// set-up takes out of Debian's packages into the source tree's .deps/photos (key VEXILO_SOURCE_DIR), each scaled
// to at most half the photo's height and a third of its width. Throws std::runtime_error when one cannot be read.
engine::Rgb8Image three_person_photo(uint32_t width, uint32_t height);

// Drops every loaded model, then loads every retouch model a fresh install has, from the source tree's
// .deps/public_models where set-up writes them (the public ones and the measured ones of our own it fits), under
// the relative paths the app loads them by: the generator, the face detector, skin segmentation, flaw detection
// and inpainting, body pose, body flow, the 106 landmarks, face parsing and the face mesh. The real detector
// finds no face disc: time these on three_person_photo. Returns the first file that is missing (empty when all
// were loaded); throws std::runtime_error when one fails to load.
std::string load_retouch_fitted_models();

}  // namespace bench
