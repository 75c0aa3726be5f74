#pragma once

#include <cstdint>

namespace bridge {

// Which way a message travels. Only engine-held array handles are laid out differently per direction.
enum class Direction : uint8_t { app_to_engine, engine_to_app };

}  // namespace bridge
