// From per-token labels to person spans and the chosen name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

inline constexpr uint32_t kLabelPersonBegin = 1;
inline constexpr uint32_t kLabelPersonInside = 2;
inline constexpr size_t kMinNameChars = 2;
inline constexpr size_t kMaxNameChars = 20;

using ByteSpan = std::pair<size_t, size_t>;

// BIO decoding: spans (start, end) over the byte offsets of the labelled tokens; spans with end <= start
// vanish. `labels` is no longer than `offsets`.
std::vector<ByteSpan> decode_person_spans(std::span<const uint32_t> labels, std::span<const ByteSpan> offsets);

// The longest span of 2..20 characters that starts at or after `min_start` (the earliest among equals),
// as text; spans off character boundaries are skipped.
std::optional<std::string> pick_person_name(std::string_view text, std::span<const ByteSpan> spans,
                                            size_t min_start = 0);

}  // namespace engine
