// Replacing a file through the real file system: the new bytes arrive whole, two writers of one path each
// place their own whole content, and a replace that fails leaves the old file and no staging copy beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
