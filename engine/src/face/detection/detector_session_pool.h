// A small pool of single-thread face detector sessions, through which independent detector runs of one photo
// (the second look at each face) go side by side. One 6-thread session gains little over one thread on these
// inputs, while single-thread sessions on the same cores add up; each session's runs still wait for each other
// in its slot, so a session is never used by two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "models/lazy_session_pool.h"
#include "models/registry/model_records.h"
#include "models/single_thread_sessions.h"

namespace engine {

using DetectorSessionPool = SingleThreadSessions;

// What one single-thread detector session holds resident once it has run, rounded up: its arena is kept between
// runs (measured 67-73 MiB on the public detector; 16-21 MiB when each run gave it back, though a running
// session touched as much again). A session of the detector's pooled form holds as much: its square look runs in
// the same arena.
inline constexpr uint64_t kPooledDetectorSessionBytes = uint64_t{80} * 1'048'576;

// At most this many sessions: a small pool, each session a thread of its own.
inline constexpr uint32_t kMaxPooledDetectorSessions = 8;

// The sessions a pool would like: one for each physical core this process may run on, at most
// kMaxPooledDetectorSessions.
uint32_t wanted_detector_sessions();

// The sessions a pool opens: `wanted`, while together they take at most a quarter of a memory guard of
// `guard_capacity` bytes; none when fewer than two fit, since one session gives nothing over the loaded detector.
uint32_t detector_pool_size(uint64_t guard_capacity, uint32_t wanted);

// The file beside the face detector's that holds its pooled form: the detector, and its square look for the
// second looks (face_detection.h: DetectorLook), in one graph whose runs share one arena.
inline constexpr std::string_view kPooledFaceDetectorFile = "face_detection_pooled.onnx";

// `count` single-thread sessions of the loaded face detector's pooled form when its file (or bundle entry) is
// beside the detector's, else of the detector's recorded file, opened side by side; fewer (possibly none) when it
// has no file or a session cannot be opened (logged under `log_module`).
DetectorSessionPool open_detector_session_pool(uint32_t count, std::string_view log_module);

// A pool opened by `open` when it is first asked for, so that a job with no photo to look at twice opens
// nothing.
using LazyDetectorSessionPool = LazySessionPool<DetectorSessionPool>;

// Runs `work(i, session)` for every i below `count`, on one thread per pool session at most: thread t takes
// i = t, t + threads, … through session t, so each session serves one thread (the caller's own thread when
// that is the only one). Returns when all are done;
// the first fault escaping `work` is rethrown then. The pool must hold a session when `count` is not 0.
void run_on_detector_pool(const DetectorSessionPool& pool, size_t count,
                          const std::function<void(size_t, const SlotModel&)>& work);

// run_on_detector_pool on `pool`, or, when it is empty, every i in turn on `fallback` on the caller's thread.
void run_on_pool_or(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count,
                    const std::function<void(size_t, const SlotModel&)>& work);

}  // namespace engine
