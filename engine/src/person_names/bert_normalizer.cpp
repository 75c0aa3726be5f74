#include "person_names/bert_normalizer.h"

#include <array>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace engine {
namespace {

bool is_bert_whitespace(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\r' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// General category "Other" (Cc, Cf, Cs, Co, Cn); tab and line breaks count as white space instead.
bool is_bert_control(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == U'\r') return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED: return true;
    default: return false;
  }
}

bool is_cjk_ideograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
         (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x2B920 && c <= 0x2CEAF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

using Utf16Char = std::array<UChar, 2>;

// Applies a UTF-16 mapping to one code point and appends the resulting code points with its range.
template <class Map>
void append_mapped(AlignedText& out, const AlignedChar& c, Map&& map) {
  Utf16Char source{};
  int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source.data(), source_length, 2, static_cast<UChar32>(c.code), error);
  std::array<UChar, 32> mapped{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = map(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(), source_length, &status);
  if (error || U_FAILURE(status) || length > static_cast<int32_t>(mapped.size())) {
    out.push_back(c);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 code = 0;
    U16_NEXT(mapped.data(), i, length, code);
    out.push_back({static_cast<char32_t>(code), c.start, c.end});
  }
}

AlignedText clean(const AlignedText& text) {
  AlignedText out;
  out.reserve(text.size());
  for (AlignedChar c : text) {
    if (c.code == 0 || c.code == 0xFFFD || is_bert_control(c.code)) continue;
    if (is_bert_whitespace(c.code)) c.code = U' ';
    out.push_back(c);
  }
  return out;
}

AlignedText space_cjk(const AlignedText& text) {
  AlignedText out;
  out.reserve(text.size() * 3);
  for (const AlignedChar& c : text) {
    if (!is_cjk_ideograph(c.code)) {
      out.push_back(c);
      continue;
    }
    out.push_back({U' ', c.start, c.end});
    out.push_back(c);
    out.push_back({U' ', c.start, c.end});
  }
  return out;
}

AlignedText strip_accents(const AlignedText& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  AlignedText decomposed;
  decomposed.reserve(text.size());
  for (const AlignedChar& c : text) {
    if (U_FAILURE(status)) {
      decomposed.push_back(c);
      continue;
    }
    append_mapped(decomposed, c, [nfd](UChar* dest, int32_t capacity, const UChar* src, int32_t length, UErrorCode* error) {
      return unorm2_normalize(nfd, src, length, dest, capacity, error);
    });
  }
  AlignedText out;
  out.reserve(decomposed.size());
  for (const AlignedChar& c : decomposed) {
    if (u_charType(static_cast<UChar32>(c.code)) != U_NON_SPACING_MARK) out.push_back(c);
  }
  return out;
}

// Code point by code point, as a character's own full lower-case mapping (no context across characters).
AlignedText lowercase(const AlignedText& text) {
  AlignedText out;
  out.reserve(text.size());
  for (const AlignedChar& c : text) {
    if (c.code < 0x80) {
      out.push_back({c.code >= U'A' && c.code <= U'Z' ? c.code + 32 : c.code, c.start, c.end});
      continue;
    }
    append_mapped(out, c, [](UChar* dest, int32_t capacity, const UChar* src, int32_t length, UErrorCode* error) {
      return u_strToLower(dest, capacity, src, length, "", error);
    });
  }
  return out;
}

}  // namespace

AlignedText bert_normalize(const AlignedText& text, const BertNormalizerOptions& options) {
  AlignedText out = options.clean_text ? clean(text) : text;
  if (options.handle_chinese_chars) out = space_cjk(out);
  if (options.strip_accents.value_or(options.lowercase)) out = strip_accents(out);
  if (options.lowercase) out = lowercase(out);
  return out;
}

}  // namespace engine
