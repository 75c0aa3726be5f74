/*
 * Replays earlier patches on a preview: unpack the buffer, bring it to the target size, blend each
 * edit's file in turn and pack the result. The resize must come first, because the blending takes
 * the image's current size as the context space of the crop rectangles. The first error ends the
 * run and no partial image is returned.
 */
#include "ogp_ai_repaint/ai_prior_edits_bridge.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image/file_bytes.h"
#include "image/resample.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_ai_repaint/ai_patch_place.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kAiRepaintLogModule = "vexilo_ai_native::optimal_group_photo::ai_inpaint";

bool patch_path_examinable(const std::string& path) {
  // The error_code form reports a failed lookup without throwing; a missing file and a failed
  // lookup both give false.
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

std::expected<void, EngineError> apply_prior_edit(Rgb8Image& image, const bridge::OgpAiInpaintPriorEdit& edit) {
  if (edit.patch_path.empty()) return {};
  if (!patch_path_examinable(edit.patch_path)) {
    log_warn(kAiRepaintLogModule, "OGP AI 重绘 patch 缺失，已跳过: {}", edit.patch_path);
    return {};
  }
  // A file that exists but cannot be read is an error for the whole call, unlike a missing one,
  // which is only skipped.
  auto bytes = read_file_bytes(edit.patch_path);
  if (!bytes) return std::unexpected(EngineError{"read patch " + edit.patch_path, {bytes.error().text()}});
  auto blended = blend_ai_patch(image, *bytes, edit.crop_context, image.width, image.height);
  if (!blended) return std::unexpected(std::move(blended.error()));
  // The result replaces the image, so a later edit blends over the earlier ones where they
  // overlap.
  image = std::move(*blended);
  return {};
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> apply_prior_ai_edits_on_packed(
    const std::vector<uint8_t>& packed_rgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& edits,
    uint32_t target_width, uint32_t target_height) {
  auto image = unpack_packed_rgba(packed_rgba);
  if (!image) return std::unexpected(std::move(image.error()));
  const uint32_t width = std::max(target_width, 1u), height = std::max(target_height, 1u);
  if (image->width != width || image->height != height) {
    *image = resize_rgb8(*image, width, height, ResampleFilter::Lanczos3);
  }
  for (const auto& edit : edits) {
    if (auto applied = apply_prior_edit(*image, edit); !applied) return std::unexpected(std::move(applied.error()));
  }
  return pack_rgba(*image);
}

}  // namespace engine
