/*
 * Filters a block by copying: GPS fields and those matching the tag table are left out, the others
 * keep their order, and the input is not changed.
 */
#include "image/exif/exif_guest_fields.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// The context is part of the key: 0xC62F is dropped as a Tiff field but would stay under Exif. The
// directory is not compared, so IFD0 and IFD1 are treated alike.
struct PrivateTag {
  ExifContext context;
  uint16_t tag;
};

constexpr std::array kPrivateTags{
    PrivateTag{ExifContext::Exif, 0x927C},  // MakerNote
    PrivateTag{ExifContext::Exif, 0xA430},  // CameraOwnerName
    PrivateTag{ExifContext::Exif, 0xA431},  // BodySerialNumber
    PrivateTag{ExifContext::Exif, 0xA435},  // LensSerialNumber
    PrivateTag{ExifContext::Tiff, 0xC62F},  // CameraSerialNumber (DNG)
};

bool is_private(const ExifField& field) {
  if (field.context == ExifContext::Gps) return true;
  return std::ranges::any_of(kPrivateTags, [&field](const PrivateTag& tag) {
    return tag.context == field.context && tag.tag == field.tag;
  });
}

}  // namespace

ExifBlock exif_fields_for_guests(const ExifBlock& exif) {
  ExifBlock kept;
  kept.reserve(exif.size());
  std::ranges::copy_if(exif, std::back_inserter(kept), [](const ExifField& field) { return !is_private(field); });
  return kept;
}

}  // namespace engine
