// Room in the writer's byte buffers, faulted in as huge pages once it is large: a file-sized buffer faulted
// in page by page costs more than packing what goes into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ogp_psd {

// Makes room for `bytes` more bytes after the buffer's end; large room is asked to come in huge pages.
void reserve_room(std::vector<uint8_t>& buffer, size_t bytes);

}  // namespace ogp_psd
