/*
 * Implements the codec of RetouchValueRun by passing the record to the shared functions that
 * write, read and measure a record's fields.
 */
#include "bridge/records/retouch.h"

namespace bridge {

void Codec<RetouchValueRun>::write(BridgeWriter& w, const RetouchValueRun& run) { write_record_fields(w, run); }

RetouchValueRun Codec<RetouchValueRun>::read(BridgeReader& r) { return read_record_fields<RetouchValueRun>(r); }

size_t Codec<RetouchValueRun>::size(const RetouchValueRun& run, Direction direction) {
  return record_fields_size(run, direction);
}

}  // namespace bridge
