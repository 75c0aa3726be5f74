/*
 * Builds real files, folders and links in a scratch folder, expands them as dropped items and
 * compares the image paths that come back. The expansion is a coroutine, so each test drives it to
 * its end with runUntilDone and then strips the scratch folder from the results. The last tests
 * cover the walk under a single root, the check for folders among dropped items, and the extension
 * rules that decide what counts as an image or a camera raw file.
 */
#include <QFile>

#include "drop_fixture.h"
#include "persistence/persistence_fixture.h"
#include "run_until_done.h"
#include "utils/drop_import_paths.h"

namespace {

using test_support::runUntilDone;

class DropImportPathsTest : public DropFixture {
 protected:
  QStringList expand(std::vector<DropItem> items, const ImportExtensions& extensions = imageImportExtensions()) {
    return relative(runUntilDone(expandDropItemsToImagePaths(std::move(items), extensions)));
  }
};

TEST_F(DropImportPathsTest, DroppedFilesComeInNaturalOrder) {
  const std::vector<DropItem> items{file(touch("IMG_10.jpg")), file(touch("img_2.JPG")), file(touch("IMG_1.png"))};
  // Numbers count by value and case is ignored, giving 1, 2, 10. A plain string comparison would
  // put IMG_10 before img_2.
  EXPECT_EQ(expand(items), (QStringList{"IMG_1.png", "img_2.JPG", "IMG_10.jpg"}));
}

TEST_F(DropImportPathsTest, HiddenAndSystemEntriesAreLeftOut) {
  touch("drop/.git/x.jpg");
  touch("drop/__MACOSX/y.jpg");
  touch("drop/._z.jpg");
  touch("drop/z.jpg");
  touch("drop/notes.txt");
  EXPECT_EQ(expand({folder(path("drop"))}), QStringList{"drop/z.jpg"});
  // A hidden folder component skips the item wherever it is met, dropped directly or as the dropped folder.
  EXPECT_TRUE(expand({file(touch("drop/.cache/a.jpg")), folder(path("drop/.cache"))}).isEmpty());
}

TEST_F(DropImportPathsTest, LinksInsideFoldersAreNotFollowedButDroppedLinksAre) {
  touch("elsewhere/far.jpg");
  touch("drop/near.jpg");
  ASSERT_TRUE(QFile::link(path("elsewhere"), path("drop/linked_folder")));
  ASSERT_TRUE(QFile::link(path("elsewhere/far.jpg"), path("drop/linked.jpg")));
  EXPECT_EQ(expand({folder(path("drop"))}), QStringList{"drop/near.jpg"});
  // Dropped directly, a link's type is looked up through it.
  EXPECT_EQ(expand({file(path("drop/linked_folder"))}), QStringList{"drop/linked_folder/far.jpg"});
  EXPECT_EQ(expand({file(path("drop/linked.jpg"))}), QStringList{"drop/linked.jpg"});
}

TEST_F(DropImportPathsTest, RepeatsAreListedOnce) {
  const QString a = touch("drop/a.jpg");
  touch("drop/b.png");
  // Four items name two files: a.jpg comes twice directly, once through its folder and once
  // spelled with "./", which must be seen as the same path.
  const std::vector<DropItem> items{file(a), file(a), folder(path("drop")), file(path("drop/./a.jpg"))};
  EXPECT_EQ(expand(items), (QStringList{"drop/a.jpg", "drop/b.png"}));
}

TEST_F(DropImportPathsTest, ExtensionSetDecidesWhatCounts) {
  touch("raw/a.cr2");
  touch("raw/B.CR3");
  EXPECT_TRUE(expand({folder(path("raw"))}).isEmpty());
  // The wider set matches .CR3 in capitals too, and the order again ignores case, so a comes
  // before B.
  EXPECT_EQ(expand({folder(path("raw"))}, kDropExtPortraitRetouch()), (QStringList{"raw/a.cr2", "raw/B.CR3"}));
}

TEST_F(DropImportPathsTest, MissingAndEmptyItemsAddNothing) {
  const QString kept = touch("kept.jpg");
  // An empty path, a missing file and a missing folder are each skipped without stopping the items
  // after them.
  EXPECT_EQ(expand({file(QString()), file(path("missing.jpg")), folder(path("missing")), file(kept)}),
            QStringList{"kept.jpg"});
}

TEST_F(DropImportPathsTest, UnlistableFolderIsPassedOverQuietly) {
  touch("drop/locked/hidden_from_us.jpg");
  touch("drop/open/seen.jpg");
  persistence_test::FaultyFileSystem fileSystem;
  fileSystem.failOn(persistence_test::FsOp::ListDirectory, path("drop/locked"), std::errc::permission_denied);
  // Installed after the files are made; from here on, listing drop/locked fails with permission
  // denied while its sibling can still be read.
  ScopedAppFileSystem installed(fileSystem);
  EXPECT_EQ(expand({folder(path("drop"))}), QStringList{"drop/open/seen.jpg"});
}

TEST_F(DropImportPathsTest, CollectsImagesUnderARoot) {
  touch("root/b10.jpg");
  touch("root/sub/b2.jpeg");
  touch("root/c.cr2");
  // Order goes by file name, not by whole path: b2 precedes b10 although it lies in a subfolder.
  // The .cr2 file is not in the set used here.
  EXPECT_EQ(relative(runUntilDone(collectImagePathsUnderRoot(path("root")))), (QStringList{"root/sub/b2.jpeg", "root/b10.jpg"}));
  EXPECT_TRUE(runUntilDone(collectImagePathsUnderRoot(path("nowhere"))).isEmpty());
}

TEST_F(DropImportPathsTest, FolderDetectionUsesReportAndPathType) {
  makeDir("dir");
  const QString photo = touch("photo.jpg");
  EXPECT_TRUE(dropItemsHaveDirectory({file(photo), file(path("dir"))}));
  // An item reported as a folder counts even when nothing exists at its path, while one reported
  // as a file is looked up on disk, so dir counts and missing does not.
  EXPECT_TRUE(dropItemsHaveDirectory({folder(path("missing"))}));
  EXPECT_FALSE(dropItemsHaveDirectory({file(photo), file(path("missing"))}));
}

TEST(ImportExtensions, RawSetAndExtensionRules) {
  EXPECT_EQ(kCameraRawExtensions().size(), 40);
  EXPECT_EQ(kDropExtPortraitRetouch().size(), 43);
  // The retouch set is the 3 ordinary image extensions followed by the 40 raw ones, 43 in all, so
  // the order of the list matters here.
  EXPECT_EQ(kDropExtPortraitRetouch().mid(0, 3), imageImportExtensions());
  struct Case {
    const char* path;
    const char* extension;
    bool raw;
  };
  // The extension runs from the last dot of the file name, in lower case: x.tar.NEF gives .nef. A
  // leading dot (.cr2) or a dot in a folder name (a.d) gives none.
  const Case cases[] = {{"/a/b.CR2", ".cr2", true},      {"/a/b.raw", ".raw", true}, {"/a/b.jpg", ".jpg", false},
                        {"/a/.cr2", "", false},          {"/a.d/noext", "", false},  {"/a/x.tar.NEF", ".nef", true},
                        {"/a/b.x3f", ".x3f", true},      {"/a/b.cr2.jpg", ".jpg", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(importPathExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
    EXPECT_EQ(isCameraRawPath(QString::fromUtf8(c.path)), c.raw) << c.path;
  }
}

}  // namespace
