/*
 * Tracks running jobs by id and type and carries cancel requests to them. Registering hands out an
 * id and, for a recorded type, enters it in the two running collections until the owning guard is
 * destroyed. Cancelling collects the ids of one type, marks them, then polls the same collections
 * until none of that type is left or the time limit is reached. A job learns of its mark through
 * is_task_cancelled and has to leave by itself.
 */
#include "runtime/face_task_registry.h"

#include <atomic>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runtime/lock_or_recover.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/poisonable.h"

namespace engine {
namespace {

using TaskIdSet = std::unordered_set<uint64_t>;
using TaskTypeMap = std::unordered_map<uint64_t, std::string_view>;

// The process-wide registry: one lock per collection. Two are held together only as running tasks
// first, task types second; the cancel marks are never held with another.
struct FaceTaskRegistry {
  std::atomic<uint64_t> next_task_id{1};
  Poisonable<TaskIdSet> running_tasks;
  Poisonable<TaskTypeMap> running_task_types;
  Poisonable<TaskIdSet> cancelled_tasks;
};

// Never torn down: the bridge's workers, which are not either, may still cancel or end tasks while the
// process exits.
FaceTaskRegistry& registry() {
  static NoDestructor<FaceTaskRegistry> instance;
  return instance.get();
}

constexpr std::string_view kRunningTasks = "RUNNING_FACE_TASKS";
constexpr std::string_view kRunningTaskTypes = "RUNNING_TASK_TYPES";
constexpr std::string_view kCancelledTasks = "CANCELLED_TASKS";

bool is_recorded_type(std::string_view task_type) {
  return task_type == kFaceClusteringTaskType || task_type == kOgpImportTaskType;
}

std::vector<uint64_t> running_ids_of_type(std::string_view task_type) {
  auto& tasks = registry();
  std::vector<uint64_t> ids;
  const auto running = lock_or_recover(tasks.running_tasks, kRunningTasks);
  const auto types = lock_or_recover(tasks.running_task_types, kRunningTaskTypes);
  for (const uint64_t id : *running) {
    // Registration fills the two collections under separate locks, so an id can be here before its
    // type is; it is passed over until the type is recorded.
    const auto entry = types->find(id);
    if (entry != types->end() && entry->second == task_type) ids.push_back(id);
  }
  return ids;
}

void mark_cancelled(const std::vector<uint64_t>& ids) {
  const auto cancelled = lock_or_recover(registry().cancelled_tasks, kCancelledTasks);
  for (const uint64_t id : ids) {
    cancelled->insert(id);
    log_info(kTaskRegistryLogModule, "已标记任务 #{} 为取消状态", id);
  }
}

uint64_t elapsed_millis(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
  // A clock passed in by the caller may step back; the negative difference would otherwise turn
  // into a huge unsigned number.
  if (now < start) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

class SteadyCancelWaitClock final : public CancelWaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  // sleep_for resumes after a signal for the time that is left.
  void sleep_for(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

RunningTaskGuard::~RunningTaskGuard() {
  // A moved-from guard has owns_ set to false, so the task is unregistered once, by the guard that
  // took it over.
  if (owns_) unregister_running_task(task_type_, task_id_);
}

RunningTaskGuard::RunningTaskGuard(RunningTaskGuard&& other) noexcept
    : task_type_(other.task_type_), task_id_(other.task_id_), owns_(std::exchange(other.owns_, false)) {}

RunningTaskGuard register_running_task(std::string_view task_type) {
  auto& tasks = registry();
  const uint64_t id = tasks.next_task_id.fetch_add(1);
  // An unrecorded type still uses up an id, but cancel requests cannot find it, and the guard's
  // release returns early for it.
  if (!is_recorded_type(task_type)) return RunningTaskGuard(task_type, id);
  // The lock lives in a temporary and is dropped at the end of the statement, so this lock and the
  // next are not nested.
  lock_or_recover(tasks.running_tasks, kRunningTasks)->insert(id);
  (*lock_or_recover(tasks.running_task_types, kRunningTaskTypes))[id] = task_type;
  log_info(kTaskRegistryLogModule, "任务 #{} ({}) 已启动", id, task_type);
  return RunningTaskGuard(task_type, id);
}

void unregister_running_task(std::string_view task_type, uint64_t task_id) {
  if (!is_recorded_type(task_type)) return;
  auto& tasks = registry();
  lock_or_recover(tasks.running_tasks, kRunningTasks)->erase(task_id);
  lock_or_recover(tasks.running_task_types, kRunningTaskTypes)->erase(task_id);
  // Without this the mark of a finished task would stay in the set for the rest of the process.
  lock_or_recover(tasks.cancelled_tasks, kCancelledTasks)->erase(task_id);
  log_info(kTaskRegistryLogModule, "任务 #{} ({}) 已结束", task_id, task_type);
}

bool is_task_cancelled(uint64_t task_id) {
  const auto cancelled = lock_or_recover(registry().cancelled_tasks, kCancelledTasks);
  return !cancelled->empty() && cancelled->contains(task_id);
}

CancelWaitClock& steady_cancel_wait_clock() {
  static NoDestructor<SteadyCancelWaitClock> clock;
  return clock.get();
}

uint64_t cancel_tasks_of_type(std::string_view task_type, CancelWaitClock& clock) {
  // The ids are copied out, so both running locks are free again before the cancel marks are
  // locked.
  const std::vector<uint64_t> ids = running_ids_of_type(task_type);
  if (ids.empty()) {
    log_info(kTaskRegistryLogModule, "没有正在运行的 {} 任务", task_type);
    return 0;
  }
  log_warn(kTaskRegistryLogModule, "取消 {} 个正在运行的 {} 任务", ids.size(), task_type);
  mark_cancelled(ids);
  const auto start = clock.now();
  while (true) {
    // Every task of the type counts, also one that registered after the marking.
    const size_t still_running = running_ids_of_type(task_type).size();
    if (still_running == 0) {
      const uint64_t millis = elapsed_millis(start, clock.now());
      log_info(kTaskRegistryLogModule, "{} 任务已全部退出 (耗时 {}ms)", task_type, millis);
      return millis;
    }
    const auto now = clock.now();
    // The cast cuts off to whole seconds: 2.9 s counts as 2 and the wait goes on, so it ends at
    // the first check from 3 s onwards.
    if (now > start && std::chrono::duration_cast<std::chrono::seconds>(now - start).count() > 2) {
      const uint64_t millis = elapsed_millis(start, clock.now());
      log_warn(kTaskRegistryLogModule, "等待 {} 任务退出超时，仍有 {} 个在运行", task_type, still_running);
      // The marks stay in place after a timeout, so a slow task can still see its own and leave
      // later.
      return millis;
    }
    clock.sleep_for(kCancelPollInterval);
  }
}

uint64_t cancel_all_face_tasks() { return cancel_tasks_of_type(kFaceClusteringTaskType); }

}  // namespace engine
