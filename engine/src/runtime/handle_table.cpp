/*
 * Keeps shared arrays under numeric ids with a reference count for each. send() creates an entry
 * for a handle's array, and receive() takes the array back out while giving up one reference.
 * Lookups share the mutex; changes to the entries or the id counter hold it alone.
 */
#include "runtime/handle_table.h"

#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

[[noreturn]] void fail_unknown(uint64_t id) {
  throw HandleTableFault(fmt::format("Array2F32 handle {} is not in the handle table", id));
}

}  // namespace

uint64_t HandleTable::create(std::shared_ptr<const bridge::Array2F32> array) {
  std::unique_lock lock(mutex_);
  const uint64_t id = next_id_;
  // After 0x7FFFFFD0 the next id is 1, so wrapping does not produce 0.
  next_id_ = id >= kWrapAfterId ? 1 : id + 1;
  // An entry already under this id is left untouched. The counter has moved on by then, so a later
  // create tries the following id.
  const auto [it, inserted] = entries_.try_emplace(id, Entry{1, std::move(array)});
  if (!inserted) throw HandleTableFault(fmt::format("Array2F32 handle id {} is handed out while still in use", id));
  return id;
}

std::shared_ptr<const bridge::Array2F32> HandleTable::take(uint64_t id) {
  std::shared_ptr<const bridge::Array2F32> array;
  {
    // This lock must end with the block: release() locks the same mutex exclusively and would
    // otherwise deadlock on this thread.
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) fail_unknown(id);
    // The copy keeps the array alive even when the release below removes the entry.
    array = it->second.array;
  }
  if (!release(id)) fail_unknown(id);  // released by the app in between
  return array;
}

bool HandleTable::retain(uint64_t id) {
  std::unique_lock lock(mutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  ++it->second.references;
  return true;
}

bool HandleTable::release(uint64_t id) {
  // Declared before the lock so that the array, if this was its last owner, is freed after unlocking.
  std::shared_ptr<const bridge::Array2F32> dropped;
  std::unique_lock lock(mutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  if (--it->second.references <= 0) {
    dropped = std::move(it->second.array);
    entries_.erase(it);
  }
  return true;
}

int32_t HandleTable::references(uint64_t id) const {
  std::shared_lock lock(mutex_);
  const auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second.references;
}

void HandleTable::restart_ids_at(uint64_t next_id) {
  std::unique_lock lock(mutex_);
  next_id_ = next_id;
}

uint64_t HandleTable::send(const bridge::Array2F32Handle& handle) {
  if (handle.array() == nullptr) throw HandleTableFault("an Array2F32 handle without an array cannot be sent");
  return create(handle.array());
}

bridge::Array2F32Handle HandleTable::receive(uint64_t id) { return bridge::Array2F32Handle(take(id)); }

HandleTable& process_handle_table() {
  static NoDestructor<HandleTable> table;
  return table.get();
}

}  // namespace engine
