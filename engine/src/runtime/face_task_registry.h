// The registry of running face jobs and their cancel marks.
//
// A job registers under a fresh id and a task type, polls `is_task_cancelled` between its steps and
// unregisters when its guard goes. A cancel request names a type: it marks every running task of that
// type and waits, for about three seconds at most, until they have all unregistered. The registry only
// marks; it never stops a thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace engine {

// The only two types that are recorded; any other text still gets an id but is not tracked.
inline constexpr std::string_view kFaceClusteringTaskType = "face_clustering";
inline constexpr std::string_view kOgpImportTaskType = "ogp_import";

// Held by a job for its whole run; releasing it (on every way out) unregisters the task.
class RunningTaskGuard {
 public:
  RunningTaskGuard(std::string_view task_type, uint64_t task_id) : task_type_(task_type), task_id_(task_id) {}
  ~RunningTaskGuard();
  RunningTaskGuard(RunningTaskGuard&& other) noexcept;
  RunningTaskGuard& operator=(RunningTaskGuard&&) = delete;
  RunningTaskGuard(const RunningTaskGuard&) = delete;
  RunningTaskGuard& operator=(const RunningTaskGuard&) = delete;

  uint64_t task_id() const { return task_id_; }
  std::string_view task_type() const { return task_type_; }

 private:
  std::string_view task_type_;
  uint64_t task_id_;
  bool owns_ = true;
};

// `task_type` must outlive the task (a literal). Never fails; the first id of a process is 1.
RunningTaskGuard register_running_task(std::string_view task_type);
// What the guard's release does; removing an id that is absent is not an error.
void unregister_running_task(std::string_view task_type, uint64_t task_id);

bool is_task_cancelled(uint64_t task_id);

// The clock and the pause of a cancel request's wait; tests pass their own so no test sleeps.
class CancelWaitClock {
 public:
  virtual ~CancelWaitClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds pause) = 0;
};
CancelWaitClock& steady_cancel_wait_clock();

inline constexpr std::chrono::milliseconds kCancelPollInterval{50};

// Marks every running task of the type and waits until none of that type runs (or whole seconds of the
// wait exceed 2). Result: the milliseconds waited, 0 when no task of the type was running.
uint64_t cancel_tasks_of_type(std::string_view task_type, CancelWaitClock& clock = steady_cancel_wait_clock());

// Bridge function cancelAllFaceTasks: cancels the "face_clustering" tasks; the milliseconds waited.
uint64_t cancel_all_face_tasks();

}  // namespace engine
