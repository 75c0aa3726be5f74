// create_hard_link_or_copy: a link where one can be made, a copy elsewhere, and never a lost source.
#include "image/hard_link_or_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Equal inode numbers on one volume mean the same file, which tells a link from a copy with equal
// content. stat follows symbolic links, so a symlink reports the inode of the file it points to.
ino_t inode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// A file that cannot be opened reads as an empty string without failing the test, so callers
// compare with text that is not empty.
std::string content_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture for each test, so files and captured log lines do not carry over
// and exact line counts hold.
class HardLinkOrCopyTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
  testing::LogCapture log_;
};

TEST_F(HardLinkOrCopyTest, ReplacesAnExistingFileWithALink) {
  const std::string source = dir_.file("source.jpg", "photo");
  const std::string target = dir_.file("target.jpg", "old");
  ASSERT_TRUE(create_hard_link_or_copy(source, target));
  // Matching content alone would also pass for a copy; the shared inode proves that a link was
  // made.
  EXPECT_EQ(inode_of(target), inode_of(source));
  EXPECT_EQ(content_of(target), "photo");
  EXPECT_EQ(log_.lines_containing("成功创建硬链接: " + source + " -> " + target).size(), 1u);
}

TEST_F(HardLinkOrCopyTest, CreatesTheMissingFolders) {
  const std::string source = dir_.file("source.jpg", "photo");
  const std::string target = dir_.path("a/b/c/target.jpg");
  ASSERT_TRUE(create_hard_link_or_copy(source, target));
  EXPECT_EQ(inode_of(target), inode_of(source));
}

// Replacing a target normally means removing it first, which would destroy the photo when both
// paths lead to one file. The five targets cover the same path, two other spellings of it, a
// second hard link and a symlink.
TEST_F(HardLinkOrCopyTest, ATargetThatIsTheSourceIsKept) {
  const std::string source = dir_.file("source.jpg", "photo");
  fs::create_directory(dir_.path("sub"));
  fs::create_hard_link(source, dir_.path("linked.jpg"));
  fs::create_symlink(source, dir_.path("symlink.jpg"));
  // Taken before any call, so a source deleted and written again with the same content would most
  // likely still be noticed.
  const ino_t inode = inode_of(source);
  for (const std::string& target : {source, dir_.path("./source.jpg"), dir_.path("sub/../source.jpg"),
                                    dir_.path("linked.jpg"), dir_.path("symlink.jpg")}) {
    const auto linked = create_hard_link_or_copy(source, target);
    ASSERT_TRUE(linked) << target << ": " << linked.error().text();
    EXPECT_EQ(content_of(source), "photo") << target;
    EXPECT_EQ(inode_of(source), inode) << target;
    EXPECT_EQ(content_of(target), "photo") << target;
  }
  // Reading through the path cannot show this, since a hard link put in its place would give the
  // same content.
  EXPECT_TRUE(fs::is_symlink(dir_.path("symlink.jpg")));
}

TEST_F(HardLinkOrCopyTest, CopiesContentsAndPermissionsAcrossVolumes) {
  std::error_code error;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path other_volume = fs::path("/dev/shm") / ("vexilo_link_test_" + std::to_string(::getpid()));
  fs::create_directories(other_volume, error);
  struct stat shm {};
  struct stat here {};
  // Hard links cannot cross volumes, so the copy path is reached only if the two device numbers
  // differ. Without a usable second volume the test is skipped, after removing what it may have
  // created.
  if (error || ::stat(other_volume.c_str(), &shm) != 0 || ::stat(dir_.root().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev) {
    fs::remove_all(other_volume, error);
    GTEST_SKIP() << "no second volume";
  }
  const std::string source = dir_.file("source.jpg", "photo");
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so the permissions
  // must have been carried over.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string target = (other_volume / "copy.jpg").string();
  const auto copied = create_hard_link_or_copy(source, target);
  // Content and permissions are collected before the folder is removed, and the checks come after,
  // because a failing ASSERT returns at once and would leave the folder behind in /dev/shm.
  const std::string content = content_of(target);
  const fs::perms perms = fs::status(target).permissions();
  fs::remove_all(other_volume, error);

  ASSERT_TRUE(copied) << copied.error().text();
  EXPECT_EQ(content, "photo");
  EXPECT_EQ(perms, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(
      log_.lines_containing("硬链接失败 (Invalid cross-device link), 回退到复制: " + source + " -> " + target).size(),
      1u);
}

TEST_F(HardLinkOrCopyTest, FailuresNameTheirStep) {
  const std::string source = dir_.file("source.jpg", "photo");
  const std::string blocker = dir_.file("blocker", "a file where a folder should be");
  fs::create_directories(dir_.path("full/inside"));
  // The explicit length of 12 keeps the zero byte and what follows it; built from the literal
  // alone, the string would end at "bad".
  const std::string nul_name = dir_.path(std::string("bad\0name.jpg", 12));
  const std::string nul_folder = dir_.path(std::string("bad\0dir/t.jpg", 13));
  const std::string missing = dir_.path("missing.jpg");
  struct Case {
    std::string source;
    std::string target;
    std::string error;
  };
  // The rows fail at different steps: removing the old target, creating its folders, or copying. A
  // missing source is reported by the copy, because a failed link falls back to copying first.
  const std::vector<Case> cases = {
      {source, dir_.path("full"), "删除目标文件失败 " + dir_.path("full") + ": Directory not empty"},
      {source, blocker + "/t.jpg", "创建目录失败: Not a directory"},
      {missing, dir_.path("t.jpg"),
       "复制文件失败 " + missing + " -> " + dir_.path("t.jpg") + ": No such file or directory"},
      {source, nul_name, "复制文件失败 " + source + " -> " + nul_name + ": file name contained an unexpected NUL byte"},
      {source, nul_folder, "创建目录失败: file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) {
    const auto result = create_hard_link_or_copy(c.source, c.target);
    ASSERT_FALSE(result) << c.target;
    EXPECT_EQ(result.error().text(), c.error);
  }
  // The source must outlive every failed attempt, including those that stop after work on the
  // target has begun.
  EXPECT_EQ(content_of(source), "photo");
  EXPECT_FALSE(fs::exists(dir_.path("bad")));  // the path was not cut at its zero byte
  // The missing source is logged once as a failed link, which shows that the link was tried before
  // the copy gave the final error.
  EXPECT_EQ(log_.lines_containing("硬链接失败 (No such file or directory), 回退到复制: " + missing).size(), 1u);
}

}  // namespace
}  // namespace engine
