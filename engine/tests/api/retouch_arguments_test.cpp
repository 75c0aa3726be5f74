// The retouch preview and export arguments through a wire function: a whole message reaches the job as
// sent, and a message of the wrong length is a panic reply with no job.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "api/wire_function.h"
#include "bridge/records/retouch.h"
#include "runtime/handle_table.h"
#include "runtime/job_pool.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

// Stand-ins for the engine functions: they answer what they were handed.
std::string describe_update_arguments(bridge::UpdatePreviewArgs args) {
  // std::to_string prints a float with six decimals, so an exposure of 1.5 reads "1.500000". The
  // curve is told by its number of floats, not of points.
  return std::to_string(args.image_id) + " " + std::to_string(args.values.exposure) + " " +
         std::to_string(args.values.curve_rgb_points.size()) + " " + (args.color_only ? "colour" : "full");
}

std::string describe_export_arguments(bridge::RetouchPortraitImageArgs args) {
  return args.output_path + " " + std::to_string(args.max_side) + " " + std::to_string(args.quality);
}

// The final bool is what the shortened messages below lose. The curve's four floats give the
// message a part of variable length, so a wrong count would shift what follows.
bridge::UpdatePreviewArgs update_arguments() {
  bridge::UpdatePreviewArgs args{.image_id = 42, .color_only = true};
  args.values.exposure = 1.5f;
  args.values.curve_rgb_points = {0, 0, 1, 1};
  return args;
}

class RetouchArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder().install(); }
  static RecordingPort& recorder() { return RecordingPort::instance(); }

  // The function is a template argument and goes straight to wire_call, so it needs no id and no
  // place in the dispatch table. The process's own job pool and handle table are used.
  template <auto Fn>
  Bytes call(CallBuffer buffer) {
    const int64_t port = recorder().new_port();
    wire_call<Fn>(process_job_pool(), process_handle_table(), port, buffer.data, buffer.alloc_len, buffer.data_len);
    return recorder().wait_for(port, 1).at(0).bytes;
  }
};

TEST_F(RetouchArgumentsTest, AWholeMessageReachesTheJobAsSent) {
  EXPECT_EQ(call<describe_update_arguments>(call_buffer(encode_arguments(update_arguments()))),
            text_message(0, "42 1.500000 4 colour"));
  // A side of 0 and a quality of 150 have to arrive unchanged: decoding neither clamps nor
  // replaces values.
  const bridge::RetouchPortraitImageArgs export_args{
      .input_path = "/in/a.CR2", .output_path = "/out/a.jpg", .max_side = 0, .quality = 150};
  EXPECT_EQ(call<describe_export_arguments>(call_buffer(encode_arguments(export_args))),
            text_message(0, "/out/a.jpg 0 150"));
}

TEST_F(RetouchArgumentsTest, MessagesOfTheWrongLengthArePanicReplies) {
  const Bytes message = encode_arguments(update_arguments());
  const auto length = static_cast<int32_t>(message.size());
  // Left is the data length the caller gave, right the number of bytes that decoding used.
  auto assertion = [](int32_t data_len, int32_t used) {
    return "assertion failed: left == right\n  left: " + std::to_string(data_len) + "\n right: " + std::to_string(used);
  };
  {
    SCOPED_TRACE("one byte short: the final bool is missing");
    // Allocation and data length are both one short, so the reader runs out of bytes at the bool
    // and the end check is never reached.
    const Bytes reply = call<describe_update_arguments>(call_buffer(message, length - 1, length - 1));
    ASSERT_EQ(reply.at(0), 3);
    EXPECT_NE(text_of(reply).find("failed to fill whole buffer"), std::string::npos) << text_of(reply);
  }
  {
    SCOPED_TRACE("one byte short of a longer allocation: the bool is read, the end check fails");
    // Reading is bounded by the allocation, so the last byte is found although the data length
    // leaves it out: left is one less than right.
    EXPECT_EQ(call<describe_update_arguments>(call_buffer(message, length, length - 1)),
              text_message(3, assertion(length - 1, length)));
  }
  {
    SCOPED_TRACE("one extra byte");
    Bytes longer = message;
    longer.push_back(0);
    // Here the arguments decode in full and one byte stays unread: left is one more than right.
    EXPECT_EQ(call<describe_update_arguments>(call_buffer(longer)), text_message(3, assertion(length + 1, length)));
  }
}

}  // namespace
}  // namespace engine::testing
