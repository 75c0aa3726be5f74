// The engine's table of Array2F32 arrays that the app holds by id.
//
// Each entry counts the app's references. A handle written into a reply creates an entry; a handle read
// from arguments moves one reference into the engine (the job then holds the array itself); the app's
// retain and release exports add and drop references.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

#include "bridge/array2f32.h"

namespace engine {

// A misuse of the table: an unknown id, or an id handed out again while still present.
class HandleTableFault : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class HandleTable final : public bridge::Array2F32Exchange {
 public:
  // After handing out an id this large the counter starts again at 1.
  static constexpr uint64_t kWrapAfterId = 0x7FFFFFD0;

  // A new entry with one reference. Ids are not searched for a free one: landing on an id that is still
  // present is a fault.
  uint64_t create(std::shared_ptr<const bridge::Array2F32> array);
  // Moves one reference out of the table; the entry goes at zero.
  std::shared_ptr<const bridge::Array2F32> take(uint64_t id);
  // Both return false for an id that is not in the table.
  bool retain(uint64_t id);
  bool release(uint64_t id);

  // The references the app holds on `id`, 0 when it is not in the table.
  int32_t references(uint64_t id) const;
  // Places the id counter where a long-running process would find it after handing out many ids.
  void restart_ids_at(uint64_t next_id);

  uint64_t send(const bridge::Array2F32Handle& handle) override;
  bridge::Array2F32Handle receive(uint64_t id) override;

 private:
  struct Entry {
    int32_t references;
    std::shared_ptr<const bridge::Array2F32> array;
  };

  mutable std::shared_mutex mutex_;
  std::unordered_map<uint64_t, Entry> entries_;
  uint64_t next_id_ = 1;
};

// The table of this process, created on first use.
HandleTable& process_handle_table();

}  // namespace engine
