// Unicode white space (the White_Space property) around texts that arrive from the app.
#pragma once

#include <string_view>

namespace engine {

bool is_unicode_whitespace(char32_t code_point);

// `text` without the white space at both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace engine
