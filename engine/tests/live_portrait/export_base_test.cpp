/*
 * Checks how the base image for an export is prepared: kept at its size or shrunk to a long-edge
 * limit, with the scale reported for both axes. A table of cases runs through one loop, which
 * compares size, scales and the single log line naming the action taken.
 */
#include "live_portrait/export_base.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// One row of the table: the inputs first, then the expected size, scales and log text. When
// `turbo` holds a pair, the image keeps its size even above the limit, and the pair comes back as
// the scales.
struct ExportBaseCase {
  const char* name;
  const char* action;
  uint32_t width, height;
  std::optional<uint32_t> limit;
  std::optional<std::pair<float, float>> turbo;
  uint32_t out_width, out_height;
  float scale_x, scale_y;
  const char* log_tail;  // the line after cost_ms
};

TEST(PrepareExportBase, ActionsSizesScalesAndTheirLogLine) {
  for (const auto& c : {
           ExportBaseCase{"turbo slot", "turbo_slot_clone", 300, 200, 100, std::pair{0.5f, 0.25f}, 300, 200, 0.5f,
                          0.25f,
                          "in=300x200 (0.1Mpx) out=300x200 (0.1Mpx) target=300x200 preview_face_scale=true "
                          "max_long_edge=Some(100)"},
           ExportBaseCase{"limit at the long side", "ops_clone_already_target", 300, 200, 300, std::nullopt, 300, 200,
                          1, 1,
                          "in=300x200 (0.1Mpx) out=300x200 (0.1Mpx) target=300x200 preview_face_scale=false "
                          "max_long_edge=Some(300)"},
           ExportBaseCase{"shrunk", "ops_lanczos_resize", 300, 200, 150, std::nullopt, 150, 100, 0.5f, 0.5f,
                          "in=300x200 (0.1Mpx) out=150x100 (0.0Mpx) target=150x100 preview_face_scale=false "
                          "max_long_edge=Some(150)"},
           ExportBaseCase{"thin side kept at 1", "ops_lanczos_resize", 301, 3, 100, std::nullopt, 100, 1,
                          100.0f / 301.0f, 1.0f / 3.0f,
                          "in=301x3 (0.0Mpx) out=100x1 (0.0Mpx) target=100x1 preview_face_scale=false "
                          "max_long_edge=Some(100)"},
           ExportBaseCase{"no limit", "export_full_res_clone", 300, 200, std::nullopt, std::nullopt, 300, 200, 1, 1,
                          "in=300x200 (0.1Mpx) out=300x200 (0.1Mpx) target=300x200 preview_face_scale=false "
                          "max_long_edge=None"},
       }) {
    SCOPED_TRACE(c.name);
    engine::testing::LogCapture log;
    const Rgb8Image base = engine::testing::solid_rgb8(c.width, c.height, 10, 20, 30);
    const ExportBase out = prepare_export_base(base, c.limit, c.turbo);
    EXPECT_EQ(out.image.width, c.out_width);
    EXPECT_EQ(out.image.height, c.out_height);
    EXPECT_EQ(out.image.pixels.size(), size_t{c.out_width} * c.out_height * 3);
    // The axes are compared separately because rounding can part them: 301 × 3 shrunk to 100 × 1
    // gives 100/301 across but 1/3 down.
    EXPECT_FLOAT_EQ(out.scale_x, c.scale_x);
    EXPECT_FLOAT_EQ(out.scale_y, c.scale_y);
    const auto lines = log.lines_containing("[ogp] scale_stage");
    ASSERT_EQ(lines.size(), 1u);
    // The time taken varies from run to run, so it is matched as digits. The tail is literal text,
    // so its brackets and dots are escaped; otherwise "(0.1Mpx)" would be read as a group and fail
    // to match.
    const std::regex expected(".*\\[ogp\\] scale_stage action=" + std::string(c.action) + " cost_ms=[0-9]+ " +
                              std::regex_replace(c.log_tail, std::regex("[().\\[\\]]"), "\\$&"));
    // The whole line must match, which is why the pattern starts by accepting any prefix and why
    // extra text after the tail fails.
    EXPECT_TRUE(std::regex_match(lines[0], expected)) << lines[0];
  }
}

}  // namespace
}  // namespace engine
