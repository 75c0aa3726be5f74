/*
 * Checks the file name order used for image lists: digits compare as numbers and letters without
 * regard to case. Paths are sorted by their last part alone.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "utils/file_util.h"

namespace {

int signOf(int value) { return (value > 0) - (value < 0); }

TEST(FileNameOrder, ComparesNumbersByValueAndCaseInsensitively) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Equal numbers are ordered by leading zeros, fewer first, and that settles it before later
  // letters: a007b follows a7c although b precedes c. The 20-digit pair exceeds a signed 64-bit
  // integer, yet its last digit still decides.
  const Case cases[] = {
      {"IMG_1.png", "img_2.JPG", -1},  {"img_2.JPG", "IMG_10.jpg", -1}, {"a1.jpg", "a01.jpg", -1},
      {"a01.jpg", "a2.jpg", -1},       {"a2.jpg", "a1.jpg", 1},         {"ABC.jpg", "abc.jpg", 0},
      {"same", "same", 0},             {"a", "ab", -1},                 {"a000", "a0", 1},
      {"a007b", "a7c", 1},            {"x99", "x100", -1},             {"b", "a10", 1},
      {"a12345678901234567890", "a12345678901234567891", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signOf(FileUtil::compareFileNames(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected)
        << c.a << " vs " << c.b;
    EXPECT_EQ(signOf(FileUtil::compareFileNames(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.expected)
        << c.b << " vs " << c.a;
  }
}

TEST(FileNameOrder, SortsPathsByBaseNameOnly) {
  QStringList paths{"/z/IMG_10.jpg", "/a/img_2.JPG", "/m/IMG_1.png", "/b/a01.jpg", "/c/a1.jpg", "/a/a2.jpg"};
  FileUtil::sortPathsByFileName(paths);
  EXPECT_EQ(paths, (QStringList{"/c/a1.jpg", "/b/a01.jpg", "/a/a2.jpg", "/m/IMG_1.png", "/a/img_2.JPG", "/z/IMG_10.jpg"}));
}

}  // namespace
