// The EXIF fields a photo may show to someone outside the studio: a copy of the block without where it
// was taken (the whole GPS directory), the serial numbers of camera and lens, the camera owner's name,
// and the maker note, which holds serial numbers and owner data in each maker's own layout. What the
// picture is (orientation, size, colour space, capture time, exposure, camera and lens models) stays.
#pragma once

#include "image/exif/exif_field.h"

namespace engine {

ExifBlock exif_fields_for_guests(const ExifBlock& exif);

}  // namespace engine
