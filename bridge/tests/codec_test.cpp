/*
 * Tests the codec against exact byte layouts, round trips and malformed input, then the buffer
 * allocators, the writer's growth and FilledBytes. encode writes a value through a BridgeWriter
 * and copies the bytes out; decode_all reads one value back and expects nothing to be left over,
 * so a read that consumes too little fails as well. Both default to app_to_engine without an
 * exchange; tests that need handles to work pass a RecordingExchange, whose ids and arrays are
 * predictable.
 */
#include "bridge/codec.h"

#include "bridge/filled_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bridge {
namespace {

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes encode(const T& value, Direction direction = Direction::app_to_engine, Array2F32Exchange* handles = nullptr) {
  BridgeWriter w(direction, handles);
  write(w, value);
  // Copied, because the view points into the writer's buffer, which is gone once this returns.
  return {w.bytes().begin(), w.bytes().end()};
}

template <class T>
T decode_all(const Bytes& bytes, Direction direction = Direction::app_to_engine, Array2F32Exchange* handles = nullptr) {
  BridgeReader r(bytes, direction, handles);
  T value = read<T>(r);
  EXPECT_EQ(r.remaining(), 0u);
  return value;
}

TEST(CodecLayout, KnownBytes) {
  EXPECT_EQ(encode(std::string("abc")), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(encode(std::string()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encode(std::vector<float>{}), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encode(std::optional<float>{}), (Bytes{0}));
  // The presence byte comes first, then the float in little-endian order: 1.0f is 0x3F800000,
  // hence 0, 0, 0x80, 0x3F.
  EXPECT_EQ(encode(std::optional<float>{1.0f}), (Bytes{1, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(encode(std::optional<float>{0.5f}), (Bytes{1, 0, 0, 0, 0x3F}));
  EXPECT_EQ(encode(uint32_t{1}), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(encode(std::vector<uint32_t>{7, 8, 9}).at(0), 3);
  EXPECT_EQ(encode(true), (Bytes{1}));
  EXPECT_EQ(encode(Point2F{1.0f, 0.5f}), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F}));
  EXPECT_EQ(encode(StreamPort{-12}), (Bytes{3, 0, 0, 0, '-', '1', '2'}));
  // The count is in bytes, not characters.
  EXPECT_EQ(encode(std::string("张三")).at(0), 6);
}

TEST(CodecLayout, LenientReads) {
  // A bool byte of 2 is true, an optional flag of 2 is present.
  EXPECT_TRUE(decode_all<bool>({2}));
  EXPECT_EQ(decode_all<std::optional<uint8_t>>({2, 9}), std::optional<uint8_t>(9));
  // A negative count is an empty list; the next value starts right after the count.
  const Bytes bytes{0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0};
  BridgeReader r(bytes, Direction::app_to_engine);
  EXPECT_TRUE(read<std::vector<std::string>>(r).empty());
  EXPECT_EQ(read<int32_t>(r), 5);
}

TEST(CodecRoundTrip, ValuesSurvive) {
  EXPECT_EQ(decode_all<std::string>(encode(std::string("张三 abc"))), "张三 abc");
  EXPECT_EQ(decode_all<uint64_t>(encode(~uint64_t{0})), ~uint64_t{0});
  EXPECT_EQ(decode_all<int64_t>(encode(int64_t{-1} << 63)), int64_t{-1} << 63);
  EXPECT_EQ(decode_all<double>(encode(-2.5)), -2.5);
  // vector<bool> packs its elements and hands out proxies instead of references, so other vectors
  // passing does not cover it.
  EXPECT_EQ(decode_all<std::vector<bool>>(encode(std::vector<bool>{true, false, true})),
            (std::vector<bool>{true, false, true}));
  // The empty list in the middle is a bare count, so misreading it would shift the list after it.
  const std::vector<std::vector<float>> nested{{1, 2}, {}, {3}};
  EXPECT_EQ(decode_all<std::vector<std::vector<float>>>(encode(nested)), nested);
  const std::vector<std::optional<std::string>> optionals{std::nullopt, "x"};
  EXPECT_EQ(decode_all<std::vector<std::optional<std::string>>>(encode(optionals)), optionals);
  const std::vector<Point2F> points{{1, 2}, {3, 4}};
  EXPECT_EQ(decode_all<std::vector<Point2F>>(encode(points)), points);
}

TEST(CodecFailures, ShortDataFailsWithThePrefix) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // A string needs four count bytes and then as many bytes as they say; the cases end before the
  // count, after one of three bytes, and halfway through the count.
  const Case cases[] = {
      {"empty", {}},
      {"count without bytes", {3, 0, 0, 0, 'a'}},
      {"short count", {3, 0}},
  };
  for (const auto& c : cases) {
    BridgeReader r(c.bytes, Direction::app_to_engine);
    try {
      read<std::string>(r);
      ADD_FAILURE() << c.name << ": read succeeded";
    } catch (const BridgeReadError& e) {
      // Searching backwards from position 0 can match only at the start, so a result of 0 means
      // the text begins with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind(kReadErrorPrefix, 0), 0u) << c.name;
      EXPECT_NE(std::string(e.what()).find("unexpected end"), std::string::npos) << c.name;
    }
  }
}

TEST(CodecFailures, InvalidUtf8IsRefused) {
  // The first four bytes of each row are the count. In the last row the fault sits at index 8,
  // just past the one whole word that the ASCII skip jumps over.
  const Bytes bad[] = {
      {1, 0, 0, 0, 0xFF},                    // never valid
      {2, 0, 0, 0, 0xC0, 0x80},              // overlong NUL
      {3, 0, 0, 0, 0xED, 0xA0, 0x80},        // surrogate
      {2, 0, 0, 0, 0xE4, 0xB8},              // cut sequence
      {9, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x80},  // bad byte after an ASCII run
  };
  for (const auto& bytes : bad) {
    BridgeReader r(bytes, Direction::app_to_engine);
    EXPECT_THROW(read<std::string>(r), BridgeReadError);
  }
}

TEST(CodecStreamPort, ParsesDecimalText) {
  EXPECT_EQ(parse_stream_port("+12"), 12);
  EXPECT_EQ(parse_stream_port("-7"), -7);
  EXPECT_EQ(parse_stream_port("9223372036854775807"), INT64_MAX);
  // 9223372036854775808 is one above the largest int64. "12a" and "1.0" begin with a valid number,
  // so they are refused only because the whole text must be used up.
  for (const char* bad : {"", "-", "+", "12a", "+-5", " 1", "9223372036854775808", "1.0"}) {
    EXPECT_EQ(parse_stream_port(bad), std::nullopt) << '"' << bad << '"';
  }
  const Bytes bytes = encode(std::string("12a"));
  BridgeReader r(bytes, Direction::app_to_engine);
  EXPECT_THROW(read<StreamPort>(r), BridgeReadError);
}

// Hands out ids in order and remembers what it was given.
class RecordingExchange : public Array2F32Exchange {
 public:
  uint64_t send(const Array2F32Handle& handle) override {
    sent.push_back(handle);
    return 40 + sent.size();
  }
  Array2F32Handle receive(uint64_t id) override {
    received.push_back(id);
    // The id becomes the array's single value, which lets a test see which id was looked up.
    return Array2F32Handle(std::make_shared<const Array2F32>(Array2F32{1, 1, {static_cast<float>(id)}}));
  }
  std::vector<Array2F32Handle> sent;
  std::vector<uint64_t> received;
};

TEST(CodecHandles, LayoutDependsOnDirection) {
  RecordingExchange exchange;
  const Array2F32Handle handle(std::make_shared<const Array2F32>());
  // The handle is stored before its id is computed, so the shared exchange gives 41 here and 42 to
  // the next encode. Towards the app the size hint, 128 as an int32, follows the eight bytes of
  // the id.
  EXPECT_EQ(encode(handle, Direction::app_to_engine, &exchange), (Bytes{41, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encode(handle, Direction::engine_to_app, &exchange), (Bytes{42, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0}));

  const auto back = decode_all<Array2F32Handle>({42, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0}, Direction::engine_to_app,
                                                &exchange);
  EXPECT_EQ(back.array()->values.at(0), 42.0f);

  // A later equal key replaces the earlier one.
  const Bytes map_bytes{2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                        7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  const auto map = decode_all<Array2F32Map>(map_bytes, Direction::app_to_engine, &exchange);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(7).array()->values.at(0), 2.0f);
}

TEST(CodecHandles, MissingExchangeFails) {
  const Array2F32Handle handle(std::make_shared<const Array2F32>());
  EXPECT_THROW(encode(handle), BridgeWriteError);
  // Eight bytes are enough for the id, so this fails on the missing exchange and not on short
  // data.
  EXPECT_THROW(decode_all<Array2F32Handle>(Bytes(8, 0)), BridgeReadError);
}

TEST(BufferAllocator, ZeroLengthOwnsNothingAndGrowsZeroFilled) {
  const auto& heap = heap_allocator();
  uint8_t* empty = heap.allocate(0);
  ASSERT_NE(empty, nullptr);
  heap.release(empty, 0);
  uint8_t* buffer = heap.resize(heap.allocate(0), 0, 16);
  ASSERT_NE(buffer, nullptr);
  buffer[0] = 7;
  buffer[15] = 9;
  // Grown in place, and a small buffer grown into a large message (moved into a fresh one).
  int32_t length = 16;
  for (const int32_t grown : {4096, 12 << 20}) {
    // The step from 16 to 4096 reallocates and zeroes the added part; the step from 4096 to 12 MiB
    // goes from under 64 KiB to over 8 MiB, which takes the path that copies into a fresh zeroed
    // buffer.
    buffer = heap.resize(buffer, length, grown);
    ASSERT_NE(buffer, nullptr) << grown;
    EXPECT_EQ(buffer[0], 7) << grown;
    EXPECT_EQ(buffer[15], 9) << grown;
    EXPECT_EQ(buffer[16], 0) << grown;
    EXPECT_EQ(buffer[grown / 2], 0) << grown;
    EXPECT_EQ(buffer[grown - 1], 0) << grown;
    length = grown;
  }
  heap.release(buffer, length);
  EXPECT_EQ(heap.allocate(-1), nullptr);
}

// A message buffer is not zero-filled, but keeps what was written through every growth and shrink, the small
// buffer grown into a large message and the large one shrunk back among them; the other heap releases it.
TEST(BufferAllocator, MessageBuffersKeepTheirBytesThroughEveryResize) {
  const auto& messages = message_allocator();
  EXPECT_EQ(messages.allocate(-1), nullptr);
  uint8_t* small = messages.allocate(8);
  // A refused resize leaves the old buffer with the caller, so small is still released below with
  // its old length.
  EXPECT_EQ(messages.resize(small, 8, -1), nullptr);
  messages.release(small, 8);
  uint8_t* empty = messages.allocate(0);
  ASSERT_NE(empty, nullptr);
  messages.release(empty, 0);
  int32_t length = 0;
  uint8_t* buffer = messages.allocate(0);
  for (const int32_t resized : {16, 4096, 12 << 20, 20 << 20, 9 << 20, 100, 12 << 20}) {
    const int32_t kept = std::min(length, resized);
    buffer = messages.resize(buffer, length, resized);
    ASSERT_NE(buffer, nullptr) << resized;
    // Byte i holds i * 31 + 5 cut to eight bits, so lost or shifted content shows up. The stride
    // of 997 keeps the check short on buffers of many MiB; the last kept byte, which the stride
    // can miss, is checked separately.
    for (int32_t i = 0; i < kept; i += 997) ASSERT_EQ(buffer[i], static_cast<uint8_t>(i * 31 + 5)) << resized << " at " << i;
    if (kept > 0) {
      EXPECT_EQ(buffer[kept - 1], static_cast<uint8_t>((kept - 1) * 31 + 5)) << resized;
    }
    for (int32_t i = kept; i < resized; ++i) buffer[i] = static_cast<uint8_t>(i * 31 + 5);
    length = resized;
  }
  // Works because both allocators use the same release function.
  heap_allocator().release(buffer, length);
  // Shrinking to 0 frees the 64 bytes and answers the shared empty address, which is then released
  // with length 0.
  uint8_t* none = messages.resize(messages.allocate(64), 64, 0);
  EXPECT_NE(none, nullptr);
  messages.release(none, 0);
}

TEST(BridgeWriter, GrowsPastItsFirstBuffer) {
  BridgeWriter w(Direction::engine_to_app, nullptr, heap_allocator(), 8);
  std::vector<float> big(10000, 1.5f);
  write(w, big);
  // A count of 4 bytes plus 10000 floats makes 40004 bytes, written through a buffer that began
  // with 8.
  EXPECT_EQ(w.size(), 4 + big.size() * 4);
  auto out = w.release();
  EXPECT_GE(out.capacity, out.size);
  // After release the buffer belongs to the test, and it is given back with its capacity, the
  // length it was allocated with, not its size.
  heap_allocator().release(out.data, out.capacity);
}

TEST(FilledBytes, TravelsAsTheListOfBytesItFillsInPlace) {
  struct Case {
    size_t size;
    size_t first_buffer;  // a small one makes the message grow for the bytes
  };
  for (const Case& c : {Case{0, 64}, Case{1, 64}, Case{5, 8}, Case{100000, 8}}) {
    Bytes expected(c.size);
    for (size_t i = 0; i < c.size; ++i) expected[i] = static_cast<uint8_t>(i * 7 + 3);
    // The callback refers to expected and c, so both must outlive filled. A failing ASSERT_EQ in
    // it returns from the callback only, not from the test.
    const FilledBytes filled{c.size, [&](std::span<uint8_t> out) {
                               ASSERT_EQ(out.size(), c.size);
                               std::copy(expected.begin(), expected.end(), out.begin());
                             }};
    BridgeWriter w(Direction::engine_to_app, nullptr, heap_allocator(), static_cast<int32_t>(c.first_buffer));
    // The 9 before and the 4 after the list reveal a FilledBytes that writes too few or too many
    // bytes.
    write(w, uint8_t{9});
    write(w, filled);
    write(w, uint8_t{4});
    Bytes message(w.bytes().begin(), w.bytes().end());
    BridgeReader r(message, Direction::engine_to_app);
    EXPECT_EQ(read<uint8_t>(r), 9);
    EXPECT_EQ(read<Bytes>(r), expected) << c.size;
    EXPECT_EQ(read<uint8_t>(r), 4);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(filled.bytes(), expected);
    auto out = w.release();
    heap_allocator().release(out.data, out.capacity);
  }
}

}  // namespace
}  // namespace bridge
