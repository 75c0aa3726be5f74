// Replacing a file through the real file system: the new bytes arrive whole, and a replace that fails
// leaves the old file and no staging copy beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(AppFileSystemReplace, NewBytesReplaceTheOldOnesAndNoStagingCopyStays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("strokes.json"));
  writeAll(path, "old");
  AppFileSystem fileSystem;

  ASSERT_TRUE(fileSystem.replaceFile(path, "new bytes"));
  EXPECT_EQ(readAll(path), QByteArray("new bytes"));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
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
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
}

}  // namespace
