// The shuffle generator against published 12-round ChaCha key streams, and its unbiased index draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "face_cluster/clustering/chacha12_rng.h"

namespace engine {
namespace {

// Reads two digits per byte in text order, so "9bf4" becomes 0x9b, 0xf4. An odd last digit is
// dropped, since the loop needs a full pair, and std::stoul throws on a pair that does not start
// as a number.
std::vector<uint8_t> from_hex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The hex text may decode to at most as many bytes as the key holds, because the copy runs for the
// length of the input. A shorter text leaves the remaining key bytes zero.
ChaCha12Rng::Key key_of(const std::string& hex) {
  ChaCha12Rng::Key key{};
  const auto bytes = from_hex(hex);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// The 8-byte nonce of the test vectors read as the little-endian stream number.
uint64_t stream_of(const std::string& hex) {
  uint64_t stream = 0;
  const auto bytes = from_hex(hex);
  // Byte i lands at bit 8 * i, so "1ada31d5cf688221" becomes 0x218268cfd531da1a. The cast comes
  // before the shift because a promoted byte is only as wide as an int; more than eight bytes
  // would shift past the 64 bits.
  for (size_t i = 0; i < bytes.size(); ++i) stream |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return stream;
}

// Turns the generator's words back into the byte order in which the key stream is written. The
// generator is taken by reference and moves on by whole words, even when the length ends inside
// one.
std::vector<uint8_t> key_stream(ChaCha12Rng& rng, size_t length) {
  std::vector<uint8_t> bytes;
  while (bytes.size() < length) {
    const uint32_t word = rng.next_u32();
    // Lowest byte first: a first word of 0x6a9af49b gives 9b f4 9a 6a, the start of the first
    // vector.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
  }
  bytes.resize(length);
  return bytes;
}

struct KnownStream {
  std::string key;
  std::string nonce;
  std::string stream;  // spans more than one block, so the counter step is checked too
};

class ChaCha12KnownAnswer : public ::testing::TestWithParam<KnownStream> {};

// The length of the expected text decides how many words are drawn: the first vector has 112
// bytes, so 28 words, which ends inside the second 64-byte block.
TEST_P(ChaCha12KnownAnswer, ProducesThePublishedKeyStream) {
  const KnownStream& known = GetParam();
  ChaCha12Rng rng(key_of(known.key), stream_of(known.nonce));
  const std::vector<uint8_t> expected = from_hex(known.stream);
  EXPECT_EQ(key_stream(rng, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    TwelveRounds, ChaCha12KnownAnswer,
    ::testing::Values(
        KnownStream{std::string(64, '0'), "0000000000000000",
                    "9bf49a6a0755f953811fce125f2683d50429c3bb49e074147e0089a52eae155f"
                    "0564f879d27ae3c02ce82834acfa8c793a629f2ca0de6919610be82f411326be"
                    "0bd58841203e74fe86fc71338ce0173dc628ebb719bdcbcc151585214cc089b4"
                    "42258dcda14cf111c602b8971b8cc843"},
        KnownStream{"01" + std::string(62, '0'), "0000000000000000",
                    "12056e595d56b0f6eef090f0cd25a20949248c2790525d0f930218ff0b4ddd10"
                    "a6002239d9a454e29e107a7d06fefdfef0210feba044f9f29b1772c960dc29c0"
                    "0c7366c5cbc604240e665eb02a69372a7af979b26fbb78092ac7c4b88029a7c8"
                    "54513bc217bbfc7d90432e308eba15afc65aeb48ef100d5601e6afba257117a9"},
        KnownStream{"c46ec1b18ce8a878725a37e780dfb7351f68ed2e194c79fbc6aebee1a667975d", "1ada31d5cf688221",
                    "1482072784bc6d06b4e73bdc118bc0103c7976786ca918e06986aa251f7e9cc1"
                    "b2749a0a16ee83b4242d2e99b08d7c20092b80bc466c87283b61b1b39d0ffbab"
                    "d94b116bc1ebdb329b9e4f620db695544a8e3d9b68473d0c975a46ad966ed631"
                    "e42aff530ad5eac7d8047adfa1e5113c91f3e3b883f1d189ac1c8fe07ba5a42b"}),
    [](const auto& info) { return "vector_" + std::to_string(info.index + 1); });

// Two generators with equal keys run side by side, one read by words and one by pairs. Twenty
// rounds use 40 words, so pairs are also compared beyond the first 16-word block.
TEST(ChaCha12Rng, NextU64IsTwoWordsLowFirst) {
  ChaCha12Rng words(ChaCha12Rng::Key{});
  ChaCha12Rng pairs(ChaCha12Rng::Key{});
  for (int i = 0; i < 20; ++i) {
    // The two draws are separate statements because their order decides which half each word
    // fills.
    const uint64_t low = words.next_u32();
    const uint64_t high = words.next_u32();
    EXPECT_EQ(pairs.next_u64(), high << 32 | low);
  }
}

TEST(ChaCha12Rng, UniformBelowRejectsTheShortTopRange) {
  // For a bound of 2^63 + 1 the values below 2^63 − 1 would be drawn twice as often: they are rejected,
  // so every index is the first raw draw at or above that limit, reduced by the bound.
  constexpr uint64_t bound = (uint64_t{1} << 63) + 1;
  // This is 2^64 mod bound: 2^64 − (2^63 + 1) = 2^63 − 1. The raw values left above it number
  // exactly 2^63 + 1, one for each index.
  constexpr uint64_t rejected_below = (uint64_t{1} << 63) - 1;
  ChaCha12Rng rng(key_of(std::string(64, '7')));
  ChaCha12Rng raw(key_of(std::string(64, '7')));
  int rejections = 0;
  for (int i = 0; i < 200; ++i) {
    // The twin generator replays the raw draws one by one. An extra or missing draw inside
    // uniform_below would put the two out of step and fail the later comparisons as well.
    uint64_t value = raw.next_u64();
    while (value < rejected_below) {
      ++rejections;
      value = raw.next_u64();
    }
    ASSERT_EQ(rng.uniform_below(bound), value % bound) << "draw " << i;
  }
  // With about one rejection per accepted draw, some 200 are expected, so 50 is a loose floor. The
  // fixed key makes the count the same on each run.
  EXPECT_GT(rejections, 50);  // about half the raw draws fall into the rejected range
}

TEST(ChaCha12Rng, UniformBelowStaysInRangeAndCoversIt) {
  ChaCha12Rng rng(ChaCha12Rng::Key{});
  for (uint64_t bound : {1u, 2u, 3u, 7u, 1000u}) {
    std::vector<int> seen(bound, 0);
    for (int i = 0; i < 20000; ++i) {
      const uint64_t index = rng.uniform_below(bound);
      // Must stop the test before the next line, which uses the index to address a vector of
      // exactly bound entries.
      ASSERT_LT(index, bound);
      ++seen[index];
    }
    // Coverage is checked for the first seven indices at most. At bound 7 each is expected about
    // 2857 times in 20000 draws, at bound 1000 about 20 times, so a zero count points to an
    // unreachable index.
    for (uint64_t v = 0; v < std::min<uint64_t>(bound, 7); ++v) EXPECT_GT(seen[v], 0) << bound << " " << v;
  }
}

}  // namespace
}  // namespace engine
