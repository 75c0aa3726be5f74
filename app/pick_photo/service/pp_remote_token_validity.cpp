#include "pick_photo/service/pp_remote_token_validity.h"

#include "pick_photo/data/pp_remote_link_row.h"

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

}  // namespace

std::optional<std::int64_t> PickRemoteTokenValidity::expiresAtMs(std::int64_t code, std::int64_t nowMs) {
  switch (PpRemoteLinkRow::validCode(code)) {
    case 0:
      return nowMs + kDayMs;
    case 2:
      return nowMs + 7 * kDayMs;
    case 3:
      return nowMs + 30 * kDayMs;
    case 4:
      return std::nullopt;
    case kRevoked:
      return nowMs - 1;
    default:
      return nowMs + 3 * kDayMs;
  }
}

bool PickRemoteTokenValidity::isExpired(std::optional<std::int64_t> expiresAt, std::int64_t nowMs) {
  return expiresAt.has_value() && *expiresAt < nowMs;
}
