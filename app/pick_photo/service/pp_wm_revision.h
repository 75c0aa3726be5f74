// A number that changes whenever one of a project's eight watermark values changes, so that browsers
// reload the watermark only then: FNV-1a 64 over the values in order, kept to 53 bits so that JavaScript
// reads it exactly.
#pragma once

#include <cstdint>

#include "app_export.h"
#include "pick_photo/data/pp_pick_options.h"

inline constexpr std::int64_t kPpWmRevisionMask = (std::int64_t{1} << 53) - 1;

APP_EXPORT std::int64_t ppWmRevision(const PpPickOptions& settings);
