/*
 * Replays a group photo's edit steps on a copy of the export-size base and turns each edit into
 * PSD layers. compose_layered_psd sets up one PsdTimelineState; the walk passes it to the face and
 * AI patch handlers, which append to its layer list bottom first and bring its composite up to
 * date. Later edits are computed on that composite, so the steps must run in their given order.
 * Stroke layers come last. Then the document is built in memory and written whole, or the
 * composite alone is packed for the app, and the job functions store the outcome in a result slot.
 */
#include "optimal_group_photo/layered_export/layered_psd_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/lp_runners.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_ai_repaint/ai_crop_context.h"
#include "ogp_ai_repaint/ai_patch_place.h"
#include "ogp_psd_write/canvas.h"
#include "ogp_psd_write/writer.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_timeline.h"
#include "optimal_group_photo/layered_export/psd_stroke_layers.h"
#include "optimal_group_photo/layered_export/source_face_layer.h"
#include "runtime/file_mtime_key.h"
#include "runtime/logging.h"
#include "runtime/progress_items.h"

namespace engine {

namespace {

using ogp_psd::PsdLayerInput;

// Fixed layer names as they appear in the document; a face's folder takes its name from
// replaced_face_label instead.
constexpr const char* kPsdBaseLayerName = "底图";
constexpr const char* kPsdSourceFaceLayerName = "来源人脸";
constexpr const char* kPsdReplacedFaceLayerName = "换脸";

// What one replay carries from step to step. The first four members are references, so the
// request, the report function, the fusion and the opened base must outlive it;
// compose_layered_psd keeps them alive for the whole walk.
struct PsdTimelineState {
  const LayeredPsdRequest& request;
  const ExportReportFn& report;
  const ReplaceOpFusion& fusion;
  const OpenedExportBase& opened;
  // Starts as a copy of the base and takes in each timeline edit after that edit's layers are
  // made.
  Rgb8Image composite;
  std::vector<PsdLayerInput> layers;
  FileKey base_key;
  DonorPhotos donors;
  // Counts face replacements across the whole timeline, not within a step: with steps of 2 and 3
  // ops, the second step's first op takes name index 2.
  size_t op_index = 0;
  size_t done = 0;
  size_t ai_layers = 0;
  double denominator = 1;

  uint32_t width() const { return composite.width; }
  uint32_t height() const { return composite.height; }
  // Moves progress from 0.045 towards 0.81: with 4 units, the first one done reports (0.05 + 0.85
  // × 1 / 4) × 0.9 = 0.23625. The range above is left for the strokes and the file.
  void report_unit_done() {
    ++done;
    report((0.05 + 0.85 * static_cast<double>(done) / denominator) * 0.9);
  }
};

// Sets no offset, so the layer keeps the default position of PsdLayerInput; rgba must hold width ×
// height × 4 bytes.
PsdLayerInput full_canvas_layer(std::string name, std::vector<uint8_t> rgba, uint32_t width, uint32_t height) {
  PsdLayerInput layer;
  layer.name = std::move(name);
  layer.rgba = std::move(rgba);
  layer.width = width;
  layer.height = height;
  return layer;
}

// The 1 × 1 transparent record of a group's folder or its closing divider.
PsdLayerInput group_record(const std::string& name, uint8_t section) {
  PsdLayerInput record = full_canvas_layer(name, std::vector<uint8_t>(4, 0), 1, 1);
  record.section = section;
  record.visible = section == ogp_psd::kPsdSectionFolder;
  return record;
}

// The progress denominator: an ops step counts one unit per replacement, any other step counts
// one. An ops step with 3 replacements and one AI patch give 4. The floor of 1 keeps the fraction
// from being divided by zero.
double psd_timeline_units(std::span<const bridge::OgpFusionComposeStep> steps) {
  size_t units = 0;
  for (const auto& step : steps) units += step.kind == kComposeStepOps ? step.ops.size() : 1;
  return static_cast<double>(std::max<size_t>(units, 1));
}

// A non-finite weight becomes 0 and the others are clamped to 0..1 before scaling, so the cast
// stays within a byte: 0.5 gives 127.5, rounded to 128, and 1.7 gives 255.
uint8_t mask_byte(float weight) {
  const float unit = std::isfinite(weight) ? std::min(std::max(weight, 0.0f), 1.0f) : 0.0f;
  return static_cast<uint8_t>(std::round(unit * 255.0f));
}

// The composite under the crop with the patch pasted hard over its rectangle; the mask shows the patch only.
std::expected<PsdLayerInput, EngineError> replaced_face_layer(const Rgb8Image& composite, const FusedFaceLayer& face,
                                                              const ogp_psd::LayerCropRect& crop) {
  const PasteRoi roi = face.roi;
  // The part of the patch inside the photo. The inner min keeps the unsigned subtraction from
  // wrapping: in a photo 1000 wide, a roi at x 900 and 200 wide leaves 100, and one at x 1200
  // leaves 0.
  const uint32_t w = std::min(roi.width, composite.width - std::min(roi.x, composite.width));
  const uint32_t h = std::min(roi.height, composite.height - std::min(roi.y, composite.height));
  // Checked up front because the loops below index the patch with no further bounds check.
  if (!face.alpha.covers(w, h) || face.patch.width < w || face.patch.height < h) {
    return std::unexpected(EngineError{"换脸蒙版未覆盖整个人脸区域", {}});
  }
  PsdLayerInput layer;
  layer.name = kPsdReplacedFaceLayerName;
  layer.left = static_cast<int32_t>(crop.left);
  layer.top = static_cast<int32_t>(crop.top);
  layer.width = crop.width;
  layer.height = crop.height;
  // Alpha starts at 255 and stays there, since the loop writes only the three colour bytes; what
  // shows is decided by the user mask.
  layer.rgba.assign(size_t{crop.width} * crop.height * 4, 255);
  std::vector<uint8_t> mask(size_t{crop.width} * crop.height, 0);
  for (uint32_t row = 0; row < crop.height; ++row) {
    const uint32_t y = crop.top + row;
    for (uint32_t column = 0; column < crop.width; ++column) {
      const uint32_t x = crop.left + column;
      const size_t at = size_t{row} * crop.width + column;
      // Crop pixels around the patch take the composite's colours but keep mask 0, so widening the
      // mask in an editor reveals the photo as it was before this op. The crop must lie inside the
      // composite, which is read at these coordinates directly.
      const bool in_patch = x >= roi.x && x < roi.x + w && y >= roi.y && y < roi.y + h;
      const uint8_t* rgb = in_patch ? face.patch.pixels.data() + (size_t{y - roi.y} * face.patch.width + (x - roi.x)) * 3
                                    : composite.pixels.data() + (size_t{y} * composite.width + x) * 3;
      std::copy_n(rgb, 3, layer.rgba.data() + at * 4);
      if (in_patch) mask[at] = mask_byte(face.alpha.weight(y - roi.y, x - roi.x));
    }
  }
  layer.user_mask = std::move(mask);
  return layer;
}

// The same as pasting the patch over an unchanged copy of the composite: nothing is carried, the patch lands.
void land_patch(Rgb8Image& composite, const FusedFaceLayer& face) {
  const PasteRoi roi = face.roi;
  if (roi.x >= composite.width || roi.y >= composite.height) return;
  const uint32_t w = std::min(roi.width, composite.width - roi.x);
  const uint32_t h = std::min(roi.height, composite.height - roi.y);
  // replaced_face_layer refuses an op on this same test, so add_face_op does not get here with
  // such a patch.
  if (!face.alpha.covers(w, h) || face.patch.width < w || face.patch.height < h) return;
  // Colours are copied as they are; the alpha weights go to the layer's mask and are not applied
  // here.
  for (uint32_t i = 0; i < h; ++i) {
    std::copy_n(face.patch.pixels.data() + size_t{i} * face.patch.width * 3, size_t{w} * 3,
                composite.pixels.data() + ((size_t{roi.y} + i) * composite.width + roi.x) * 3);
  }
}

// Computes one replacement on the current composite, appends its group and then updates the
// composite. An error ends the export, and layers already pushed are dropped with the state.
std::expected<void, EngineError> add_face_op(PsdTimelineState& state, const OgpReplaceOp& op) {
  const ExportBase& base = state.opened.base;
  const ReplaceOpInput input{state.composite, state.request.base_path, base.scale_x, base.scale_y, state.base_key,
                             false, &state.donors};
  auto face = apply_replace_op(op, input, state.fusion);
  if (!face) return std::unexpected(std::move(face.error()));
  const std::string name = replaced_face_label(state.request.layer_names, state.op_index);
  const PasteRoi roi = face->roi;
  const auto crop =
      ogp_psd::layer_crop_rect(state.width(), state.height(), roi.x, roi.y, roi.width, roi.height, face->eyes_only);
  auto replaced = replaced_face_layer(state.composite, *face, crop);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  // Layers are stored bottom first, so the group is built from below: divider, donor face,
  // replaced face, folder. Both group records carry the same name, and other layers must not be
  // pushed between them.
  state.layers.push_back(group_record(name, ogp_psd::kPsdSectionDivider));
  // Expression fusion gets no donor layer, so its folder holds the replaced face alone.
  if (op.fusion_mode != kFusionModeExpression) {
    auto source = source_face_crop(base.image, state.donors, op, roi, base.scale_x, base.scale_y, face->eyes_only);
    if (!source) return std::unexpected(std::move(source.error()));
    PsdLayerInput layer;
    layer.name = kPsdSourceFaceLayerName;
    layer.left = static_cast<int32_t>(source->left);
    layer.top = static_cast<int32_t>(source->top);
    layer.width = source->width;
    layer.height = source->height;
    layer.rgba = std::move(source->rgba);
    layer.visible = false;
    state.layers.push_back(std::move(layer));
  }
  state.layers.push_back(std::move(*replaced));
  state.layers.push_back(group_record(name, ogp_psd::kPsdSectionFolder));
  // From here on, the next op or AI patch is computed over this face.
  land_patch(state.composite, *face);
  state.report_unit_done();
  ++state.op_index;
  return {};
}

// A file that cannot be opened gives nullopt, with the system's text in cause. An empty file still
// opens and gives an empty vector, which the caller goes on to render.
std::optional<std::vector<uint8_t>> read_psd_patch_file(const std::string& path, std::string& cause) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    cause = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    cause = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  return bytes;
}

// A patch without a path is passed over silently, and one that cannot be read is logged and passed
// over; both leave the composite, the AI number and the progress count as they were. Once the
// bytes are read, a failure to render or blend them fails the export.
std::expected<void, EngineError> add_ai_patch(PsdTimelineState& state, const bridge::OgpFusionComposeStep& step) {
  if (step.patch_path.empty()) return {};
  std::string cause;
  const auto bytes = read_psd_patch_file(step.patch_path, cause);
  if (!bytes) {
    log_warn(kLpLogModule, "OGP AI 重绘 patch 缺失或不可读，已跳过: {} ({})", step.patch_path, cause);
    return {};
  }
  const uint32_t w = state.width(), h = state.height();
  // Contexts are in the working base's full-resolution pixels: the opened photo's size.
  const auto context = rescale_crop_context(step.crop_context, w, h, static_cast<float>(state.opened.opened_width),
                                            static_cast<float>(state.opened.opened_height));
  // The same bytes and context are used twice, first for a layer of the patch alone and then for
  // the blend into the composite, so that the two agree on its place.
  auto layer = render_ai_patch_layer(w, h, *bytes, context, w, h);
  if (!layer) return std::unexpected(std::move(layer.error()));
  // Only rendered patches take a number: if the second of three files is missing, the layers are
  // numbered 1 and 2.
  state.layers.push_back(full_canvas_layer(fmt::format("AI重绘{}", ++state.ai_layers), std::move(layer->pixels), w, h));
  auto blended = blend_ai_patch(state.composite, *bytes, context, w, h);
  if (!blended) return std::unexpected(std::move(blended.error()));
  state.composite = std::move(*blended);
  state.report_unit_done();
  return {};
}

// Stops at the first error. A step of another kind adds no layer here and still counts as one unit
// in psd_timeline_units.
std::expected<void, EngineError> walk_psd_timeline(PsdTimelineState& state) {
  for (const auto& step : state.request.steps) {
    if (step.kind == kComposeStepOps) {
      for (const OgpReplaceOp& op : step.ops) {
        if (auto added = add_face_op(state, op); !added) return added;
      }
    } else if (step.kind == kComposeStepAiPatch) {
      if (auto added = add_ai_patch(state, step); !added) return added;
    }
  }
  return {};
}

}  // namespace

// Without steps the document holds just the base and the stroke layers, even when op_count is
// above 0: that count is only compared with the names, while the faces come from the steps.
std::expected<LayeredPsdContent, EngineError> compose_layered_psd(const LayeredPsdRequest& request,
                                                                  const ExportReportFn& report,
                                                                  const ReplaceOpFusion& fusion) {
  if (auto counted = check_layer_name_count(request.layer_names.size(), request.op_count); !counted) {
    return std::unexpected(std::move(counted.error()));
  }
  const auto opened = open_export_base(request.base_path, request.max_long_side);
  if (!opened) return std::unexpected(opened.error());
  const bool timeline = !request.steps.empty();
  report(timeline ? 0.02 : 0.1);
  const Rgb8Image& base = opened->base.image;
  // The composite is a copy because the steps write to it, while the base layer and the donor
  // crops need the base unchanged.
  PsdTimelineState state{request, report, fusion, *opened, copy_rgb8(base), {}, {}, {}};
  // Done before the walk, which is where donor photos are used. A scaled base is not adopted,
  // since its pixels no longer match the file at that path.
  if (export_base_is_opened_photo(*opened)) state.donors.adopt(request.base_path, base);
  state.layers.push_back(full_canvas_layer(kPsdBaseLayerName, rgb_to_rgba(base), base.width, base.height));
  if (timeline) {
    state.base_key = file_mtime_key(request.base_path);
    state.denominator = psd_timeline_units(request.steps);
    if (auto walked = walk_psd_timeline(state); !walked) return std::unexpected(std::move(walked.error()));
  } else {
    report(0.5);
  }
  report(0.93);
  // Added after the walk so that the strokes lie above the timeline's layers and meet its final
  // composite.
  if (auto added = add_psd_stroke_layers(state.layers, state.composite, request.stroke_layers); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return LayeredPsdContent{std::move(state.layers), std::move(state.composite)};
}

// Takes progress from 0.93 to 1.0. The composite gives the canvas size and also goes in as the
// flattened image. A failed build or write returns before 1.0 is reported.
std::expected<void, EngineError> export_layered_psd(const LayeredPsdRequest& request, const ExportReportFn& report,
                                                    const ReplaceOpFusion& fusion) {
  auto content = compose_layered_psd(request, report, fusion);
  if (!content) return std::unexpected(std::move(content.error()));
  report(0.94);
  const Rgb8Image& composite = content->composite;
  auto file = ogp_psd::build_layered_psd(composite.width, composite.height, content->layers, composite.pixels);
  if (!file) return std::unexpected(EngineError{std::move(file.error()), {}});
  if (auto written = write_whole_export_file(request.output_path, *file); !written) return written;
  report(1.0);
  return {};
}

// The request refers to the arguments without copying them, and the lambda captures by reference;
// both stay valid because the export runs to its end inside this call.
std::expected<void, EngineError> export_batch_psd_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    const std::string& output_path, uint32_t max_long_side,
    const std::vector<bridge::OgpPsdStrokeLayer>& stroke_layers,
    const std::vector<bridge::OgpFusionComposeStep>& steps, ProgressSinkOf<bridge::ClusterProgress> progress) {
  const uint64_t total = std::max<uint64_t>(ops.size(), 1);
  const ExportReportFn report = [&](double fraction) { emit_ogp_export_batch_progress(total, progress, fraction); };
  const LayeredPsdRequest request{base_path, ops.size(), layer_names, output_path, max_long_side, stroke_layers, steps};
  auto outcome = export_layered_psd(request, report, replace_op_fusion());
  std::expected<std::string, EngineError> text =
      outcome ? std::expected<std::string, EngineError>(std::string("ok")) : std::unexpected(std::move(outcome.error()));
  return store_job_outcome(ogp_export_batch_slot(), std::move(text), kOgpExportErrorMarker);
}

// Runs the same replay without strokes or a file, so the last fraction it reports is 0.93.
std::expected<void, EngineError> compose_layered_psd_composite_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    uint32_t max_long_side, const std::vector<bridge::OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  const uint64_t total = std::max<uint64_t>(ops.size(), 1);
  const ExportReportFn report = [&](double fraction) { emit_ogp_export_batch_progress(total, progress, fraction); };
  // Only gives the request's output_path reference something to bind to; compose_layered_psd does
  // not read it.
  const std::string no_output;
  const LayeredPsdRequest request{base_path, ops.size(), layer_names, no_output, max_long_side, {}, steps};
  auto content = compose_layered_psd(request, report, replace_op_fusion());
  std::expected<std::vector<uint8_t>, EngineError> packed =
      content ? std::expected<std::vector<uint8_t>, EngineError>(pack_rgba(content->composite))
              : std::unexpected(std::move(content.error()));
  return store_job_outcome(ogp_export_batch_packed_slot(), std::move(packed), kOgpPreviewErrorMarker);
}

}  // namespace engine
