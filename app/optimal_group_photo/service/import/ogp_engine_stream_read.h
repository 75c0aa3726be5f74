// Reads an engine stream to its end, handing each item to a handler that may stop it.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "bridge_client/engine_stream.h"

// True at the stream's end; false when the handler returned false, after cancelling the stream. Throws the
// stream's failure.
template <class Item>
QCoro::Task<bool> ogpReadEngineStream(EngineStream<Item> stream, std::function<bool(const Item&)> onItem) {
  while (true) {
    auto reading = stream.next();
    std::optional<Item> item = co_await reading;
    if (!item) co_return true;
    if (!onItem(*item)) {
      stream.cancel();
      co_return false;
    }
  }
}
