// Hands finished messages to the app through the post function it stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/bridge_writer.h"
#include "bridge/engine_exports.h"

namespace engine {

// What a message is decides what a failed post logs.
enum class MessageRole { reply, progress_item, close_stream };

// nullptr: no post function; every message is dropped. Returns once no post is inside the function stored
// before; never call it from inside a post function.
void store_post_function(engine_post_fn post);
// From now on every message is accepted and released unread (the app has shut down). Returns once no post
// is inside the app's post function any more.
void discard_all_messages();

// Hands the writer's bytes over without copying; the writer is empty afterwards. When the post function
// is missing or refuses the message (the app has closed the port), its bytes are released here and the
// answer is false.
bool post_message(int64_t port, bridge::BridgeWriter& message, MessageRole role);

void post_error_reply(int64_t port, std::string_view text);
void post_panic_reply(int64_t port, std::string_view text);
void post_close_stream(int64_t port);

}  // namespace engine
