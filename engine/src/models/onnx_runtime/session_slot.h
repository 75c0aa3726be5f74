// The lockable cell through which all inference on one model runs and in which a CPU rebuild swaps the
// session. Holders share it; the session goes when it is replaced or the last holder lets go.
#pragma once

#include <exception>
#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "models/onnx_runtime/model_session.h"
#include "runtime/poisonable.h"

namespace engine {

using SessionSlotCell = Poisonable<ModelSession>;
using SessionSlot = std::shared_ptr<SessionSlotCell>;
using SessionGuard = SessionSlotCell::Guard;

SessionSlot make_session_slot(ModelSession session);

// Takes the slot's lock. A slot poisoned by an earlier failure is used on after a warning.
SessionGuard lock_session_slot(SessionSlotCell& slot);
// Releases the slot's session and stores `session`, waiting for a running inference to finish.
void replace_session(SessionSlotCell& slot, ModelSession session);

// "推理 panic: {}" of a caught fault: its message, or "未知 panic" when it carried none.
std::string describe_inference_panic(std::exception_ptr fault);

// Runs `run(ModelSession&)`, which answers std::expected<T, std::string>, holding the slot's lock for the
// whole run. A fault escaping `run` poisons the slot and comes back as the panic text.
template <class Run>
auto run_in_slot(SessionSlotCell& slot, Run&& run) -> std::invoke_result_t<Run, ModelSession&> {
  using Result = std::invoke_result_t<Run, ModelSession&>;
  static_assert(std::is_same_v<typename Result::error_type, std::string>, "runs fail with a text");
  try {
    SessionGuard guard = lock_session_slot(slot);
    return std::forward<Run>(run)(*guard);
  } catch (...) {
    return Result(std::unexpect, describe_inference_panic(std::current_exception()));
  }
}

}  // namespace engine
