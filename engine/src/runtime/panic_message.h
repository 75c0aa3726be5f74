// The text of a failure that escaped a job's own handling.
#pragma once

#include <exception>
#include <string>

namespace engine {

inline constexpr const char* kUnknownPanicText = "未知 panic";

// The payload's text when it carries one (an exception's message, a thrown string), else "未知 panic".
std::string panic_message_text(const std::exception_ptr& failure);

}  // namespace engine
