// The memory bound of everything the PSD code allocates from sizes a file declares.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace engine::psd {

// Refuses, before allocating, a buffer of count × item_bytes bytes (overflow included) above the general
// codec's 512 MiB allocation limit: "PSD 内存需求超出上限: {what} 需要 {n} 字节，上限 536870912 字节".
std::expected<void, std::string> check_allocation(uint64_t count, uint64_t item_bytes, std::string_view what);

}  // namespace engine::psd
