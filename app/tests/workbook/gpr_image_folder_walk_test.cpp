/*
 * Checks which files collectImagePathsInDirectory gathers from a real temporary folder tree.
 * FolderTree lays out the files and links, and the returned paths are compared with the list
 * expected. A folder that yields nothing is a success with an empty list, while a failed listing,
 * simulated by FailingListFileSystem, comes back as an error.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "utils/image_folder_walk.h"

namespace {

class FolderTree {
 public:
  FolderTree() { EXPECT_TRUE(_root.isValid()); }
  QString path(const QString& relative = QString()) const {
    return relative.isEmpty() ? _root.path() : _root.filePath(relative);
  }
  // Creates the parent folders first, as open does not. The files stay empty, so a file is judged
  // by its name and not by its content.
  void addFile(const QString& relative) {
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void addLink(const QString& target, const QString& relative) {
    EXPECT_TRUE(QFile::link(path(target), path(relative)));
  }
  QStringList paths(const QStringList& relatives) const {
    QStringList result;
    for (const QString& relative : relatives) result << path(relative);
    return result;
  }

 private:
  QTemporaryDir _root;
};

// Extensions match in either case. The images in __MACOSX, $RECYCLE.BIN and System Volume
// Information have good extensions and are left out because of their folder. Sorting uses the
// whole path, so sub/deeper/c.Jpeg comes before sub/z.png.
TEST(GprImageFolderWalk, CollectsImagesBelowTheFolderSortedByText) {
  FolderTree tree;
  for (const char* file : {"b.jpg", "A.PNG", "sub/deeper/c.Jpeg", "sub/z.png", "sub/notes.txt", "sub/raw.cr2",
                           ".hidden/x.jpg", "sub/.dot.jpg", "Thumbs.db", "__MACOSX/y.png", "noext",
                           "$RECYCLE.BIN/r.jpg", "System Volume Information/s.png", "desktop.ini"}) {
    tree.addFile(QString::fromUtf8(file));
  }
  // Following this link would list the pictures of sub a second time.
  tree.addLink(QStringLiteral("sub"), QStringLiteral("linked_folder"));
  tree.addLink(QStringLiteral("b.jpg"), QStringLiteral("linked.jpg"));
  const auto images = collectImagePathsInDirectory(tree.path());
  ASSERT_TRUE(images.has_value()) << images.error().message().toStdString();
  EXPECT_EQ(*images, tree.paths({QStringLiteral("A.PNG"), QStringLiteral("b.jpg"), QStringLiteral("sub/deeper/c.Jpeg"),
                                 QStringLiteral("sub/z.png")}));
}

// The folder inner is not hidden itself, yet its hidden parent is enough to rule it out. A file
// given as the folder counts as empty too.
TEST(GprImageFolderWalk, FoldersThatGiveNothing) {
  FolderTree tree;
  tree.addFile(QStringLiteral(".hidden/inner/a.jpg"));
  tree.addFile(QStringLiteral("file.jpg"));
  const QString cases[] = {tree.path(QStringLiteral(".hidden/inner")), tree.path(QStringLiteral("missing")),
                           tree.path(QStringLiteral("file.jpg")), QString()};
  for (const QString& folder : cases) {
    const auto images = collectImagePathsInDirectory(folder);
    ASSERT_TRUE(images.has_value()) << folder.toStdString();
    EXPECT_TRUE(images->isEmpty()) << folder.toStdString();
  }
}

class FailingListFileSystem : public AppFileSystem {
 public:
  explicit FailingListFileSystem(QString failing) : _failing(std::move(failing)) {}
  AppFsResult<std::vector<AppDirEntry>> listDirectory(const QString& path) override {
    // The comparison is by exact text, so the failing path must be spelled as the walk spells it.
    if (path == _failing) return std::unexpected(AppFsError{QStringLiteral("list"), path, std::make_error_code(std::errc::io_error)});
    return AppFileSystem::listDirectory(path);
  }

 private:
  QString _failing;
};

TEST(GprImageFolderWalk, ListingErrorsPassToTheCaller) {
  FolderTree tree;
  tree.addFile(QStringLiteral("a.jpg"));
  tree.addFile(QStringLiteral("sub/b.jpg"));
  FailingListFileSystem failing(tree.path(QStringLiteral("sub")));
  // Declared after failing and therefore destroyed before it, so the replacement is gone while its
  // object still exists.
  const ScopedAppFileSystem installed(failing);
  const auto images = collectImagePathsInDirectory(tree.path());
  // The readable a.jpg does not soften the failure: no partial list is returned.
  ASSERT_FALSE(images.has_value());
  EXPECT_EQ(images.error().path, tree.path(QStringLiteral("sub")));
  EXPECT_TRUE(images.error().isIoError());
}

}  // namespace
