/*
 * Writes a group photo as a folder of separate pictures: the base with the replaced faces merged
 * in, a PNG with alpha for each face, a donor crop where the fusion mode has one, and a PNG for
 * each visible AI patch. export_material_pack fuses the faces in memory first; write_pack_files
 * then creates the folder and writes base, faces and AI layers in that order. AI patches stay out
 * of the base picture. One record of used names runs through the writing, and one store of donor
 * photos serves both fusing and cropping. An error ends the work and leaves the files written so
 * far.
 */
#include "optimal_group_photo/layered_export/material_pack_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "image/pixel_layout.h"
#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/image_file_write.h"
#include "live_portrait/lp_runners.h"
#include "ogp_ai_repaint/ai_crop_context.h"
#include "ogp_ai_repaint/ai_patch_place.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/export_jpeg.h"
#include "optimal_group_photo/layered_export/pack_entry_names.h"
#include "optimal_group_photo/layered_export/source_face_layer.h"
#include "runtime/logging.h"
#include "runtime/progress_items.h"

namespace engine {

namespace {

// Used for the base when it is not a PNG and for the donor crops.
constexpr uint32_t kPackJpegQuality = 98;
constexpr const char* kPackBaseName = "底图";
constexpr const char* kPackSourceFaceSuffix = "_来源人脸";

// An AI patch already cut to its crop and waiting to be written; rgba holds width × height × 4
// bytes, and name has no extension.
struct PackAiLayer {
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// The base with the faces pasted in, and the faces themselves. Position i in faces belongs to op i
// and layer name i, so the order must not change.
struct FusedPack {
  Rgb8Image fused;
  std::vector<FusedFaceLayer> faces;
};

// A non-finite weight becomes fully transparent and the others are clamped to 0..1, so 0.25 gives
// 63.75, rounded to 64, and -0.3 gives 0.
uint8_t pack_alpha(float weight) {
  const float unit = std::isfinite(weight) ? std::min(std::max(weight, 0.0f), 1.0f) : 0.0f;
  return static_cast<uint8_t>(std::min(std::max(std::round(unit * 255.0f), 0.0f), 255.0f));
}

// Fuses the whole op list in one call against the same base, unlike the PSD replay, where each op
// sees the ones before it. The op list must not be empty, because progress divides by its size.
std::expected<FusedPack, EngineError> fuse_pack_faces(const MaterialPackRequest& request, const ExportBase& base,
                                                      const ExportReportFn& report, const ReplaceOpFusion& fusion,
                                                      DonorPhotos& donors) {
  const double n = static_cast<double>(request.ops.size());
  // With 2 of 4 faces done the callback reports (2 × 0.85 / 4 + 0.05) × 0.9 = 0.4275; the last
  // face brings it to 0.81.
  const FaceLayersRequest layers_request{base.image, request.ops, request.base_path, base.scale_x, base.scale_y,
                                         [&](size_t done) { report((static_cast<double>(done) * 0.85 / n + 0.05) * 0.9); },
                                         request.limits, &donors};
  auto faces = fuse_face_layers(layers_request, fusion);
  if (!faces) return std::unexpected(std::move(faces.error()));
  FusedPack pack{base.image, std::move(*faces)};
  // Faces land on the fused copy in op order, while the untouched base is passed alongside each
  // time.
  for (const FusedFaceLayer& face : pack.faces) paste_roi_patch(pack.fused, face.patch, base.image, face.roi, face.alpha);
  return pack;
}

// Takes the format from the base photo's path: png is written as raw RGB pixels to PNG, and any
// other extension goes through the JPEG export. The extension is settled first because the entry
// name is made with it.
std::expected<void, EngineError> write_pack_base(const Rgb8Image& fused, const std::string& base_path,
                                                 const std::string& folder, PackEntryNames& names) {
  const std::string ext = pack_base_extension(base_path);
  const std::string path = unique_pack_entry_name(folder, kPackBaseName, ext, names);
  if (ext == "png") {
    auto written = write_image_file(path, fused.pixels, fused.width, fused.height, PixelLayout::RGB8);
    if (!written) return std::unexpected(EngineError{fmt::format("write base {}: {}", path, written.error().message), {}});
    return {};
  }
  auto saved = save_export_jpeg(fused, path, std::nullopt, kPackJpegQuality, base_path);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return {};
}

// The patch's own colours with the face's weights as alpha, over the full patch size. The weights
// must cover the patch, which write_pack_face checks before calling.
std::vector<uint8_t> face_region_rgba(const FusedFaceLayer& face) {
  const size_t count = size_t{face.patch.width} * face.patch.height;
  std::vector<uint8_t> rgba(count * 4);
  for (uint32_t i = 0; i < face.patch.height; ++i) {
    for (uint32_t j = 0; j < face.patch.width; ++j) {
      const size_t at = size_t{i} * face.patch.width + j;
      std::copy_n(face.patch.pixels.data() + at * 3, 3, rgba.data() + at * 4);
      rgba[at * 4 + 3] = pack_alpha(face.alpha.weight(i, j));
    }
  }
  return rgba;
}

// Drops the alpha byte of each pixel, as JPEG has none. It reads width × height × 4 bytes, so the
// crop's buffer must have that size.
Rgb8Image rgba_crop_to_rgb(const ogp_psd::LayerCrop& crop) {
  Rgb8Image rgb{crop.width, crop.height, std::vector<uint8_t>(size_t{crop.width} * crop.height * 3)};
  for (size_t k = 0; k < size_t{crop.width} * crop.height; ++k) {
    std::copy_n(crop.rgba.data() + k * 4, 3, rgb.pixels.data() + k * 3);
  }
  return rgb;
}

// Writes one face's PNG and, outside expression fusion, its donor crop. Label 人物1 asks for the
// names 人物1 as png and 人物1_来源人脸 as jpg. The index must be valid in ops, which write_pack_files
// ensures.
std::expected<void, EngineError> write_pack_face(const MaterialPackRequest& request, const ExportBase& base,
                                                 const FusedFaceLayer& face, size_t index, PackEntryNames& names,
                                                 DonorPhotos& donors) {
  const std::string label = replaced_face_label(request.layer_names, index);
  if (!face.alpha.covers(face.patch.width, face.patch.height)) return std::unexpected(EngineError{"rgba size mismatch", {}});
  const std::string png = unique_pack_entry_name(request.output_folder, label, "png", names);
  auto written = write_png_file(png, face.patch.width, face.patch.height, face_region_rgba(face));
  if (!written) return written;
  const OgpReplaceOp& op = request.ops[index];
  // An expression replacement has no donor crop, so the PNG is its only file.
  if (op.fusion_mode == kFusionModeExpression) return {};
  auto crop = source_face_crop(base.image, donors, op, face.roi, base.scale_x, base.scale_y, face.eyes_only);
  if (!crop) return std::unexpected(std::move(crop.error()));
  // Guards rgba_crop_to_rgb, which trusts the stated size while reading.
  if (crop->rgba.size() != size_t{crop->width} * crop->height * 4) {
    return std::unexpected(EngineError{"rgba size mismatch", {}});
  }
  const std::string jpg = unique_pack_entry_name(request.output_folder, label + kPackSourceFaceSuffix, "jpg", names);
  auto saved = save_export_jpeg(rgba_crop_to_rgb(*crop), jpg, std::nullopt, kPackJpegQuality, op.donor_image_path);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return {};
}

// Looks at every fourth byte from index 3, the alpha of each pixel, and stops at the first one
// above 0; an empty buffer gives false.
bool any_alpha(const std::vector<uint8_t>& rgba) {
  for (size_t k = 3; k < rgba.size(); k += 4) {
    if (rgba[k] != 0) return true;
  }
  return false;
}

// Rounds to a whole pixel and clamps to the uint32_t range before the cast, which would otherwise
// be undefined for negative or huge values: 10.5 gives 11, -3.2 gives 0, and a non-finite value
// gives 0.
uint32_t pack_crop_start(double value) {
  const double rounded = std::round(finite_or_zero(value));
  return rounded <= 0 ? 0u : static_cast<uint32_t>(std::min(rounded, 4294967295.0));
}

// Like pack_crop_start but never below 1, so a cut layer is never empty: 0.4 and a non-finite
// value both give 1. The upper bound is 1048576.
uint32_t pack_crop_extent(double value) {
  const double rounded = std::round(finite_or_zero(value));
  return rounded <= 1 ? 1u : static_cast<uint32_t>(std::min(rounded, 1048576.0));
}

// The layer's pixels under the context's crop; outside the layer stays transparent.
PackAiLayer cut_ai_crop(const RgbaLayer& layer, const bridge::OgpAiInpaintCropContext& context, std::string name) {
  PackAiLayer out{std::move(name), pack_crop_extent(context.crop_width), pack_crop_extent(context.crop_height), {}};
  const uint32_t left = pack_crop_start(context.crop_left), top = pack_crop_start(context.crop_top);
  out.rgba.assign(size_t{out.width} * out.height * 4, 0);
  // The sum is taken in 64 bits because top can be as large as uint32_t holds and would wrap.
  for (uint32_t row = 0; row < out.height && uint64_t{top} + row < layer.height; ++row) {
    // Needed before the subtraction below, which would wrap for a crop starting past the right
    // edge.
    if (left >= layer.width) break;
    // In a layer 1000 wide, a crop at 950 and 100 wide copies 50 pixels per row; the other 50 keep
    // the zeros they were filled with.
    const uint32_t count = std::min(out.width, layer.width - left);
    std::copy_n(layer.pixels.data() + ((size_t{top} + row) * layer.width + left) * 4, size_t{count} * 4,
                out.rgba.data() + size_t{row} * out.width * 4);
  }
  return out;
}

// Has three outcomes: the bytes, nullopt for a file that is missing or cannot be looked up, and an
// error for one that exists but cannot be opened. The PSD export passes over that last case too,
// while here it fails the pack.
std::expected<std::optional<std::vector<uint8_t>>, EngineError> read_pack_patch(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) {
    log_warn(kLpLogModule, "OGP AI 重绘 patch 缺失，已跳过: {}", path);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is not a failure, so only a stream that failed without it counts.
  if (!in && !in.eof()) {
    return std::unexpected(
        EngineError{fmt::format("read patch {}", path), {std::error_code(errno, std::generic_category()).message()}});
  }
  return std::optional(std::move(bytes));
}

// Renders the patches at the fused picture's size and keeps those with something to show, cut to
// their crops. Nothing is written here, so an error in a later patch comes before the first AI
// file.
std::expected<std::vector<PackAiLayer>, EngineError> render_pack_ai_layers(const MaterialPackRequest& request,
                                                                           const Rgb8Image& fused,
                                                                           const OpenedExportBase& opened) {
  std::vector<PackAiLayer> kept;
  // n is the edit's place in the request, counted from 1, and passed-over edits keep theirs: if
  // the second of three has no file, the names end in 1 and 3.
  for (size_t n = 1; n <= request.ai_edits.size(); ++n) {
    const auto& edit = request.ai_edits[n - 1];
    if (edit.patch_path.empty()) continue;
    auto bytes = read_pack_patch(edit.patch_path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (!*bytes) continue;
    // The same rescaled context places the patch and later cuts it out, so the crop frames what
    // was rendered.
    const auto context = rescale_crop_context(edit.crop_context, fused.width, fused.height,
                                              static_cast<float>(opened.opened_width),
                                              static_cast<float>(opened.opened_height));
    auto layer = render_ai_patch_layer(fused.width, fused.height, **bytes, context, fused.width, fused.height);
    if (!layer) return std::unexpected(std::move(layer.error()));
    // A patch that leaves no visible pixel gets no file.
    if (!any_alpha(layer->pixels)) continue;
    kept.push_back(cut_ai_crop(*layer, context, fmt::format("AI重绘{}", n)));
  }
  return kept;
}

std::expected<void, EngineError> write_pack_files(const MaterialPackRequest& request, const OpenedExportBase& opened,
                                                  const FusedPack& pack, DonorPhotos& donors) {
  std::error_code ec;
  std::filesystem::create_directories(request.output_folder, ec);
  if (ec) return std::unexpected(EngineError{ec.message(), {}});
  // Shared by all the writes below, so it must live through the whole pack; the base comes first
  // and has first claim on its name.
  PackEntryNames names;
  if (auto base = write_pack_base(pack.fused, request.base_path, request.output_folder, names); !base) return base;
  for (size_t i = 0; i < pack.faces.size(); ++i) {
    // Stops before write_pack_face would index the op list past its end.
    if (i >= request.ops.size()) return std::unexpected(EngineError{"素材包 ops 与 computed 数量不一致", {}});
    if (auto face = write_pack_face(request, opened.base, pack.faces[i], i, names, donors); !face) return face;
  }
  auto ai_layers = render_pack_ai_layers(request, pack.fused, opened);
  if (!ai_layers) return std::unexpected(std::move(ai_layers.error()));
  for (const PackAiLayer& layer : *ai_layers) {
    const std::string path = unique_pack_entry_name(request.output_folder, layer.name, "png", names);
    if (auto written = write_png_file(path, layer.width, layer.height, layer.rgba); !written) return written;
  }
  return {};
}

}  // namespace

// The names are checked and the photo opened before anything is written, and the faces are fused
// before the folder is created, so a failure in those steps leaves the disk as it was.
std::expected<void, EngineError> export_material_pack(const MaterialPackRequest& request, const ExportReportFn& report,
                                                      const ReplaceOpFusion& fusion) {
  if (auto counted = check_layer_name_count(request.layer_names.size(), request.ops.size()); !counted) return counted;
  const auto opened = open_export_base(request.base_path, request.max_long_side);
  if (!opened) return std::unexpected(opened.error());
  // Without ops this is what gets written: the base as opened, with no faces. The AI layers are
  // still added.
  FusedPack pack{opened->base.image, {}};
  DonorPhotos donors;
  // Must come before fusing, the first use of the donor photos; the later donor crops draw on the
  // same store.
  if (export_base_is_opened_photo(*opened)) donors.adopt(request.base_path, opened->base.image);
  if (request.ops.empty()) {
    report(0.1);
    report(0.5);
  } else {
    report(0.02);
    auto fused = fuse_pack_faces(request, opened->base, report, fusion, donors);
    if (!fused) return std::unexpected(std::move(fused.error()));
    pack = std::move(*fused);
    report(0.828);
  }
  report(0.94);
  if (auto written = write_pack_files(request, *opened, pack, donors); !written) return written;
  report(1.0);
  return {};
}

// Unlike the PSD job, success leaves the output folder's path in the slot instead of a fixed word.
// The two preview sizes are accepted but play no part.
std::expected<void, EngineError> export_batch_material_pack_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    const std::string& output_folder, uint32_t max_long_side, float /*preview_width*/, float /*preview_height*/,
    const std::vector<bridge::OgpAiInpaintPriorEdit>& ai_edits, ProgressSinkOf<bridge::ClusterProgress> progress) {
  // At least 1, so a pack without ops still reports against a non-zero total.
  const uint64_t total = std::max<uint64_t>(ops.size(), 1);
  const ExportReportFn report = [&](double fraction) { emit_ogp_export_batch_progress(total, progress, fraction); };
  const MaterialPackRequest request{base_path, ops, layer_names, output_folder, max_long_side, ai_edits, {}};
  auto outcome = export_material_pack(request, report, replace_op_fusion());
  std::expected<std::string, EngineError> text = outcome ? std::expected<std::string, EngineError>(output_folder)
                                                         : std::unexpected(std::move(outcome.error()));
  return store_job_outcome(ogp_export_batch_slot(), std::move(text), kOgpExportErrorMarker);
}

}  // namespace engine
