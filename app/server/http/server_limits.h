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
// An HTTP answer must leave in this long in all, and at least the given bytes in every window of the span
// while it is under way; one that falls behind is closed. A connection may queue this many requests in a row
// behind the answers it has not yet read; the answer to the last is its last.
inline constexpr std::int64_t kAnswerTimeoutMs = 120'000;
inline constexpr std::int64_t kSendRateWindowMs = 10'000;
inline constexpr std::uint64_t kMinSendBytesPerWindow = 32 * 1024;
inline constexpr int kPipelinedRequestsMax = 16;
// A refusal (a bad head, a path without a server, a request that is no upgrade) is small: it gets this long
// to leave, whatever the peer reads.
inline constexpr std::int64_t kRefusalTimeoutMs = 2'000;
inline constexpr int kRequestsPerConnection = 1000;
// Connections in all, per source network (/64) and per source address (/128): the other devices of a home
// network keep room beside one that floods.
inline constexpr std::size_t kHttpConnections = 256;
inline constexpr std::size_t kHttpConnectionsPerNetwork = 32;
inline constexpr std::size_t kHttpConnectionsPerAddress = 16;
// An open page is one WebSocket connection: the total leaves room for eight households at their full share.
inline constexpr std::size_t kWsConnections = 64;
inline constexpr std::size_t kWsConnectionsPerNetwork = 8;
inline constexpr std::size_t kWsConnectionsPerAddress = 4;
// An open WebSocket connection that has sent nothing (no message, no pong) for this long is pinged; one
// that then stays silent for the second span is closed. Browsers answer pings by themselves, so an open
// page is never dropped, however long it sits unused.
inline constexpr std::int64_t kWsQuietBeforePingMs = 20'000;
inline constexpr std::int64_t kWsPongWaitMs = 15'000;
// A trusted connection whose page has sent no message for this long is idle: at the total cap it gives way
// to a page of a lighter /64 (never to one of its own).
inline constexpr std::int64_t kWsIdleAfterMs = 60'000;
// Once the server sends its close frame, the peer's answer is waited for this long at most (also when the
// frame itself cannot leave): a refused peer that never answers holds nothing.
inline constexpr std::int64_t kWsCloseWaitMs = 1'500;
inline constexpr std::size_t kWsMessageMaxBytes = 64 * 1024;
inline constexpr std::size_t kFileChunkBytes = 256 * 1024;
// A file body (or the window of one asked for) this small is read and leaves with its head in one write
// instead of being streamed: one segment for the peer to take in, and no signal mask to set around sendfile.
inline constexpr std::size_t kFileReadWholeBytes = 64 * 1024;
// How often deadlines are checked against the clock.
inline constexpr int kSweepPeriodMs = 250;

}  // namespace server_limits
