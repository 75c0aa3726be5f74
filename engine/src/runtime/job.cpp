/*
 * Turns failures into reply content; describe_current_exception rethrows the exception being
 * handled, so calling it outside a catch block would end the process.
 */
#include "runtime/job.h"

#include <exception>

namespace engine {

std::string describe_current_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "engine fault without a message";
  }
}

void write_error_reply(bridge::BridgeWriter& reply, const EngineError& error) {
  bridge::write(reply, static_cast<uint8_t>(bridge::ReplyKind::error));
  bridge::write(reply, error.text());
}

}  // namespace engine
