// Replacing a file through the real file system: the new bytes arrive whole, two writers of one path each
// place their own whole content, and a replace that fails leaves the old file and no staging copy beside it;
// a copy put in place of a file is never a link, also where the file there was a link to the source.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

#include "utils/app_file_system.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// What the folder holds, by name.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A second writer of the same path runs from start to end while the first one's staging copy is written but
// not yet renamed into place: the two writes interleave as two threads' may.
class InterleavingFileSystem : public AppFileSystem {
 public:
  InterleavingFileSystem(QString path, QByteArray secondBytes)
      : _path(std::move(path)), _secondBytes(std::move(secondBytes)) {}

  AppFsResult<void> writeFileSynced(const QString& staging, const QByteArray& bytes) override {
    AppFsResult<void> written = AppFileSystem::writeFileSynced(staging, bytes);
    if (!std::exchange(_interleaved, true)) second = replaceFile(_path, _secondBytes);
    return written;
  }

  AppFsResult<void> second = std::unexpected(AppFsError{QStringLiteral("not run"), QString(), {}});

 private:
  QString _path;
  QByteArray _secondBytes;
  bool _interleaved = false;
};

TEST(AppFileSystemReplace, TwoInterleavedWritersOfOnePathBothPlaceTheirWholeContent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("strokes.json"));
  writeAll(path, "old");
  InterleavingFileSystem fileSystem(path, "second");

  const AppFsResult<void> first = fileSystem.replaceFile(path, "the first writer's longer content");
  ASSERT_TRUE(first) << first.error().message().toStdString();
  ASSERT_TRUE(fileSystem.second) << fileSystem.second.error().message().toStdString();
  // The first writer renames last, so its content is the one in place, whole.
  EXPECT_EQ(readAll(path), QByteArray("the first writer's longer content"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("strokes.json")});
}

TEST(AppFileSystemReplace, NewBytesReplaceTheOldOnesAndNoStagingCopyStays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("strokes.json"));
  writeAll(path, "old");
  AppFileSystem fileSystem;

  ASSERT_TRUE(fileSystem.replaceFile(path, "new bytes"));
  EXPECT_EQ(readAll(path), QByteArray("new bytes"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("strokes.json")});
}

TEST(AppFileSystemReplace, AFailedPlacementKeepsWhatWasThereAndRemovesTheStagingCopy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder with something in it cannot be replaced by a file: the rename fails after the copy is written.
  const QString path = dir.filePath(QStringLiteral("taken"));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken")));
  writeAll(path + QStringLiteral("/inside.txt"), "kept");
  AppFileSystem fileSystem;

  const AppFsResult<void> replaced = fileSystem.replaceFile(path, "new bytes");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().operation, QStringLiteral("replace"));
  EXPECT_EQ(replaced.error().path, path);
  EXPECT_EQ(readAll(path + QStringLiteral("/inside.txt")), QByteArray("kept"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("taken")});
}

ino_t inodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(AppFileSystemReplaceWithCopy, ACopyReplacesEvenALinkToItsSourceAndEditingItLeavesTheSource) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("原片.jpg"));
  writeAll(source, QByteArray(300000, 'p'));
  ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0640), 0);
  AppFileSystem fileSystem;
  struct Case {
    const char* name;
    bool targetIsALinkToTheSource;
  };
  for (const Case& c : {Case{"a new target", false}, Case{"a hard link left by an earlier export", true}}) {
    SCOPED_TRACE(c.name);
    const QString target = dir.filePath(QStringLiteral("导出.jpg"));
    QFile::remove(target);
    if (c.targetIsALinkToTheSource) {
      ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()), 0);
    }

    const AppFsResult<void> copied = fileSystem.replaceWithCopy(source, target);
    ASSERT_TRUE(copied) << copied.error().message().toStdString();
    EXPECT_EQ(readAll(target), readAll(source));
    EXPECT_NE(inodeOf(target), inodeOf(source));
    EXPECT_EQ(QFile::permissions(target), QFile::permissions(source));
    writeAll(target, "edited");
    EXPECT_EQ(readAll(source), QByteArray(300000, 'p'));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("原片.jpg"), QStringLiteral("导出.jpg")}));
  }
}

TEST(AppFileSystemReplaceWithCopy, AMissingSourceFailsAndLeavesTheTargetAndNoStagingCopy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("导出.jpg"));
  writeAll(target, "kept");
  AppFileSystem fileSystem;

  const AppFsResult<void> copied = fileSystem.replaceWithCopy(dir.filePath(QStringLiteral("gone.jpg")), target);
  ASSERT_FALSE(copied);
  EXPECT_EQ(readAll(target), QByteArray("kept"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("导出.jpg")});
}

}  // namespace
