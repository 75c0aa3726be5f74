// Images for the JPEG path tests, made here: gradients, noise, two-colour halves, encoded by TurboJPEG
// directly (not by the encoder under test), with EXIF orientation, 4:4:1 sampling, a lossless frame header,
// or as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "support/rgb_pixel.h"

namespace engine::testing {

Rgb8Image gradient_image(uint32_t width, uint32_t height);
// Smooth shading under per-pixel noise: detail that compresses like a photo.
Rgb8Image noise_image(uint32_t width, uint32_t height, uint32_t seed);
// The left half `left`, the right half `right` (the split at width / 2).
Rgb8Image halves_image(uint32_t width, uint32_t height, Rgb left, Rgb right);

// TurboJPEG codes: 0 4:4:4, 1 4:2:2, 2 4:2:0, 3 grey, 4 4:4:0, 5 4:1:1.
std::vector<uint8_t> tj_encode(const Rgb8Image& image, int subsampling, int quality = 90, bool progressive = false);
// A reference full decode; fails the calling test when TurboJPEG cannot decode.
Rgb8Image tj_decode(const std::vector<uint8_t>& jpeg);

// The JPEG with an EXIF APP1 segment holding only the Orientation tag, after its JFIF segment.
std::vector<uint8_t> with_exif_orientation(const std::vector<uint8_t>& jpeg, uint16_t orientation);
// Luma sampled 1 × 4 against chroma (4:4:1), which TurboJPEG 2 cannot name but decodes.
std::vector<uint8_t> encode_441_jpeg(const Rgb8Image& image);
// SOI, a lossless (SOF3) frame header of the size, a scan header, EOI: no decodable data.
std::vector<uint8_t> lossless_jpeg_header(uint16_t width, uint16_t height);
// With `stray_marker`, an ancillary chunk early in the file holds the bytes FF D8, as compressed data often
// does by chance: a marker search finds a "JPEG" there that is none.
std::vector<uint8_t> encode_png(const Rgb8Image& image, bool stray_marker = false);

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Largest difference of any sample; the images must have the same size.
int max_sample_difference(const Rgb8Image& a, const Rgb8Image& b);
// Whether the pixel is within `tolerance` of the colour in every channel.
bool near_colour(Rgb pixel, Rgb colour, int tolerance);

}  // namespace engine::testing
