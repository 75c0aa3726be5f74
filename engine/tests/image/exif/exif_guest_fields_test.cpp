// The EXIF fields kept from guests: by directory family and tag, so a tag number of one family passes
// in another, and what stays keeps its order and bytes.
#include <gtest/gtest.h>

#include "image/exif/exif_guest_fields.h"

namespace engine {
namespace {

ExifField ascii(uint16_t tag, ExifContext context, uint8_t directory = 0) {
  return ExifField{tag, context, directory, static_cast<uint16_t>(ExifType::Ascii), 2, {static_cast<uint8_t>(tag), 0}};
}

TEST(ExifGuestFieldsTest, DropsPlaceSerialNumbersOwnerAndMakerNoteAndKeepsTheRestInOrder) {
  const ExifBlock block = {
      exif_short_field(0x0112, ExifContext::Tiff, 1),  // Orientation
      ascii(0x010F, ExifContext::Tiff),                // Make
      ascii(0xC62F, ExifContext::Tiff),                // CameraSerialNumber
      ascii(0x0110, ExifContext::Tiff),                // Model
      ascii(0x9003, ExifContext::Exif),                // DateTimeOriginal
      ascii(0x927C, ExifContext::Exif),                // MakerNote
      ascii(0xA430, ExifContext::Exif),                // CameraOwnerName
      ascii(0xA431, ExifContext::Exif),                // BodySerialNumber
      ascii(0xA434, ExifContext::Exif),                // LensModel
      ascii(0xA435, ExifContext::Exif),                // LensSerialNumber
      ascii(0x0000, ExifContext::Gps),                 // GPSVersionID
      ascii(0x0002, ExifContext::Gps),                 // GPSLatitude
      ascii(0x001D, ExifContext::Gps),                 // GPSDateStamp
      ascii(0x0001, ExifContext::Interop),             // InteroperabilityIndex
      ascii(0x0002, ExifContext::Exif),                // a GPS tag number outside the GPS directory
      ascii(0xA431, ExifContext::Tiff, 1),             // a serial tag number in the thumbnail's directory
  };
  const ExifBlock expected = {block[0], block[1], block[3], block[4], block[8], block[13], block[14], block[15]};
  EXPECT_EQ(exif_fields_for_guests(block), expected);
  EXPECT_TRUE(exif_fields_for_guests({}).empty());
}

}  // namespace
}  // namespace engine
