#include "image/jpeg/jpeg_data_end.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "image/jpeg/jpeg_markers.h"

namespace engine {
namespace {

constexpr uint64_t kEveryCoefficient = ~uint64_t{0};

// Which coefficients of each frame component some scan brings to their full precision. A sequential scan
// codes all 64 at once; a progressive one a band Ss…Se, finished when its low bit position Al is 0.
class ScanCoverage {
 public:
  void set_frame(std::span<const uint8_t> payload, bool progressive) {
    progressive_ = progressive;
    components_.clear();
    if (payload.size() < 6) return;
    const size_t count = payload[5];
    for (size_t k = 0; k < count && 6 + 3 * k < payload.size(); ++k) components_.push_back(payload[6 + 3 * k]);
  }

  void add_scan(std::span<const uint8_t> payload) {
    if (payload.empty()) return;
    const size_t count = payload[0];
    if (payload.size() < 1 + 2 * count + 3) return;
    const std::optional<uint64_t> band = finished_band(payload.subspan(1 + 2 * count));
    if (!band) return;
    for (size_t k = 0; k < count; ++k) finished_[payload[1 + 2 * k]] |= *band;
  }

  bool complete() const {
    if (components_.empty()) return false;
    for (const uint8_t id : components_) {
      if (finished_[id] != kEveryCoefficient) return false;
    }
    return true;
  }

 private:
  // Some baseline files carry zeros where Ss, Se and Ah/Al belong, which libjpeg accepts.
  std::optional<uint64_t> finished_band(std::span<const uint8_t> spectral) const {
    if (!progressive_) return kEveryCoefficient;
    const uint32_t first = spectral[0];
    const uint32_t last = spectral[1];
    const uint32_t low_bit = spectral[2] & 0x0F;
    if (first > last || last > 63) return std::nullopt;
    if (low_bit != 0) return uint64_t{0};
    const uint64_t up_to_last = last == 63 ? kEveryCoefficient : (uint64_t{1} << (last + 1)) - 1;
    return up_to_last & ~((uint64_t{1} << first) - 1);
  }

  std::vector<uint8_t> components_;
  std::array<uint64_t, 256> finished_{};
  bool progressive_ = false;
};

// The position of the next 0xFF byte from `from`, none when there is none.
std::optional<size_t> next_prefix(std::span<const uint8_t> jpeg, size_t from) {
  if (from >= jpeg.size()) return std::nullopt;
  const void* found = std::memchr(jpeg.data() + from, kJpegMarkerPrefix, jpeg.size() - from);
  if (found == nullptr) return std::nullopt;
  return static_cast<size_t>(static_cast<const uint8_t*>(found) - jpeg.data());
}

// The position of the marker that ends the entropy-coded data starting at `from`; none when the data runs
// out first. Inside that data 0xFF is followed by a stuffed zero, a restart marker or more fill bytes.
std::optional<size_t> end_of_entropy_data(std::span<const uint8_t> jpeg, size_t from) {
  for (auto at = next_prefix(jpeg, from); at; at = next_prefix(jpeg, *at + 1)) {
    if (*at + 1 >= jpeg.size()) return std::nullopt;
    const uint8_t next = jpeg[*at + 1];
    if (next != 0x00 && next != kJpegMarkerPrefix && !is_jpeg_restart(next)) return at;
  }
  return std::nullopt;
}

// Walks the segments after the start marker. Bytes between segments are skipped, as libjpeg does.
JpegDataEnd walk_segments(std::span<const uint8_t> jpeg) {
  ScanCoverage coverage;
  size_t position = 2;
  for (;;) {
    auto prefix = next_prefix(jpeg, position);
    while (prefix && *prefix + 1 < jpeg.size() && jpeg[*prefix + 1] == kJpegMarkerPrefix) ++*prefix;
    if (!prefix || *prefix + 1 >= jpeg.size()) break;
    const size_t at = *prefix;
    const uint8_t marker = jpeg[at + 1];
    if (marker == kJpegEndOfImage) return JpegDataEnd::end_marker;
    if (is_jpeg_standalone(marker)) {
      position = at + 2;
      continue;
    }
    if (at + 4 > jpeg.size()) return JpegDataEnd::early;
    const size_t length = jpeg_big_endian_16(jpeg, at + 2);
    if (length < 2 || at + 2 + length > jpeg.size()) return JpegDataEnd::early;
    const auto payload = jpeg.subspan(at + 4, length - 2);
    position = at + 2 + length;
    if (is_jpeg_start_of_frame(marker)) coverage.set_frame(payload, is_jpeg_progressive_frame(marker));
    if (marker != kJpegStartOfScan) continue;
    coverage.add_scan(payload);
    const auto scan_end = end_of_entropy_data(jpeg, position);
    if (!scan_end) break;
    position = *scan_end;
  }
  return coverage.complete() ? JpegDataEnd::after_last_scan : JpegDataEnd::early;
}

}  // namespace

JpegDataEnd find_jpeg_data_end(std::span<const uint8_t> jpeg) {
  if (jpeg.size() >= 2 && jpeg[jpeg.size() - 2] == kJpegMarkerPrefix && jpeg.back() == kJpegEndOfImage) {
    return JpegDataEnd::end_marker;
  }
  if (jpeg.size() < 2 || jpeg[0] != kJpegMarkerPrefix || jpeg[1] != kJpegStartOfImage) return JpegDataEnd::early;
  return walk_segments(jpeg);
}

}  // namespace engine
