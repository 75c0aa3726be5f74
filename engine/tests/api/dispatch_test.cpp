// The road of a bridge call through the C entries: dispatch by id, decoding, the end check, replies.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "api/dispatch.h"
#include "api/test_exports.h"
#include "bridge/bridge_error.h"
#include "bridge/codec.h"
#include "bridge/declarations/test_functions.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

// The test functions have an enum of their own and are reached through engine_test_dispatch, not
// through engine_dispatch.
constexpr int32_t kStreamNumbers = bridge::to_int(bridge::TestFunctionId::stream_numbers);
constexpr int32_t kFailWith = bridge::to_int(bridge::TestFunctionId::fail_with);
constexpr int32_t kFaultWith = bridge::to_int(bridge::TestFunctionId::fault_with);

using bridge::FunctionId;
using bridge::to_int;

// Each test installs the shared recorder before its first call. Every call then gets its own port,
// so a reply is looked up by port and calls cannot be confused.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder().install(); }
  static RecordingPort& recorder() { return RecordingPort::instance(); }

  // Dispatches and waits for the single reply.
  Bytes call(int32_t func_id, CallBuffer buffer) {
    // The port must exist before the dispatch, since the reply may be posted from another thread
    // before this one goes on; wait_for then blocks until it is there.
    const int64_t port = recorder().new_port();
    engine_dispatch(func_id, port, buffer.data, buffer.alloc_len, buffer.data_len);
    return recorder().wait_for(port, 1).at(0).bytes;
  }
  Bytes call_test(int32_t test_id, CallBuffer buffer) {
    const int64_t port = recorder().new_port();
    engine_test_dispatch(test_id, port, buffer.data, buffer.alloc_len, buffer.data_len);
    return recorder().wait_for(port, 1).at(0).bytes;
  }
};

TEST_F(DispatchTest, FunctionsWithoutArgumentsReplyTheirText) {
  struct Case {
    FunctionId id;
    int32_t alloc_len;
    const char* text;
  };
  // Bytes after the data length are never part of an argument.
  for (const Case& c : {Case{FunctionId::test_ffi, 0, "FFI OK"}, Case{FunctionId::test_ffi, 8, "FFI OK"},
                        Case{FunctionId::get_native_version, 0, "v0.1.0"},
                        Case{FunctionId::get_native_version, 16, "v0.1.0"}}) {
    SCOPED_TRACE(c.text);
    // The number given to text_message is the reply's first byte. In these tests 0 marks a result,
    // 1 an error the function returned and 3 a panic; on a stream, 0 leads an item and a lone 2
    // closes it.
    EXPECT_EQ(call(to_int(c.id), call_buffer({1, 2, 3}, c.alloc_len, 0)), text_message(0, c.text));
  }
}

TEST_F(DispatchTest, DataLeftOverIsAPanicNamingBothLengths) {
  // test_ffi takes no arguments, so decoding stops at 0 while the data length says 4. The
  // allocation of 8 does not enter the message.
  const Bytes reply = call(to_int(FunctionId::test_ffi), call_buffer({9, 9, 9, 9}, 8, 4));
  EXPECT_EQ(reply, text_message(3, "assertion failed: left == right\n  left: 4\n right: 0"));
}

// Every bridge function has its entry: none answers that it is not built yet.
TEST_F(DispatchTest, EveryBridgeFunctionIsWired) {
  // The last id is part of the range, hence `<=`; a failure prints the id that has no entry.
  for (int32_t id = bridge::kFirstFunctionId; id <= bridge::kLastFunctionId; ++id) EXPECT_TRUE(engine::is_built(id)) << id;
}

TEST_F(DispatchTest, StreamItemsArriveInOrderThenTheCloseThenTheReply) {
  const int64_t reply_port = recorder().new_port();
  const int64_t stream_port = recorder().new_port();
  // The arguments are the count, 3, followed by the port the items go to; the reply goes to a port
  // of its own.
  const CallBuffer buffer = call_buffer(encode_arguments(uint32_t{3}, bridge::StreamPort{stream_port}));
  engine_test_dispatch(kStreamNumbers, reply_port, buffer.data, buffer.alloc_len, buffer.data_len);

  const auto reply = recorder().wait_for(reply_port, 1);
  // Four messages are three numbers and the close.
  const auto stream = recorder().wait_for(stream_port, 4);
  ASSERT_EQ(stream.size(), 4u);
  // An item is the leading 0 and a little-endian uint32, so {0, 2, 0, 0, 0} carries the number 2.
  EXPECT_EQ(stream[0].bytes, (Bytes{0, 0, 0, 0, 0}));
  EXPECT_EQ(stream[1].bytes, (Bytes{0, 1, 0, 0, 0}));
  EXPECT_EQ(stream[2].bytes, (Bytes{0, 2, 0, 0, 0}));
  EXPECT_EQ(stream[3].bytes, (Bytes{2}));
  // The sequence number tells the order of arrival. It is comparable between ports, which the last
  // check relies on to set the close before the reply.
  for (size_t i = 1; i < stream.size(); ++i) EXPECT_LT(stream[i - 1].sequence, stream[i].sequence);
  ASSERT_EQ(reply.size(), 1u);
  // The function's own result is also a uint32, here 3.
  EXPECT_EQ(reply[0].bytes, (Bytes{0, 3, 0, 0, 0}));
  EXPECT_LT(stream[3].sequence, reply[0].sequence) << "the stream closes before the call replies";
}

TEST_F(DispatchTest, ErrorsAndFaultsOfTheFunctionBecomeTheirReplies) {
  // Some characters take several bytes in UTF-8, so a text length counted in characters instead of
  // bytes would show.
  const std::string text = "没有结果: no faces";
  EXPECT_EQ(call_test(kFailWith, call_buffer(encode_arguments(text))), text_message(1, text));
  EXPECT_EQ(call_test(kFaultWith, call_buffer(encode_arguments(text))), text_message(3, text));
}

TEST_F(DispatchTest, ArgumentsEndingEarlyArePanicsAndTheBufferIsReleased) {
  const int64_t stream_port = recorder().new_port();
  const Bytes arguments = encode_arguments(uint32_t{3}, bridge::StreamPort{stream_port});
  const auto short_len = static_cast<int32_t>(arguments.size() - 1);

  // The allocation ends one byte early: the stream text cannot be read, so no stream was opened.
  const Bytes reply = call_test(kStreamNumbers, call_buffer(arguments, short_len, short_len));
  ASSERT_EQ(reply.at(0), 3);
  EXPECT_TRUE(text_of(reply).starts_with(bridge::kReadErrorPrefix)) << text_of(reply);
  // The reader's own reason follows the common prefix, so both parts are checked.
  EXPECT_NE(text_of(reply).find("unexpected end"), std::string::npos) << text_of(reply);
  // Decoding runs on the calling thread: anything it posted has arrived by now.
  EXPECT_TRUE(recorder().received(stream_port).empty());
}

TEST_F(DispatchTest, AStreamDecodedBeforeTheCallFailsIsClosed) {
  const int64_t stream_port = recorder().new_port();
  const Bytes arguments = encode_arguments(uint32_t{3}, bridge::StreamPort{stream_port});
  const auto size = static_cast<int32_t>(arguments.size());

  // The whole allocation holds the arguments but the data length says one byte less.
  const Bytes reply = call_test(kStreamNumbers, call_buffer(arguments, size, size - 1));
  // Reading is bounded by the allocation, so all arguments decode and the stream is opened; only
  // the end check then finds that more bytes were used (right) than the data length allows (left).
  EXPECT_EQ(reply, text_message(3, "assertion failed: left == right\n  left: " + std::to_string(size - 1) +
                                       "\n right: " + std::to_string(size)));
  const auto stream = recorder().received(stream_port);
  // The close is the only message: the function never ran, or its three numbers would stand before
  // it. Without the close the app would go on waiting for items.
  ASSERT_EQ(stream.size(), 1u);
  EXPECT_EQ(stream[0].bytes, (Bytes{2}));
}

TEST_F(DispatchTest, InvalidArgumentTextsArePanics) {
  // A length of 2 and then two bytes that are no UTF-8: 0xC3 opens a two-byte character, but 0x28
  // cannot continue one.
  const Bytes not_utf8{2, 0, 0, 0, 0xC3, 0x28};
  // A stream port travels as decimal text. "12a" starts like a number, so a parser that stops at
  // the first bad character would accept it.
  const Bytes bad_port = encode_arguments(uint32_t{1}, std::string("12a"));
  for (const auto& [test_id, arguments] : {std::pair{kFailWith, not_utf8}, std::pair{kStreamNumbers, bad_port}}) {
    const Bytes reply = call_test(test_id, call_buffer(arguments));
    ASSERT_EQ(reply.at(0), 3);
    EXPECT_TRUE(text_of(reply).starts_with(bridge::kReadErrorPrefix)) << text_of(reply);
  }
}

using DispatchDeathTest = DispatchTest;

TEST_F(DispatchDeathTest, IdsOutsideTheTableAbort) {
  // In this style the child process runs the test binary afresh instead of going on from a fork,
  // which matters once worker threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The nearest ids on both sides, and the extremes, where an index computed before the range
  // check could overflow.
  for (int32_t id : {0, bridge::kLastFunctionId + 1, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(id);
    // The id is refused before the null buffer matters: the abort has to name the range.
    EXPECT_DEATH(engine_dispatch(id, 1, nullptr, 0, 0), "out of range");
  }
  EXPECT_DEATH(engine_test_dispatch(0, 1, nullptr, 0, 0), "out of range");
  // The test table has bounds of its own; 4 is already past them.
  EXPECT_DEATH(engine_test_dispatch(4, 1, nullptr, 0, 0), "out of range");
}

TEST_F(DispatchDeathTest, TheSynchronousEntryAlwaysAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(engine_dispatch_sync(), "synchronous");
}

}  // namespace
}  // namespace engine::testing
