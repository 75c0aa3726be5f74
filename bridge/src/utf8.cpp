/*
 * Validates, decodes and encodes UTF-8. check_sequence is the one judge of a sequence: utf8_step
 * decodes what it accepts, and find_utf8_fault walks a text with it, skipping plain ASCII words on
 * the way. utf8_error puts the first fault into words.
 */
#include "bridge/utf8.h"

#include <cstring>
#include <expected>

#include <fmt/format.h>

namespace bridge {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Lead byte ranges and the allowed range of the second byte (the rest are plain continuations).
struct LeadRule {
  size_t length;
  unsigned char second_min;
  unsigned char second_max;
};

// The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). C0, C1, F5 to FF and continuation bytes start no sequence. ED must be
// tested before the wider E1 to EF range, which also contains it.
std::optional<LeadRule> lead_rule(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return LeadRule{2, 0x80, 0xBF};
  if (lead == 0xE0) return LeadRule{3, 0xA0, 0xBF};
  if (lead == 0xED) return LeadRule{3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return LeadRule{3, 0x80, 0xBF};
  if (lead == 0xF0) return LeadRule{4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return LeadRule{4, 0x80, 0xBF};
  if (lead == 0xF4) return LeadRule{4, 0x80, 0x8F};
  return std::nullopt;
}

// The length of the sequence at `pos` when it is valid, else how it is malformed.
std::expected<size_t, Utf8Fault> check_sequence(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return 1;
  const auto rule = lead_rule(lead);
  if (!rule) return std::unexpected(Utf8Fault{pos, 1, false});
  // i counts the bytes accepted so far, so it is also the valid prefix when the check stops: E4 B8
  // at the end of the text gives 2 and incomplete, E4 41 gives 1 and not incomplete.
  for (size_t i = 1; i < rule->length; ++i) {
    if (pos + i >= text.size()) return std::unexpected(Utf8Fault{pos, i, true});
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    const bool fits = i == 1 ? (byte >= rule->second_min && byte <= rule->second_max) : is_continuation(byte);
    if (!fits) return std::unexpected(Utf8Fault{pos, i, false});
  }
  return rule->length;
}

// Skips ASCII eight bytes at a time, which is most of what the bridge carries; answers where the first
// word holding a byte above 0x7F starts (or the last few bytes that make no whole word).
size_t skip_ascii_words(std::string_view text, size_t pos) {
  while (pos + 8 <= text.size()) {
    uint64_t word;
    // memcpy reads the word at any alignment, and the mask tests the top bit of all eight bytes,
    // so byte order does not matter.
    std::memcpy(&word, text.data() + pos, 8);
    if (word & 0x8080808080808080ull) break;
    pos += 8;
  }
  return pos;
}

char32_t decode_sequence(std::string_view text, size_t pos, size_t length) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (length == 1) return lead;
  static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  // The mask, picked by length, keeps the lead byte's payload bits. For E5 BC A0 the value goes
  // from 5 to 0x17C to 0x5F20.
  char32_t cp = lead & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  return cp;
}

}  // namespace

Utf8Step utf8_step(std::string_view text, size_t pos) {
  const auto length = check_sequence(text, pos);
  if (!length) return {0, 1, false};
  return {decode_sequence(text, pos, *length), *length, true};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
  size_t pos = 0;
  // The skip stops at the start of a word that holds a non-ASCII byte, so check_sequence steps
  // over the ASCII bytes before it, one per round.
  while ((pos = skip_ascii_words(bytes, pos)) < bytes.size()) {
    const auto length = check_sequence(bytes, pos);
    if (!length) return length.error();
    pos += *length;
  }
  return std::nullopt;
}

std::optional<std::string> utf8_error(std::string_view bytes) {
  const auto fault = find_utf8_fault(bytes);
  if (!fault) return std::nullopt;
  if (fault->incomplete) return fmt::format("incomplete utf-8 byte sequence from index {}", fault->index);
  return fmt::format("invalid utf-8 sequence of {} bytes from index {}", fault->valid_prefix, fault->index);
}

}  // namespace bridge
