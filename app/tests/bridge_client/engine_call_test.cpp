// Plain calls: argument layouts and buffers, reply decoding, dispatch entries.
#include <bridge/bridge_error.h>
#include <bridge/declarations/system.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/unchecked_engine_calls.h"

namespace test_support {
namespace {

using bridge::FunctionId;

class BridgeClientCall : public BridgeClientTest {};

TEST_F(BridgeClientCall, ArgumentsAreWrittenInWireOrderAndLayout) {
  struct Case {
    const char* name;
    // Holds the call as a function of the client, so that one table can carry calls with different
    // argument types; the result type is the same empty task for each row.
    std::function<QCoro::Task<>(EngineApiClient&)> call;
    Bytes expected;
  };
  // Numbers are written with the lowest byte first. The two characters of the first row take six
  // bytes in UTF-8, so the count is 6. The float 0.5 is 0x3F000000, which gives 0, 0, 0, 0x3F
  // after the presence byte 1.
  const Case cases[] = {
      {"string counts bytes",
       [](auto& c) { return UncheckedEngineCalls::call(c, 51, std::string("张三")); },
       {6, 0, 0, 0, 0xE5, 0xBC, 0xA0, 0xE4, 0xB8, 0x89}},
      {"present optional f32",
       [](auto& c) { return UncheckedEngineCalls::call(c, 51, std::optional<float>(0.5f)); },
       {1, 0, 0, 0, 0x3F}},
      {"absent optional", [](auto& c) { return UncheckedEngineCalls::call(c, 51, std::optional<float>()); }, {0}},
      {"u32", [](auto& c) { return UncheckedEngineCalls::call(c, 51, uint32_t{1}); }, {1, 0, 0, 0}},
      {"empty string", [](auto& c) { return UncheckedEngineCalls::call(c, 51, std::string()); }, {0, 0, 0, 0}},
      {"empty list", [](auto& c) { return UncheckedEngineCalls::call(c, 51, std::vector<int32_t>()); }, {0, 0, 0, 0}},
      {"list of three",
       [](auto& c) {
         return UncheckedEngineCalls::call(c, 51, std::vector<uint8_t>{7, 8, 9});
       },
       {3, 0, 0, 0, 7, 8, 9}},
      {"no arguments", [](auto& c) { return UncheckedEngineCalls::call(c, 51); }, {}},
      {"several in order",
       [](auto& c) {
         // The values follow each other without padding: 4 bytes for 7, 5 for the string, 1 for
         // the flag and 4 for each coordinate make 18.
         return UncheckedEngineCalls::call(c, 51, uint32_t{7}, std::string("a"), true, bridge::Point2F{1, 0.5f});
       },
       {7, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call is dispatched here, before the task is awaited, so its arguments can be examined
    // first.
    auto task = c.call(client());
    ASSERT_FALSE(fake.dispatched.empty());
    EXPECT_EQ(lastCall().functionId, 51);
    EXPECT_EQ(lastCall().entry, DispatchEntry::bridge);
    EXPECT_EQ(lastCall().arguments, c.expected);
    reply(successMessage());
    runUntilDone(std::move(task));
    // Without this, the check for a dispatched call would pass in the next row on the strength of
    // this one.
    fake.dispatched.clear();
  }
}

TEST_F(BridgeClientCall, ArgumentBufferStartsAtEightBytesAndGrowsByDoublingOrToTheNeed) {
  struct Case {
    const char* name;
    std::string argument;
    std::vector<int32_t> bufferLengths;
  };
  // A string needs its length plus 4 bytes for the count. With 14 bytes, doubling 8 to 16 is
  // enough; with 104 it is not, so the buffer grows straight to 104.
  const Case cases[] = {
      {"fits", "abc", {8}},                          // 7 bytes
      {"doubles", "abcdefghij", {8, 16}},            // 14 bytes
      {"grows to the need", std::string(100, 'x'), {8, 104}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.bufferLengths.clear();
    auto task = UncheckedEngineCalls::call(client(), 51, c.argument);
    EXPECT_EQ(fake.bufferLengths, c.bufferLengths);
    // The allocated length and the used length are separate: for "abc" the engine gets 8 and reads
    // 7.
    EXPECT_EQ(lastCall().allocLength, c.bufferLengths.back()) << "the whole buffer goes to the engine";
    EXPECT_EQ(lastCall().arguments.size(), c.argument.size() + 4);
    reply(successMessage());
    runUntilDone(std::move(task));
  }
}

TEST_F(BridgeClientCall, ReplyFirstByteDecidesTheOutcome) {
  enum class Outcome { value, callError, panic, unsupported, readError };
  struct Case {
    const char* name;
    Bytes reply;
    Outcome outcome;
    std::string text;  // the value, or the exception's text (for read errors: a part of it)
  };
  // The short rows announce more than they hold, such as 5 characters with one present. In the
  // second row, 0xFF and 0xFE would be invalid UTF-8 if they were read. In the last row, 0xC3
  // opens a two-byte character that 0x28 cannot complete.
  const Case cases[] = {
      {"success", successMessage(std::string("FFI OK")), Outcome::value, "FFI OK"},
      {"bytes after the result are not looked at", {0, 1, 0, 0, 0, 'x', 0xFF, 0xFE}, Outcome::value, "x"},
      {"error", errorMessage("abc"), Outcome::callError, "EngineCallException(abc)"},
      {"panic", panicMessage("boom"), Outcome::panic, "EnginePanicException(boom)"},
      {"unknown kind", {7}, Outcome::unsupported, "Unsupported message (action=7)"},
      {"stream close on a plain call", closeMessage(), Outcome::unsupported, "Unsupported message (action=2)"},
      {"short result", {0, 5, 0, 0, 0, 'a'}, Outcome::readError, "unexpected end of data"},
      {"short error text", {1, 9, 0, 0, 0}, Outcome::readError, "unexpected end of data"},
      {"empty reply", {}, Outcome::readError, "unexpected end of data"},
      {"malformed UTF-8", {0, 2, 0, 0, 0, 0xC3, 0x28}, Outcome::readError, "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = client().call<FunctionId::test_ffi>();
    reply(c.reply);
    try {
      // Errors surface here and not at the call, since the reply is decoded when the task runs.
      // Each branch compares the expected outcome first, so an exception of the wrong kind fails
      // the row.
      const std::string value = runUntilDone(std::move(task));
      EXPECT_EQ(c.outcome, Outcome::value);
      EXPECT_EQ(value, c.text);
    } catch (const EngineCallException& e) {
      EXPECT_EQ(c.outcome, Outcome::callError);
      EXPECT_EQ(e.what(), c.text);
      // message() gives the bare text, while what() wraps it in the class name.
      EXPECT_EQ(e.message(), QStringLiteral("abc"));
    } catch (const EnginePanicException& e) {
      EXPECT_EQ(c.outcome, Outcome::panic);
      EXPECT_EQ(e.what(), c.text);
      EXPECT_EQ(e.message(), QStringLiteral("boom"));
    } catch (const UnsupportedMessageError& e) {
      EXPECT_EQ(c.outcome, Outcome::unsupported);
      EXPECT_EQ(e.what(), c.text);
    } catch (const bridge::BridgeReadError& e) {
      EXPECT_EQ(c.outcome, Outcome::readError);
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

TEST_F(BridgeClientCall, ErrorReplyForAFunctionWithoutErrorDecoderCarriesTheRawBytes) {
  auto task = client().call<FunctionId::onnx_gpu_acceleration_active>();
  reply(errorMessage("abc"));
  try {
    runUntilDone(std::move(task));
    FAIL() << "an error reply must fail the call";
  } catch (const ErrorReplyWithoutDecoderError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("no error decoder"), std::string::npos) << text;
    // The complete reply in hexadecimal: kind 1, the count 3 in four bytes, then the letters abc.
    EXPECT_NE(text.find("01 03 00 00 00 61 62 63"), std::string::npos) << text;
  }
}

TEST_F(BridgeClientCall, OnlyTheThirteenFunctionsThatCannotFailLackAnErrorDecoder) {
  const std::set<int32_t> withoutDecoder{9, 13, 22, 23, 35, 36, 48, 49, 53, 62, 63, 65, 125};
  // Walks the whole range of ids, so both a decoder that is missing and one that should not exist
  // are reported.
  for (int32_t id = bridge::kFirstFunctionId; id <= bridge::kLastFunctionId; ++id) {
    EXPECT_EQ(EngineApiClient::hasErrorDecoder(id), !withoutDecoder.contains(id)) << "function " << id;
  }
}

TEST_F(BridgeClientCall, CallsInFlightEachGetTheirOwnReply) {
  // Each call is answered with its own function number, so a reply that reached the wrong call
  // would show in the result.
  auto first = UncheckedEngineCalls::call<uint32_t>(client(), 51);
  auto second = UncheckedEngineCalls::call<uint32_t>(client(), 52);
  auto third = UncheckedEngineCalls::call<uint32_t>(client(), 53);
  ASSERT_EQ(fake.dispatched.size(), 3u);
  std::set<int64_t> ports;
  for (const auto& call : fake.dispatched) ports.insert(call.replyPort);
  EXPECT_EQ(ports.size(), 3u) << "one reply port per call";

  // Answered out of order.
  ASSERT_TRUE(fake.post(fake.dispatched[2].replyPort, successMessage(uint32_t{53})));
  ASSERT_TRUE(fake.post(fake.dispatched[0].replyPort, successMessage(uint32_t{51})));
  ASSERT_TRUE(fake.post(fake.dispatched[1].replyPort, successMessage(uint32_t{52})));
  // The tasks are awaited in yet another order than the replies were posted; a reply waits for its
  // reader.
  EXPECT_EQ(runUntilDone(std::move(second)), 52u);
  EXPECT_EQ(runUntilDone(std::move(first)), 51u);
  EXPECT_EQ(runUntilDone(std::move(third)), 53u);
}

TEST_F(BridgeClientCall, TestFunctionsGoThroughTheTestDispatcher) {
  auto task = client().call<bridge::TestFunctionId::fail_with>(std::string("why"));
  // The number 2 alone does not tell which table it belongs to, so the dispatcher is checked as
  // well.
  EXPECT_EQ(lastCall().entry, DispatchEntry::test);
  EXPECT_EQ(lastCall().functionId, 2);
  reply(errorMessage("why"));
  EXPECT_THROW(runUntilDone(std::move(task)), EngineCallException);
}

TEST_F(BridgeClientCall, ArgumentThatCannotBeWrittenThrowsFromTheCallAndSendsNothing) {
  // A default handle refers to no engine object. The string before it is written first, so a
  // buffer already exists when writing the handle fails.
  const bridge::Array2F32Handle withoutEngineReference;
  EXPECT_THROW(UncheckedEngineCalls::call(client(), 45, std::string("before"), withoutEngineReference),
               bridge::BridgeWriteError);
  // The exception leaves the call itself, without a task being awaited, and nothing has reached
  // the engine.
  EXPECT_TRUE(fake.dispatched.empty());
  EXPECT_EQ(fake.buffersFreedByApp, 1) << "the unsent buffer goes back to the engine's allocator";
}

TEST(BridgeClientWire, MissingEntryNamesTheSymbolAndTheLibrary) {
  FakeEngine fake;
  EngineWireEntries entries = fake.entries();
  // Changes only this copy of the entries; the fake keeps its own.
  entries.testDispatch = nullptr;  // a release build of the engine
  EngineLib lib([](engine_shutdown_fn) {});
  // Starting up with a missing entry succeeds. The error comes only with the first call that needs
  // it, so the other functions stay usable.
  lib.init(std::make_shared<const EngineWire>(entries, QStringLiteral("/opt/x/lib/libvexilo_ai_native.so")));
  try {
    auto task = UncheckedEngineCalls::call(lib.client(), bridge::TestFunctionId::stream_numbers, uint32_t{1});
    FAIL() << "a missing entry must fail the call";
  } catch (const EngineLoadError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("engine_test_dispatch"), std::string::npos) << text;
    EXPECT_NE(text.find("\nThe engine library was not loaded correctly: /opt/x/lib/libvexilo_ai_native.so"),
              std::string::npos)
        << text;
  }
  EXPECT_TRUE(fake.dispatched.empty());
  // The failed call must not leave its argument buffer behind.
  EXPECT_EQ(fake.liveBuffers, 0);
}

}  // namespace
}  // namespace test_support
