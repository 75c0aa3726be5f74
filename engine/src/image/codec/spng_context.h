// An owned libspng decoding context whose chunk memory stays within an allocation limit.
#pragma once

#include <spng.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine::codec {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngFree>;

// A decoder context with no flags, its chunk size and chunk cache limited to max_alloc; null when the
// library cannot make one.
SpngContext make_spng_decoder(uint64_t max_alloc);

std::string spng_error_text(int code);

}  // namespace engine::codec
