// The import batch with a fake per-photo work: results in input order, the stored output and its take,
// cancellation between photos, a photo whose work throws, warm-ups, and the batch's sizing figures.
#include "optimal_group_photo/import_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "face/detection/detector_session_pool.h"
#include "optimal_group_photo/import_batch_sizing.h"
#include "optimal_group_photo/import_test_support.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine::testing {
namespace {

constexpr uint64_t MiB = 1'048'576;

std::vector<bridge::OgpImportPipelineImageInput> photos(size_t n) {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (size_t i = 0; i < n; ++i) {
    inputs.push_back(import_input(fmt::format("/photos/{}.NEF", i), fmt::format("/work/{}.jpg", i)));
  }
  return inputs;
}

// A completed photo: one face per photo index, its final item posted.
ImportPhotoResult completed_photo(const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
  poster.final("completed", "已完成");
  ImportPhotoResult result{{}, eye_output_for_path(import_display_path(request.input))};
  result.first.image_path = import_display_path(request.input);
  result.first.width = 4;
  result.second.closed_per_face = {true};
  return result;
}

class ImportBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)last_ogp_import_result().take(); }
  void TearDown() override { (void)last_ogp_import_result().take(); }

  // Fakes all round; `photo` is called from the pool's threads.
  ImportBatchSteps fake_steps(uint32_t pool_threads, ImportPhotoFn photo = completed_photo) {
    return ImportBatchSteps{.import_photo = std::move(photo),
                            .warm_up_face_models = [this] { ++face_warmups; },
                            .warm_up_eye_models = [this] { ++eye_warmups; },
                            .read_budget =
                                [pool_threads] {
                                  return PreprocessBudget{.budget = 8ull << 30, .workers = pool_threads};
                                },
                            .online_cpus = [] { return 8u; },
                            .open_second_detector = {},
                            .open_window_sessions = {},
                            .window_sessions_wanted = 0,
                            .open_face_lanes = {},
                            .face_lanes_wanted = 0};
  }

  std::expected<void, EngineError> run(std::vector<bridge::OgpImportPipelineImageInput> inputs,
                                       const ImportBatchSteps& steps, bool check_eyes = true) {
    return run_ogp_import_batch(
        ImportBatchRequest{.inputs = std::move(inputs), .eye_threshold = 0.9f, .check_eyes = check_eyes,
                           .quality_threshold = 0.4f},
        log.sink(), steps);
  }

  bridge::OgpImportPipelineBatchOutput take() {
    auto output = last_ogp_import_result().take();
    EXPECT_TRUE(output.has_value()) << output.error().message;
    return output.value_or(bridge::OgpImportPipelineBatchOutput{});
  }

  size_t items_of(std::string_view state) const {
    size_t count = 0;
    for (const auto& item : log.items()) count += item.state == state ? 1 : 0;
    return count;
  }

  ImportItemLog log;
  std::atomic<int> face_warmups{0};
  std::atomic<int> eye_warmups{0};
};

TEST_F(ImportBatchTest, AnEmptyBatchStoresTwoEmptyListsAndPostsNothing) {
  ASSERT_TRUE(run({}, fake_steps(4)));
  EXPECT_TRUE(log.items().empty());
  EXPECT_EQ(face_warmups.load(), 0);
  EXPECT_EQ(eye_warmups.load(), 0);
  EXPECT_EQ(take(), bridge::OgpImportPipelineBatchOutput{});
  const auto second = last_ogp_import_result().take();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "无 OGP 导入流水线结果");
}

TEST_F(ImportBatchTest, ResultsFollowTheInputOrderWhateverOrderThePhotosEndIn) {
  constexpr size_t n = 6;
  std::mutex mutex;
  std::condition_variable changed;
  size_t others_done = 0;
  // Photo 0 ends last: it waits until every other photo has ended.
  auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    if (request.input.path == "/photos/0.NEF") {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return others_done == n - 1; });
      return completed_photo(request, poster);
    }
    auto result = completed_photo(request, poster);
    {
      std::lock_guard lock(mutex);
      ++others_done;
    }
    changed.notify_all();
    return result;
  };
  ASSERT_TRUE(run(photos(n), fake_steps(3, photo)));
  const auto output = take();
  ASSERT_EQ(output.image_results.size(), n);
  ASSERT_EQ(output.eye_results.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(output.image_results[i].image_path, fmt::format("/work/{}.jpg", i));
    EXPECT_EQ(output.eye_results[i].image_path, fmt::format("/work/{}.jpg", i));
    EXPECT_EQ(output.eye_results[i].closed_per_face, std::vector<bool>{true});
  }
  // One "queued" and one final item per photo, on the source path; finished counts 1 to n.
  std::map<std::string, int> queued;
  std::vector<uint32_t> finished;
  for (const auto& item : log.items()) {
    EXPECT_EQ(item.total, n);
    if (item.state == "queued") {
      ++queued[item.image_path];
      EXPECT_EQ(item.label, "排队等待");
      EXPECT_EQ(item.progress, 0.0);
    }
    if (item.state == "completed") finished.push_back(item.finished);
    if (item.state == "completed" && item.image_path == "/photos/0.NEF") {
      EXPECT_EQ(item.finished, n);
    }
  }
  EXPECT_EQ(queued.size(), n);
  for (const auto& [path, count] : queued) EXPECT_EQ(count, 1) << path;
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(finished, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ImportBatchTest, EachPhotoGetsTheBatchSettingsAndTask) {
  std::mutex mutex;
  std::vector<ImportPhotoRequest> requests;
  auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    return completed_photo(request, poster);
  };
  ASSERT_TRUE(run_ogp_import_batch(
      ImportBatchRequest{.inputs = photos(3), .eye_threshold = 0.7f, .check_eyes = false, .quality_threshold = 0.28f},
      log.sink(), fake_steps(2, photo)));
  ASSERT_EQ(requests.size(), 3u);
  std::set<size_t> turns;
  for (const auto& request : requests) {
    // Each photo's detector runs start at its place in the batch.
    EXPECT_EQ(fmt::format("/work/{}.jpg", request.session_turn), import_display_path(request.input));
    turns.insert(request.session_turn);
    EXPECT_FLOAT_EQ(request.eye_threshold, 0.7f);
    EXPECT_FLOAT_EQ(request.quality_threshold, 0.28f);
    EXPECT_FALSE(request.check_eyes);
    EXPECT_DOUBLE_EQ(request.range.det_start, 0.1);
    EXPECT_NE(request.task_id, 0u);
    EXPECT_EQ(request.task_id, requests[0].task_id);
  }
  // The task is gone once the batch has returned.
  EXPECT_FALSE(is_task_cancelled(requests[0].task_id));
  EXPECT_EQ(turns, (std::set<size_t>{0, 1, 2}));
}

TEST_F(ImportBatchTest, APhotoWhoseWorkThrowsFailsBesideThePhotosThatComplete) {
  LogCapture capture;
  auto photo = [](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    if (request.input.path == "/photos/1.NEF") throw std::runtime_error("坏了");
    return completed_photo(request, poster);
  };
  ASSERT_TRUE(run(photos(3), fake_steps(2, photo)));
  const auto output = take();
  ASSERT_EQ(output.image_results.size(), 3u);
  EXPECT_FALSE(output.image_results[0].error);
  EXPECT_EQ(output.image_results[1].error, "处理异常: 坏了");
  EXPECT_EQ(output.image_results[1].image_path, "/work/1.jpg");
  EXPECT_EQ(output.eye_results[1], eye_output_for_path("/work/1.jpg"));
  EXPECT_FALSE(output.image_results[2].error);
  EXPECT_EQ(capture.lines_containing("[ogp 导入] 处理图片异常，已跳过: /work/1.jpg | 坏了").size(), 1u);
}

// As the face pipeline does, each photo hands a job to a shared TBB pool and waits for it, once every worker
// holds a photo. The workers all run at once, and leave TBB's threads free for that pool, however many
// workers there are.
TEST_F(ImportBatchTest, PhotosThatWaitForJobsOnATbbPoolCompleteWithMoreWorkersThanProcessors) {
  const uint32_t workers = std::max(1u, std::thread::hardware_concurrency()) + 1;
  tbb::task_arena shared_pool(2, 0);
  std::latch all_photos_started(workers);
  auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    all_photos_started.arrive_and_wait();
    std::promise<void> job_ran;
    shared_pool.enqueue([&job_ran] { job_ran.set_value(); });
    job_ran.get_future().wait();
    return completed_photo(request, poster);
  };
  ASSERT_TRUE(run(photos(workers), fake_steps(workers, photo)));
  EXPECT_EQ(items_of("completed"), workers);
}

TEST_F(ImportBatchTest, ACancelMidBatchFinishesTheRestAsCancelledWithoutQueuedItems) {
  LogCapture capture;
  constexpr size_t n = 5;
  // One worker: the photos go in order, and the second one cancels the batch.
  auto photo = [](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    if (request.input.path == "/photos/1.NEF") cancel_imports_without_waiting();
    return completed_photo(request, poster);
  };
  ASSERT_TRUE(run(photos(n), fake_steps(1, photo)));
  const auto output = take();
  ASSERT_EQ(output.image_results.size(), n);
  ASSERT_EQ(output.eye_results.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(output.image_results[i].error, i < 2 ? std::nullopt : std::optional<std::string>("任务已取消")) << i;
    EXPECT_EQ(output.image_results[i].image_path, fmt::format("/work/{}.jpg", i));
  }
  EXPECT_EQ(items_of("queued"), 2u);
  EXPECT_EQ(items_of("completed"), 2u);
  EXPECT_EQ(log.items().size(), 4u);
  const auto lines = capture.lines_containing("[ogp 导入][perf] 批量完成 images=5 wall=");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("workers=1 decode_budget_mb=8192 cancel=true"), std::string::npos) << lines[0];
}

TEST_F(ImportBatchTest, AFinishedBatchLogsNoCancel) {
  LogCapture capture;
  ASSERT_TRUE(run(photos(2), fake_steps(4)));
  const auto lines = capture.lines_containing("[ogp 导入][perf] 批量完成 images=2 wall=");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("workers=4 decode_budget_mb=8192 cancel=false"), std::string::npos) << lines[0];
}

TEST_F(ImportBatchTest, WarmupsFollowTheEyeCheck) {
  const struct {
    size_t photos;
    bool check_eyes;
    int face;
    int eye;
  } cases[] = {{2, false, 1, 0}, {2, true, 1, 1}, {0, true, 0, 0}};
  for (const auto& c : cases) {
    face_warmups = 0;
    eye_warmups = 0;
    ASSERT_TRUE(run(photos(c.photos), fake_steps(2), c.check_eyes));
    EXPECT_EQ(face_warmups.load(), c.face) << c.photos << c.check_eyes;
    EXPECT_EQ(eye_warmups.load(), c.eye) << c.photos << c.check_eyes;
  }
}

TEST_F(ImportBatchTest, ANewBatchReplacesAnUntakenOutput) {
  ASSERT_TRUE(run(photos(3), fake_steps(2)));
  ASSERT_TRUE(run(photos(1), fake_steps(2)));
  EXPECT_EQ(take().image_results.size(), 1u);
}

TEST_F(ImportBatchTest, TwoBatchesStartedTogetherRunOneAfterTheOther) {
  std::atomic<int> running{0};
  std::atomic<int> most_running{0};
  std::atomic<bool> second_started{false};
  auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
    const int now = ++running;
    int seen = most_running.load();
    while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
    }
    // The first batch's photo holds until the second batch has been called.
    while (!second_started.load()) std::this_thread::yield();
    --running;
    return completed_photo(request, poster);
  };
  const ImportBatchSteps steps = fake_steps(1, photo);
  std::thread first([&] { EXPECT_TRUE(run(photos(2), steps)); });
  std::thread second([&] {
    second_started = true;
    EXPECT_TRUE(run(photos(3), steps));
  });
  first.join();
  second.join();
  EXPECT_EQ(most_running.load(), 1);
  EXPECT_EQ(items_of("completed"), 5u);
}

TEST_F(ImportBatchTest, APoisonedGuardOrSlotIsReported) {
  auto poison = [](auto& cell) {
    try {
      auto held = cell.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  };
  poison(ogp_import_batch_guard());
  const auto guarded = run(photos(1), fake_steps(1));
  ogp_import_batch_guard().clear_poison();
  ASSERT_FALSE(guarded);
  EXPECT_EQ(guarded.error().message, "ogp import pipeline guard: poisoned lock: another task failed inside");
  EXPECT_TRUE(log.items().empty());

  poison(last_ogp_import_result().cell());
  const auto taken = last_ogp_import_result().take();
  const auto stored = run(photos(1), fake_steps(1));
  last_ogp_import_result().cell().clear_poison();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message, "ogp import pipeline lock: poisoned lock: another task failed inside");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().message, "ogp import pipeline lock: poisoned lock: another task failed inside");
}

// The workers of a batch take the loaded detector and a second session in turn, each keeping its own, when the
// batch has photos for two workers and its memory guard holds the session beside the largest photo. Which worker
// takes which photo is the scheduler's choice, so where every worker can hold a photo at once the first photos
// wait until each worker holds one: then every worker is seen with its session.
TEST_F(ImportBatchTest, WorkersTakeASecondDetectorSessionInTurnWhenTheMemoryGuardHoldsIt) {
  const auto second = std::make_shared<SlotModel>();
  const struct {
    const char* name;
    size_t photos;
    uint32_t threads;
    uint64_t budget;
    uint32_t width;  // of every photo, 1000 px high
    bool opened;
    bool all_at_once;  // the guard admits a photo for every worker at once
  } cases[] = {
      {"room for the session", 8, 4, 4096 * MiB, 6000, true, true},
      {"one photo: one worker", 1, 4, 4096 * MiB, 6000, false, false},
      {"one pool thread: one worker", 8, 1, 4096 * MiB, 6000, false, false},
      // 256 MiB of guard: a 115 MiB photo and the 128 MiB session fit, a 134 MiB photo and the session do not.
      {"the session beside the largest photo", 4, 4, 256 * MiB, 1, true, false},
      {"no room beside the largest photo", 4, 4, 256 * MiB, 1000, false, false},
  };
  for (const auto& c : cases) {
    std::vector<bridge::OgpImportPipelineImageInput> inputs;
    for (size_t i = 0; i < c.photos; ++i) {
      inputs.push_back(import_input(fmt::format("/photos/{}.jpg", i), std::nullopt, c.width, 1000));
    }
    std::mutex mutex;
    std::map<std::thread::id, std::set<const SlotModel*>> sessions_of_thread;
    int opened = 0;
    // A worker blocked on its photo takes no other, so the first photos, one per worker, are held by all workers.
    std::latch every_worker(c.threads);
    std::atomic<uint32_t> started{0};
    auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
      {
        std::lock_guard lock(mutex);
        sessions_of_thread[std::this_thread::get_id()].insert(request.detector.get());
      }
      if (c.all_at_once && started.fetch_add(1) < c.threads) every_worker.arrive_and_wait();
      return completed_photo(request, poster);
    };
    ImportBatchSteps steps = fake_steps(c.threads, photo);
    steps.read_budget = [&] { return PreprocessBudget{.budget = c.budget, .workers = c.threads}; };
    steps.open_second_detector = [&] {
      ++opened;
      return second;
    };
    LogCapture lines;
    ASSERT_TRUE(run(std::move(inputs), steps)) << c.name;
    EXPECT_EQ(take().image_results.size(), c.photos) << c.name;
    EXPECT_EQ(opened, c.opened ? 1 : 0) << c.name;
    std::map<const SlotModel*, uint32_t> workers_of_session;
    for (const auto& [thread, sessions] : sessions_of_thread) {
      EXPECT_EQ(sessions.size(), 1u) << c.name << ": a worker keeps its session";
      for (const SlotModel* session : sessions) ++workers_of_session[session];
    }
    if (!c.opened) {
      EXPECT_EQ(workers_of_session.size(), 1u) << c.name;
      EXPECT_TRUE(workers_of_session.contains(nullptr)) << c.name;
    } else if (c.all_at_once) {
      const std::map<const SlotModel*, uint32_t> in_turn{{nullptr, c.threads / 2}, {second.get(), c.threads / 2}};
      EXPECT_EQ(workers_of_session, in_turn) << c.name;
    } else {
      for (const auto& entry : workers_of_session) {
        EXPECT_TRUE(entry.first == nullptr || entry.first == second.get()) << c.name;
      }
    }
    EXPECT_EQ(lines.lines_containing(fmt::format("detector_sessions={}", c.opened ? 2 : 1)).size(), 1u) << c.name;
    log.clear();
  }
}

// The single-thread sessions for the photos' detector runs: as many as wanted while a quarter of the guard
// holds them, opened once by the first photo that asks, the same sessions for every photo of the batch; none
// without an opener or when fewer than two fit. Where they are, no second session is opened beside them. The
// batch's closing line names the sessions its detector runs went to.
TEST_F(ImportBatchTest, WindowSessionsOpenOnceForThePhotosThatAskWithinAQuarterOfTheGuard) {
  const struct {
    const char* name;
    size_t photos;
    uint32_t threads;
    uint64_t budget;
    bool opener;
    bool photos_ask;
    size_t sessions;  // 0: the photos get none
    int opened;
    int second_opened;
    uint32_t logged;  // the closing line's detector sessions
  } cases[] = {
      {"plenty of guard: as many as wanted", 8, 4, 4096 * MiB, true, true, 4, 1, 0, 4},
      {"no photo asks: none opened", 8, 4, 4096 * MiB, true, false, 4, 0, 0, 1},
      // A guard whose quarter holds two sessions: eight sessions' bytes beside the 66 MiB the batch keeps for
      // the work of six CPUs.
      {"a quarter of the guard holds two", 1, 4, 8 * kPooledDetectorSessionBytes + 66 * MiB, true, true, 2, 1, 0, 2},
      {"two sessions with photos for four workers: no second session", 8, 4,
       8 * kPooledDetectorSessionBytes + 66 * MiB, true, true, 2, 1, 0, 2},
      {"one byte short of two: none, the second session instead", 8, 4,
       8 * kPooledDetectorSessionBytes + 66 * MiB - 1, true, true, 0, 0, 1, 2},
      // The smallest guard, 256 MiB: a quarter holds no session.
      {"the smallest guard holds none", 1, 4, 0, true, true, 0, 0, 0, 1},
      {"no opener: none, the second session instead", 8, 4, 4096 * MiB, false, true, 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    std::vector<bridge::OgpImportPipelineImageInput> inputs;
    for (size_t i = 0; i < c.photos; ++i) inputs.push_back(import_input(fmt::format("/photos/{}.jpg", i), std::nullopt, 1, 1));
    std::mutex mutex;
    std::set<const LazyDetectorSessionPool*> pools_seen;
    std::set<size_t> sizes_seen;
    std::atomic<int> opened{0};
    auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
      const size_t size = c.photos_ask && request.window_sessions ? request.window_sessions->sessions().size() : 0;
      {
        std::lock_guard lock(mutex);
        pools_seen.insert(request.window_sessions.get());
        if (c.photos_ask) sizes_seen.insert(size);
      }
      return completed_photo(request, poster);
    };
    ImportBatchSteps steps = fake_steps(c.threads, photo);
    steps.read_budget = [&] { return PreprocessBudget{.budget = c.budget, .workers = c.threads}; };
    std::atomic<int> second_opened{0};
    steps.open_second_detector = [&] {
      ++second_opened;
      return std::make_shared<SlotModel>();
    };
    steps.window_sessions_wanted = 4;
    if (c.opener) {
      steps.open_window_sessions = [&](uint32_t count) {
        ++opened;
        DetectorSessionPool pool;
        for (uint32_t i = 0; i < count; ++i) pool.push_back(std::make_shared<SlotModel>());
        return pool;
      };
    }
    LogCapture lines;
    ASSERT_TRUE(run(std::move(inputs), steps)) << c.name;
    EXPECT_EQ(take().image_results.size(), c.photos) << c.name;
    EXPECT_EQ(lines.lines_containing(fmt::format("detector_sessions={}", c.logged)).size(), 1u) << c.name;
    EXPECT_EQ(opened.load(), c.opened) << c.name;
    EXPECT_EQ(second_opened.load(), c.second_opened) << c.name;
    ASSERT_EQ(pools_seen.size(), 1u) << c.name << ": every photo of the batch gets the same sessions";
    EXPECT_EQ(*pools_seen.begin() != nullptr, c.sessions > 0) << c.name;
    if (c.photos_ask && c.sessions > 0) {
      EXPECT_EQ(sizes_seen, std::set<size_t>{c.sessions}) << c.name;
    }
    log.clear();
  }
}

// The lanes for the eye check of photos with many faces: as many as wanted while an eighth of the guard holds
// them, opened once by the first photo that asks, the same lanes for every photo of the batch; none without the
// eye check, without an opener or when fewer than two fit, and then the photos' faces go through the loaded
// models. The batch's closing line names the lanes it opened.
TEST_F(ImportBatchTest, EyeCheckLanesOpenOnceForThePhotosThatAskWithinAnEighthOfTheGuard) {
  const struct {
    const char* name;
    bool check_eyes;
    uint64_t budget;
    bool opener;
    bool photos_ask;
    size_t lanes;  // 0: the photos get none
    int opened;
  } cases[] = {
      {"plenty of guard: as many as wanted", true, 4096 * MiB, true, true, 3, 1},
      {"no photo asks: none opened", true, 4096 * MiB, true, false, 3, 0},
      {"no eye check: none", false, 4096 * MiB, true, true, 0, 0},
      // An eighth of the guard holds two lanes beside the 66 MiB the batch keeps for the work of six CPUs.
      {"an eighth of the guard holds two", true, 16 * kFaceModelLaneBytes + 66 * MiB, true, true, 2, 1},
      {"one byte short of two: none", true, 16 * kFaceModelLaneBytes + 66 * MiB - 1, true, true, 0, 0},
      {"the smallest guard holds none", true, 0, true, true, 0, 0},
      {"no opener: none", true, 4096 * MiB, false, true, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<bridge::OgpImportPipelineImageInput> inputs;
    for (size_t i = 0; i < 8; ++i) inputs.push_back(import_input(fmt::format("/photos/{}.jpg", i), std::nullopt, 1, 1));
    std::mutex mutex;
    std::set<const LazyFaceModelLanes*> lanes_seen;
    std::set<size_t> sizes_seen;
    std::atomic<int> opened{0};
    auto photo = [&](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
      const size_t size = c.photos_ask && request.face_lanes ? request.face_lanes->sessions().size() : 0;
      {
        std::lock_guard lock(mutex);
        lanes_seen.insert(request.face_lanes.get());
        if (c.photos_ask) sizes_seen.insert(size);
      }
      return completed_photo(request, poster);
    };
    ImportBatchSteps steps = fake_steps(4, photo);
    steps.read_budget = [&] { return PreprocessBudget{.budget = c.budget, .workers = 4}; };
    steps.face_lanes_wanted = 3;
    if (c.opener) {
      steps.open_face_lanes = [&](uint32_t count) {
        ++opened;
        return FaceModelLanes(count, FaceModelLane{std::make_shared<SlotModel>(), std::make_shared<SlotModel>()});
      };
    }
    LogCapture lines;
    ASSERT_TRUE(run(std::move(inputs), steps, c.check_eyes)) << c.name;
    EXPECT_EQ(take().image_results.size(), 8u) << c.name;
    const size_t logged = c.photos_ask ? c.lanes : 0;
    EXPECT_EQ(lines.lines_containing(fmt::format("eye_lanes={}", logged)).size(), 1u) << c.name;
    EXPECT_EQ(opened.load(), c.opened) << c.name;
    ASSERT_EQ(lanes_seen.size(), 1u) << c.name << ": every photo of the batch gets the same lanes";
    EXPECT_EQ(*lanes_seen.begin() != nullptr, c.lanes > 0) << c.name;
    if (c.photos_ask && c.lanes > 0) {
      EXPECT_EQ(sizes_seen, std::set<size_t>{c.lanes}) << c.name;
    }
    log.clear();
  }
}

TEST(ImportDetectorSessions, ASecondSessionNeedsTwoWorkersAndRoomBesideTheLargestPhoto) {
  const struct {
    uint64_t capacity;
    uint64_t largest;
    uint32_t workers;
    bool fits;
  } cases[] = {
      {4096 * MiB, 600 * MiB, 8, true},
      {4096 * MiB, 600 * MiB, 2, true},
      {4096 * MiB, 600 * MiB, 1, false},
      {728 * MiB, 600 * MiB, 8, true},   // exactly the session beside the photo
      {727 * MiB, 600 * MiB, 8, false},
      {100 * MiB, 0, 8, false},          // less than the session itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(second_detector_session_fits(c.capacity, c.largest, c.workers), c.fits)
        << c.capacity / MiB << " MiB, photo " << c.largest / MiB << " MiB, " << c.workers << " workers";
  }
  const auto second = std::make_shared<SlotModel>();
  const ImportDetectorSessions two(second);
  EXPECT_EQ(two.for_worker(0), nullptr);
  EXPECT_EQ(two.for_worker(1), second);
  EXPECT_EQ(two.for_worker(6), nullptr);
  EXPECT_EQ(two.for_worker(7), second);
  const ImportDetectorSessions one;
  EXPECT_EQ(one.for_worker(1), nullptr);
  EXPECT_FALSE(one.has_second());
}

TEST(ImportBatchSizing, ProgressRangeFollowsTheEyeCheck) {
  const FaceProgressRange on = import_progress_range(true);
  const FaceProgressRange off = import_progress_range(false);
  EXPECT_EQ(std::make_tuple(on.det_start, on.det_span, on.face_span), std::make_tuple(0.08, 0.12, 0.8));
  EXPECT_EQ(std::make_tuple(off.det_start, off.det_span, off.face_span), std::make_tuple(0.1, 0.15, 0.75));
}

TEST(ImportBatchSizing, WorkerCountTable) {
  const struct {
    size_t photos;
    uint32_t threads;
    uint32_t workers;
  } cases[] = {{1, 8, 1}, {0, 8, 1}, {20, 8, 8}, {3, 16, 3}, {5, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(import_worker_count(c.photos, c.threads), c.workers) << c.photos;
}

TEST(ImportBatchSizing, BudgetCapacityTable) {
  const struct {
    uint64_t budget;
    uint32_t cpus;
    uint64_t capacity;
  } cases[] = {
      {4096 * MiB, 8, 4096 * MiB - 6 * 11 * MiB},
      {4096 * MiB, 2, 4096 * MiB - 11 * MiB},    // at least one CPU's share
      {4096 * MiB, 64, 4096 * MiB - 12 * 11 * MiB},  // at most twelve
      {300 * MiB, 8, 256 * MiB},                 // never below 256 MiB
      {10 * MiB, 16, 256 * MiB},                 // the subtraction stops at 0
  };
  for (const auto& c : cases) EXPECT_EQ(import_budget_capacity(c.budget, c.cpus), c.capacity) << c.budget / MiB;
}

TEST(ImportBatchSizing, MemoryRequestTable) {
  constexpr uint64_t kAnalysis = 120'606'720;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
  const struct {
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
    uint64_t request;
  } cases[] = {
      {6000, 4000, 6000ull * 4000 * 20 + kAnalysis},
      {kMax32, kMax32, kMax},               // saturates
      {0, 4000, kAnalysis},                 // a zero side: the estimate, 0 for a missing file
      {std::nullopt, std::nullopt, kAnalysis},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import_memory_request(import_input("/no/such/photo.jpg", std::nullopt, c.width, c.height)),
              c.request)
        << c.width.value_or(0);
  }
  // Without a size, a file that is no image is estimated at eight bytes per byte.
  const ScratchDir dir;
  EXPECT_EQ(import_memory_request(import_input(dir.file("odd.bin", std::string(100, 'x')), std::nullopt, 640)),
            800 + kAnalysis);
}

}  // namespace
}  // namespace engine::testing
