// Array2F32 handles: received ones release their engine reference once; sent ones move it.
#include <bridge/bridge_error.h>
#include <gtest/gtest.h>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_array2f32_reference.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/unchecked_engine_calls.h"

namespace test_support {

// Named, not file-local: the frame of the client's coroutine that decodes it holds one.
namespace engine_handle_records {

// The handle is decoded before the score, so a reply that stops after the handle fails at a point
// where a reference has already been received.
struct MaskWithScore {
  bridge::Array2F32Handle mask;
  uint32_t score = 0;
  // The tie order is the wire order, and `auto&` lets the same function serve const records being
  // written and mutable ones being read.
  static auto fields(auto& self) { return std::tie(self.mask, self.score); }
};

}  // namespace engine_handle_records

namespace {

using engine_handle_records::MaskWithScore;

// A record that carries an engine-held array, as face parsing data does.
struct MaskedRegion {
  std::string label;
  bridge::Array2F32Handle mask;
  static auto fields(auto& self) { return std::tie(self.label, self.mask); }
};

class BridgeClientHandles : public BridgeClientTest {
 protected:
  // The call is dispatched before anything awaits it, so the reply can be queued first and the
  // task run to its end afterwards.
  bridge::Array2F32Handle receiveHandle(uint64_t id) {
    auto task = UncheckedEngineCalls::call<bridge::Array2F32Handle>(client(), 30);
    reply(handleMessage(id));
    return runUntilDone(std::move(task));
  }

  // Builds the bytes a sent MaskedRegion must produce: the label, then the handle as its bare
  // 64-bit id, in the order of MaskedRegion's fields.
  Bytes expectedArguments(const std::string& label, uint64_t id) {
    bridge::BridgeWriter writer(bridge::Direction::app_to_engine);
    bridge::write(writer, label);
    bridge::write(writer, id);
    return {writer.bytes().begin(), writer.bytes().end()};
  }

  // The region is taken by const reference, yet sending still gives its handle's reference to the
  // engine. The caller's record keeps a handle that can't be sent again.
  void sendAndAnswer(const MaskedRegion& region) {
    auto task = UncheckedEngineCalls::call(client(), 31, region);
    reply(successMessage());
    runUntilDone(std::move(task));
  }
};

TEST_F(BridgeClientHandles, ReceivedHandleIsReleasedOnceWhenItsLastHolderDropsIt) {
  std::optional<bridge::Array2F32Handle> first = receiveHandle(77);
  // Copying the handle into the record shares one reference, so dropping `first` leaves the count
  // for id 77 at 0 and only dropping the record makes it 1.
  std::optional<MaskedRegion> holder = MaskedRegion{"face", *first};
  first.reset();
  EXPECT_EQ(fake.arrayReleases[77], 0) << "a record still holds it";
  holder.reset();
  EXPECT_EQ(fake.arrayReleases[77], 1);
}

TEST_F(BridgeClientHandles, SentHandleMovesToTheEngineAndASecondSendFailsBeforeDispatch) {
  MaskedRegion region{"face", receiveHandle(5)};
  const size_t callsBefore = fake.dispatched.size();
  sendAndAnswer(region);
  ASSERT_EQ(fake.dispatched.size(), callsBefore + 1);
  EXPECT_EQ(lastCall().arguments, expectedArguments("face", 5));

  // The exception comes out of the call itself, not out of an awaited task, so no reply has to be
  // posted for it.
  EXPECT_THROW(UncheckedEngineCalls::call(client(), 31, region), DisposedHandleError);
  EXPECT_EQ(fake.dispatched.size(), callsBefore + 1) << "nothing dispatched the second time";
  EXPECT_EQ(fake.buffersFreedByApp, 1);

  // Drops the last handle to id 5. A release here would be a second one, since the reference
  // already went to the engine with the first send.
  region = MaskedRegion{};
  EXPECT_EQ(fake.arrayReleases[5], 0) << "the engine owns the reference it was given";
}

TEST_F(BridgeClientHandles, HandleOfAMessageThatWasNotSentStaysTheApps) {
  struct Case {
    const char* name;
    // Both calls put a valid handle first and fail on a later argument, so the failure comes after
    // that handle was accepted for writing.
    std::function<QCoro::Task<>(EngineApiClient&, const bridge::Array2F32Handle&)> failingCall;
  };
  const Case cases[] = {
      {"a later argument cannot be written",
       [](auto& c, const auto& h) { return UncheckedEngineCalls::call(c, 31, h, bridge::Array2F32Handle{}); }},
      {"the same handle twice in one message",
       [](auto& c, const auto& h) { return UncheckedEngineCalls::call(c, 31, h, h); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto handle = receiveHandle(9);
    const size_t callsBefore = fake.dispatched.size();
    EXPECT_ANY_THROW(c.failingCall(client(), handle));
    EXPECT_EQ(fake.dispatched.size(), callsBefore);

    // Sending the same handle successfully shows that the failed attempt didn't mark it as given
    // away.
    sendAndAnswer(MaskedRegion{"again", handle});
    EXPECT_EQ(lastCall().arguments, expectedArguments("again", 9)) << "still sendable";
    fake.arrayReleases.clear();
  }
}

TEST_F(BridgeClientHandles, ReferenceOfAReplyThatCannotBeReadIsReleased) {
  auto task = UncheckedEngineCalls::call<MaskWithScore>(client(), 30);
  reply(handleMessage(12));  // the score is missing
  EXPECT_THROW(runUntilDone(std::move(task)), bridge::BridgeReadError);
  // The reader had taken id 12 before it missed the score, so unwinding the half-built record must
  // release it exactly once.
  EXPECT_EQ(fake.arrayReleases[12], 1);
}

TEST_F(BridgeClientHandles, ReferenceTellsWhetherItWasGivenUp) {
  auto handle = receiveHandle(3);
  // The extra shared pointer keeps the reference object reachable, so its state can be compared
  // before and after the send.
  auto reference = std::dynamic_pointer_cast<EngineArray2F32Reference>(handle.reference());
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->id(), 3u);
  EXPECT_FALSE(reference->isDisposed());
  sendAndAnswer(MaskedRegion{"x", handle});
  EXPECT_TRUE(reference->isDisposed());
}

}  // namespace
}  // namespace test_support
