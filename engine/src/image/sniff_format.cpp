/*
 * Decides an image's format from its leading bytes and falls back on the path's extension. The
 * signature tests run in a fixed order and the first hit wins, so contents outrank a misleading
 * name. AVIF and OpenEXR have no signature test here and can only come from the extension.
 */
#include "image/sniff_format.h"

#include <array>
#include <cstring>

#include "image/codec/image_codec.h"
#include "image/file_bytes.h"
#include "image/raw/raw_extensions.h"

namespace engine {
namespace {

bool begins_with(std::span<const uint8_t> bytes, std::span<const uint8_t> signature) {
  // The length test comes first, so memcmp never reads past a short or empty file.
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

constexpr std::array<uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<uint8_t, 2> kBmp = {'B', 'M'};
// "II" or "MM" states the byte order, and the number 42 follows in that order.
constexpr std::array<uint8_t, 4> kTiffLittle = {0x49, 0x49, 0x2A, 0x00};
constexpr std::array<uint8_t, 4> kTiffBig = {0x4D, 0x4D, 0x00, 0x2A};
constexpr std::array<uint8_t, 4> kRiff = {'R', 'I', 'F', 'F'};
constexpr std::array<uint8_t, 4> kWebp = {'W', 'E', 'B', 'P'};

}  // namespace

std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Webp: return "WEBP";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Avif: return "AVIF";
    case ImageFormat::OpenExr: return "OpenEXR";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new format lacks a name.
  return "?";
}

std::optional<ImageFormat> sniff_image_format(std::string_view path, std::span<const uint8_t> bytes) {
  if (has_png_signature(bytes)) return ImageFormat::Png;
  // Covers both a stream at offset 0 and one found by the marker search.
  if (find_jpeg_start(bytes)) return ImageFormat::Jpeg;
  if (begins_with(bytes, kGif87) || begins_with(bytes, kGif89)) return ImageFormat::Gif;
  if (begins_with(bytes, kBmp)) return ImageFormat::Bmp;
  if (begins_with(bytes, kTiffLittle) || begins_with(bytes, kTiffBig)) return ImageFormat::Tiff;
  // RIFF also wraps other media, so the form type at offset 8, after the four size bytes, must say
  // WEBP. The length test guards subspan, which is undefined past the end.
  if (bytes.size() >= 12 && begins_with(bytes, kRiff) && begins_with(bytes.subspan(8), kWebp)) return ImageFormat::Webp;
  const auto extension = path_extension(path);
  return extension ? codec::format_for_extension(*extension) : std::nullopt;
}

}  // namespace engine
