/*
 * Wraps the TurboJPEG C calls in owning handles and checked buffers. A decode usually runs from a
 * decompressor handle through read_jpeg_header to decode_rgb8_scaled_into, which sizes the image
 * and lets decompress_rgb8_into fill it. The scale is never passed to the library; it follows from
 * the image size, so scaled_side has to agree with TurboJPEG's own rounding. Error texts live in
 * the handle and are copied out right after the failing call. Compressed data can also be cropped
 * without being decoded.
 */
#include "image/jpeg/jpeg_turbo_core.h"

#include "image/codec/image_codec.h"

#include <turbojpeg.h>

#include <array>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "image/codec/image_codec.h"
#include "image/jpeg/jpeg_markers.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Indexed by the subsampling code, so the order has to match the kSubsamp constants: code 2,
// 4:2:0, gives 16 × 16.
constexpr std::array<McuSize, 7> kMcuSizes = {{{8, 8}, {16, 8}, {16, 16}, {8, 8}, {8, 16}, {32, 8}, {8, 32}}};

// The four lossless frame types of the JPEG standard: Huffman and arithmetic coded, each plain and
// differential.
bool is_lossless_frame_marker(uint8_t marker) {
  return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

// TurboJPEG refuses lossless frames before it reports a size, so their frame header is read here.
std::optional<JpegHeader> lossless_frame_header(std::span<const uint8_t> jpeg) {
  // Skips the two bytes of the start marker.
  size_t i = 2;
  while (i + 3 < jpeg.size()) {
    // Steps over stray bytes and over 0xFF fill bytes one at a time, so that the last 0xFF before
    // a marker code is the one taken as its prefix.
    if (jpeg[i] != 0xFF || jpeg[i + 1] == 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = jpeg[i + 1];
    // The frame header has to come before the first scan, so reaching a scan or the end of the
    // image settles that there is none to find.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // These markers stand alone with no length field; reading one would take the following bytes
    // for a segment size.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    const size_t length = jpeg_big_endian_16(jpeg, i + 2);
    // The length counts its own two bytes, so a smaller value is malformed and gives no dependable
    // next position.
    if (length < 2) return std::nullopt;
    if (is_lossless_frame_marker(marker)) {
      // From the marker on, the length is at offset 2, the precision at 4, the height at 5 and the
      // width at 7. The last byte read is at offset 8, hence at least 9 bytes; a length of 7
      // covers the fields up to the width.
      if (length < 7 || i + 9 > jpeg.size()) return std::nullopt;
      return JpegHeader{.width = jpeg_big_endian_16(jpeg, i + 7),
                        .height = jpeg_big_endian_16(jpeg, i + 5),
                        .subsampling = kSubsampUnknown,
                        .lossless = true};
    }
    // The marker's two bytes are not part of the length: a segment at 2 with length 16 is followed
    // by one at 20.
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<McuSize> mcu_size(int32_t subsampling) {
  if (subsampling < 0 || subsampling >= static_cast<int32_t>(kMcuSizes.size())) return std::nullopt;
  return kMcuSizes[static_cast<size_t>(subsampling)];
}

std::expected<TjHandle, std::string> TjHandle::adopt(void* handle) {
  // A failed init leaves its reason in the library's global error text.
  if (handle == nullptr) return std::unexpected(std::string(tjGetErrorStr2(nullptr)));
  return TjHandle(handle);
}

std::expected<TjHandle, std::string> TjHandle::compressor() { return adopt(tjInitCompress()); }
std::expected<TjHandle, std::string> TjHandle::decompressor() { return adopt(tjInitDecompress()); }
std::expected<TjHandle, std::string> TjHandle::transformer() { return adopt(tjInitTransform()); }

// Destroys the handle held so far and leaves the other one null, so that each handle is destroyed
// once. The self-check keeps an object from destroying the handle it is about to keep.
TjHandle& TjHandle::operator=(TjHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) tjDestroy(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

TjHandle::~TjHandle() {
  if (handle_ != nullptr) tjDestroy(handle_);
}

std::string TjHandle::error_text() const { return tjGetErrorStr2(handle_); }

std::expected<JpegHeader, std::string> read_jpeg_header(const TjHandle& decompressor, std::span<const uint8_t> jpeg) {
  int width = 0;
  int height = 0;
  // A value the library never writes, so that a sampling it could not name (-1) is told from no answer.
  int subsampling = -2;
  int colorspace = -1;
  const int rc =
      tjDecompressHeader3(decompressor.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
  const bool sized = width > 0 && height > 0;
  const bool known_colorspace = colorspace >= 0 && colorspace < TJ_NUMCS;
  if (rc == 0) {
    // Data that ends before the frame header reads as a tables-only stream, which TurboJPEG accepts.
    if (!sized) return std::unexpected(std::string("JPEG 数据不完整：没有图像帧头"));
    return JpegHeader{static_cast<uint32_t>(width), static_cast<uint32_t>(height), subsampling, false};
  }
  // TurboJPEG reports an unnamed sampling (4:4:1 among them) as a failure after filling in the size,
  // although such files decode.
  if (subsampling == kSubsampUnknown && sized && known_colorspace) {
    return JpegHeader{static_cast<uint32_t>(width), static_cast<uint32_t>(height), kSubsampUnknown, false};
  }
  // The marker walk runs only after the library has refused the data, and it does not touch the
  // handle, so the error text below is still that of the header call.
  if (auto lossless = lossless_frame_header(jpeg)) return *lossless;
  return std::unexpected(decompressor.error_text());
}

bool decode_ended_early(const TjHandle& decompressor, bool warned, JpegDataEnd end) {
  switch (end) {
    case JpegDataEnd::early:
      return true;
    case JpegDataEnd::after_last_scan:
      return warned;
    case JpegDataEnd::end_marker:
      break;
  }
  // The end marker is present, so a warning alone proves nothing about missing rows; its text has
  // to tell. The handle must not have been used for another call since the decode, or its code and
  // text would belong to that call.
  if (!warned || tjGetErrorCode(decompressor.get()) != TJERR_WARNING) return false;
  // libjpeg's own text for data that stops inside the scan; TurboJPEG keeps only the first warning's text.
  constexpr std::string_view kPrematureEnd = "Premature end of JPEG file";
  return decompressor.error_text().starts_with(kPrematureEnd);
}

uint32_t scaled_side(uint32_t side, uint32_t denominator) {
  // Rounds up: 4001 at 1/4 gives 1001. The sum is made in 64 bits so that a side near the top of
  // uint32_t cannot wrap.
  return static_cast<uint32_t>((static_cast<uint64_t>(side) + denominator - 1) / denominator);
}

namespace {

// The size comes from the file's header: a few crafted bytes may claim 65500 × 65500 pixels, so the buffer
// stays within the decoders' allocation limit.
std::optional<size_t> rgb8_bytes_within_limit(uint32_t width, uint32_t height) {
  const uint64_t row = static_cast<uint64_t>(width) * 3;
  // Dividing the limit instead of multiplying the size keeps the test free of overflow. For 65500
  // × 65500 a row takes 196500 bytes while 512 MiB over 65500 rows leaves 8196, so the size is
  // refused. A height of 0 skips the division and gives 0 bytes.
  if (height != 0 && row > codec::kDefaultAllocationLimit / height) return std::nullopt;
  return static_cast<size_t>(row * height);
}

}  // namespace

std::optional<Rgb8Image> zeroed_rgb8(uint32_t width, uint32_t height) {
  const auto bytes = rgb8_bytes_within_limit(width, height);
  if (!bytes) return std::nullopt;
  return Rgb8Image{width, height, zeroed_vector<uint8_t>(*bytes)};
}

bool resize_rgb8_for_overwrite(Rgb8Image& image, uint32_t width, uint32_t height) {
  const auto bytes = rgb8_bytes_within_limit(width, height);
  if (!bytes) return false;
  // Capacity decides, not the current size, so an image emptied by empty_rgb8_keeping_storage can
  // still reuse its buffer.
  if (*bytes > image.pixels.capacity()) {
    std::vector<uint8_t>().swap(image.pixels);  // the old buffer goes before the new one is taken
    image.pixels = zeroed_vector<uint8_t>(*bytes);
  } else {
    image.pixels.resize(*bytes);
  }
  image.width = width;
  image.height = height;
  return true;
}

void empty_rgb8_keeping_storage(Rgb8Image& image) {
  image.width = 0;
  image.height = 0;
  // clear leaves the vector's capacity as it was, which is what the next resize_rgb8_for_overwrite
  // builds on.
  image.pixels.clear();
}

std::expected<void, std::string> decompress_rgb8_into(const TjHandle& decompressor, std::span<const uint8_t> jpeg,
                                                      Rgb8Image& image) {
  const uint64_t pitch = static_cast<uint64_t>(image.width) * 3;
  // The library takes width, pitch and height as int. Bounding the width by a third of the int
  // range makes the pitch fit too, and pitch × height then stays within 64 bits.
  if (image.width > static_cast<uint32_t>(std::numeric_limits<int>::max()) / 3 ||
      image.height > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(std::string("JPEG 尺寸超出 TurboJPEG 范围"));
  }
  if (image.pixels.size() < pitch * image.height) return std::unexpected(std::string("RGB 缓冲区小于宽高"));
  // TurboJPEG picks the scaling factor from the requested width and height. A size that matches no
  // factor exactly would be decoded smaller than the buffer, so callers derive the size with
  // scaled_side.
  const int rc =
      tjDecompress2(decompressor.get(), jpeg.data(), jpeg.size(), image.pixels.data(), static_cast<int>(image.width),
                    static_cast<int>(pitch), static_cast<int>(image.height), TJPF_RGB, 0);
  // A mere warning also makes the call return nonzero, so a picture decoded with one is refused
  // here.
  if (rc != 0) return std::unexpected(decompressor.error_text());
  return {};
}

std::expected<Rgb8Image, RgbDecodeFailure> decode_rgb8_scaled(const TjHandle& decompressor,
                                                              std::span<const uint8_t> jpeg, const JpegHeader& header,
                                                              uint32_t denominator) {
  Rgb8Image image;
  if (auto decoded = decode_rgb8_scaled_into(decompressor, jpeg, header, denominator, image); !decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  return image;
}

std::expected<void, RgbDecodeFailure> decode_rgb8_scaled_into(const TjHandle& decompressor,
                                                              std::span<const uint8_t> jpeg, const JpegHeader& header,
                                                              uint32_t denominator, Rgb8Image& image) {
  // Both failure exits go through this, so a caller never sees a half-written picture or a size
  // without pixels.
  const auto fail = [&image](RgbDecodeFailure failure) {
    empty_rgb8_keeping_storage(image);
    return std::unexpected(std::move(failure));
  };
  if (!resize_rgb8_for_overwrite(image, scaled_side(header.width, denominator),
                                 scaled_side(header.height, denominator))) {
    // No library call has failed yet, so the text stays empty and the flag tells callers to word
    // the error themselves.
    return fail(RgbDecodeFailure{true, {}});
  }
  if (auto decoded = decompress_rgb8_into(decompressor, jpeg, image); !decoded) {
    return fail(RgbDecodeFailure{false, std::move(decoded.error())});
  }
  return {};
}

std::expected<std::vector<uint8_t>, std::string> lossless_crop(const TjHandle& transformer,
                                                               std::span<const uint8_t> jpeg, StoredRect block) {
  constexpr uint32_t kIntMax = static_cast<uint32_t>(std::numeric_limits<int>::max());
  // The crop rectangle is made of ints, and a larger value would turn negative in the casts below.
  if (block.x > kIntMax || block.y > kIntMax || block.width > kIntMax || block.height > kIntMax) {
    return std::unexpected(std::string("Invalid crop request"));
  }
  tjtransform transform{};
  transform.r = {static_cast<int>(block.x), static_cast<int>(block.y), static_cast<int>(block.width),
                 static_cast<int>(block.height)};
  transform.op = TJXOP_NONE;
  transform.options = TJXOPT_CROP;
  // Starting from null with size 0 and no flags lets the library allocate the output itself, which
  // is why it has to be released with tjFree.
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
  const int rc = tjTransform(transformer.get(), jpeg.data(), jpeg.size(), 1, &output, &output_size, &transform, 0);
  // The library may have allocated the output even when it failed.
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, tjFree);
  if (rc != 0) return std::unexpected(transformer.error_text());
  // Copied because a vector cannot take over memory that belongs to TurboJPEG's allocator; the
  // library's buffer is freed on return.
  return std::vector<uint8_t>(output, output + output_size);
}

}  // namespace engine
