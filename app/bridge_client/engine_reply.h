// Reading the first byte of what the engine posts: a call's reply or a stream's message.
#pragma once

#include <bridge/bridge_reader.h>
#include <bridge/reply_kind.h>

#include <cstdint>
#include <span>

#include "app_export.h"

// How an error reply is read: as its text, or, for functions whose engine side cannot fail, not at all.
enum class ErrorDecoding { text, none };

// Takes the first byte of `message` from `reader` (which reads `message`). Success and close come back
// with the reader after that byte; an error throws EngineCallException (or ErrorReplyWithoutDecoderError
// with the raw bytes), a fault EnginePanicException, any other byte UnsupportedMessageError.
APP_EXPORT bridge::ReplyKind takeReplyKind(bridge::BridgeReader& reader, std::span<const uint8_t> message,
                                           int32_t functionId, ErrorDecoding errors);
