/*
 * Exports one photo with its watermark. The settings are parsed first; zero opacity ends in a
 * plain file copy, otherwise the photo is decoded, drawn on in memory and handed to the PNG or
 * JPEG writer. EXIF and print resolution are read before any output is written, so they are still
 * the input's when both paths name the same file. A failing step returns its error without running
 * the later ones.
 */
#include "watermark/wm_tool_export.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "image/exif/exif_block_reader.h"
#include "image/exif/exif_jpeg_segment.h"
#include "image/jpeg/jfif_density.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "image/png_encode.h"
#include "image/replace_file.h"
#include "image/source_print_resolution.h"
#include "watermark/cjk_font.h"
#include "watermark/wm_tool_export_json.h"
#include "watermark/wm_tool_watermark.h"

namespace engine {
namespace {

// The tool always writes its JPEGs at full quality; the settings' jpgQuality is only range-checked.
constexpr float kToolJpegQuality = 100.0f;

EngineError prefixed(std::string_view prefix, std::string_view text) {
  return EngineError{std::string(prefix) + std::string(text), {}};
}

// Folds only ASCII letters, independent of the locale: "a.PNG" matches, "a.png.jpg" does not.
bool ends_with_png(const std::string& path) {
  constexpr std::string_view kSuffix = ".png";
  if (path.size() < kSuffix.size()) return false;
  const std::string_view tail = std::string_view(path).substr(path.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = tail[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kSuffix[i]) return false;
  }
  return true;
}

// The bytes go over as they are, so format and metadata remain the input's whatever the output's
// extension. The error_code overload reports a failed copy as a value instead of throwing.
std::expected<void, EngineError> copy_unchanged(const std::string& input_path, const std::string& output_path) {
  std::error_code error;
  std::filesystem::copy_file(input_path, output_path, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return std::unexpected(prefixed("copy: ", error.message()));
  return {};
}

// Takes the photo by rvalue because its pixels are passed on to the encoder's image type; the
// caller must not use the photo afterwards.
std::expected<void, EngineError> write_png(Rgb8Image&& photo, const std::optional<PrintResolution>& resolution,
                                           const std::string& output_path) {
  const auto png = encode_png(to_decoded_image(std::move(photo)), resolution);
  if (!png) return std::unexpected(prefixed("png save: ", png.error().text()));
  // Written beside and renamed over, so a failed save leaves no half file.
  if (auto written = replace_file_contents(output_path, *png); !written) {
    return std::unexpected(prefixed("png save: ", written.error()));
  }
  return {};
}

// Density and EXIF are put into the encoded bytes in memory and the file is replaced once at the
// end, so a failure in an earlier step leaves an existing output untouched.
std::expected<void, EngineError> write_jpeg(const Rgb8Image& photo, const std::optional<ExifBlock>& exif,
                                            const std::optional<PrintResolution>& resolution,
                                            const std::string& output_path) {
  auto jpeg = encode_jpeg_turbo(photo, kSubsamp444, kToolJpegQuality);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  if (resolution) {
    if (auto stated = write_jfif_density(*jpeg, jfif_density(*resolution)); !stated) {
      return std::unexpected(std::move(stated.error()));
    }
  }
  if (exif) {
    // The block comes from the input file, whose stored size can differ from the upright photo's:
    // a 4000 × 3000 source turned by 90 degrees is 3000 × 4000 here. The photo's own size is
    // therefore passed along.
    jpeg = embed_exif_in_jpeg(std::move(*jpeg), *exif, photo.width, photo.height);
    if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  }
  if (auto written = replace_file_contents(output_path, *jpeg); !written) {
    return std::unexpected(prefixed("jpeg write: ", written.error()));
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> export_watermark_tool_image(const std::string& input_path,
                                                             const std::string& output_path,
                                                             const std::string& settings_json) {
  return export_watermark_tool_image_using(input_path, output_path, settings_json, find_cjk_font);
}

std::expected<void, EngineError> export_watermark_tool_image_using(const std::string& input_path,
                                                                   const std::string& output_path,
                                                                   const std::string& settings_json,
                                                                   FontFinder find_font) {
  const auto settings = parse_wm_tool_export_json(settings_json);
  if (!settings) return std::unexpected(prefixed("wm json: ", settings.error()));
  // Negative percentages clamp to 0 and take this path too. Returning before the decode spares a
  // JPEG a second lossy encoding.
  if (opacity_from_percent(settings->mark.wm_opacity) <= 0.0f) return copy_unchanged(input_path, output_path);

  // A photo without EXIF is no error; its JPEG is then written without a block.
  const auto exif = read_exif_block(input_path);
  // The print resolution the source states stays the output's, as the retouch export keeps it.
  const std::optional<PrintResolution> resolution = read_source_print_resolution(input_path);
  auto image = open_image(input_path);
  if (!image) return std::unexpected(std::move(image.error()));
  Rgb8Image photo = to_rgb8(std::move(*image));
  if (auto drawn = draw_tool_watermark(photo, *settings, find_font); !drawn) return drawn;

  // The output's name alone decides the format; any other ending, or none, gives a JPEG.
  if (ends_with_png(output_path)) return write_png(std::move(photo), resolution, output_path);
  return write_jpeg(photo, exif, resolution, output_path);
}

}  // namespace engine
