#include "person_names/person_spans.h"

#include <algorithm>

#include "bridge/utf8.h"
#include "person_names/ner_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

bool on_char_boundary(std::string_view text, size_t at) {
  if (at > text.size()) return false;
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

size_t char_count(std::string_view piece) {
  size_t count = 0;
  for (size_t pos = 0; pos < piece.size(); pos += bridge::utf8_step(piece, pos).length) ++count;
  return count;
}

}  // namespace

std::vector<ByteSpan> decode_person_spans(std::span<const uint32_t> labels, std::span<const ByteSpan> offsets) {
  std::vector<ByteSpan> spans;
  bool open = false;
  size_t start = 0;
  size_t previous_end = 0;
  auto close = [&] {
    if (open && start < previous_end) spans.emplace_back(start, previous_end);
  };
  for (size_t i = 0; i < labels.size(); ++i) {
    const ByteSpan token = offsets[i];
    if (labels[i] == kLabelPersonBegin) {
      close();
      open = true;
      start = token.first;
    } else if (labels[i] == kLabelPersonInside) {
      if (!open) {
        open = true;
        start = token.first;
      }
    } else {
      close();
      open = false;
    }
    previous_end = token.second;
  }
  close();
  return spans;
}

std::optional<std::string> pick_person_name(std::string_view text, std::span<const ByteSpan> spans, size_t min_start) {
  std::optional<std::string_view> best;
  size_t best_chars = 0;
  for (auto [start, end] : spans) {
    if (!on_char_boundary(text, start) || !on_char_boundary(text, end)) continue;
    // A span that begins inside a label we put in front of the text keeps only its part after the label.
    start = std::max(start, min_start);
    if (start >= end) continue;
    const std::string_view piece = text.substr(start, end - start);
    const size_t chars = char_count(piece);
    log_info(kNerLogModule, "[NER] 候选片段: '{}' (bytes:{}..{}, chars:{})", piece, start, end, chars);
    if (chars < kMinNameChars || chars > kMaxNameChars) {
      log_info(kNerLogModule, "[NER] 过滤候选（长度限制）: '{}'", piece);
      continue;
    }
    if (!best || chars > best_chars) {
      best = piece;
      best_chars = chars;
    }
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

}  // namespace engine
