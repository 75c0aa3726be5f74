/*
 * Exercises the registry of running tasks and the cancel call that marks tasks of one type and
 * then waits for them to end. A task lasts as long as its guard, so the tests end one by resetting
 * the optional that holds it. The wait runs on a stepped clock whose pauses call back into the
 * test, which makes waiting times exact and lets tasks start or end at a chosen pause. The
 * registry is shared by all tests here, so ids are compared with each other and not with fixed
 * numbers.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/face_task_registry.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// Virtual time: each pause moves the clock on and runs the test's step for that pause.
class SteppedClock final : public CancelWaitClock {
 public:
  explicit SteppedClock(std::function<void(int)> on_pause = {}) : on_pause_(std::move(on_pause)) {}
  std::chrono::steady_clock::time_point now() override { return now_; }
  // Returns without really sleeping. The clock has already moved on when the step runs, and the
  // step runs on the cancelling thread with pauses numbered from 1.
  void sleep_for(std::chrono::milliseconds pause) override {
    ++pauses_;
    now_ += pause;
    if (on_pause_) on_pause_(pauses_);
  }
  int pauses() const { return pauses_; }

 private:
  std::chrono::steady_clock::time_point now_{std::chrono::seconds(100)};
  std::function<void(int)> on_pause_;
  int pauses_ = 0;
};

TEST(FaceTaskRegistry, IdsAreFreshAndOnlyTheTwoTypesAreRecorded) {
  testing::LogCapture log;
  const auto first = register_running_task(kFaceClusteringTaskType);
  const auto other = register_running_task("scene_split");
  const auto import = register_running_task(kOgpImportTaskType);
  // Types that are not recorded still use up an id.
  EXPECT_EQ(other.task_id(), first.task_id() + 1);
  EXPECT_EQ(import.task_id(), first.task_id() + 2);
  EXPECT_EQ(log.lines_containing(fmt::format("任务 #{} (face_clustering) 已启动", first.task_id())).size(), 1u);
  // The space after the number keeps a search for task 1 from matching task 12.
  EXPECT_TRUE(log.lines_containing(fmt::format("任务 #{} ", other.task_id())).empty());
}

TEST(FaceTaskRegistry, CancelWithNothingRunningReturnsZeroWithoutPausing) {
  testing::LogCapture log;
  SteppedClock clock;
  EXPECT_EQ(cancel_tasks_of_type(kFaceClusteringTaskType, clock), 0u);
  EXPECT_EQ(clock.pauses(), 0);
  EXPECT_EQ(log.lines_containing("没有正在运行的 face_clustering 任务").size(), 1u);
}

TEST(FaceTaskRegistry, CancelMarksOnlyTheTypeAndWaitsUntilItsTasksEnd) {
  testing::LogCapture log;
  std::optional<RunningTaskGuard> face = register_running_task(kFaceClusteringTaskType);
  const auto import = register_running_task(kOgpImportTaskType);
  const uint64_t face_id = face->task_id();
  // The job notices its mark during the second pause and ends.
  SteppedClock clock([&](int pause) {
    // The marks are set before the first pause, so a job can see its mark from the start of the
    // wait.
    EXPECT_TRUE(is_task_cancelled(face_id));
    if (pause == 2) face.reset();
  });
  // The result is the time waited in milliseconds: two pauses of 50.
  EXPECT_EQ(cancel_tasks_of_type(kFaceClusteringTaskType, clock), 100u);
  EXPECT_FALSE(is_task_cancelled(import.task_id()));
  EXPECT_FALSE(is_task_cancelled(face_id)) << "the mark goes with the task";
  EXPECT_EQ(log.lines_containing(fmt::format("已标记任务 #{} 为取消状态", face_id)).size(), 1u);
  EXPECT_EQ(log.lines_containing("face_clustering 任务已全部退出 (耗时 100ms)").size(), 1u);
}

TEST(FaceTaskRegistry, AJobThatNeverPollsTimesOutAfterThreeSeconds) {
  testing::LogCapture log;
  const auto stubborn = register_running_task(kOgpImportTaskType);
  SteppedClock clock;
  EXPECT_EQ(cancel_tasks_of_type(kOgpImportTaskType, clock), 3000u);
  // 60 pauses × 50 ms reach the limit of 3000 ms, after which the call gives up and returns
  // although the task still runs.
  EXPECT_EQ(clock.pauses(), 60);
  EXPECT_TRUE(is_task_cancelled(stubborn.task_id())) << "the mark stays while the task runs";
  EXPECT_EQ(log.lines_containing("等待 ogp_import 任务退出超时，仍有 1 个在运行").size(), 1u);
}

TEST(FaceTaskRegistry, ATaskRegisteredDuringTheWaitIsCountedButNotMarked) {
  std::optional<RunningTaskGuard> first = register_running_task(kFaceClusteringTaskType);
  std::optional<RunningTaskGuard> late;
  SteppedClock clock([&](int pause) {
    if (pause == 1) {
      // Marking is over by the first pause, so this task keeps running unmarked, yet the wait goes
      // on for it.
      late.emplace(register_running_task(kFaceClusteringTaskType));
      first.reset();
    }
    if (pause == 3) {
      EXPECT_FALSE(is_task_cancelled(late->task_id()));
      late.reset();
    }
  });
  // The first task ends in pause 1 and the late one in pause 3, so the wait is 3 × 50 ms; counting
  // only the marked task would give 50.
  EXPECT_EQ(cancel_tasks_of_type(kFaceClusteringTaskType, clock), 150u);
}

TEST(FaceTaskRegistry, TwoCancelRequestsAtOnceBothMarkTheSameTask) {
  testing::LogCapture log;
  std::optional<RunningTaskGuard> task = register_running_task(kFaceClusteringTaskType);
  const uint64_t id = task->task_id();
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  // Each request pauses until both have marked; then the task ends.
  auto pause_until_both_marked = [&](int) {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return waiting >= 2; });
  };
  SteppedClock first_clock(pause_until_both_marked);
  SteppedClock second_clock(pause_until_both_marked);
  std::jthread second([&] { cancel_tasks_of_type(kFaceClusteringTaskType, second_clock); });
  // Ends the task from a third thread, since both requests may still be inside their waits.
  std::jthread ender([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting >= 2; });
    task.reset();
  });
  cancel_tasks_of_type(kFaceClusteringTaskType, first_clock);
  second.join();
  // One line for each request: the second marks and logs the task again even though it is already
  // marked.
  EXPECT_EQ(log.lines_containing(fmt::format("已标记任务 #{} 为取消状态", id)).size(), 2u);
}

}  // namespace
}  // namespace engine
