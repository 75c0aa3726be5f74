/*
 * Checks the UTF-8 helpers against hand-written byte strings. One table of malformed and
 * well-formed texts drives the fault finder, first alone and then with ASCII around each text.
 * Further tables compare the wording that the engine and the codec give the same fault, and the
 * step function that decodes a code point at a position. The last test encodes code points and
 * reads them back through both the step function and the fault finder.
 */
#include "bridge/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/codec.h"

namespace bridge {
namespace {

// A fault holds the index where the bad sequence starts, the length of its valid prefix, and
// whether the text ended before the sequence could be completed. No fault means well-formed text.
struct FaultCase {
  const char* name;
  std::string text;
  std::optional<Utf8Fault> fault;
};

// Built once on the first call and shared by reference, so tests must copy a fault before they
// change it. The overlong, surrogate and too-high forms have a prefix of 1 because the second byte
// is already outside the range its lead allows. The "(" is ASCII and no hex digit, so it ends the
// escape before it and can't continue a sequence.
const std::vector<FaultCase>& fault_cases() {
  static const std::vector<FaultCase> cases = {
      {"empty", "", std::nullopt},
      {"ascii", "plain text", std::nullopt},
      {"every length", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", std::nullopt},
      {"highest code point", "\xF4\x8F\xBF\xBF", std::nullopt},
      {"lone continuation", "ab\x80", Utf8Fault{2, 1, false}},
      {"never a lead", "\xFF", Utf8Fault{0, 1, false}},
      {"above U+10FFFF by its lead", "\xF5\x80\x80\x80", Utf8Fault{0, 1, false}},
      {"overlong two bytes", "\xC0\x80", Utf8Fault{0, 1, false}},
      {"overlong three bytes", "\xE0\x80\x80", Utf8Fault{0, 1, false}},
      {"overlong four bytes", "\xF0\x80\x80\x80", Utf8Fault{0, 1, false}},
      {"surrogate", "\xED\xA0\x80", Utf8Fault{0, 1, false}},
      {"above U+10FFFF by its second byte", "\xF4\x90\x80\x80", Utf8Fault{0, 1, false}},
      {"second byte not a continuation", "a\xC3(", Utf8Fault{1, 1, false}},
      {"third byte not a continuation", "\xE4\xB8(", Utf8Fault{0, 2, false}},
      {"fourth byte not a continuation", "\xF0\x9F\x98(", Utf8Fault{0, 3, false}},
      {"cut after the lead", "ab\xC3", Utf8Fault{2, 1, true}},
      {"cut after two bytes", "ab\xE4\xB8", Utf8Fault{2, 2, true}},
      {"cut after three bytes", "\xF0\x9F\x98", Utf8Fault{0, 3, true}},
      {"the first of two faults", "\xC3\xA9\x80\xFF", Utf8Fault{2, 1, false}},
  };
  return cases;
}

TEST(Utf8Fault, FindsTheFirstMalformedSequenceAndItsValidPrefix) {
  for (const FaultCase& c : fault_cases()) EXPECT_EQ(find_utf8_fault(c.text), c.fault) << c.name;
}

// The ASCII words are skipped eight bytes at a time: a fault must be found wherever it falls in or after them.
TEST(Utf8Fault, AsciiInFrontOnlyMovesTheFault) {
  // Lengths 1 to 17 put the fault at every place within an eight-byte word, and after one and two
  // whole words.
  for (size_t ascii = 1; ascii <= 17; ++ascii) {
    for (const FaultCase& c : fault_cases()) {
      std::optional<Utf8Fault> moved = c.fault;
      // Only the index depends on what stands in front: "ab\xE4\xB8" after nine letters gives
      // index 11, still with prefix 2 and incomplete.
      if (moved) moved->index += ascii;
      EXPECT_EQ(find_utf8_fault(std::string(ascii, 'x') + c.text), moved) << c.name << " after " << ascii;
      // Text after a cut sequence makes it malformed rather than incomplete, with the same valid prefix.
      if (moved) moved->incomplete = false;
      EXPECT_EQ(find_utf8_fault(std::string(ascii, 'x') + c.text + std::string(ascii, 'y')), moved)
          << c.name << " between " << ascii;
    }
  }
}

TEST(Utf8Fault, EachSideWordsTheFaultInItsOwnText) {
  struct Case {
    std::string text;
    std::optional<std::string> engine_words;
    std::string codec_words;  // after the read-failure prefix; empty when the codec accepts the text
  };
  const Case cases[] = {
      {"a\xC3(", "invalid utf-8 sequence of 1 bytes from index 1", "invalid UTF-8 in a string at offset 105"},
      {"\xF0\x9F\x98(", "invalid utf-8 sequence of 3 bytes from index 0", "invalid UTF-8 in a string at offset 104"},
      {"ab\xE4\xB8", "incomplete utf-8 byte sequence from index 2", "invalid UTF-8 in a string at offset 106"},
      {"abcdefghij\xFF", "invalid utf-8 sequence of 1 bytes from index 10",
       "invalid UTF-8 in a string at offset 114"},
      {"\xE4\xB8\xAD", std::nullopt, ""},
  };
  // Stands for the place of the string inside a larger message. The codec adds the fault's index
  // to it, so index 1 is reported as 105, while the engine's words count from the start of the
  // text.
  constexpr size_t kOffsetInMessage = 104;
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_error(c.text), c.engine_words) << c.text;
    const std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    try {
      check_utf8(bytes, kOffsetInMessage);
      // Reached only when nothing was thrown, so a malformed text that the codec lets through
      // fails here.
      EXPECT_EQ(c.codec_words, "") << c.text;
    } catch (const BridgeReadError& e) {
      EXPECT_EQ(e.what(), kReadErrorPrefix + c.codec_words) << c.text;
    }
  }
}

// An invalid step has length 1 even where the fault finder reports a longer prefix: "\xE4\xB8" is
// a fault of 2 bytes but a step of 1. A caller that adds the length therefore moves forward on
// malformed text as well.
TEST(Utf8Step, DecodesOneCodePointOrStepsOverOneByte) {
  struct Case {
    std::string text;
    size_t pos;
    Utf8Step step;
  };
  const Case cases[] = {
      {"a", 0, {U'a', 1, true}},
      {"x\xC3\xA9", 1, {U'\u00E9', 2, true}},
      {"\xE4\xB8\xAD", 0, {U'\u4E2D', 3, true}},
      {"\xF0\x9F\x98\x80", 0, {U'\U0001F600', 4, true}},
      {"\xE4\xB8", 0, {0, 1, false}},
      {"\xED\xA0\x80", 0, {0, 1, false}},
      {"\x80", 0, {0, 1, false}},
  };
  for (const Case& c : cases) {
    const Utf8Step step = utf8_step(c.text, c.pos);
    EXPECT_EQ(step.valid, c.step.valid) << c.text;
    EXPECT_EQ(step.length, c.step.length) << c.text;
    // For an invalid step the table's code point is only a filler, so it is not compared.
    if (c.step.valid) {
      EXPECT_EQ(step.code_point, c.step.code_point) << c.text;
    }
  }
}

TEST(Utf8Step, AppendedCodePointsReadBack) {
  // The lowest and highest code points of each encoded length, one to four bytes, where a wrong
  // limit would choose the wrong length.
  for (const char32_t cp : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    append_utf8(text, cp);
    const Utf8Step step = utf8_step(text, 0);
    EXPECT_TRUE(step.valid) << static_cast<uint32_t>(cp);
    EXPECT_EQ(step.code_point, cp);
    EXPECT_EQ(step.length, text.size());
    EXPECT_EQ(find_utf8_fault(text), std::nullopt);
  }
}

}  // namespace
}  // namespace bridge
