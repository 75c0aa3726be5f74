/*
 * Drives LibRaw through a fixed sequence: open, set parameters, unpack, process, copy the pixels
 * out. One path makes 8-bit sRGB pixels, encodes them and writes a JPEG file; the other makes
 * 16-bit ProPhoto samples, decodes them to floats and fits them into the requested size. Both copy
 * the pixels into vectors first, so the encoding and resizing run after LibRaw's memory has been
 * released. Each step returns its failure at once, and nothing is written to disk before the JPEG
 * is complete.
 */
#include "image/raw/raw_develop.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/raw/raw_extensions.h"
#include "image/raw/raw_handle.h"
#include "image/replace_file.h"
#include "image/rgb8_image.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

EngineError error(std::string message) { return EngineError{std::move(message), {}}; }

// Decodes the sensor data of the open file, which dcraw_process needs to find in the handle. The
// path is passed only for the error message.
std::expected<void, EngineError> unpack(RawHandle& raw, const std::string& path) {
  const int rc = raw->unpack();
  if (rc != LIBRAW_SUCCESS) return std::unexpected(shared_errors::raw_unpack_failed(path, libraw_error_text(rc)));
  return {};
}

// Processes the unpacked data with the parameter set and makes the three-colour image in memory.
std::expected<ProcessedImagePtr, EngineError> process(RawHandle& raw, const std::string& path, RawOutputSpace space,
                                                      int output_bps) {
  // Setting the parameters again leaves half_size alone, so the choice develop_samples16 made
  // before unpacking still holds here.
  apply_raw_development_params(raw.get(), space);
  raw->imgdata.params.output_bps = output_bps;
  int rc = raw->dcraw_process();
  if (rc != LIBRAW_SUCCESS) return std::unexpected(shared_errors::raw_develop_failed(path, libraw_error_text(rc)));
  rc = LIBRAW_SUCCESS;
  ProcessedImagePtr image(raw->dcraw_make_mem_image(&rc));
  if (!image) {
    // A null image with a success code still has to read as a failure. Code 0 has no entry in the
    // error table, so the unspecified error stands in for it.
    const int code = rc == LIBRAW_SUCCESS ? LIBRAW_UNSPECIFIED_ERROR : rc;
    return std::unexpected(shared_errors::raw_develop_failed(path, libraw_error_text(code)));
  }
  // The copies below count three samples per pixel, so any other channel count has to stop here.
  if (image->colors != 3) return std::unexpected(error(fmt::format("RAW 显影输出非 RGB（colors={}）", image->colors)));
  return image;
}

std::expected<Rgb8Image, EngineError> rgb8_from(const libraw_processed_image_t& image) {
  // The cast comes first because width and height are 16-bit and would otherwise be multiplied as
  // int, which 65535 × 65535 overflows. An image of 6000 × 4000 needs 72,000,000 bytes; anything
  // in the buffer beyond that is left out of the copy.
  const size_t needed = static_cast<size_t>(image.width) * image.height * 3;
  if (image.data_size < needed) {
    return std::unexpected(error(fmt::format("RAW 8bit 缓冲长度不符: {} 期望 {}", image.data_size, needed)));
  }
  Rgb8Image rgb{image.width, image.height, std::vector<uint8_t>(image.data, image.data + needed)};
  return rgb;
}

std::expected<std::vector<uint16_t>, EngineError> samples16_from(const libraw_processed_image_t& image) {
  // data_size counts bytes, so half of it is the number of samples. Unlike the 8-bit copy, this
  // one refuses a buffer with too many samples as well as one with too few.
  const size_t count = image.data_size / 2;
  const size_t needed = static_cast<size_t>(image.width) * image.height * 3;
  if (count != needed) return std::unexpected(error(fmt::format("RAW 16bit 缓冲长度不符: {} 期望 {}", count, needed)));
  std::vector<uint16_t> samples(count);
  std::memcpy(samples.data(), image.data, count * 2);  // LibRaw's data carries no alignment promise
  return samples;
}

std::expected<void, EngineError> write_working_jpeg(const std::string& output_path, const std::vector<uint8_t>& jpeg) {
  const std::filesystem::path parent = std::filesystem::path(output_path).parent_path();
  // A bare file name has an empty parent, and there is no folder to create for it. A folder that
  // already exists is not an error for create_directories.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(shared_errors::create_working_jpg_dir_failed(parent.string(), ec.message()));
  }
  if (auto written = replace_file_contents(output_path, jpeg); !written) {
    return std::unexpected(shared_errors::write_working_jpg_failed(output_path, written.error()));
  }
  return {};
}

// The full-size sRGB development; LibRaw's handle and buffers are gone when it returns.
std::expected<Rgb8Image, EngineError> develop_rgb8(const std::string& path) {
  auto raw = open_raw_file(path);
  if (!raw) return std::unexpected(raw.error());
  apply_raw_development_params(raw->get(), RawOutputSpace::srgb);
  if (auto unpacked = unpack(*raw, path); !unpacked) return std::unexpected(unpacked.error());
  auto processed = process(*raw, path, RawOutputSpace::srgb, 8);
  if (!processed) return std::unexpected(processed.error());
  // The pixels are copied before processed and raw are destroyed, so the returned image does not
  // point into LibRaw's memory.
  return rgb8_from(**processed);
}

// Interleaved R, G, B samples, width × height × 3 of them. The size is that of LibRaw's output,
// which is smaller than the sensor's when half-size mode was used.
struct Samples16 {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint16_t> samples;
};

// The ProPhoto development as 16-bit samples; LibRaw's handle and buffers are gone when it returns.
std::expected<Samples16, EngineError> develop_samples16(const std::string& path, uint32_t max_width,
                                                        uint32_t max_height) {
  auto raw = open_raw_file(path);
  if (!raw) return std::unexpected(raw.error());
  apply_raw_development_params(raw->get(), RawOutputSpace::prophoto);
  // Opening the file has already filled in these sizes, so the half-size choice can be made before
  // the costly unpacking. For 6000 × 4000 bounded by 2048 on both sides the target is 2048 × 1365;
  // half size gives 3000 × 2000, which covers it.
  const uint32_t sensor_width = (*raw)->imgdata.sizes.width;
  const uint32_t sensor_height = (*raw)->imgdata.sizes.height;
  if (sensor_width == 0 || sensor_height == 0) {
    return std::unexpected(error(fmt::format("RAW 尺寸无效: {}x{}", sensor_width, sensor_height)));
  }
  (*raw)->imgdata.params.half_size = raw_half_size_covers(sensor_width, sensor_height, max_width, max_height) ? 1 : 0;
  if (auto unpacked = unpack(*raw, path); !unpacked) return std::unexpected(unpacked.error());
  auto processed = process(*raw, path, RawOutputSpace::prophoto, 16);
  if (!processed) return std::unexpected(processed.error());
  auto samples = samples16_from(**processed);
  if (!samples) return std::unexpected(samples.error());
  return Samples16{(*processed)->width, (*processed)->height, std::move(*samples)};
}

}  // namespace

std::expected<bridge::ImageDimensions, EngineError> develop_raw_to_jpeg(const std::string& raw_path,
                                                                        const std::string& output_path,
                                                                        uint8_t quality) {
  // The name is tested before the file is opened, so a wrong path costs no disk access.
  if (!is_raw_extension(raw_path)) return std::unexpected(error(fmt::format("非相机 RAW 路径: {}", raw_path)));
  const auto rgb = develop_rgb8(raw_path);
  if (!rgb) return std::unexpected(rgb.error());
  const auto jpeg = encode_jpeg_turbo(*rgb, 2, static_cast<float>(std::clamp<uint8_t>(quality, 1, 100)));
  if (!jpeg) return std::unexpected(jpeg.error());
  // Development and encoding have both succeeded by now; a failure in either leaves the output
  // path untouched.
  if (auto written = write_working_jpeg(output_path, *jpeg); !written) return std::unexpected(written.error());
  return bridge::ImageDimensions{rgb->width, rgb->height};
}

std::expected<LinearRgbF32, EngineError> develop_raw_linear_f32(const std::string& path, uint32_t max_width,
                                                                uint32_t max_height) {
  const auto developed = develop_samples16(path, max_width, max_height);
  if (!developed) return std::unexpected(developed.error());
  const std::vector<float> linear = srgb16_to_linear_f32(developed->samples);
  // Half-size mode only gets near the target, so the exact fit is made here from the size LibRaw
  // really produced.
  return raw_to_linear_f32_resized(developed->width, developed->height, linear, max_width, max_height);
}

}  // namespace engine
