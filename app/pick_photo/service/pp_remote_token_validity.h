// The lifetime codes of a guest link and the expiry they give: 0 one day, 1 three days, 2 seven days,
// 3 thirty days, 4 never, 5 revoked (already past). Any other code counts as 1.
#pragma once

#include <cstdint>
#include <optional>

#include "app_export.h"

class APP_EXPORT PickRemoteTokenValidity {
 public:
  static constexpr std::int64_t kRevoked = 5;

  // Epoch milliseconds, or none for a link that never expires.
  static std::optional<std::int64_t> expiresAtMs(std::int64_t code, std::int64_t nowMs);
  // An expiry equal to the present millisecond has not expired yet.
  static bool isExpired(std::optional<std::int64_t> expiresAt, std::int64_t nowMs);
};
