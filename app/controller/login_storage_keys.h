// Settings-store keys of the sign-in form.
#pragma once

namespace login_storage_keys {
inline constexpr char kLastLoginType[] = "lastLoginType";
inline constexpr char kLastLoginMobileNum[] = "lastLoginMobileNum";
inline constexpr char kLastLoginMobileNumPrefix[] = "lastLoginMobileNumPrefix";
// The user agreement once accepted stays accepted for later sign-ins, until the box is cleared.
inline constexpr char kAgreedUserAgreement[] = "agreedUserAgreement";
}  // namespace login_storage_keys
