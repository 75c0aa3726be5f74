/*
 * Checks how much memory and how many workers preprocessing may use, and the gate that admits
 * decodes against a byte limit. The budget tests feed made-up machine figures to pure
 * calculations, so their results do not depend on the host. The gate tests hold part of a small
 * limit, start threads that must wait, and use latches fed by the gate's waiting callback to fix
 * the order of events without sleeping. The last test checks the size estimate on files it writes
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "models/preprocess_budget/decode_memory_gate.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "runtime/available_memory.h"
#include "runtime/face_task_registry.h"
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr uint64_t kMiB = 1ULL << 20;
constexpr uint64_t kGiB = 1ULL << 30;

// One row of the table below. A `reserve` of 0 means that the reserve is not compared, as in the
// row where nothing is known.
struct BudgetCase {
  const char* name;
  MachineFigures figures;
  uint64_t budget;
  uint64_t reserve;
};

TEST(PreprocessBudget, WorkedExamples) {
  // 32 GiB, GPU: reserve 3.2 GiB + 700 MiB; share 0.68 × 32 GiB.
  const uint64_t gpu_reserve = static_cast<uint64_t>(0.1 * 32 * kGiB) + 700 * kMiB;
  // 8 GiB, CPU: base at least 1200 MiB, extra 28 % = 2.24 GiB capped at 2000 MiB; share 0.45 × 8 GiB.
  const uint64_t cpu8_reserve = 1200 * kMiB + 2000 * kMiB;
  // In the first row 12 GiB less the reserve (3276.8 + 700 MiB) leaves about 8311 MiB, well under
  // the share of 21.76 GiB. In the second, 4096 less 3976.8 MiB would leave about 119 MiB, so the
  // floor of 256 MiB applies. With available memory unknown on 8 GiB, 3686.4 less 3200 MiB is
  // about 486 MiB, and the floor there is 512 MiB.
  const BudgetCase cases[] = {
      {"plenty available", {.gpu = true, .available_bytes = 12 * kGiB, .total_bytes = 32 * kGiB},
       12 * kGiB - gpu_reserve, gpu_reserve},
      {"little available", {.gpu = true, .available_bytes = 4 * kGiB, .total_bytes = 32 * kGiB}, 256 * kMiB,
       gpu_reserve},
      {"nothing known", {.gpu = false, .available_bytes = 0, .total_bytes = 0}, kGiB, 0},
      {"available unknown, small machine", {.gpu = false, .available_bytes = 0, .total_bytes = 8 * kGiB}, 512 * kMiB,
       cpu8_reserve},
      {"available unknown, large machine", {.gpu = false, .available_bytes = 0, .total_bytes = 64 * kGiB},
       static_cast<uint64_t>(0.68 * 64 * kGiB) - (4 * kGiB + 2000 * kMiB), 4 * kGiB + 2000 * kMiB},
      {"share below reserve uses available", {.gpu = false, .available_bytes = 7 * kGiB, .total_bytes = 4 * kGiB},
       3968 * kMiB, 3200 * kMiB},
      {"capped at 64 GiB", {.gpu = true, .available_bytes = 1024 * kGiB, .total_bytes = 1024 * kGiB}, 64 * kGiB,
       4 * kGiB + 700 * kMiB},
  };
  for (const BudgetCase& c : cases) {
    const PreprocessBudget budget = preprocess_memory_budget(c.figures);
    if (c.reserve != 0) {
      // The shares are fractions of byte counts, so truncation to whole bytes may differ by one or
      // two.
      EXPECT_NEAR(double(budget.reserve), double(c.reserve), 1.0) << c.name;
    }
    EXPECT_NEAR(double(budget.budget), double(c.budget), 2.0) << c.name;
    EXPECT_EQ(budget.available, c.figures.available_bytes) << c.name;
  }
}

TEST(PreprocessBudget, UnknownAvailableDependsOnTotalOnly) {
  // The totals reach both ends: 2 GiB is too small to leave anything above the floor, and 0.68 of
  // 4096 GiB lies far above the 64 GiB cap.
  for (const uint64_t total : {2 * kGiB, 16 * kGiB, 64 * kGiB, 4096 * kGiB}) {
    const auto cpu = preprocess_memory_budget({.gpu = false, .available_bytes = 0, .total_bytes = total});
    EXPECT_GE(cpu.budget, 512 * kMiB) << total;
    EXPECT_LE(cpu.budget, 64 * kGiB) << total;
  }
}

TEST(PreprocessBudget, WorkersAndPoolSize) {
  struct Case {
    bool gpu;
    uint32_t logical;
    uint32_t physical;
    uint32_t workers;
  };
  // With 8 logical and 4 physical processors the CPU case gets 6 workers and the GPU case all 8.
  // The count stays between 1 and 16, even when the figures claim more physical cores than logical
  // processors.
  const Case cases[] = {{false, 8, 4, 6}, {true, 8, 4, 8}, {false, 1, 1, 1}, {false, 2, 1, 1},
                        {true, 64, 32, 16}, {false, 64, 32, 16}, {false, 4, 8, 1}, {true, 1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(preprocess_worker_count({.gpu = c.gpu, .logical_processors = c.logical, .physical_cores = c.physical}),
              c.workers)
        << c.gpu << " " << c.logical << " " << c.physical;
  }
}

TEST(PreprocessBudget, AvailableMemoryFromMeminfo) {
  // A meminfo kB is 1024 bytes. Without a MemAvailable line the answer is 0, the value that the
  // budget takes as unknown; MemFree is no substitute.
  EXPECT_EQ(parse_available_memory("MemTotal:  16000 kB\nMemFree:  100 kB\nMemAvailable:  2048 kB\n"), 2048u * 1024);
  EXPECT_EQ(parse_available_memory("MemTotal:  16000 kB\n"), 0u);
}

TEST(DecodeMemoryGate, ZeroAmountIsFreeAndReleasingZeroChangesNothing) {
  DecodeMemoryGate gate(100);
  ASSERT_TRUE(gate.wait(60, false, 0));
  EXPECT_TRUE(gate.wait(0, false, 0));
  gate.release(0);
  EXPECT_EQ(gate.bytes_in_use(), 60u);
  // Releasing 80 while 60 are held stops at zero; an unsigned subtraction would wrap to a huge
  // number in use.
  gate.release(80);
  EXPECT_EQ(gate.bytes_in_use(), 0u) << "never below zero";
}

TEST(DecodeMemoryGate, OversizeWaitsForAnEmptyGateAndHoldsBackOrdinaryRequests) {
  // Each thread has its own copy, so the waiting callback can tell which thread it runs on.
  static thread_local const char* role = "main";
  std::latch oversize_waiting(1);
  std::latch ordinary_waiting(1);
  std::latch oversize_may_finish(1);
  std::atomic<bool> oversize_seen{false};
  std::atomic<bool> ordinary_seen{false};
  auto gate = std::make_shared<DecodeMemoryGate>(100, [&] {
    // The callback may run more than once for a thread, and a latch must not be counted below
    // zero, so the exchange lets the first call through alone.
    if (role == std::string_view("oversize") && !oversize_seen.exchange(true)) oversize_waiting.count_down();
    if (role == std::string_view("ordinary") && !ordinary_seen.exchange(true)) ordinary_waiting.count_down();
  });
  std::mutex order_mutex;
  std::vector<std::string> order;
  auto note = [&](std::string event) {
    const std::lock_guard lock(order_mutex);
    order.push_back(std::move(event));
  };

  ASSERT_TRUE(gate->wait(60, false, 0));
  std::jthread oversize([&] {
    role = "oversize";
    // 150 exceeds the whole limit of 100, so this request can be admitted only while nothing else
    // is held.
    ASSERT_TRUE(gate->wait(150, false, 0));
    note("oversize admitted");
    oversize_may_finish.wait();
    // Noted before the release: once the bytes are back, the ordinary thread may run and write its
    // own note first.
    note("oversize released");
    gate->release(150);
  });
  // The ordinary request must start after the oversize one is waiting. Started earlier, it would
  // be admitted at once, since 60 + 30 is within 100.
  oversize_waiting.wait();
  EXPECT_EQ(gate->waiting_oversize(), 1u);
  std::jthread ordinary([&] {
    role = "ordinary";
    ASSERT_TRUE(gate->wait(30, false, 0));
    note("ordinary admitted");
    gate->release(30);
  });
  ordinary_waiting.wait();
  EXPECT_EQ(gate->bytes_in_use(), 60u) << "30 would fit, but an oversize request waits";
  gate->release(60);
  oversize_may_finish.count_down();
  oversize.join();
  ordinary.join();
  EXPECT_EQ(order, (std::vector<std::string>{"oversize admitted", "oversize released", "ordinary admitted"}));
  EXPECT_EQ(gate->bytes_in_use(), 0u);
  EXPECT_EQ(gate->waiting_oversize(), 0u);
}

TEST(DecodeMemoryGate, ACancelledWaitGivesUpAndWithdrawsItsAnnouncement) {
  // The optional lets the test end the task at a chosen moment, by resetting the guard from inside
  // the clock below.
  std::optional<RunningTaskGuard> task = register_running_task(kOgpImportTaskType);
  const uint64_t id = task->task_id();
  std::latch waiting(1);
  std::atomic<bool> seen{false};
  DecodeMemoryGate gate(100, [&] {
    if (!seen.exchange(true)) waiting.count_down();
  });
  ASSERT_TRUE(gate.wait(10, false, 0));
  std::latch gave_up(1);
  // Starts as true, so the false expected at the end has to come from the wait itself.
  std::atomic<bool> outcome{true};
  std::jthread waiter([&] {
    outcome = gate.wait(500, true, id);
    gave_up.count_down();
  });
  waiting.wait();
  // The cancel request's wait ends the task once the waiter has given up.
  class EndAfterGivingUp final : public CancelWaitClock {
   public:
    EndAfterGivingUp(std::latch& latch, std::optional<RunningTaskGuard>& guard) : latch_(latch), guard_(guard) {}
    // Time stands still on this clock, so the cancel request cannot run into a deadline while the
    // waiter is giving up.
    std::chrono::steady_clock::time_point now() override { return {}; }
    void sleep_for(std::chrono::milliseconds) override {
      latch_.wait();
      guard_.reset();
    }

   private:
    std::latch& latch_;
    std::optional<RunningTaskGuard>& guard_;
  } clock(gave_up, task);
  cancel_tasks_of_type(kOgpImportTaskType, clock);
  waiter.join();
  EXPECT_FALSE(outcome);
  EXPECT_EQ(gate.waiting_oversize(), 0u);
  // The 10 bytes taken at the start are still held: the cancelled wait took nothing and gave
  // nothing back.
  EXPECT_EQ(gate.bytes_in_use(), 10u);
}

TEST(DecodeMemoryGate, RefreshOnlyLowersTheLimit) {
  DecodeMemoryGate low(1);
  refresh_preprocess_budget(low);
  EXPECT_EQ(low.limit(), 1u);
  // The largest possible limit must come down to what this machine allows, while the limit of 1
  // above must not be raised.
  DecodeMemoryGate high(std::numeric_limits<uint64_t>::max());
  refresh_preprocess_budget(high);
  EXPECT_LE(high.limit(), std::max<uint64_t>(64 * kGiB, current_machine_figures().available_bytes));
}

TEST(DecodeMemoryGate, ReservationGivesBackOnEveryWayOut) {
  auto gate = std::make_shared<DecodeMemoryGate>(100);
  {
    DecodeMemoryReservation first(gate, 40);
    ASSERT_TRUE(first.reserved());
    // The move hands over the duty to release. The 40 bytes stay counted once, and leaving the
    // block gives them back once, although two objects are destroyed.
    DecodeMemoryReservation moved = std::move(first);
    EXPECT_EQ(gate->bytes_in_use(), 40u);
  }
  EXPECT_EQ(gate->bytes_in_use(), 0u);
}

// A PNG of the given size that holds only its header.
void write_png_header(const std::filesystem::path& path, uint32_t width, uint32_t height);

TEST(DecodeMemoryEstimate, FromHeaderElseFileLengthElseZero) {
  const auto folder = std::filesystem::temp_directory_path() / ("vexilo_estimate_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  write_png_header(folder / "big.png", 6000, 4000);
  // 6000 × 4000 is 24 million pixels, at 20 bytes each. The file has no pixel data, so the figure
  // can come only from the header.
  EXPECT_EQ(estimate_decode_bytes((folder / "big.png").string()), 480'000'000u);
  {
    std::ofstream(folder / "opaque.bin") << "not an image";
  }
  // Stretches the short text to 30,000,000 bytes. With no readable header the estimate is eight
  // times the file length.
  std::filesystem::resize_file(folder / "opaque.bin", 30'000'000);
  EXPECT_EQ(estimate_decode_bytes((folder / "opaque.bin").string()), 240'000'000u);
  EXPECT_EQ(estimate_decode_bytes((folder / "missing.jpg").string()), 0u);
  std::filesystem::remove_all(folder);
}

void write_png_header(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  // PNG stores integers with the high byte first: 6000 becomes 00 00 17 70.
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  std::string chunk = "IHDR";
  be32(chunk, width);
  be32(chunk, height);
  // The explicit length is needed because the literal contains zero bytes, at which a plain C
  // string would end.
  chunk += std::string("\x08\x02\x00\x00\x00", 5);
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The chunk length counts only the data, 4 + 4 + 5 bytes, and leaves out the type name. The
  // checksum below covers both the name and the data.
  be32(bytes, 13);
  bytes += chunk;
  be32(bytes, static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace
}  // namespace engine
