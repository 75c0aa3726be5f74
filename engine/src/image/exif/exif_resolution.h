// The main image's XResolution, YResolution and ResolutionUnit of an EXIF block as a print resolution.
#pragma once

#include <optional>

#include "image/exif/exif_field.h"
#include "image/print_resolution.h"

namespace engine {

// XResolution with YResolution (XResolution's value when absent) in ResolutionUnit's unit: 2 or absent
// inches, 3 centimetres. None without XResolution, for unit 1 (no absolute unit) or an unknown one, and
// for values that are not positive rationals.
std::optional<PrintResolution> exif_print_resolution(const ExifBlock& exif);

}  // namespace engine
