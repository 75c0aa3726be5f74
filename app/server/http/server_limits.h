// The limits of the listening servers, in one place: they bound what a peer on the network can make the
// program hold or wait for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace server_limits {

inline constexpr std::size_t kHeadMaxBytes = 8 * 1024;
inline constexpr std::size_t kHeadMaxLines = 100;  // request line and fields
inline constexpr std::int64_t kHeadTimeoutMs = 10'000;
inline constexpr std::int64_t kIdleTimeoutMs = 30'000;
inline constexpr std::int64_t kStalledAnswerTimeoutMs = 60'000;
inline constexpr int kRequestsPerConnection = 1000;
inline constexpr std::size_t kHttpConnections = 256;
inline constexpr std::size_t kHttpConnectionsPerSource = 32;  // per /64
inline constexpr std::size_t kWsConnections = 64;
inline constexpr std::size_t kWsMessageMaxBytes = 64 * 1024;
inline constexpr std::size_t kFileChunkBytes = 256 * 1024;
// How often deadlines are checked against the clock.
inline constexpr int kSweepPeriodMs = 250;

}  // namespace server_limits
