/*
 * Reads the leading kind byte of an engine message and either returns it or throws. For an error
 * or a panic the text is read from the same reader, just after that byte.
 */
#include "bridge_client/engine_reply.h"

#include <bridge/codec.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "bridge_client/engine_exceptions.h"

bridge::ReplyKind takeReplyKind(bridge::BridgeReader& reader, std::span<const uint8_t> message, int32_t functionId,
                                ErrorDecoding errors) {
  const auto kind = bridge::read<uint8_t>(reader);
  switch (static_cast<bridge::ReplyKind>(kind)) {
    case bridge::ReplyKind::success:
    case bridge::ReplyKind::close_stream:
      return static_cast<bridge::ReplyKind>(kind);
    case bridge::ReplyKind::error:
      if (errors == ErrorDecoding::none) {
        // The dump covers the whole message, kind byte included: bytes 1 and 10 read "01 0a".
        throw ErrorReplyWithoutDecoderError(functionId, fmt::format("{:02x}", fmt::join(message, " ")));
      }
      throw EngineCallException(bridge::read<std::string>(reader));
    case bridge::ReplyKind::panic:
      throw EnginePanicException(bridge::read<std::string>(reader));
  }
  // Reached by a byte that matches no case.
  throw UnsupportedMessageError(kind);
}
