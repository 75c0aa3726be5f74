// The EXIF writer: a field list serialised as a big-endian TIFF structure.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/exif/exif_field.h"

namespace engine {

// "MM", 42 and the first directory at offset 8, then IFD0, the Exif, GPS and interoperability
// directories and IFD1, in that order, each directly followed by the values too long for its entries
// (each padded to an even length). Within a directory the fields are sorted by tag, equal tags keeping
// their order. The writer makes the directory pointers itself and carries no image data: pointer, strip,
// tile and thumbnail-offset fields in the list are left out.
// Errors: a type code that is not a TIFF value type, a value whose length does not match its count, a
// directory number above 1 (or a sub-directory field of the thumbnail), an empty IFD0, and a directory or
// structure too large for TIFF's 16- and 32-bit counts.
std::expected<std::vector<uint8_t>, std::string> write_exif_tiff(const ExifBlock& fields);

}  // namespace engine
