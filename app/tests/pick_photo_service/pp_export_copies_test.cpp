// The copies of a selection export on real folders: the names one export gives, the RAW file found for a
// photo, and the copying itself (same names from different folders, a target that holds the sources,
// replaced files, retouched files, missing sources, a target that cannot be written).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pick_photo/service/pp_export_copies.h"

namespace {

// Checks the export helpers in two ways: the name giver and the closing message run alone on
// tables of values, while the RAW lookup and the copying run on real files under a temporary
// folder. A copying test lays out its sources with write, describes them to ppCopyExportFiles with
// photo, then compares the returned counts with what filesIn and read find on disk. GoogleTest
// builds a new fixture for each test, so no file passes from one test to the next. Cases looped
// inside one test do share the folder.
class PpExportCopies : public testing::Test {
 protected:
  QString at(const QString& relative) const { return QDir(root.path()).filePath(relative); }
  // Missing parent folders are made first, because QFile does not create them. The file closes
  // when the function returns, so its bytes are on disk before the code under test opens it.
  QString write(const QString& relative, const QByteArray& bytes) {
    const QString path = at(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QByteArray read(const QString& relative) const {
    QFile file(at(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  // Subfolders are left out and names come sorted, so a whole listing can be compared with a fixed
  // list.
  QStringList filesIn(const QString& relative) const {
    return QDir(at(relative)).entryList(QDir::Files, QDir::Name);
  }
  // Nothing is created here: a path that was never written stands for a missing source. Only the
  // last part becomes fileName, so shots/day1/x.jpg and shots/day2/x.jpg both ask for x.jpg.
  PpExportPhoto photo(const QString& relative) const {
    return PpExportPhoto{.path = at(relative), .fileName = QFileInfo(relative).fileName(), .retouchedPath = {}};
  }

  // The folder and all in it are removed when the fixture is destroyed.
  QTemporaryDir root;
};

TEST(PpExportNamesTest, ANameWrittenBeforeInTheExportGetsTheNextNumberBeforeItsExtension) {
  struct Case {
    const char* name;
    QStringList claimed;
    QStringList given;
  };
  // In the third case a_2.jpg is claimed by a file of that name, so the second a.jpg must pass
  // over 2 and become a_3.jpg.
  for (const Case& c : {
           Case{"the same name three times", {"a.jpg", "a.jpg", "a.jpg"}, {"a.jpg", "a_2.jpg", "a_3.jpg"}},
           Case{"a name without a dot", {"IMG", "IMG"}, {"IMG", "IMG_2"}},
           Case{"the numbered name taken already", {"a_2.jpg", "a.jpg", "a.jpg"}, {"a_2.jpg", "a.jpg", "a_3.jpg"}},
           Case{"only the last dot counts", {"a.b.cr2", "a.b.cr2"}, {"a.b.cr2", "a.b_2.cr2"}},
       }) {
    SCOPED_TRACE(c.name);
    // The object remembers what it gave out, so each case needs a new one.
    PpExportNames names;
    QStringList given;
    for (const QString& name : c.claimed) given << names.claim(name);
    EXPECT_EQ(given, c.given);
  }
}

TEST(PpExportDoneMessageTest, NamesRawFilesOnlyWhenSomeWereCopied) {
  struct Case {
    int photos;
    int raws;
    const char* message;
  };
  for (const Case& c : {Case{3, 0, "已导出 3 张照片"}, Case{3, 2, "已导出 3 张照片，2 个 Raw 文件"}, Case{0, 0, "已导出 0 张照片"}}) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ppExportDoneMessage({.photos = c.photos, .raws = c.raws, .error = std::nullopt}), QString::fromUtf8(c.message));
  }
}

TEST_F(PpExportCopies, TheRawFileOfAPhotoIsTheFirstOfTheListInLowerThenUpperCase) {
  for (const char* name : {"IMG_1.cr2", "IMG_1.dng", "IMG_2.NEF", "IMG_3.Nef", "IMG4.arw", "a.b.raf", "c.jpg.dng"})
    write(QStringLiteral("raw/") + QString::fromLatin1(name), "raw");
  struct Case {
    const char* photo;
    const char* found;  // "" none
  };
  // The photo's name is cut at its last dot before a RAW extension is added. a.b.jpg therefore
  // looks for a.b and finds a.b.raf, while c.jpg looks for c and does not match c.jpg.dng.
  for (const Case& c : {Case{"IMG_1.jpg", "IMG_1.cr2"},  // cr2 comes before dng
                        Case{"IMG_2.jpg", "IMG_2.NEF"}, Case{"IMG_3.jpg", ""},  // mixed case is not tried
                        Case{"IMG4", "IMG4.arw"},                               // no dot: the whole name
                        Case{"a.b.jpg", "a.b.raf"}, Case{"c.jpg", ""}, Case{"none.jpg", ""}}) {
    SCOPED_TRACE(c.photo);
    const std::optional<QString> found = ppFindRawFile(at(QStringLiteral("raw")), QString::fromLatin1(c.photo));
    EXPECT_EQ(found.value_or(QString()), *c.found ? at(QStringLiteral("raw/") + QString::fromLatin1(c.found)) : QString());
  }
}

// One x.cr2 serves both photos: it is copied twice, counted twice, and its second copy is numbered
// like the second photo.
TEST_F(PpExportCopies, PhotosOfOneNameFromDifferentFoldersAllArriveWithTheirRawFiles) {
  write(QStringLiteral("shots/day1/x.jpg"), "first");
  write(QStringLiteral("shots/day2/x.jpg"), "second");
  write(QStringLiteral("raw/x.cr2"), "raw");
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
  const PpExportCopyResult result =
      ppCopyExportFiles({photo(QStringLiteral("shots/day1/x.jpg")), photo(QStringLiteral("shots/day2/x.jpg"))},
                        {.targetFolder = at(QStringLiteral("out")), .useRetouched = false,
                         .rawFolder = at(QStringLiteral("raw"))});
  EXPECT_FALSE(result.error.has_value()) << result.error.value_or(QString()).toStdString();
  EXPECT_EQ(result.photos, 2);
  EXPECT_EQ(result.raws, 2);
  EXPECT_EQ(filesIn(QStringLiteral("out")), (QStringList{"x.cr2", "x.jpg", "x_2.cr2", "x_2.jpg"}));
  EXPECT_EQ(read(QStringLiteral("out/x.jpg")), "first");
  EXPECT_EQ(read(QStringLiteral("out/x_2.jpg")), "second");
}

TEST_F(PpExportCopies, ATargetThatHoldsTheSourcesLeavesThemWholeAndUncounted) {
  write(QStringLiteral("shots/a.jpg"), "a");
  write(QStringLiteral("shots/b.jpg"), "b");
  write(QStringLiteral("shots/a.cr2"), "raw a");
  write(QStringLiteral("shots/more/a.jpg"), "other a");
  // a.jpg and b.jpg already lie where they would go. The third photo also wants a.jpg, a name held
  // by a source, and so becomes a_2.jpg.
  const PpExportCopyResult result = ppCopyExportFiles(
      {photo(QStringLiteral("shots/a.jpg")), photo(QStringLiteral("shots/b.jpg")), photo(QStringLiteral("shots/more/a.jpg"))},
      {.targetFolder = at(QStringLiteral("shots")), .useRetouched = false, .rawFolder = at(QStringLiteral("shots"))});
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(result.photos, 1) << "only the photo from the subfolder is copied";
  EXPECT_EQ(result.raws, 0) << "the RAW file lies in the target under its own name already";
  EXPECT_EQ(read(QStringLiteral("shots/a.jpg")), "a");
  EXPECT_EQ(read(QStringLiteral("shots/b.jpg")), "b");
  EXPECT_EQ(read(QStringLiteral("shots/a.cr2")), "raw a");
  EXPECT_EQ(read(QStringLiteral("shots/a_2.jpg")), "other a") << "not onto the source of that name";
  // The full listing also shows that the third photo brought no a_2.cr2 with it.
  EXPECT_EQ(filesIn(QStringLiteral("shots")), (QStringList{"a.cr2", "a.jpg", "a_2.jpg", "b.jpg"}));
}

TEST_F(PpExportCopies, TheSourceOfEachPhotoAndWhatHappensToFilesFromBefore) {
  write(QStringLiteral("shots/a.jpg"), "plain a");
  write(QStringLiteral("retouched/a.jpg"), "retouched a");
  write(QStringLiteral("shots/b.jpg"), "plain b");
  write(QStringLiteral("out/a.jpg"), "old");
  PpExportPhoto retouched = photo(QStringLiteral("shots/a.jpg"));
  retouched.retouchedPath = at(QStringLiteral("retouched/a.jpg"));
  struct Case {
    const char* name;
    bool useRetouched;
    QByteArray a;
  };
  // Both cases write into the same out folder. The first replaces "old" with "retouched a", and
  // the second must replace that with "plain a".
  for (const Case& c : {Case{"the retouched file under the photo's name", true, "retouched a"},
                        Case{"the plain file", false, "plain a"}}) {
    SCOPED_TRACE(c.name);
    const PpExportCopyResult result =
        ppCopyExportFiles({retouched, photo(QStringLiteral("shots/b.jpg")), photo(QStringLiteral("shots/gone.jpg"))},
                          {.targetFolder = at(QStringLiteral("out")), .useRetouched = c.useRetouched, .rawFolder = {}});
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.photos, 2) << "the missing photo is skipped";
    EXPECT_EQ(read(QStringLiteral("out/a.jpg")), c.a) << "a file from before is replaced";
    EXPECT_EQ(read(QStringLiteral("out/b.jpg")), "plain b") << "no retouched file: the photo itself";
    // Numbering looks at names given within one export, not at files left by an earlier one;
    // otherwise a_2.jpg would appear here.
    EXPECT_EQ(filesIn(QStringLiteral("out")), (QStringList{"a.jpg", "b.jpg"}));
  }
}

TEST_F(PpExportCopies, ATargetThatCannotBeWrittenEndsTheExportWithItsError) {
  write(QStringLiteral("shots/a.jpg"), "a");
  // A plain file stands where the folder should be, so the copy fails whatever rights the test's
  // user has.
  write(QStringLiteral("blocked"), "a file, not a folder");
  const PpExportCopyResult result = ppCopyExportFiles(
      {photo(QStringLiteral("shots/a.jpg"))}, {.targetFolder = at(QStringLiteral("blocked")), .useRetouched = false, .rawFolder = {}});
  // The next line reads through the optional, so the test has to stop here when there is no error.
  ASSERT_TRUE(result.error.has_value());
  EXPECT_FALSE(result.error->isEmpty());
  EXPECT_EQ(result.photos, 0);
}

}  // namespace
