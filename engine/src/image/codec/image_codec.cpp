/*
 * Recognises an image's format from its leading bytes or its file-name extension, and passes the
 * source on to the decoder factory for a chosen format. The optional that guess_format yields can
 * go straight into make_decoder, so unknown data is not an error while guessing and becomes one
 * only when a decoder is asked for. The extension lookup is separate from both and never touches
 * the source. No state is kept between calls.
 */
#include "image/codec/image_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/codec/decoders.h"

namespace engine::codec {
namespace {

// The size test comes first, so a head that is too short counts as a mismatch and memcmp stays
// inside the span. WEBP at offset 8, for instance, needs at least 12 bytes.
bool starts_with(std::span<const uint8_t> bytes, std::string_view signature, size_t at = 0) {
  return bytes.size() >= at + signature.size() && std::memcmp(bytes.data() + at, signature.data(), signature.size()) == 0;
}

std::optional<ImageFormat> format_of_signature(std::span<const uint8_t> head) {
  using namespace std::string_view_literals;
  if (starts_with(head, "\x89PNG\r\n\x1a\n"sv)) return ImageFormat::Png;
  if (starts_with(head, "\xFF\xD8\xFF"sv)) return ImageFormat::Jpeg;
  if (starts_with(head, "GIF87a"sv) || starts_with(head, "GIF89a"sv)) return ImageFormat::Gif;
  // RIFF is a container that other formats share and bytes 4 to 7 hold its size, so the form type
  // at offset 8 has to match too.
  if (starts_with(head, "RIFF"sv) && starts_with(head, "WEBP"sv, 8)) return ImageFormat::Webp;
  // The sv suffix keeps the zero byte in the signature; a view built from the plain literal would
  // stop there, and "MM" alone would pass.
  if (starts_with(head, "II*\0"sv) || starts_with(head, "MM\0*"sv)) return ImageFormat::Tiff;
  if (starts_with(head, "BM"sv)) return ImageFormat::Bmp;
  // The first four bytes are the box size, so matching starts at 4. Only the major brand is looked
  // at.
  if (starts_with(head, "ftypavif"sv, 4) || starts_with(head, "ftypavis"sv, 4)) return ImageFormat::Avif;
  if (starts_with(head, "\x76\x2f\x31\x01"sv)) return ImageFormat::OpenExr;
  return std::nullopt;
}

// The size comparison must come before std::equal, which takes its length from a alone and would
// run past a shorter b.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

struct ExtensionEntry {
  std::string_view extension;
  ImageFormat format;
};

constexpr std::array<ExtensionEntry, 13> kExtensions = {{
    {"png", ImageFormat::Png},   {"jpg", ImageFormat::Jpeg},     {"jpeg", ImageFormat::Jpeg},
    {"jpe", ImageFormat::Jpeg},  {"jfif", ImageFormat::Jpeg},    {"gif", ImageFormat::Gif},
    {"webp", ImageFormat::Webp}, {"bmp", ImageFormat::Bmp},      {"dib", ImageFormat::Bmp},
    {"tif", ImageFormat::Tiff},  {"tiff", ImageFormat::Tiff},    {"avif", ImageFormat::Avif},
    {"exr", ImageFormat::OpenExr},
}};

}  // namespace

std::expected<std::optional<ImageFormat>, std::string> guess_format(ByteSource& source) {
  // Sixteen bytes cover the furthest signature, which ends at byte 12. Only the *got bytes really
  // read are passed on, so the zero fill cannot take part in a match.
  std::array<uint8_t, 16> head{};
  auto got = source.read_at(0, head);
  if (!got) return std::unexpected(std::move(got.error()));
  return format_of_signature(std::span<const uint8_t>(head.data(), *got));
}

std::optional<ImageFormat> format_for_extension(std::string_view extension) {
  for (const auto& entry : kExtensions) {
    if (equals_ignoring_ascii_case(extension, entry.extension)) return entry.format;
  }
  return std::nullopt;
}

std::expected<std::unique_ptr<ImageDecoder>, std::string> make_decoder(std::optional<ImageFormat> format,
                                                                       ByteSource& source, CodecLimits limits) {
  if (!format) return std::unexpected(std::string("文件不是可识别的图片格式"));
  switch (*format) {
    case ImageFormat::Png: return make_png_decoder(source, limits);
    case ImageFormat::Jpeg: return make_jpeg_decoder(source, limits);
    case ImageFormat::Gif: return make_gif_decoder(source, limits);
    case ImageFormat::Webp: return make_webp_decoder(source, limits);
    case ImageFormat::Bmp: return make_bmp_decoder(source, limits);
    case ImageFormat::Tiff: return make_tiff_decoder(source, limits);
    case ImageFormat::Avif: return make_avif_decoder(source, limits);
    case ImageFormat::OpenExr: return make_exr_decoder(source, limits);
  }
  return std::unexpected(std::string("unsupported image format"));
}

}  // namespace engine::codec
