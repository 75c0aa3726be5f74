/*
 * Holds two process-wide engine lists, each with its own mutex and counter. Readers get a copy of
 * the handles and run without the lock, so a replaced engine lives until its last user is done.
 * Where both mutexes are held, the mobile one is taken first; keep that order, or two threads
 * could deadlock.
 */
#include "text_recognition/ocr_lanes.h"

#include <atomic>
#include <mutex>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

struct LaneList {
  std::mutex mutex;
  std::optional<OcrEnginePool> engines;
  std::atomic<uint64_t> counter{0};
};

// OCR_SERVER_LANES
LaneList& server_lanes() {
  static NoDestructor<LaneList> lanes;
  return lanes.get();
}

// OCR_MOBILE_LANES
LaneList& mobile_lanes() {
  static NoDestructor<LaneList> lanes;
  return lanes.get();
}

std::optional<OcrEnginePool> copy_list(LaneList& lanes) {
  std::lock_guard lock(lanes.mutex);
  return lanes.engines;
}

void replace_list(LaneList& lanes, std::optional<OcrEnginePool> engines) {
  std::optional<OcrEnginePool> dropped;
  {
    std::lock_guard lock(lanes.mutex);
    dropped = std::exchange(lanes.engines, std::move(engines));
  }
  // The old engines go outside the lock: the last handle frees their sessions.
}

}  // namespace

std::optional<OcrEnginePool> ocr_engine_guard(bool fast) {
  if (!fast) return copy_list(server_lanes());
  LaneList& mobile = mobile_lanes();
  std::lock_guard lock(mobile.mutex);
  // An empty mobile list is returned as it is, which sends the photo to the fall-back and not to
  // the server lane.
  if (mobile.engines) return mobile.engines;
  return copy_list(server_lanes());
}

// Fast photos that borrow the server list still advance the mobile counter.
uint64_t next_lane_counter(bool fast) {
  return (fast ? mobile_lanes() : server_lanes()).counter.fetch_add(1, std::memory_order_relaxed);
}

void install_ocr_lanes(std::optional<OcrEnginePool> server, std::optional<OcrEnginePool> mobile) {
  replace_list(server_lanes(), std::move(server));
  replace_list(mobile_lanes(), std::move(mobile));
}

bool ocr_server_lanes_present() {
  LaneList& server = server_lanes();
  std::lock_guard lock(server.mutex);
  return server.engines.has_value();
}

void clear_ocr_lanes() {
  install_ocr_lanes(std::nullopt, std::nullopt);
  server_lanes().counter.store(0, std::memory_order_relaxed);
  mobile_lanes().counter.store(0, std::memory_order_relaxed);
}

}  // namespace engine
