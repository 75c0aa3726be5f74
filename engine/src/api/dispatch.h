// Runs bridge functions by number.
#pragma once

#include <cstdint>

namespace engine {

// Calls the wire function of `func_id` (1..130); an id outside that range aborts the process. An id whose
// function is not built yet gets an error reply.
void dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept;

// Whether `func_id` (1..130) has its function built.
bool is_built(int32_t func_id) noexcept;

}  // namespace engine
