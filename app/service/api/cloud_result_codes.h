// The result codes of the cloud service's envelope: three from the service, two made by the client.
#pragma once

namespace cloud_result_codes {
inline constexpr char kSuccess[] = "0000";
inline constexpr char kNotSignedIn[] = "0001";
inline constexpr char kNoPermission[] = "9992";
// The service answered with an HTTP status other than 200 that is no connection failure.
inline constexpr char kHttpFailure[] = "9999";
// The connection failed on the first attempt and on its one retry.
inline constexpr char kConnectionFailure[] = "-1";
}  // namespace cloud_result_codes
