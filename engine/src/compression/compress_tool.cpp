/*
 * Compresses one JPG or PNG into an output directory, steered by pixel sides, a quality and a byte
 * target. compress_tool_image opens the source, gathers the settings in a CompressCall and hands
 * over to one of three paths: PNG, JPEG to a volume or JPEG to a size. Each path ends by writing
 * its encoding or by copying the source where that already does the job. Problems found before the
 * hand-over come back as a result with a message; encode, copy and write errors after it come back
 * as EngineError.
 */
#include "compression/compress_tool.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "compression/carried_metadata.h"
#include "compression/output_file.h"
#include "compression/output_name.h"
#include "compression/png_shrink.h"
#include "compression/side_plan.h"
#include "compression/size_search.h"
#include "compression/volume_search.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "image/rgb8_image.h"
#include "image/source_print_resolution.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using bridge::BatchCompressResult;
using CompressResult = std::expected<BatchCompressResult, EngineError>;

constexpr std::string_view kUnsupportedFormat = "仅支持 JPG / PNG";
constexpr std::string_view kInvalidSize = "图片尺寸无效";
constexpr std::string_view kTargetNotBelowInput = "目标体积不小于原图，已跳过压缩";
constexpr std::string_view kSourceAlreadySmaller = "原图已符合设置且更小，已保留原图";

enum class OutputFormat { Jpeg, Png };

std::optional<OutputFormat> format_of(const std::string& path) {
  std::string lower = path;
  // Folds only ASCII letters, so the result does not depend on the locale and the bytes of UTF-8
  // names stay intact. "A.JPEG" counts as a JPEG.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  if (lower.ends_with(".png")) return OutputFormat::Png;
  if (lower.ends_with(".jpg") || lower.ends_with(".jpeg")) return OutputFormat::Jpeg;
  return std::nullopt;
}

struct CompressCall {
  // A reference to the caller's string, so a CompressCall must not outlive the call that built it.
  const std::string& input_path;
  fs::path output_path;
  uint32_t max_side;
  uint32_t min_side;
  uint8_t quality;
  uint64_t target_bytes;
  uint64_t input_bytes;
  compress::CarriedMetadata metadata;  // written into JPEG outputs
};

// The target an encoder search aims at, leaving room for the metadata written afterwards (0: none).
uint64_t search_target(const CompressCall& call) {
  if (call.target_bytes == 0) return 0;
  const uint64_t room = compress::carried_metadata_bytes(call.metadata);
  // With a target of 100000 and 3000 bytes of metadata the search aims at 97000. When the metadata
  // alone reaches the target the result is 1, not 0, because 0 would mean that there is no target.
  return call.target_bytes > room ? call.target_bytes - room : 1;
}

BatchCompressResult failed(BatchCompressResult result, std::string_view message) {
  result.message = message;
  return result;
}

BatchCompressResult written(BatchCompressResult result, const CompressCall& call, uint64_t bytes, uint32_t width,
                            uint32_t height) {
  result.success = true;
  // Having no target counts as meeting it. An output above the target is still a success, with
  // target_met false.
  result.target_met = call.target_bytes == 0 || bytes <= call.target_bytes;
  result.output_path = call.output_path.string();
  result.output_bytes = bytes;
  result.width = width;
  result.height = height;
  return result;
}

PixelSize prepared_size_of(const DecodedImage& image, const CompressCall& call) {
  return compress::prepared_size(image.width, image.height, call.max_side, call.min_side, call.target_bytes,
                                 call.input_bytes);
}

// The decoded image scaled to the requested sides (Lanczos3, 8-bit RGB), or unchanged when its size stays.
DecodedImage prepare(DecodedImage image, const CompressCall& call) {
  const PixelSize size = prepared_size_of(image, call);
  if (size.width == image.width && size.height == image.height) return image;
  return to_decoded_image(resize_rgb8(to_rgb8(std::move(image)), size.width, size.height, ResampleFilter::Lanczos3));
}

// The source's own bytes as the output, with the reason.
CompressResult keep_source(BatchCompressResult result, const CompressCall& call, uint32_t width, uint32_t height,
                           std::string_view reason) {
  if (auto copied = compress::copy_input_file(call.input_path, call.output_path); !copied) {
    return std::unexpected(std::move(copied.error()));
  }
  result = written(std::move(result), call, call.input_bytes, width, height);
  result.message = reason;
  return result;
}

// A source that already has the asked pixel size and meets the target: an encoding larger than it is no
// compression, so its own bytes are kept.
struct SourceFit {
  // False by default, so an empty SourceFit switches the comparison with the source off.
  bool meets_setting = false;
  uint32_t width = 0;
  uint32_t height = 0;
};

SourceFit source_fit(const DecodedImage& image, const CompressCall& call) {
  const PixelSize size = prepared_size_of(image, call);
  const bool same_size = size.width == image.width && size.height == image.height;
  // The input_bytes > 0 test below keeps a size of zero from passing as a source that is within
  // the target.
  const bool within_target = call.target_bytes == 0 || call.input_bytes <= call.target_bytes;
  return {call.input_bytes > 0 && same_size && within_target, image.width, image.height};
}

bool larger_than_source(uint64_t bytes, const CompressCall& call, const SourceFit& fit) {
  // An encoding of exactly the source's size is still written; only a larger one gives way to the
  // source.
  return fit.meets_setting && bytes > call.input_bytes;
}

CompressResult write_attempt(BatchCompressResult result, const CompressCall& call,
                             std::expected<compress::AttemptRef, EngineError> attempt, const SourceFit& fit) {
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  const compress::EncodeAttempt& chosen = **attempt;
  // The metadata gets the size of the chosen attempt, not that of the source.
  auto jpeg = compress::with_carried_metadata(chosen.bytes, call.metadata, chosen.width, chosen.height);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  // Compared after the metadata went in, since that is the file to be written. For a 100000-byte
  // source, an encoding of 99000 bytes with 2000 bytes of metadata comes to 101000, so the source
  // is kept.
  if (larger_than_source(jpeg->size(), call, fit)) {
    return keep_source(std::move(result), call, fit.width, fit.height, kSourceAlreadySmaller);
  }
  if (auto done = compress::write_output_file(call.output_path, *jpeg); !done) {
    return std::unexpected(std::move(done.error()));
  }
  return written(std::move(result), call, jpeg->size(), chosen.width, chosen.height);
}

CompressResult compress_png(BatchCompressResult result, const CompressCall& call, DecodedImage image) {
  // Must come before the image is moved into prepare(), because it needs the source's own pixel
  // size.
  const SourceFit fit = source_fit(image, call);
  // The print resolution goes to the encoder directly, as a PNG call carries empty metadata. The
  // byte target is passed whole, with no room taken off.
  auto png = compress::encode_png_towards(prepare(std::move(image), call), call.target_bytes,
                                         read_source_print_resolution(call.input_path));
  if (!png) return std::unexpected(std::move(png.error()));
  if (larger_than_source(png->bytes.size(), call, fit)) {
    return keep_source(std::move(result), call, fit.width, fit.height, kSourceAlreadySmaller);
  }
  if (auto done = compress::write_output_file(call.output_path, png->bytes); !done) {
    return std::unexpected(std::move(done.error()));
  }
  return written(std::move(result), call, png->bytes.size(), png->width, png->height);
}

CompressResult compress_jpeg_to_volume(BatchCompressResult result, const CompressCall& call, DecodedImage image) {
  // A size of 0 does not count as being below the target, so such a file is still encoded.
  if (call.input_bytes >= 1 && call.input_bytes <= call.target_bytes) {
    return keep_source(std::move(result), call, image.width, image.height, kTargetNotBelowInput);
  }
  // The empty fit means the result is written whatever its size compared with the source.
  return write_attempt(std::move(result), call,
                       compress::search_volume(to_rgb8(std::move(image)), search_target(call), call.input_bytes), {});
}

CompressResult compress_jpeg_to_size(BatchCompressResult result, const CompressCall& call, DecodedImage image) {
  const SourceFit fit = source_fit(image, call);
  const Rgb8Image prepared = to_rgb8(prepare(std::move(image), call));
  return write_attempt(
      std::move(result), call,
      compress::encode_size_mode(prepared, jpeg_quality_from_byte(call.quality), search_target(call), call.min_side),
      fit);
}

}  // namespace

CompressResult compress_tool_image(const std::string& input_path, const std::string& output_dir, uint32_t max_side,
                                   uint32_t min_side, uint8_t quality, uint64_t target_bytes) {
  BatchCompressResult result;
  result.input_path = input_path;
  result.input_bytes = compress::file_size_or_zero(input_path);
  const std::optional<OutputFormat> format = format_of(input_path);
  if (!format) return failed(std::move(result), kUnsupportedFormat);
  auto image = open_image(input_path);
  if (!image) return failed(std::move(result), image.error().text());
  // Stops here so that the scaling and encoding steps receive an image with pixels.
  if (image->width == 0 || image->height == 0) return failed(std::move(result), kInvalidSize);

  const std::string_view extension = *format == OutputFormat::Png ? "png" : "jpg";
  // Only a JPEG source has its metadata read. The output path is chosen with the input path at
  // hand, before anything is encoded.
  const CompressCall call{input_path,
                          compress::choose_output_path(output_dir, compress::output_stem(input_path), extension,
                                                       input_path, compress::file_system_probe()),
                          max_side,
                          min_side,
                          quality,
                          target_bytes,
                          result.input_bytes,
                          *format == OutputFormat::Jpeg ? compress::read_carried_metadata(input_path)
                                                        : compress::CarriedMetadata{}};
  if (*format == OutputFormat::Png) return compress_png(std::move(result), call, std::move(*image));
  // A byte target with no side limits selects the volume path, which does not use the quality
  // setting. A target of 500000 together with max_side 2000 goes to the size path instead, where
  // the target still bounds the search.
  const bool automatic_volume = max_side == 0 && target_bytes > 0 && min_side == 0;
  if (automatic_volume) return compress_jpeg_to_volume(std::move(result), call, std::move(*image));
  return compress_jpeg_to_size(std::move(result), call, std::move(*image));
}

}  // namespace engine
