// Reads an engine stream to its end, for tests that check every item it carried.
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "bridge_client/engine_stream.h"

namespace test_support {

template <class Item>
QCoro::Task<std::vector<Item>> readToEnd(EngineStream<Item> stream) {
  std::vector<Item> items;
  while (std::optional<Item> item = co_await stream.next()) items.push_back(*item);
  co_return items;
}

}  // namespace test_support
