/*
 * Puts a model session in a shared lockable cell, swaps it there and turns a caught fault into
 * text. Inference and replacement take the same lock through one helper, which logs a poisoned
 * cell and hands out its guard all the same.
 */
#include "models/onnx_runtime/session_slot.h"

#include "models/onnx_runtime/onnx_runtime_log.h"
#include "runtime/ai_engine_error.h"
#include "runtime/logging.h"

namespace engine {

SessionSlot make_session_slot(ModelSession session) { return std::make_shared<SessionSlotCell>(std::move(session)); }

SessionGuard lock_session_slot(SessionSlotCell& slot) {
  SessionGuard guard = slot.lock();
  if (guard.poisoned()) log_warn(kOnnxRuntimeLogModule, "[onnx] SessionSlot 锁已中毒，恢复后继续");
  return guard;
}

void replace_session(SessionSlotCell& slot, ModelSession session) {
  SessionGuard guard = lock_session_slot(slot);
  *guard = std::move(session);
}

std::string describe_inference_panic(std::exception_ptr fault) {
  // Rethrowing is how an exception_ptr is opened; a fault not derived from std::exception has no
  // message to read.
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return inference_panic_text(e.what());
  } catch (...) {
    return inference_panic_text("未知 panic");
  }
}

}  // namespace engine
