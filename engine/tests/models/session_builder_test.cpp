// Session builds: options, provider fall-back and pinning, and the slots that inference runs through.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "models/model_runtime_fixture.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/physical_cores.h"
#include "models/onnx_runtime/session_builder.h"
#include "support/log_capture.h"
#include "support/provider_double.h"

namespace engine::testing {
namespace {

using EP = ExecutionProvider;

// The reset around each test drops pins and the acceleration setting, so the tests can all reuse
// the id "test_model" without affecting each other.
class SessionBuilderTest : public ModelRuntimeTest {};

TEST_F(SessionBuilderTest, BuildsFromAFileOnTheCpuAndRuns) {
  // Created before the session, since the line checked below is logged during the build.
  LogCapture log;
  const std::string path = test_model("affine.onnx");
  auto session = create_model_session("test_model", path);
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_EQ(session->provider(), EP::cpu);
  EXPECT_EQ(session->input_names(), std::vector<std::string>{"input"});
  EXPECT_EQ(session->output_names(), std::vector<std::string>{"output"});
  // Computed with the same functions for the machine at hand, so the expected log line holds for
  // any number of cores.
  const uint32_t threads = intra_op_thread_count(EP::cpu, physical_core_count());
  EXPECT_EQ(log.lines_containing(fmt::format("[onnx] model=test_model ep=CPU threads={} path={}", threads, path)).size(),
            1u);

  const SessionSlot slot = make_session_slot(std::move(*session));
  // Two runs with different starts show that the slot can be reused and that the second answer is
  // not left over from the first.
  EXPECT_EQ(run_affine(*slot, -3.0f), affine_expected(-3.0f));
  EXPECT_EQ(run_affine(*slot, 11.5f), affine_expected(11.5f));
  EXPECT_FALSE(gpu_session_built_since_configure());
}

TEST_F(SessionBuilderTest, BuildsFromBytesInMemory) {
  LogCapture log;
  auto session = create_model_session_from_bytes("test_model", file_bytes(test_model("affine.onnx")));
  ASSERT_TRUE(session) << session.error().text();
  // A model built from bytes has no path, so its log line ends in "(embedded)". If no line
  // matches, at(0) throws and the test fails.
  EXPECT_EQ(log.lines_containing("ep=CPU threads=").at(0).ends_with("(embedded)"), true);
  EXPECT_EQ(run_affine(*make_session_slot(std::move(*session)), 2.0f), affine_expected(2.0f));
}

// This build of onnxruntime has no GPU provider: its registration fails, the model falls back and stays pinned.
TEST_F(SessionBuilderTest, ARefusedGpuProviderFallsBackToTheCpuOnceAndPinsTheModel) {
  LogCapture log;
  configure_onnx_acceleration(true);
  auto first = create_model_session("test_model", test_model("affine.onnx"));
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(first->provider(), EP::cpu);
  EXPECT_TRUE(is_cpu_pinned("test_model"));
  EXPECT_FALSE(gpu_session_built_since_configure());
  // The fall-back is expected as one warning that also carries the provider's own reason.
  const auto fallback = log.lines_containing("[onnx] test_model CoreML 不可用，降级到 CPU: ");
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_TRUE(fallback[0].starts_with("[WARN]"));
  EXPECT_NE(fallback[0].find("CoreML execution provider is not supported in this build."), std::string::npos);

  auto second = create_model_session("test_model", test_model("affine.onnx"));
  ASSERT_TRUE(second);
  // The capture spans both builds, so a count still at one shows that the pin sent the second
  // build to the CPU without another attempt on the GPU.
  EXPECT_EQ(log.lines_containing("不可用，降级到").size(), 1u);
}

TEST_F(SessionBuilderTest, ASessionOnTheGpuProviderSetsTheFlagUntilTheNextConfigure) {
  // Stands in for the GPU provider while in scope, so a session can report core_ml on a build that
  // lacks it.
  ScopedProviderDouble gpu;
  configure_onnx_acceleration(true);
  auto session = create_model_session("test_model", test_model("affine.onnx"));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->provider(), EP::core_ml);
  EXPECT_TRUE(gpu_session_built_since_configure());
  EXPECT_EQ(run_affine(*make_session_slot(std::move(*session)), 1.0f), affine_expected(1.0f));
  configure_onnx_acceleration(false);
  // Configuring clears the flag, although a GPU session was built earlier in the test.
  EXPECT_FALSE(gpu_session_built_since_configure());
  EXPECT_EQ(create_model_session("test_model", test_model("affine.onnx"))->provider(), EP::cpu);
  // Still one registration after two builds: with acceleration off, the second build did not ask
  // for the GPU.
  EXPECT_EQ(gpu->gpu_registrations(), 1);
}

TEST_F(SessionBuilderTest, GpuLoadFailuresFallBackOnlyWhenAnotherProviderMayCureThem) {
  struct Case {
    std::string failure;
    bool falls_back;
    std::string coded_prefix;  // of the error when it does not
  };
  // A provider that cannot be registered says nothing about the model, so the CPU is tried. A
  // missing or corrupt file would fail there as well, so the error is returned with its cause. The
  // last message names CoreML too, which shows that the name alone does not cause a fall-back.
  const Case cases[] = {
      {"CoreML EP could not be registered", true, ""},
      {"模型文件不存在: /models/x.onnx", false, "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=test_model] "},
      {"Invalid protobuf in CoreML model", false, "[AI_ENGINE_MODEL_LOAD_FAILED:cause=corrupt_model:model=test_model] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // The first case leaves "test_model" pinned to the CPU. Without a reset, the later cases would
    // skip the GPU and find a pin they did not set.
    reset_model_runtime();
    ScopedProviderDouble gpu;
    gpu->fail_load(c.failure);
    configure_onnx_acceleration(true);
    auto session = create_model_session("test_model", test_model("affine.onnx"));
    EXPECT_EQ(is_cpu_pinned("test_model"), c.falls_back);
    if (c.falls_back) {
      ASSERT_TRUE(session);
      EXPECT_EQ(session->provider(), EP::cpu);
    } else {
      ASSERT_FALSE(session);
      EXPECT_TRUE(session.error().message.starts_with(c.coded_prefix)) << session.error().message;
      // The coded prefix is for programs to match on; the provider's original text has to survive
      // after it.
      EXPECT_NE(session.error().message.find("|detail=" + c.failure), std::string::npos);
    }
  }
}

TEST_F(SessionBuilderTest, ACorruptModelOnTheGpuProviderFailsWithoutTryingTheCpu) {
  const auto corrupt = std::filesystem::temp_directory_path() / "vexilo_corrupt_model.onnx";
  // The double is not told to fail here, so the error comes from loading this text as a model.
  std::ofstream(corrupt) << "definitely not a protobuf model";
  ScopedProviderDouble gpu;
  configure_onnx_acceleration(true);
  LogCapture log;
  auto session = create_model_session("test_model", corrupt.string());
  // Removed before the first assertion, since a failed ASSERT leaves the test at once and would
  // leave the file behind.
  std::filesystem::remove(corrupt);
  ASSERT_FALSE(session);
  EXPECT_TRUE(session.error().message.starts_with("[AI_ENGINE_MODEL_LOAD_FAILED:cause=corrupt_model:model=test_model]"))
      << session.error().message;
  EXPECT_FALSE(is_cpu_pinned("test_model"));
  EXPECT_TRUE(log.lines_containing("降级到").empty());
  EXPECT_EQ(log.lines_containing("加载失败 cause=corrupt_model ep=CoreML").size(), 1u);
}

TEST_F(SessionBuilderTest, AFaultDuringARunPoisonsTheSlotWhichStaysUsable) {
  auto session = create_model_session("test_model", test_model("affine.onnx"));
  ASSERT_TRUE(session);
  const SessionSlot slot = make_session_slot(std::move(*session));
  LogCapture log;

  // The exception does not leave run_in_slot: it comes back as an error that holds its text, and
  // the slot is marked as poisoned.
  auto faulted = run_in_slot(*slot, [](ModelSession&) -> std::expected<int, std::string> {
    throw std::runtime_error("tensor view out of range");
  });
  using Outcome = std::expected<int, std::string>;
  EXPECT_EQ(faulted, Outcome(std::unexpect, "推理 panic: tensor view out of range"));
  EXPECT_TRUE(slot->poisoned());
  // An int has no what(), so the message falls back to a fixed text.
  auto unnamed = run_in_slot(*slot, [](ModelSession&) -> std::expected<int, std::string> { throw 42; });
  EXPECT_EQ(unnamed, Outcome(std::unexpect, "推理 panic: 未知 panic"));

  // Poisoning is a mark and not a block: the session inside still computes correct answers after
  // both faults.
  EXPECT_EQ(run_affine(*slot, 0.5f), affine_expected(0.5f));
  EXPECT_EQ(run_affine(*slot, 0.75f), affine_expected(0.75f));
  // Every lock after the first fault warns: the second fault's run and the two runs.
  const auto warnings = log.lines_containing("[onnx] SessionSlot 锁已中毒，恢复后继续");
  EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(SessionBuilderTest, ReplacingTheSessionIsSeenByEveryHolderOfTheSlot) {
  ScopedProviderDouble gpu;
  configure_onnx_acceleration(true);
  const SessionSlot slot = make_session_slot(*create_model_session("test_model", test_model("affine.onnx")));
  // Copying a SessionSlot shares the cell, so both names refer to the same session.
  const SessionSlot holder = slot;
  // The lock is a temporary that ends with this statement, so the slot is free again before the
  // session is replaced.
  EXPECT_EQ(lock_session_slot(*holder)->provider(), EP::core_ml);
  configure_onnx_acceleration(false);
  // Swaps the session inside the shared cell. `holder` is not touched, yet the next lock through
  // it finds the CPU session.
  replace_session(*slot, *create_model_session("test_model", test_model("affine.onnx")));
  EXPECT_EQ(lock_session_slot(*holder)->provider(), EP::cpu);
  EXPECT_EQ(run_affine(*holder, 4.0f), affine_expected(4.0f));
}

// matmul_1ms's [128, 512] input for run `seed`, a different one for each seed.
std::vector<float> matmul_input(size_t seed) {
  std::vector<float> input(size_t{128} * 512);
  // The seed shifts the phase of the sine: the first value is 0 for seed 0 and about 0.84 for seed
  // 1.
  for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.37f * static_cast<float>(i) + static_cast<float>(seed));
  return input;
}

// Throws on failure because gtest's ASSERT macros need a function that returns void; gtest reports
// the exception as a failed test. The output is moved out, so it outlives the list that held it,
// and `input` is needed only until the run ends.
Ort::Value run_matmul(ModelSession& session, std::vector<float>& input) {
  const std::array<int64_t, 2> shape{128, 512};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  std::array<Ort::Value, 1> inputs{
      Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size())};
  auto outputs = session.run(inputs);
  if (!outputs) throw std::runtime_error(outputs.error());
  return std::move((*outputs)[0]);
}

bool same_bits(const Ort::Value& a, const Ort::Value& b) {
  const size_t count = a.GetTensorTypeAndShapeInfo().GetElementCount();
  // The counts are compared first, so memcmp cannot read past the shorter tensor. Comparing bytes
  // is stricter than ==, which treats 0.0 and -0.0 as equal.
  return count == b.GetTensorTypeAndShapeInfo().GetElementCount() &&
         std::memcmp(a.GetTensorData<float>(), b.GetTensorData<float>(), count * sizeof(float)) == 0;
}

// A session keeping its arena between runs answers what one giving it back answers, bit for bit, run after
// run on changing inputs, and the same on an input it saw before, while every earlier output is still held.
TEST_F(SessionBuilderTest, ASessionKeepingItsArenaAnswersBitForBitWhatOneGivingItBackDoes) {
  const std::string path = test_model("matmul_1ms.onnx");
  auto kept = create_model_session("test_model", path, 1, RunArena::keep_between_runs);
  // Same model and same third argument, so the arena mode is the only difference. Leaving it out
  // selects shrinking, as checked below.
  auto shrinking = create_model_session("test_model", path, 1);
  ASSERT_TRUE(kept) << kept.error().text();
  ASSERT_TRUE(shrinking) << shrinking.error().text();
  EXPECT_EQ(kept->arena(), RunArena::keep_between_runs);
  EXPECT_EQ(shrinking->arena(), RunArena::shrink_after_each_run);

  constexpr size_t kInputs = 3;
  // Nine runs over three inputs, so each input comes round three times: runs 1, 4 and 7 use the
  // same one.
  constexpr size_t kRuns = 3 * kInputs;
  // Holding the outputs keeps their memory in use. If a later run wrote over an earlier answer,
  // the comparison after the loop would show it.
  std::vector<Ort::Value> kept_outputs;
  std::vector<Ort::Value> shrinking_outputs;
  for (size_t run = 0; run < kRuns; ++run) {
    std::vector<float> input = matmul_input(run % kInputs);
    kept_outputs.push_back(run_matmul(*kept, input));
    shrinking_outputs.push_back(run_matmul(*shrinking, input));
  }
  for (size_t run = 0; run < kRuns; ++run) {
    EXPECT_TRUE(same_bits(kept_outputs[run], shrinking_outputs[run])) << "run " << run;
    // Run 7 is compared with run 1, which had the same input; the first three runs are compared
    // with themselves.
    EXPECT_TRUE(same_bits(kept_outputs[run], kept_outputs[run % kInputs])) << "run " << run << " against its input's first";
  }
  // Guards the checks above: a model that gave the same answer for different inputs would pass
  // them all without proving anything.
  EXPECT_FALSE(same_bits(kept_outputs[0], kept_outputs[1]));
}

}  // namespace
}  // namespace engine::testing
