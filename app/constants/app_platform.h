// The platform name the app reports about itself: the "platform" settings entry that start-up writes, the
// cloud request header, telemetry's "platform" field and the device-id input all say "linux".
#pragma once

inline constexpr char kAppPlatformName[] = "linux";
