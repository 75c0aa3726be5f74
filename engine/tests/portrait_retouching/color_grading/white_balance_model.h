// The exact white balance that the engine's adaptation lattice stands for, in double precision: the colour
// decoded to linear sRGB, adapted with Bradford from D65 to the white that temperature and tint pick on and
// off the daylight locus, clamped and encoded again. Tests measure the engine and the shaders against it.
#pragma once

#include <array>

namespace engine::testing {

using Rgb3d = std::array<double, 3>;

using ExactAdaptation = std::array<std::array<double, 3>, 3>;

// The adaptation in linear sRGB for temperature t and tint s (each -1..1).
ExactAdaptation exact_white_balance_adaptation(double t, double s);
// An sRGB-encoded colour in 0..1 adapted, before any fade.
Rgb3d exact_white_balance_encoded(const Rgb3d& rgb, const ExactAdaptation& adaptation);
// The same faded out towards black and white by the luma of `rgb`, as the pixel function does it.
Rgb3d exact_white_balance_faded(const Rgb3d& rgb, const ExactAdaptation& adaptation);
Rgb3d exact_white_balance_faded(const Rgb3d& rgb, double t, double s);

}  // namespace engine::testing
