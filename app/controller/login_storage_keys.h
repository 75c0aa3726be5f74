// Settings-store keys of the sign-in form.
#pragma once

namespace login_storage_keys {
inline constexpr char kLastLoginType[] = "lastLoginType";
inline constexpr char kLastLoginMobileNum[] = "lastLoginMobileNum";
inline constexpr char kLastLoginMobileNumPrefix[] = "lastLoginMobileNumPrefix";
}  // namespace login_storage_keys
