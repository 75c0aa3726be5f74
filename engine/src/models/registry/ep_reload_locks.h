// EP_RELOAD_LOCKS: one lock per model id that serialises the handling of its GPU failures and its CPU
// rebuild. Taken before the model's slot lock, never after.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace engine {

// The id's lock, created on first request and kept for the process.
std::shared_ptr<std::mutex> ep_reload_lock(std::string_view model_id);

}  // namespace engine
