// The PDF tokens the writer prints: numbers, text strings and dates.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// Fixed-point with at most four decimals, trailing zeros dropped ("12.5", "-3", "0"); PDF has no exponents.
std::string pdf_number(double value);

// A literal string "(...)" with (, ) and \ escaped when the text is printable ASCII, else a hexadecimal
// string of UTF-16BE with its byte-order mark.
std::string pdf_text_string(std::string_view utf8);

// "D:YYYYMMDDHHmmSSZ" in UTC.
std::string pdf_date(std::chrono::sys_seconds time);

}  // namespace engine
