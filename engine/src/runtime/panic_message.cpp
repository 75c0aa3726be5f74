#include "runtime/panic_message.h"

namespace engine {

std::string panic_message_text(const std::exception_ptr& failure) {
  if (!failure) return kUnknownPanicText;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text != nullptr ? std::string(text) : std::string(kUnknownPanicText);
  } catch (...) {
    // A payload without text: its description is all there is.
    return kUnknownPanicText;
  }
}

}  // namespace engine
