// The TurboJPEG plumbing that the JPEG paths share: owning handles, header reading, RGB decoding into an
// exactly sized buffer and the lossless crop. Failures carry TurboJPEG's own text; callers add context.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_data_end.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"

namespace engine {

// TurboJPEG's chroma subsampling codes. kSubsampUnknown is a header whose sampling is none of them.
inline constexpr int32_t kSubsampUnknown = -1;
inline constexpr int32_t kSubsamp444 = 0;
inline constexpr int32_t kSubsamp422 = 1;
inline constexpr int32_t kSubsamp420 = 2;
inline constexpr int32_t kSubsampGray = 3;
inline constexpr int32_t kSubsamp440 = 4;
inline constexpr int32_t kSubsamp411 = 5;
inline constexpr int32_t kSubsamp441 = 6;

struct McuSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The MCU of a subsampling code 0…6; none for the unknown code or any other value.
std::optional<McuSize> mcu_size(int32_t subsampling);

class TjHandle {
 public:
  static std::expected<TjHandle, std::string> compressor();
  static std::expected<TjHandle, std::string> decompressor();
  static std::expected<TjHandle, std::string> transformer();

  TjHandle(TjHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  TjHandle& operator=(TjHandle&& other) noexcept;
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
  ~TjHandle();

  void* get() const { return handle_; }
  // The text of the handle's last failure.
  std::string error_text() const;

 private:
  explicit TjHandle(void* handle) : handle_(handle) {}
  static std::expected<TjHandle, std::string> adopt(void* handle);
  void* handle_;
};

struct JpegHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t subsampling = kSubsampUnknown;
  bool lossless = false;
};

// Reads the frame header. A sampling that TurboJPEG cannot name comes back as kSubsampUnknown (the file
// still decodes); a lossless frame, which TurboJPEG cannot decode, comes back with `lossless` set.
std::expected<JpegHeader, std::string> read_jpeg_header(const TjHandle& decompressor, std::span<const uint8_t> jpeg);

// ceil(side / denominator): the side TurboJPEG produces at the scaling factor 1/denominator.
uint32_t scaled_side(uint32_t side, uint32_t denominator);

// Decodes at the scale whose output is exactly image.width × image.height into the image's pixels, which
// must already hold width × height × 3 bytes.
std::expected<void, std::string> decompress_rgb8_into(const TjHandle& decompressor, std::span<const uint8_t> jpeg,
                                                      Rgb8Image& image);

// Whether the handle's last decode (`warned`: it ended with a warning) left part of the picture out, given
// where the data stops. TurboJPEG counts running out of data as a warning, not a failure: it fills the rows
// past the cut itself and the decode call still delivers an image. Data that stops after its last scan must
// have been decoded with its end marker put back, so that a warning then means the scan itself was cut.
bool decode_ended_early(const TjHandle& decompressor, bool warned, JpegDataEnd end);

// A zero-filled image of width × height; none when width × height × 3 exceeds the decoders' 512 MiB
// allocation limit.
std::optional<Rgb8Image> zeroed_rgb8(uint32_t width, uint32_t height);

// Makes `image` width × height, its pixels exactly width × height × 3 bytes, for a decode that writes every one of
// them: storage with room enough is kept and the bytes it holds are not cleared (only bytes added inside its room
// are zeroed); storage too small is replaced by a zero-filled buffer as zeroed_rgb8 gives. False, the image
// unchanged, when width × height × 3 exceeds the decoders' allocation limit.
bool resize_rgb8_for_overwrite(Rgb8Image& image, uint32_t width, uint32_t height);
// Makes `image` 0 × 0 with no pixels, its storage kept for the next decode.
void empty_rgb8_keeping_storage(Rgb8Image& image);

struct RgbDecodeFailure {
  // True when width × height × 3 of the scaled size does not fit memory sizes; else `text` is TurboJPEG's.
  bool buffer_mismatch = false;
  std::string text;
};

// Decodes the whole picture of the header at the scaling factor 1/denominator, ceil(width / d) ×
// ceil(height / d) pixels, into a zero-filled image.
std::expected<Rgb8Image, RgbDecodeFailure> decode_rgb8_scaled(const TjHandle& decompressor,
                                                              std::span<const uint8_t> jpeg, const JpegHeader& header,
                                                              uint32_t denominator);

// The same decode into `image`, whatever it held before, sized by resize_rgb8_for_overwrite: it ends with exactly
// the pixels decode_rgb8_scaled gives, every byte written by the decoder. On failure it is left empty (its
// storage kept for the next decode).
std::expected<void, RgbDecodeFailure> decode_rgb8_scaled_into(const TjHandle& decompressor,
                                                              std::span<const uint8_t> jpeg, const JpegHeader& header,
                                                              uint32_t denominator, Rgb8Image& image);

// A rectangle in the stored pixel grid of a JPEG (its header's orientation).
using StoredRect = PixelRect;

// Cuts the block out of the compressed data without decoding (markers are kept); the block must start on
// the MCU grid and lie inside the picture.
std::expected<std::vector<uint8_t>, std::string> lossless_crop(const TjHandle& transformer,
                                                               std::span<const uint8_t> jpeg, StoredRect block);

}  // namespace engine
