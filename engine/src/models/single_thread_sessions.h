// Single-thread sessions of one model file, opened side by side, for work that runs many small inputs through
// the same model on several threads at once: single-thread sessions on separate cores add up, where one
// multi-thread session gains little on small inputs. Each session still serialises its own runs in its slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/model_session.h"
#include "models/registry/model_records.h"
#include "models/registry/model_sources.h"

namespace engine {

using SingleThreadSessions = std::vector<std::shared_ptr<SlotModel>>;

// `count` single-thread sessions of `model_id` from `file` (its bundle entry when the bundle holds it), each
// keeping its arena between runs; fewer (possibly none) when a session cannot be opened (warned under
// `log_module`).
SingleThreadSessions open_single_thread_sessions(std::string_view model_id, const PlainFileSource& file, uint32_t count,
                                                 std::string_view log_module);

// The sessions of `session_bytes` each that a share of `share_bytes` holds, at most `wanted`; none when fewer
// than two fit, since one single-thread session gives nothing over the loaded model's.
uint32_t sessions_within(uint64_t share_bytes, uint64_t session_bytes, uint32_t wanted);

}  // namespace engine
