// Releasing sessions, saving a session's picture as thumbnail files, trimming the preview cache folder,
// and the two model-release bodies.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "image/file_bytes.h"
#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/orchestration/small_bodies.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class SessionReleaseTest : public PreviewSessionTest {};

// An unreadable file gives a default image rather than a dereference of an empty result, so the
// caller's size check reports the failure.
Rgb8Image decoded_file(const std::string& path) {
  const auto bytes = read_file_bytes(path);
  if (!bytes) return {};
  return tj_decode(*bytes);
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator lists entries in an unspecified order, so only a sorted list can be
  // compared with a fixed one.
  std::ranges::sort(names);
  return names;
}

TEST_F(SessionReleaseTest, ThumbnailAndFullPreviewAreWrittenUnderTheirNamesWithNoTemporaryLeft) {
  ASSERT_TRUE(open_preview_session(write_photo("photo.jpg", 2000, 1333), 42, 0, true));
  const std::string folder = folder_path("app/cache");
  LogCapture log;
  const auto thumbnail = save_preview_thumbnail(42, folder, 300, "full");
  ASSERT_TRUE(thumbnail) << thumbnail.error().text();
  EXPECT_EQ(*thumbnail, (fs::path(folder) / "42_thumb_full.jpg").string());
  // Comparing the whole listing, not just looking for two names, is what would show a leftover
  // temporary file.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"42_preview_full.jpg", "42_thumb_full.jpg"}));
  // The scale is 300 / 2000 = 0.15, and 1333 × 0.15 = 199.95 becomes 199: the shorter side is cut
  // down, not rounded.
  const Rgb8Image small = decoded_file(*thumbnail);
  EXPECT_EQ(small.width, 300u);
  EXPECT_EQ(small.height, 199u);
  const Rgb8Image full = decoded_file(folder + "/42_preview_full.jpg");
  EXPECT_EQ(full.width, 2000u);
  EXPECT_EQ(full.height, 1333u);
  EXPECT_TRUE(contains(log, "[session] 缩略图+全尺寸预览已保存: image_id=42"));
}

TEST_F(SessionReleaseTest, APictureNoLargerThanTheSideIsWrittenUnscaledAndSideZeroGivesOnePixel) {
  ASSERT_TRUE(open_preview_session(write_photo("photo.jpg", 40, 30), 1, 0, true));
  const std::string folder = folder_path("cache");
  const auto same = save_preview_thumbnail(1, folder, 40, "a1");
  ASSERT_TRUE(same);
  EXPECT_EQ(decoded_file(*same).width, 40u);
  // A limit of 0 would scale both sides to nothing; each is held at one pixel, so there is still a
  // picture to encode.
  const auto tiny = save_preview_thumbnail(1, folder, 0, "b2");
  ASSERT_TRUE(tiny) << tiny.error().text();
  const Rgb8Image one = decoded_file(*tiny);
  EXPECT_EQ(one.width, 1u);
  EXPECT_EQ(one.height, 1u);
}

TEST_F(SessionReleaseTest, ABadNameTagIsRefusedBeforeAnyFileIsTouched) {
  ASSERT_TRUE(open_preview_session(write_photo("photo.jpg", 16, 12), 1, 0, true));
  const std::string folder = folder_path("untouched");
  // The tag becomes part of the file name, as in 42_thumb_full.jpg. An empty tag, a capital
  // letter, a path, a space and a dot must each be refused.
  for (const std::string tag : {"", "Full", "../up", "a b", "x.jpg"}) {
    const auto saved = save_preview_thumbnail(1, folder, 300, tag);
    ASSERT_FALSE(saved) << tag;
    EXPECT_TRUE(saved.error().message.starts_with("缩略图保存失败: ")) << saved.error().message;
  }
  // folder_path only names the folder. Its absence shows that the tag is checked before a save
  // creates anything.
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SessionReleaseTest, AThumbnailOfAnIdWithoutSessionFails) {
  const auto saved = save_preview_thumbnail(9, folder_path("cache"), 300, "full");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "预览会话不存在: 9");
}

TEST_F(SessionReleaseTest, ReleasingLogsOnlyWhatItDropped) {
  const std::string photo = write_photo("photo.jpg", 16, 12);
  ASSERT_TRUE(open_preview_session(photo, 1, 0, true));
  ASSERT_TRUE(open_preview_session(photo, 2, 0, true));
  LogCapture log;
  release_preview_session(77);
  release_preview_session(1);
  EXPECT_TRUE(log.lines_containing("已释放会话: 77").empty());
  EXPECT_EQ(log.lines_containing("[session] 已释放会话: 1").size(), 1u);
  // Session 2 is the only one left, so the first call reports 1. The second finds none and must
  // stay silent, hence the total of one line for both calls.
  release_all_preview_sessions();
  release_all_preview_sessions();
  EXPECT_EQ(log.lines_containing("[session] 已释放全部预览会话: 1 个").size(), 1u);
  EXPECT_EQ(log.lines_containing("已释放全部预览会话").size(), 1u);
  const auto rendered = update_preview(2, RetouchParams{}, true);
  ASSERT_FALSE(rendered);
  EXPECT_EQ(rendered.error().message, "预览会话不存在: 2");
}

// Files of the stated size that take no disk space, with modification times one second apart.
void sparse_file(const fs::path& path, off_t size, int64_t seconds) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Growing an empty file with ftruncate leaves a hole, so the size counts without any bytes being
  // written.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  // The times are set last because ftruncate itself updates the modification time, which is the
  // second entry.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

constexpr off_t kSixMiB = 6 * 1024 * 1024;
// Exactly 500 MiB. The 100 files of 6 MiB hold 600 MiB; 84 files (504 MiB) are still too many and
// 83 (498 MiB) fit, so 17 must go.
constexpr uint64_t kLimit = 524288000;

class DiskCacheCleanupTest : public ::testing::Test {
 protected:
  // The last component has to be "cache", since cleanup_disk_cache refuses a folder of another
  // name. Nothing is created here; fill_cache does that.
  fs::path cache() const { return _folder.path() / "cache"; }
  // 100 files of 6 MiB, file k (from 0) with time 1000 + k, written newest first so the listing order
  // says nothing about age.
  void fill_cache() {
    fs::create_directories(cache());
    for (int k = 99; k >= 0; --k) sparse_file(cache() / ("f" + std::to_string(k)), kSixMiB, 1000 + k);
  }

 private:
  TempFolder _folder;
};

TEST_F(DiskCacheCleanupTest, DeletesTheOldestFilesUntilUnderTheLimit) {
  fill_cache();
  fs::create_directories(cache() / "sub");
  // At 300 MiB and time 1 this file is older than all the others. If it were counted, the total
  // would be 900 MiB and far more than 17 files would go.
  sparse_file(cache() / "sub" / "old", kSixMiB * 50, 1);
  LogCapture log;
  ASSERT_TRUE(cleanup_disk_cache(cache().string(), kLimit));
  for (int k = 0; k < 100; ++k) EXPECT_EQ(fs::exists(cache() / ("f" + std::to_string(k))), k >= 17) << k;
  EXPECT_TRUE(fs::exists(cache() / "sub" / "old")) << "sub-folders are neither counted nor deleted";
  EXPECT_EQ(log.lines_containing("[cache] 清理缓存文件: ").size(), 17u);
  EXPECT_TRUE(contains(log, "[cache] 缓存清理完成，剩余 498 MB"));
}

TEST_F(DiskCacheCleanupTest, AFolderUnderTheLimitIsLeftAloneSilently) {
  fill_cache();
  LogCapture log;
  // The limit equals the total, 100 × 6 MiB, so a folder exactly at the limit counts as within it.
  ASSERT_TRUE(cleanup_disk_cache(cache().string(), 600ull * 1024 * 1024));
  EXPECT_EQ(names_in(cache().string()).size(), 100u);
  EXPECT_TRUE(log.lines_containing("[cache]").empty());
}

TEST_F(DiskCacheCleanupTest, AMissingFolderIsSuccess) {
  // Neither the folder nor its parent exists; with nothing to clean, even a limit of 0 succeeds.
  EXPECT_TRUE(cleanup_disk_cache((cache() / "absent" / "cache").string(), 0));
}

TEST_F(DiskCacheCleanupTest, AnyOtherFolderOrALinkIsRefusedAndLosesNothing) {
  fill_cache();
  const fs::path other = cache().parent_path() / "photos";
  fs::create_directories(other);
  sparse_file(other / "keep.jpg", kSixMiB, 5);
  const fs::path link_parent = cache().parent_path() / "linked";
  fs::create_directories(link_parent);
  // The link itself is called "cache", so it passes the name rule and can be refused only for
  // being a link.
  fs::create_directory_symlink(cache(), link_parent / "cache");
  const std::string link = (link_parent / "cache").string();
  // With a trailing separator a status read follows the link: the link must still be seen as one.
  for (const std::string& folder : {other.string(), link, link + "/", link + "//"}) {
    // With a limit of 0 an accepted folder would lose its files, so the checks after the loop
    // would notice a deletion.
    const auto cleaned = cleanup_disk_cache(folder, 0);
    ASSERT_FALSE(cleaned) << folder;
    EXPECT_TRUE(cleaned.error().message.starts_with("拒绝清理缓存 ")) << cleaned.error().message;
  }
  EXPECT_TRUE(fs::exists(other / "keep.jpg"));
  EXPECT_EQ(names_in(cache().string()).size(), 100u);
}

TEST_F(DiskCacheCleanupTest, ATrailingSeparatorNamesTheSameRealFolder) {
  fill_cache();
  ASSERT_TRUE(cleanup_disk_cache(cache().string() + "/", kLimit));
  EXPECT_EQ(names_in(cache().string()).size(), 83u);
}

TEST_F(DiskCacheCleanupTest, AFolderWhoseStatusCannotBeReadFailsWithTheReason) {
  const fs::path root = cache().parent_path();
  fs::create_symlink("loop", root / "loop");  // resolving it never ends
  // Unlike a missing folder, these paths must not pass for success. The link that names itself
  // gives ELOOP, and a component of 300 characters exceeds the usual limit of 255 bytes for a file
  // name.
  const struct {
    std::string folder;
    int error;
  } cases[] = {
      {(root / "loop" / "cache").string(), ELOOP},
      {(root / std::string(300, 'n') / "cache").string(), ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    const auto cleaned = cleanup_disk_cache(c.folder, 0);
    ASSERT_FALSE(cleaned) << c.folder;
    EXPECT_EQ(cleaned.error().message, "无法读取缓存文件夹 " + c.folder + ": " + std::generic_category().message(c.error));
  }
}

// A second release must answer like the first. The eye-detection text says that its model stays
// loaded after start.
TEST(SmallBodies, ModelReleasesAnswerTheirTextsEveryTime) {
  EXPECT_EQ(release_inpaint(), "已释放涂抹消除模型");
  EXPECT_EQ(release_inpaint(), "已释放涂抹消除模型");
  EXPECT_EQ(release_eye_detection(), "闭眼检测模型为基础模型，启动后常驻");
}

}  // namespace
}  // namespace engine::testing
