/*
 * Holds the reader's two failure paths, a handle met without a handle table and a read past the
 * end, both raised as BridgeReadError.
 */
#include "bridge/bridge_reader.h"

#include <fmt/format.h>

namespace bridge {

Array2F32Exchange& BridgeReader::handles() const {
  if (handles_ == nullptr) throw BridgeReadError("the message carries an Array2F32 handle but no handle table was given");
  return *handles_;
}

void BridgeReader::fail_unexpected_end(size_t wanted) const {
  throw BridgeReadError(
      fmt::format("unexpected end of data (failed to fill whole buffer): {} bytes wanted at offset {}, {} left", wanted,
                  position_, remaining()));
}

}  // namespace bridge
