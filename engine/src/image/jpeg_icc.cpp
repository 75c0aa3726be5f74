/*
 * Brings decoded RGB pixels to sRGB by the colour information found in the JPEG's own bytes. An
 * embedded ICC profile, joined from its chunks in sequence order, takes precedence; without a
 * usable one the EXIF colour space decides. Uncalibrated is treated as Adobe RGB, while sRGB, a
 * missing tag and unknown values leave the pixels unchanged. Both kinds of source profile go
 * through the same LittleCMS conversion.
 */
#include "image/jpeg_icc.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "image/codec/byte_source.h"
#include "image/codec/exif_reader.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

constexpr std::string_view kJpegColorLogModule = "vexilo_ai_native::common::jpeg_color";
// The closing zero byte is part of the signature and is compared too.
constexpr std::array<uint8_t, 12> kIccSignature = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr uint16_t kColorSpaceSrgb = 1;
constexpr uint16_t kColorSpaceUncalibrated = 65535;

// LittleCMS handles are void pointers, so a unique_ptr<void> with this deleter owns them. The
// deleter is not called for null, so a failed creation needs no special care.
struct ProfileClose {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct TransformDelete {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDelete>;

// `data` is a view into the JPEG bytes, which must stay alive until the chunks are joined.
struct IccChunk {
  uint8_t sequence;
  std::span<const uint8_t> data;
};

bool is_icc_chunk(std::span<const uint8_t> segment_payload) {
  return segment_payload.size() >= 14 &&
         std::memcmp(segment_payload.data(), kIccSignature.data(), kIccSignature.size()) == 0;
}

// Walks the segments before the scan and collects the ICC chunks; none when their counts disagree.
std::optional<std::vector<IccChunk>> collect_icc_chunks(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  std::vector<IccChunk> chunks;
  uint8_t chunk_count = 0;
  size_t pos = 2;
  // `pos` never passes `n`, so the unsigned subtraction cannot wrap. Four bytes are the least a
  // segment needs: 0xFF, the marker and a two-byte length.
  while (n - pos >= 4) {
    if (bytes[pos] != 0xFF) {
      ++pos;
      continue;
    }
    while (pos < n && bytes[pos] == 0xFF) ++pos;
    if (pos >= n) break;
    const uint8_t marker = bytes[pos];
    // These markers stand alone without a length; reading one would jump to a wrong place.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      ++pos;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;
    if (n - (pos + 1) < 2) break;
    const size_t length = size_t{bytes[pos + 1]} << 8 | bytes[pos + 2];
    // The length counts its own two bytes, so less than 2 is invalid. A segment running past the
    // end stops the walk, and the count check below judges what was collected.
    if (length < 2 || pos + 1 + length > n) break;
    const auto payload = bytes.subspan(pos + 3, length - 2);
    // 16 is the two length bytes plus 14 of chunk header: the 12-byte signature, the sequence
    // number and the chunk count.
    if (marker == 0xE2 && length >= 16 && is_icc_chunk(payload)) {
      const uint8_t sequence = payload[12];
      const uint8_t count = payload[13];
      if (sequence >= 1 && sequence <= count) {
        if (!chunks.empty() && count != chunk_count) return std::nullopt;
        chunk_count = count;
        chunks.push_back({sequence, payload.subspan(14)});
      }
    }
    // From the marker to the next segment: with the marker at 20 and length 16, the payload is
    // bytes 23 to 36 and the walk goes on at 37.
    pos += 1 + length;
  }
  // Finding two chunks that each announce three gives none. A file without chunks gives an empty
  // list instead.
  if (!chunks.empty() && chunks.size() != chunk_count) return std::nullopt;
  return chunks;
}

// The source profile is only borrowed and stays the caller's to close.
std::expected<Rgb8Image, EngineError> convert_with(Rgb8Image image, cmsHPROFILE source_profile) {
  Profile srgb(cmsCreate_sRGBProfile());
  Transform transform(srgb ? cmsCreateTransform(source_profile, TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                                INTENT_PERCEPTUAL, 0)
                           : nullptr);
  if (!transform) return std::unexpected(EngineError{"创建色彩转换", {}});
  const size_t pixels = size_t{image.width} * image.height;
  size_t bytes = 0;
  // The buffer may be larger than the image needs but not smaller, as the transform works on raw
  // pointers without knowing its size.
  if (__builtin_mul_overflow(pixels, size_t{3}, &bytes) || bytes > image.pixels.size()) {
    return std::unexpected(EngineError{"ICC 转换后 RGB 缓冲区无效", {}});
  }
  // Transformed in slices: LittleCMS counts pixels in a 32-bit number.
  constexpr size_t kSlice = size_t{1} << 30;
  // An image of 2^30 + 5 pixels takes two rounds, one of 2^30 pixels and one of 5. Source and
  // target are both three bytes a pixel, so each slice is converted in place.
  for (size_t done = 0; done < pixels; done += kSlice) {
    const size_t count = std::min(kSlice, pixels - done);
    uint8_t* at = image.pixels.data() + done * 3;
    cmsDoTransform(transform.get(), at, at, static_cast<cmsUInt32Number>(count));
  }
  return image;
}

// Adobe RGB (1998): D65 white, its primaries, one gamma 2.2 curve for all channels.
std::expected<Profile, EngineError> build_adobe_rgb_profile() {
  const cmsCIExyY white{0.3127, 0.329, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  if (curve == nullptr) return std::unexpected(shared_errors::build_adobe_rgb_profile("cmsBuildGamma failed"));
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  // One curve fills all three slots, so it is freed once, and before the null check so that the
  // failure path releases it too.
  cmsFreeToneCurve(curve);
  if (!profile) return std::unexpected(shared_errors::build_adobe_rgb_profile("cmsCreateRGBProfile failed"));
  return profile;
}

}  // namespace

std::optional<std::vector<uint8_t>> gather_jpeg_icc_profile(std::span<const uint8_t> jpeg) {
  // Guarantees the walk a buffer longer than its starting position 2, just past the start marker.
  if (jpeg.size() < 6 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  auto chunks = collect_icc_chunks(jpeg);
  if (!chunks || chunks->empty()) return std::nullopt;
  std::sort(chunks->begin(), chunks->end(), [](const IccChunk& a, const IccChunk& b) { return a.sequence < b.sequence; });
  std::vector<uint8_t> profile;
  for (size_t k = 0; k < chunks->size(); ++k) {
    // Sequences must run 1, 2, 3 without gaps. This also catches duplicates that the count check
    // lets through: 1, 1, 3 fails at the second chunk.
    if ((*chunks)[k].sequence != k + 1) return std::nullopt;
    profile.insert(profile.end(), (*chunks)[k].data.begin(), (*chunks)[k].data.end());
  }
  if (profile.empty()) return std::nullopt;
  return profile;
}

std::optional<uint16_t> exif_color_space(std::span<const uint8_t> jpeg) {
  codec::MemorySource source(jpeg);
  const auto block = codec::find_jpeg_exif_block(source);
  if (!block) return std::nullopt;
  const auto value = codec::read_exif_integer(*block, {codec::ExifDirectory::Photo, 0xA001});
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

std::expected<Rgb8Image, EngineError> jpeg_icc_to_srgb(Rgb8Image image, std::span<const uint8_t> jpeg) {
  if (jpeg.size() > 3) {
    // An absent or incomplete profile falls through to EXIF, but one that was joined and cannot be
    // opened is an error.
    if (const auto icc = gather_jpeg_icc_profile(jpeg)) {
      Profile profile(cmsOpenProfileFromMem(icc->data(), static_cast<cmsUInt32Number>(icc->size())));
      if (!profile) return std::unexpected(EngineError{"解析 JPEG ICC profile", {}});
      return convert_with(std::move(image), profile.get());
    }
  }
  const auto color_space = exif_color_space(jpeg);
  if (!color_space || *color_space == kColorSpaceSrgb) return image;
  if (*color_space == kColorSpaceUncalibrated) {
    auto adobe = build_adobe_rgb_profile();
    if (!adobe) return std::unexpected(std::move(adobe.error()));
    return convert_with(std::move(image), adobe->get());
  }
  log_debug(kJpegColorLogModule, "未知 EXIF ColorSpace={}，跳过 ICC 转换", *color_space);
  return image;
}

}  // namespace engine
