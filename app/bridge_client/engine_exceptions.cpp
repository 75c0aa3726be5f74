/*
 * Builds the texts of bridge client failures and keeps the parts that callers can read back, such
 * as the engine's message or the action number.
 */
#include "bridge_client/engine_exceptions.h"

#include <fmt/format.h>

// The base is initialised first, so the text is formatted before message is moved: "boom" gives
// EngineCallException(boom) from what() and boom from message().
EngineReplyException::EngineReplyException(const char* className, std::string message)
    : std::runtime_error(fmt::format("{}({})", className, message)), _message(std::move(message)) {}

EngineCallException::EngineCallException(std::string message)
    : EngineReplyException("EngineCallException", std::move(message)) {}

EnginePanicException::EnginePanicException(std::string message)
    : EngineReplyException("EnginePanicException", std::move(message)) {}

DisposedHandleError::DisposedHandleError()
    : std::runtime_error("the Array2F32 handle was already disposed: it was given to the engine before") {}

UnsupportedMessageError::UnsupportedMessageError(int action)
    : std::runtime_error(fmt::format("Unsupported message (action={})", action)), _action(action) {}

// The function id and hex bytes are kept only in the text.
ErrorReplyWithoutDecoderError::ErrorReplyWithoutDecoderError(int functionId, const std::string& rawReplyHex)
    : std::runtime_error(fmt::format("an error reply arrived for bridge function {}, which has no error decoder; "
                                     "raw reply bytes: {}",
                                     functionId, rawReplyHex)) {}
