// The lines that name the photos a run could not take in or write: the file name and the reason each, and
// past the limit one line with the count of all.
#include <gtest/gtest.h>

#include "utils/photo_failures.h"

namespace {

TEST(PhotoFailureLines, NamesEachFileWithItsReasonUpToTheLimit) {
  const PhotoFailure notes{QStringLiteral("/shoot/notes.jpg"), QStringLiteral(" 无法创建解码器 /shoot/notes.jpg: JPEG \n")};
  const PhotoFailure cut{QStringLiteral("/shoot/day 2/cut.jpg"), QStringLiteral("照片数据不完整：文件在图像中途结束")};
  struct Case {
    const char* name;
    std::vector<PhotoFailure> failures;
    int shown;
    QString expected;
  };
  const Case cases[] = {
      {"none", {}, 5, QString()},
      {"one, trimmed", {notes}, 5, QStringLiteral("notes.jpg：无法创建解码器 /shoot/notes.jpg: JPEG")},
      {"two in order",
       {notes, cut},
       5,
       QStringLiteral("notes.jpg：无法创建解码器 /shoot/notes.jpg: JPEG\ncut.jpg：照片数据不完整：文件在图像中途结束")},
      {"past the limit", {cut, notes, cut}, 1, QStringLiteral("cut.jpg：照片数据不完整：文件在图像中途结束\n……等 3 张")},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(photoFailureLines(entry.failures, entry.shown), entry.expected) << entry.name;
  }
}

TEST(UnreadableImportTitle, SaysWhatWasImportedAndWhatWasLeftOut) {
  EXPECT_EQ(unreadableImportTitle(3, 1), QStringLiteral("成功导入3张照片，1 张无法读取，未导入"));
  EXPECT_EQ(unreadableImportTitle(0, 2), QStringLiteral("2 张照片无法读取，未导入"));
}

}  // namespace
