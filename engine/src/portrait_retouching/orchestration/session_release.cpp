// Releasing preview sessions and saving a session's picture as the app's thumbnail files.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "image/jpeg/jpeg_encode.h"
#include "image/replace_file.h"
#include "image/resample.h"
#include "portrait_retouching/orchestration/longer_side_fit.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// 4:2:0 stores colour at half the width and half the height, which keeps the thumbnail small; the
// full-size preview keeps colour at every pixel.
constexpr int32_t kThumbnailSubsampling = 2;  // 4:2:0
constexpr float kThumbnailQuality = 75.0f;
constexpr int32_t kFullPreviewSubsampling = 0;  // 4:4:4
constexpr float kFullPreviewQuality = 95.0f;

EngineError thumbnail_error(std::string message) { return EngineError{std::move(message), {}}; }

// The tag becomes part of two file names; anything but [a-z0-9]+ could leave the folder or clash.
bool valid_name_tag(const std::string& tag) {
  // The empty tag needs its own test because all_of is true for an empty range. Explicit ranges do
  // not depend on the locale: "a1" passes, while "A1", "a_1" and "../a" do not.
  return !tag.empty() && std::ranges::all_of(tag, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// A stored colour-only picture takes precedence and is returned without conversion; otherwise the
// session's current working picture is converted. Either way the caller gets a picture of its own,
// not a reference into the session.
std::expected<Rgb8Image, EngineError> session_picture(const PreviewSession& session) {
  if (session.color_only_image) return *session.color_only_image;
  auto rgb8 = working_rgb_to_rgb8(current_picture(session));
  if (!rgb8) return std::unexpected(thumbnail_error(std::move(rgb8.error())));
  return std::move(*rgb8);
}

Rgb8Image thumbnail_of(const Rgb8Image& picture, uint32_t side) {
  // Never enlarges: a 1600x1200 picture is copied as it is for side 1600 or more, and resampled
  // for 400.
  if (side >= std::max(picture.width, picture.height)) return picture;
  const ScaledSize size = fit_longer_side(picture.width, picture.height, side);
  return Rgb8Image{size.width, size.height,
                   resample_u8(picture.pixels, picture.width, picture.height, 3, size.width, size.height,
                               ResampleFilter::Triangle)};
}

std::expected<void, EngineError> write_thumbnail(const Rgb8Image& thumbnail, const std::string& path) {
  // Encoded completely in memory before any file is touched, so an encoder failure leaves an
  // earlier thumbnail as it was.
  auto jpeg = encode_jpeg_turbo(thumbnail, kThumbnailSubsampling, kThumbnailQuality);
  if (!jpeg) return std::unexpected(thumbnail_error(fmt::format("缩略图保存失败: {}", jpeg.error().text())));
  auto written = replace_file_through(path + ".tmp", path, *jpeg);
  if (!written) return std::unexpected(thumbnail_error(fmt::format("缩略图保存失败: {}", written.error().text)));
  return {};
}

std::expected<void, EngineError> write_full_preview(const Rgb8Image& picture, const std::string& path) {
  auto jpeg = encode_jpeg_turbo(picture, kFullPreviewSubsampling, kFullPreviewQuality);
  if (!jpeg) return std::unexpected(thumbnail_error(fmt::format("全尺寸预览保存失败: {}", jpeg.error().text())));
  auto written = replace_file_through(path + ".tmp", path, *jpeg);
  // A failure of the write step passes its text on bare, while failures of the other steps get the
  // prefix below; the thumbnail's writer adds its prefix to both.
  if (!written && written.error().step == ReplaceFileFailure::Step::write)
    return std::unexpected(thumbnail_error(std::move(written.error().text)));
  if (!written) return std::unexpected(thumbnail_error(fmt::format("全尺寸预览保存失败: {}", written.error().text)));
  return {};
}

}  // namespace

void release_preview_session(int64_t image_id) {
  // The store's lock is a temporary that ends with the condition, so neither the logging nor the
  // memory release below holds up other sessions. The memory is released even when the id had no
  // session.
  if (lock_preview_sessions()->remove(image_id)) log_info(kRetouchLogModule, "[session] 已释放会话: {}", image_id);
  release_cached_memory();
}

void release_all_preview_sessions() {
  // The count is taken out of the statement so that the lock is already gone when it is logged.
  const std::size_t dropped = lock_preview_sessions()->clear();
  if (dropped > 0) log_info(kRetouchLogModule, "[session] 已释放全部预览会话: {} 个", dropped);
  release_cached_memory();
}

std::expected<std::string, EngineError> save_preview_thumbnail(int64_t image_id, const std::string& folder,
                                                               uint32_t side, const std::string& tag) {
  // Tested before the store is locked or a folder created, because both file names are built from
  // the tag.
  if (!valid_name_tag(tag))
    return std::unexpected(thumbnail_error(fmt::format("缩略图保存失败: 名称标记只能由小写字母和数字组成: {}", tag)));
  // Held until the return, through encoding and both writes: the session cannot be released while
  // its picture is read, and two saves of the same id and tag cannot write the same ".tmp" file at
  // once.
  auto sessions = lock_preview_sessions();
  const PreviewSession* session = sessions->find(image_id);
  if (session == nullptr) return std::unexpected(thumbnail_error(fmt::format("预览会话不存在: {}", image_id)));
  auto picture = session_picture(*session);
  if (!picture) return std::unexpected(std::move(picture.error()));
  std::error_code created;
  // Creates missing parent folders as well; a folder that already exists is no error. The error
  // code overload reports a failure as a value instead of throwing.
  std::filesystem::create_directories(folder, created);
  if (created) return std::unexpected(thumbnail_error(created.message()));
  const std::filesystem::path base(folder);
  // Id 7 with tag "a1" gives "7_thumb_a1.jpg" here and "7_preview_a1.jpg" below; saving again with
  // the same tag replaces both.
  const std::string thumbnail_path = (base / fmt::format("{}_thumb_{}.jpg", image_id, tag)).string();
  if (auto written = write_thumbnail(thumbnail_of(*picture, side), thumbnail_path); !written)
    return std::unexpected(std::move(written.error()));
  // Written second, so when this step fails the call returns an error with the new thumbnail
  // already in place.
  const std::string full_path = (base / fmt::format("{}_preview_{}.jpg", image_id, tag)).string();
  if (auto written = write_full_preview(*picture, full_path); !written) return std::unexpected(std::move(written.error()));
  log_info(kRetouchLogModule, "[session] 缩略图+全尺寸预览已保存: image_id={}", image_id);
  return thumbnail_path;
}

}  // namespace engine
