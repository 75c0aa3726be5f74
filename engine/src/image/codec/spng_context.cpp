#include "image/codec/spng_context.h"

#include <algorithm>

namespace engine::codec {

SpngContext make_spng_decoder(uint64_t max_alloc) {
  SpngContext ctx(spng_ctx_new(0));
  if (!ctx) return ctx;
  // By default a chunk may claim up to 2 GiB and the cache is unbounded, so a small crafted file could
  // make the library allocate gigabytes for ancillary chunks.
  const size_t limit = static_cast<size_t>(std::min<uint64_t>(max_alloc, SIZE_MAX));
  spng_set_chunk_limits(ctx.get(), limit, limit);
  return ctx;
}

std::string spng_error_text(int code) { return spng_strerror(code); }

}  // namespace engine::codec
