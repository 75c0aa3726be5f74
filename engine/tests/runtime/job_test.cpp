// What a job posts for each way an engine function can end, run on a pool and handle table of the test.
#include <gtest/gtest.h>

#include <expected>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/wire_function.h"
#include "runtime/handle_table.h"
#include "runtime/held_result.h"
#include "runtime/job_pool.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

void does_nothing() {}
int32_t answer() { return 42; }
std::expected<void, EngineError> fails_plainly() { return std::unexpected(EngineError{"模型未加载", {}}); }
std::expected<int32_t, EngineError> fails_with_cause() {
  return std::unexpected(EngineError{"cannot open the bundle", {"file not found"}});
}
std::expected<std::string, EngineError> succeeds_expectedly() { return std::string("fine"); }
int32_t throws_runtime_error() { throw std::runtime_error("index 7 out of range"); }
int32_t throws_without_message() { throw 7; }

// An engine function that receives an array by handle and one that hands one out.
float sum_of(bridge::Array2F32Handle handle) {
  float sum = 0;
  for (float v : handle.array()->values) sum += v;
  return sum;
}
bridge::Array2F32Handle make_array(uint32_t rows, uint32_t cols) {
  auto array = std::make_shared<bridge::Array2F32>();
  array->rows = rows;
  array->cols = cols;
  array->values.assign(static_cast<size_t>(rows) * cols, 0.5f);
  return bridge::Array2F32Handle(std::shared_ptr<const bridge::Array2F32>(std::move(array)));
}

// A long operation that leaves its result for a fetch call.
HeldResult<std::string>& last_label() {
  static HeldResult<std::string> slot("no label result is available");
  return slot;
}
void compute_label(std::string name) { last_label().store("label of " + name); }
std::expected<std::string, EngineError> take_label() { return last_label().take(); }

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder().install(); }
  static RecordingPort& recorder() { return RecordingPort::instance(); }

  template <auto Fn>
  int64_t start(const Bytes& arguments = {}) {
    const int64_t port = recorder().new_port();
    const CallBuffer buffer = call_buffer(arguments);
    wire_call<Fn>(pool_, handles_, port, buffer.data, buffer.alloc_len, buffer.data_len);
    return port;
  }
  template <auto Fn>
  Bytes call(const Bytes& arguments = {}) {
    return recorder().wait_for(start<Fn>(arguments), 1).at(0).bytes;
  }
  // Returns once every job queued so far has ended (one worker, first in first out).
  void drain() {
    std::latch done(1);
    pool_.submit([&done] { done.count_down(); });
    done.wait();
  }

  HandleTable handles_;
  JobPool pool_{1};  // declared last: its workers stop before the table goes
};

TEST_F(JobTest, EachOutcomeHasItsReply) {
  EXPECT_EQ(call<does_nothing>(), (Bytes{0}));
  EXPECT_EQ(call<answer>(), (Bytes{0, 42, 0, 0, 0}));
  EXPECT_EQ(call<succeeds_expectedly>(), text_message(0, "fine"));
  // A plain error is its text and nothing more.
  EXPECT_EQ(call<fails_plainly>(), text_message(1, "模型未加载"));
  EXPECT_EQ(call<fails_with_cause>(), text_message(1, "cannot open the bundle\n\nCaused by:\n    file not found"));
  EXPECT_EQ(call<throws_runtime_error>(), text_message(3, "index 7 out of range"));
  EXPECT_EQ(call<throws_without_message>(), text_message(3, "engine fault without a message"));
}

TEST_F(JobTest, TheWorkerRunsTheNextJobAfterAPanic) {
  const int64_t panicking = start<throws_runtime_error>();
  const int64_t next = start<answer>();
  EXPECT_EQ(recorder().wait_for(panicking, 1).at(0).bytes.at(0), 3);
  EXPECT_EQ(recorder().wait_for(next, 1).at(0).bytes, (Bytes{0, 42, 0, 0, 0}));
}

TEST_F(JobTest, HandlesCrossInBothDirections) {
  const Bytes reply = call<make_array>(encode_arguments(uint32_t{2}, uint32_t{3}));
  bridge::BridgeReader r(reply, bridge::Direction::engine_to_app);
  ASSERT_EQ(r.take_value<uint8_t>(), 0);
  const auto id = r.take_value<uint64_t>();
  EXPECT_EQ(r.take_value<int32_t>(), bridge::kArray2F32SizeHint);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(handles_.references(id), 1);

  // Passing the handle as an argument moves the app's reference into the job.
  EXPECT_EQ(call<sum_of>(encode_arguments(id)), (Bytes{0, 0, 0, 0x40, 0x40}));  // 3.0f
  EXPECT_EQ(handles_.references(id), 0);

  // Now unknown: decoding fails on the calling thread.
  const Bytes unknown = call<sum_of>(encode_arguments(id));
  EXPECT_EQ(unknown, text_message(3, "Array2F32 handle " + std::to_string(id) + " is not in the handle table"));
}

TEST_F(JobTest, AHeldResultIsFetchedOnce) {
  EXPECT_EQ(call<compute_label>(encode_arguments(std::string("group 1"))), (Bytes{0}));
  EXPECT_EQ(call<take_label>(), text_message(0, "label of group 1"));
  EXPECT_EQ(call<take_label>(), text_message(1, "no label result is available"));
}

TEST_F(JobTest, RepliesThatCannotBePostedAreReleased) {
  // The sanitizer proves that the engine frees what the app did not take.
  recorder().set_refusing(true);
  const int64_t refused = start<answer>();
  drain();
  EXPECT_EQ(recorder().refused_count(), 1u);

  engine_store_post_function(nullptr);
  const int64_t unposted = start<fails_plainly>();
  drain();
  recorder().install();
  EXPECT_TRUE(recorder().received(refused).empty());
  EXPECT_TRUE(recorder().received(unposted).empty());
}

}  // namespace
}  // namespace engine::testing
