// The text of a failure that escaped a job, for each kind of payload.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/panic_message.h"

namespace engine {
namespace {

TEST(PanicMessage, TextOfEachPayload) {
  struct Case {
    std::exception_ptr failure;
    std::string expected;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("磁盘已满")), "磁盘已满"},
      {std::make_exception_ptr(std::string("thrown string")), "thrown string"},
      {std::make_exception_ptr("thrown literal"), "thrown literal"},
      {std::make_exception_ptr(static_cast<const char*>(nullptr)), "未知 panic"},
      {std::make_exception_ptr(42), "未知 panic"},
      {nullptr, "未知 panic"},
  };
  for (const Case& c : cases) EXPECT_EQ(panic_message_text(c.failure), c.expected);
}

}  // namespace
}  // namespace engine
