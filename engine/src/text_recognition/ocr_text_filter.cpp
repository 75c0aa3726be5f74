/*
 * Sorts the recognised blocks by text score, logs them all, and moves the texts worth keeping out
 * of them. Blocks are judged on their trimmed text, but the untrimmed string is what gets
 * returned. An empty result is logged differently depending on whether there were no blocks at all
 * or all of them were dropped.
 */
#include "text_recognition/ocr_text_filter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include <fmt/format.h>

#include "bridge/utf8.h"
#include "runtime/logging.h"
#include "runtime/unicode_whitespace.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::face_cluster::ocr";

// The IEEE total order of 32-bit floats as a signed integer key.
int32_t total_order_key(float value) {
  // Flipping the lower 31 bits of a negative value reverses the order of magnitudes, so −2 sorts
  // below −1. NaN gets a fixed place as well, where a plain float comparison would break the
  // strict ordering that the sort requires.
  const auto bits = std::bit_cast<int32_t>(value);
  return bits < 0 ? static_cast<int32_t>(static_cast<uint32_t>(bits) ^ 0x7FFFFFFFu) : bits;
}

bool is_single_character(std::string_view text) {
  return !text.empty() && bridge::utf8_step(text, 0).length == text.size();
}

bool keeps(const OcrTextBlock& block) {
  const std::string_view trimmed = trim_unicode_whitespace(block.text);
  if (trimmed.empty()) return false;
  // The limit itself passes: a lone character at 0.35 stays, at 0.34 it goes. Longer texts are
  // kept whatever their score.
  return !(is_single_character(trimmed) && block.text_score < kSingleCharacterMinScore);
}

std::string raw_listing(const std::vector<OcrTextBlock>& blocks) {
  std::string listing;
  for (const OcrTextBlock& block : blocks) {
    if (!listing.empty()) listing += ", ";
    listing += fmt::format("'{}'({:.2f})", trim_unicode_whitespace(block.text), block.text_score);
  }
  return listing;
}

}  // namespace

std::vector<std::string> filter_ocr_texts(std::vector<OcrTextBlock> blocks, std::string_view path) {
  std::ranges::stable_sort(blocks, [](const OcrTextBlock& a, const OcrTextBlock& b) {
    return total_order_key(a.text_score) > total_order_key(b.text_score);
  });
  for (const OcrTextBlock& block : blocks) {
    log_debug(kLogModule, "[OCR] raw '{}' text_score={:.3f} box_score={:.3f}", trim_unicode_whitespace(block.text),
              block.text_score, block.box_score);
  }
  std::vector<std::string> texts;
  for (OcrTextBlock& block : blocks) {
    // Moving empties the block's text, so the raw listing below is built only when nothing was
    // kept and every text is still in place.
    if (keeps(block)) texts.push_back(std::move(block.text));
  }
  if (blocks.empty()) {
    log_info(kLogModule, "[OCR] 未检出任何文本框: {}", path);
  } else if (texts.empty()) {
    log_info(kLogModule, "[OCR] 有框但过滤后为空（多为单字低分） raw={}", raw_listing(blocks));
  }
  return texts;
}

}  // namespace engine
