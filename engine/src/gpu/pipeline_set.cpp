/*
 * Turns the shaders built into the engine into compute pipelines, grouped into slots that succeed
 * or fail as a whole. A constant table ties each pipeline's label to its slot, SPIR-V and binding
 * order. build_pipeline_set walks that table, builds each run of rows with the same slot as one
 * group and stores only complete groups. A group that fails leaves its slot absent while the
 * others go on, so callers ask has_slot or find before using a pipeline.
 */
#include "gpu/pipeline_set.h"

#include <array>

#include <fmt/format.h>

namespace engine {
namespace {

// SPIR-V of the shaders built into this engine, compiled from shaders/ at build time.
constexpr uint32_t kTeethWhitenSpirv[] =
#include "teeth_whiten_pp.spv.inc"
    ;
// SPIR-V is a stream of 32-bit words, hence the uint32_t elements; the array bound follows from
// the included list. These arrays have static storage, so the table can refer to them for the
// whole run of the program.
constexpr uint32_t kEyeWhiteSpirv[] =
#include "eye_white_pp.spv.inc"
    ;
constexpr uint32_t kEyeIrisSpirv[] =
#include "eye_iris_pp.spv.inc"
    ;
constexpr uint32_t kEyeSharpenSpirv[] =
#include "eye_sharpen_pp.spv.inc"
    ;
constexpr uint32_t kStageBSpirv[] =
#include "stage_b.spv.inc"
    ;
constexpr uint32_t kSrgb01ToProphotoSpirv[] =
#include "srgb01_to_prophoto.spv.inc"
    ;
constexpr uint32_t kFlowWarpSpirv[] =
#include "flow_warp.spv.inc"
    ;
constexpr uint32_t kPushPointGatherSpirv[] =
#include "push_point_gather.spv.inc"
    ;
constexpr uint32_t kBandStretchSpirv[] =
#include "band_stretch.spv.inc"
    ;
constexpr uint32_t kExpandMaskSpirv[] =
#include "expand_mask.spv.inc"
    ;
constexpr uint32_t kExpandCombineSpirv[] =
#include "expand_combine.spv.inc"
    ;
constexpr uint32_t kExtraFlowGatherSpirv[] =
#include "extra_flow_gather.spv.inc"
    ;
constexpr uint32_t kFlowSmoothSpirv[] =
#include "flow_smooth.spv.inc"
    ;
constexpr uint32_t kFlowAddSpirv[] =
#include "flow_add.spv.inc"
    ;
constexpr uint32_t kFusedBodyFlowSpirv[] =
#include "fused_body_flow.spv.inc"
    ;
constexpr uint32_t kExtractLumSpirv[] =
#include "extract_lum.spv.inc"
    ;
// Both box blur shaders serve two slots, color_grade under the cg_ labels and clarity under the
// box_ labels. Each row builds a pipeline of its own, so neither slot depends on the other having
// been built.
constexpr uint32_t kBoxBlurHSpirv[] =
#include "box_blur_h.spv.inc"
    ;
constexpr uint32_t kBoxBlurVSpirv[] =
#include "box_blur_v.spv.inc"
    ;
constexpr uint32_t kClarityApplySpirv[] =
#include "clarity_apply.spv.inc"
    ;
constexpr uint32_t kSharpenApplySpirv[] =
#include "sharpen_apply.spv.inc"
    ;
constexpr uint32_t kCnrRgbToYcbcrSpirv[] =
#include "cnr_rgb_to_ycbcr.spv.inc"
    ;
constexpr uint32_t kCnrYcbcrToRgbSpirv[] =
#include "cnr_ycbcr_to_rgb.spv.inc"
    ;
constexpr uint32_t kNrExtractRgbSpirv[] =
#include "nr_extract_rgb.spv.inc"
    ;
constexpr uint32_t kNrMultiplySpirv[] =
#include "nr_multiply.spv.inc"
    ;
constexpr uint32_t kNrGuidedAbSpirv[] =
#include "nr_guided_ab.spv.inc"
    ;
constexpr uint32_t kNrGuidedOutSpirv[] =
#include "nr_guided_out.spv.inc"
    ;
constexpr uint32_t kNrBlendSpirv[] =
#include "nr_blend.spv.inc"
    ;
constexpr uint32_t kNrPackRgbSpirv[] =
#include "nr_pack_rgb.spv.inc"
    ;
constexpr uint32_t kColorGradePart1Spirv[] =
#include "color_grade_part1.spv.inc"
    ;
constexpr uint32_t kColorGradePart2aSpirv[] =
#include "color_grade_part2a.spv.inc"
    ;
constexpr uint32_t kColorGradePart2bSpirv[] =
#include "color_grade_part2b.spv.inc"
    ;
constexpr uint32_t kColorGradeGrainSpirv[] =
#include "color_grade_grain.spv.inc"
    ;
constexpr uint32_t kExtractShLumSpirv[] =
#include "extract_sh_lum.spv.inc"
    ;
constexpr uint32_t kShApplySpirv[] =
#include "sh_apply.spv.inc"
    ;
constexpr uint32_t kShToneDeltaSpirv[] =
#include "sh_tone_delta.spv.inc"
    ;
constexpr uint32_t kDistortionSpirv[] =
#include "distortion.spv.inc"
    ;
constexpr uint32_t kVignetteSpirv[] =
#include "vignette.spv.inc"
    ;
constexpr uint32_t kDefringeEdgesSpirv[] =
#include "defringe_edges.spv.inc"
    ;
constexpr uint32_t kDefringeSpirv[] =
#include "defringe.spv.inc"
    ;

// Short names for the binding table below.
constexpr GpuBinding kBindRead = GpuBinding::read;
constexpr GpuBinding kBindRw = GpuBinding::rw;
constexpr GpuBinding kBindUniform = GpuBinding::uniform;

// The position in each of these arrays is the binding number, and GpuRecording::dispatch takes its
// buffers in the same order. Changing an array therefore means changing the shaders and the
// dispatch calls of every row that uses it.
constexpr std::array<GpuBinding, 3> kInOutBindings{kBindRead, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 4> kTwoInOutBindings{kBindRead, kBindRead, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 4> kInTwoOutBindings{kBindRead, kBindRw, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 5> kThreeInOutBindings{kBindRead, kBindRead, kBindRead, kBindRw, kBindUniform};
// The uniform is not last here: it sits at binding 2, and a further read buffer follows at 3.
constexpr std::array<GpuBinding, 4> kLutBindings{kBindRead, kBindRw, kBindUniform, kBindRead};
constexpr std::array<GpuBinding, 5> kInThreeOutBindings{kBindRead, kBindRw, kBindRw, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 7> kFiveInOutBindings{kBindRead, kBindRead, kBindRead,   kBindRead,
                                                       kBindRead, kBindRw,   kBindUniform};
constexpr std::array<GpuBinding, 6> kInFourOutBindings{kBindRead, kBindRw, kBindRw, kBindRw, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 7> kFourInTwoOutBindings{kBindRead, kBindRead, kBindRead,   kBindRead,
                                                          kBindRw,   kBindRw,   kBindUniform};
constexpr std::array<GpuBinding, 5> kTwoInTwoOutBindings{kBindRead, kBindRead, kBindRw, kBindRw, kBindUniform};
constexpr std::array<GpuBinding, 3> kInPlaceBindings{kBindRw, kBindRead, kBindUniform};
// As in kLutBindings the uniform stays at binding 2, with two reads after it at 3 and 4.
constexpr std::array<GpuBinding, 5> kDefringeBindings{kBindRead, kBindRw, kBindUniform, kBindRead, kBindRead};

// Each row gives label, slot, SPIR-V and bindings. Rows of one slot must stand next to each other,
// because build_pipeline_set groups only neighbours; a slot split in two would be built and stored
// as two separate groups. Labels must be unique across the whole table, not just within a slot,
// since find returns the first match. The array size has to follow the number of rows.
constexpr std::array<PipelineRow, 41> kPipelineTable{{
    {"stage_b", "stage_b", kStageBSpirv, kThreeInOutBindings},
    {"srgb01_to_prophoto", "srgb01_pp", kSrgb01ToProphotoSpirv, kInOutBindings},
    {"extra_flow_gather", "extra_flow", kExtraFlowGatherSpirv, kTwoInOutBindings},
    {"flow_warp", "flow_warp", kFlowWarpSpirv, kTwoInOutBindings},
    {"color_grade_part1", "color_grade", kColorGradePart1Spirv, kInOutBindings},
    {"color_grade_part2a", "color_grade", kColorGradePart2aSpirv, kLutBindings},
    {"color_grade_part2b", "color_grade", kColorGradePart2bSpirv, kInOutBindings},
    {"color_grade_grain", "color_grade", kColorGradeGrainSpirv, kInOutBindings},
    {"extract_sh_lum", "color_grade", kExtractShLumSpirv, kInOutBindings},
    {"sh_apply", "color_grade", kShApplySpirv, kTwoInOutBindings},
    {"sh_tone_delta", "color_grade", kShToneDeltaSpirv, kInOutBindings},
    {"cg_blur_h", "color_grade", kBoxBlurHSpirv, kInOutBindings},
    {"cg_blur_v", "color_grade", kBoxBlurVSpirv, kInOutBindings},
    {"extract_lum", "clarity", kExtractLumSpirv, kInOutBindings},
    {"box_blur_h", "clarity", kBoxBlurHSpirv, kInOutBindings},
    {"box_blur_v", "clarity", kBoxBlurVSpirv, kInOutBindings},
    {"clarity_apply", "clarity", kClarityApplySpirv, kThreeInOutBindings},
    {"distortion", "distortion", kDistortionSpirv, kInOutBindings},
    {"defringe_edges", "defringe", kDefringeEdgesSpirv, kInTwoOutBindings},
    {"defringe", "defringe", kDefringeSpirv, kDefringeBindings},
    {"vignette", "vignette", kVignetteSpirv, kInOutBindings},
    {"sharpen_apply", "detail", kSharpenApplySpirv, kThreeInOutBindings},
    {"cnr_rgb_to_ycbcr", "detail", kCnrRgbToYcbcrSpirv, kInThreeOutBindings},
    {"cnr_ycbcr_to_rgb", "detail", kCnrYcbcrToRgbSpirv, kFiveInOutBindings},
    {"nr_extract_rgb", "detail", kNrExtractRgbSpirv, kInFourOutBindings},
    {"nr_multiply", "detail", kNrMultiplySpirv, kTwoInOutBindings},
    {"nr_guided_ab", "detail", kNrGuidedAbSpirv, kFourInTwoOutBindings},
    {"nr_guided_out", "detail", kNrGuidedOutSpirv, kThreeInOutBindings},
    {"nr_blend", "detail", kNrBlendSpirv, kTwoInOutBindings},
    {"nr_pack_rgb", "detail", kNrPackRgbSpirv, kThreeInOutBindings},
    {"expand_mask", "expand_mask", kExpandMaskSpirv, kTwoInOutBindings},
    {"push_point_gather", "push_point", kPushPointGatherSpirv, kTwoInTwoOutBindings},
    {"band_stretch", "band_stretch", kBandStretchSpirv, kInTwoOutBindings},
    {"fused_body_flow", "fused_body", kFusedBodyFlowSpirv, kInOutBindings},
    {"flow_smooth", "flow_smooth", kFlowSmoothSpirv, kInOutBindings},
    {"flow_add", "flow_add", kFlowAddSpirv, kTwoInOutBindings},
    {"expand_combine", "expand_combine", kExpandCombineSpirv, kTwoInOutBindings},
    {"teeth_whiten_pp", "teeth_eyes", kTeethWhitenSpirv, kInPlaceBindings},
    {"eye_white_pp", "teeth_eyes", kEyeWhiteSpirv, kInPlaceBindings},
    {"eye_iris_pp", "teeth_eyes", kEyeIrisSpirv, kInPlaceBindings},
    {"eye_sharpen_pp", "teeth_eyes", kEyeSharpenSpirv, kTwoInOutBindings},
}};

// The names summary prints, in its order, which differs from the table's. A slot added to the
// table but not here is still built and found, yet summary does not report it.
constexpr std::array<std::string_view, 18> kPipelineSlots{
    "stage_b",     "srgb01_pp",  "flow_warp",    "extra_flow", "color_grade", "clarity",
    "detail",      "distortion", "vignette",     "defringe",   "expand_mask", "push_point",
    "band_stretch", "fused_body", "flow_smooth", "flow_add",   "expand_combine", "teeth_eyes"};

}  // namespace

std::span<const PipelineRow> pipeline_table() { return kPipelineTable; }

std::span<const std::string_view> pipeline_slots() { return kPipelineSlots; }

// Searches by label alone, whatever the slot. The pointer refers into the set, so it holds only
// while the set lives and is not changed. Null covers both an unknown label and one whose group
// failed to build.
const CompiledPipeline* GpuPipelineSet::find(std::string_view label) const {
  for (const Slot& slot : slots_)
    for (const Member& member : slot.members)
      if (member.label == label) return &member.pipeline;
  return nullptr;
}

bool GpuPipelineSet::has_slot(std::string_view name) const {
  for (const Slot& slot : slots_)
    if (slot.name == name) return true;
  return false;
}

// Asks has_slot for each known name, so a slot that failed shows as false instead of vanishing, as
// in "stage_b=true srgb01_pp=false". The empty check puts a space between entries but not before
// the first.
std::string GpuPipelineSet::summary() const {
  std::string out;
  for (std::string_view slot : kPipelineSlots)
    out += fmt::format("{}{}={}", out.empty() ? "" : " ", slot, has_slot(slot) ? "true" : "false");
  return out;
}

void GpuPipelineSet::store(std::string_view slot, std::vector<Member> members) {
  slots_.push_back({slot, std::move(members)});
}

// All or nothing: the first row that fails discards the pipelines built before it, so
// build_pipeline_set never stores a slot with only part of its pipelines.
std::optional<std::vector<GpuPipelineSet::Member>> build_pipeline_group(const GpuDevice& device,
                                                                        std::span<const PipelineRow> rows) {
  std::vector<GpuPipelineSet::Member> built;
  for (const PipelineRow& row : rows) {
    if (row.spirv.empty()) return std::nullopt;
    auto pipeline = build_compute_pipeline(device, row.label, row.spirv, row.bindings);
    if (!pipeline) return std::nullopt;
    built.push_back({row.label, std::move(*pipeline)});
  }
  return built;
}

GpuPipelineSet build_pipeline_set(const GpuDevice& device) {
  GpuPipelineSet set;
  const std::span<const PipelineRow> table = pipeline_table();
  for (std::size_t first = 0; first < table.size();) {
    // Finds the end of the run that shares this row's slot. The color_grade rows stand at indexes
    // 4 to 12, so first = 4 gives end = 13 and a subspan of 9 rows. Starting at first + 1 makes
    // sure the outer loop advances.
    std::size_t end = first + 1;
    while (end < table.size() && table[end].slot == table[first].slot) ++end;
    if (auto members = build_pipeline_group(device, table.subspan(first, end - first)))
      set.store(table[first].slot, std::move(*members));
    // Reached whether or not the group was built, so one failed slot does not stop those after it.
    first = end;
  }
  return set;
}

}  // namespace engine
