// The pipeline set: single slots and groups, failures that cost only their slot, the summary line and the
// start-up lines.
#include "gpu/pipeline_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "api/system.h"
#include "gpu/gpu_test_context.h"
#include "gpu/spirv_bindings.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuPipelineSetTest = GpuTest;

// Returns a reference into the table. An unknown label throws, so a misspelt one ends the test
// instead of yielding some other row.
const PipelineRow& table_row(std::string_view label) {
  for (const PipelineRow& row : pipeline_table())
    if (row.label == label) return row;
  throw std::out_of_range(std::string(label));
}

TEST_F(GpuPipelineSetTest, TheTableHoldsFortyOneRowsInEighteenSlots) {
  // The defringe slot is a group of its edge-maximum pass and the defringe pass itself.
  EXPECT_EQ(pipeline_table().size(), 41u);
  EXPECT_EQ(pipeline_slots().size(), 18u);
  for (const PipelineRow& row : pipeline_table())
    EXPECT_NE(std::ranges::find(pipeline_slots(), row.slot), pipeline_slots().end()) << row.label;
}

TEST_F(GpuPipelineSetTest, EveryShaderOfThisBuildIsPresentAndTheRestAbsent) {
  const GpuPipelineSet& set = *context().pipelines;
  // A pipeline is there exactly when its row carries SPIR-V, so a shader that is present but fails
  // to build is caught here by its label.
  for (const PipelineRow& row : pipeline_table())
    EXPECT_EQ(set.find(row.label) != nullptr, !row.spirv.empty()) << row.label;
  // Compared as a whole string, so the order of the slots counts too. It has 18 pairs for 41 rows:
  // a group shows as one value.
  EXPECT_EQ(set.summary(),
            "stage_b=true srgb01_pp=true flow_warp=true extra_flow=true color_grade=true clarity=true "
            "detail=true distortion=true vignette=true defringe=true expand_mask=true push_point=true "
            "band_stretch=true fused_body=true flow_smooth=true flow_add=true expand_combine=true "
            "teeth_eyes=true");
}

TEST_F(GpuPipelineSetTest, AFailingSingleSlotCostsOnlyItself) {
  // The failure is injected by label and must be in place before the set is built; the warning
  // carries the same label.
  fail_pipeline_build("flow_warp");
  LogCapture log;
  const GpuPipelineSet set = build_pipeline_set(device());
  EXPECT_FALSE(set.has_slot("flow_warp"));
  EXPECT_EQ(set.find("flow_warp"), nullptr);
  EXPECT_TRUE(set.has_slot("srgb01_pp"));
  EXPECT_EQ(log.lines_containing("[gpu] shader 编译失败"),
            std::vector<std::string>{"[WARN] vexilo_ai_native::portrait_retouching::gpu::context - [gpu] shader "
                                     "编译失败 flow_warp: injected build failure of flow_warp"});
}

// A group of three whose middle member fails: the first is built and released, the third (whose bindings
// would exceed the device and log a line of its own) is never attempted.
TEST_F(GpuPipelineSetTest, AGroupStopsAtItsFirstFailingMember) {
  static constexpr std::array<GpuBinding, 40> kTooMany{};
  const PipelineRow& convert = table_row("srgb01_to_prophoto");
  const PipelineRow& warp = table_row("flow_warp");
  // Real shaders under labels of their own: member_two has the SPIR-V and bindings of flow_warp
  // and would build, so only the injected failure stops it.
  const std::array<PipelineRow, 3> group{{{"member_one", "group", convert.spirv, convert.bindings},
                                          {"member_two", "group", warp.spirv, warp.bindings},
                                          {"member_three", "group", warp.spirv, kTooMany}}};
  fail_pipeline_build("member_two");
  LogCapture log;
  // A group is all or nothing: one failing member leaves no partial result, even though member_one
  // was built.
  EXPECT_EQ(build_pipeline_group(device(), group), std::nullopt);
  const auto warnings = log.lines_containing("shader 编译失败");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("member_two"), std::string::npos);
  // Clears the injected failure; otherwise member_two would fail again below. Only the first two
  // members are built then, as the third exceeds the device limits by itself.
  set_gpu_test_seams({});
  const auto whole = build_pipeline_group(device(), std::span(group).first(2));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 2u);
}

TEST_F(GpuPipelineSetTest, BindingsBeyondTheDeviceLimitsBuildNothing) {
  // Forty entries of the enum's zero value, which the device check counts as storage buffers.
  static constexpr std::array<GpuBinding, 40> kTooMany{};
  LogCapture log;
  // Forty bindings also fail to match the four of the shader, but the message names the limit:
  // that check is the one that reports.
  EXPECT_EQ(build_compute_pipeline(device(), "too_many", table_row("flow_warp").spirv, kTooMany), std::nullopt);
  EXPECT_TRUE(contains(log, "[gpu] shader 编译失败 too_many: 40 storage buffers exceed the device limit"));
}

TEST(SpirvBindings, ReadsTheBindingsOfACompiledShader) {
  const auto bindings = spirv_bindings(table_row("flow_warp").spirv);
  ASSERT_TRUE(bindings);
  // The second number is the binding and the flag marks a uniform: flow_warp has three storage
  // bindings, 0 to 2, and one uniform at 3. Whether storage is read-only or read-write is not
  // recorded.
  EXPECT_EQ(*bindings, (std::vector<SpirvBinding>{{0, 0, false}, {0, 1, false}, {0, 2, false}, {0, 3, true}}));
  const std::array<uint32_t, 3> not_spirv{1, 2, 3};
  EXPECT_EQ(spirv_bindings(not_spirv), std::unexpected(std::string("not SPIR-V")));
}

// One layout held against the bindings of flow_warp; entry i of the layout is for binding i. No
// expected text means that the two agree.
struct LayoutMismatchCase {
  const char* name;
  std::vector<GpuBinding> layout;
  std::optional<std::string> expected;
};

TEST(SpirvBindings, LayoutEntriesMustMatchTheShader) {
  using enum GpuBinding;
  // A mismatch is found in either direction: three entries leave binding 3 unserved, and five
  // leave entry 4, counted from 0, without a binding. Read-only and read-write pass alike because
  // a declared binding is only storage or uniform.
  const std::vector<LayoutMismatchCase> cases{
      {"as in the table", {read, read, rw, uniform}, std::nullopt},
      {"read-only or read-write storage alike", {rw, rw, rw, uniform}, std::nullopt},
      {"uniform for storage", {read, uniform, rw, uniform}, "binding 1 is storage in the shader, uniform in the layout"},
      {"storage for uniform", {read, read, rw, rw}, "binding 3 is uniform in the shader, storage in the layout"},
      {"a missing entry", {read, read, rw}, "binding 3 has no layout entry"},
      {"an extra entry", {read, read, rw, uniform, read}, "layout entry 4 is not a binding of the shader"},
  };
  const auto declared = spirv_bindings(table_row("flow_warp").spirv);
  ASSERT_TRUE(declared);
  for (const LayoutMismatchCase& c : cases) EXPECT_EQ(spirv_layout_mismatch(*declared, c.layout), c.expected) << c.name;
}

TEST_F(GpuPipelineSetTest, ALayoutThatDoesNotMatchItsShaderBuildsNothing) {
  // Only binding 2 is wrong: uniform here, storage in the shader. The warning ends in the same
  // wording that spirv_layout_mismatch gives.
  const std::array<GpuBinding, 4> wrong{GpuBinding::read, GpuBinding::read, GpuBinding::uniform, GpuBinding::uniform};
  LogCapture log;
  EXPECT_EQ(build_compute_pipeline(device(), "flow_warp", table_row("flow_warp").spirv, wrong), std::nullopt);
  EXPECT_EQ(log.lines_containing("shader 编译失败"),
            std::vector<std::string>{"[WARN] vexilo_ai_native::portrait_retouching::gpu::context - [gpu] shader "
                                     "编译失败 flow_warp: binding 2 is storage in the shader, uniform in the layout"});
}

TEST_F(GpuPipelineSetTest, ARowWithoutAShaderKeepsItsGroupAbsentWithoutAWarning) {
  LogCapture log;
  // Every row of this build has its shader, so the group's last row loses its SPIR-V here.
  const auto table_rows = pipeline_table().subspan(4, 9);
  // The nine rows are taken by position, so this stops the test if the table is reordered and they
  // start in another slot.
  ASSERT_EQ(table_rows.front().slot, "color_grade");
  std::vector<PipelineRow> rows(table_rows.begin(), table_rows.end());
  rows.back().spirv = {};
  EXPECT_EQ(build_pipeline_group(device(), rows), std::nullopt);
  EXPECT_FALSE(contains(log, "shader 编译失败"));
}

// Start-up on the software device (this program opts in): the adapter, limit and summary lines, the
// platform line naming Vulkan and the check mark.
TEST_F(GpuPipelineSetTest, StartUpLogsTheAdapterLimitsAndSummary) {
  // Has to exist before run(), since the lines are checked by their position from the start of the
  // capture.
  LogCapture log;
  SystemInitialisation initialisation;
  initialisation.run();
  const std::string gpu = "[INFO] vexilo_ai_native::portrait_retouching::gpu::context - [gpu] ";
  const std::string system = "[INFO] vexilo_ai_native::common::system - ";
  const std::vector<std::string> lines = log.lines();
  ASSERT_GE(lines.size(), 11u);
  EXPECT_TRUE(lines[3].starts_with(gpu + "适配器: ")) << lines[3];
  EXPECT_TRUE(lines[3].ends_with(" (Vulkan)")) << lines[3];
  EXPECT_EQ(lines[4], gpu + "限制: max_storage_buffer_binding_size=" +
                          std::to_string(device().limits().max_storage_binding) +
                          ", max_buffer_size=" + std::to_string(device().limits().max_buffer_size));
  EXPECT_EQ(lines[5], gpu + "正在 request_device…");
  EXPECT_EQ(lines[6], gpu + "request_device 完成，编译 compute 管线…");
  EXPECT_EQ(lines[7], gpu + "管线可用: " + context().pipelines->summary() +
                          ", max_storage_binding=" + std::to_string(context().max_storage_binding));
  EXPECT_EQ(lines[8], system + "平台: Linux | GPU 后端: Vulkan");
  EXPECT_EQ(lines[9], system + "✓ Vulkan compute 已初始化");
  EXPECT_TRUE(gpu_context_available());
  EXPECT_TRUE(gpu_context_flag()) << "the teeth and eye group is built";
}

}  // namespace
}  // namespace engine::testing
