// Exported files appear whole or not at all, whatever fails on the way.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include "face_cluster/service/fc_export_files.h"

namespace {

// Writes half of the content and then fails, as a full disk does; copies fail before writing.
class FailingWrites final : public AppFileSystem {
 public:
  // The half really goes to disk, so a file that is not cleaned up shows in entries(). For the 21
  // bytes of "a long avatar content" that is 10 bytes.
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    (void)AppFileSystem::writeFileSynced(path, bytes.left(bytes.size() / 2));
    return std::unexpected(AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
  AppFsResult<void> copyFile(const QString& from, const QString&) override {
    return std::unexpected(AppFsError{QStringLiteral("copy"), from, std::make_error_code(std::errc::io_error)});
  }
};

// A second export of the same target runs to its end between the first one's staging write and its rename,
// as two exports into one folder can.
class InterleavedWrites final : public AppFileSystem {
 public:
  // The first staging file is complete before the second export starts, and the first caller goes
  // on to its rename only after this returns.
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    AppFsResult<void> written = AppFileSystem::writeFileSynced(path, bytes);
    if (!started) {
      // Set before the nested call, because that call comes back into this same override. Setting
      // it afterwards would recurse without end.
      started = true;
      interleaved = fcPlaceExportBytes(target, "second writer");
    }
    return written;
  }
  // The final path both exports aim at. The path given to writeFileSynced is the staging file, so
  // the target has to be set by the test.
  QString target;
  bool started = false;
  // Empty until the second export has run, which tells "never happened" from "failed".
  std::optional<AppFsResult<void>> interleaved;
};

// A missing file and an empty one both give empty bytes, so the tests check entries() as well.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeContent(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed assertion leaves only this helper; the calling test continues.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class FcExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  // Hidden files are listed too, so that a staging file left behind under a dotted name would be
  // noticed.
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir dir;
};

TEST_F(FcExportFilesTest, PlacedBytesAndCopiesReplaceTheTargetWhole) {
  writeContent(path(QStringLiteral("source.jpg")), "source bytes");
  writeContent(path(QStringLiteral("cover.jpg")), "old cover");
  ASSERT_TRUE(fcPlaceExportBytes(path(QStringLiteral("cover.jpg")), "new cover"));
  ASSERT_TRUE(fcPlaceExportCopy(path(QStringLiteral("source.jpg")), path(QStringLiteral("copy.jpg"))));
  EXPECT_EQ(contentOf(path(QStringLiteral("cover.jpg"))), QByteArray("new cover"));
  EXPECT_EQ(contentOf(path(QStringLiteral("copy.jpg"))), QByteArray("source bytes"));
  EXPECT_EQ(contentOf(path(QStringLiteral("source.jpg"))), QByteArray("source bytes"));
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("copy.jpg"), QStringLiteral("cover.jpg"), QStringLiteral("source.jpg")}));
}

TEST_F(FcExportFilesTest, AFailedWriteLeavesNoPartialFileAndTheOldTargetIntact) {
  writeContent(path(QStringLiteral("source.jpg")), "source bytes");
  writeContent(path(QStringLiteral("cover.jpg")), "old cover");
  FailingWrites failing;
  // Declared before the scope object that refers to it, so it is destroyed after that object.
  const ScopedAppFileSystem installed(failing);

  const auto written = fcPlaceExportBytes(path(QStringLiteral("new.jpg")), "a long avatar content");
  ASSERT_FALSE(written);
  // The cause reported by the file system reaches the caller unchanged.
  EXPECT_EQ(written.error().code, std::errc::no_space_on_device);
  EXPECT_FALSE(fcPlaceExportBytes(path(QStringLiteral("cover.jpg")), "new cover"));
  EXPECT_FALSE(fcPlaceExportCopy(path(QStringLiteral("source.jpg")), path(QStringLiteral("copy.jpg"))));

  EXPECT_EQ(contentOf(path(QStringLiteral("cover.jpg"))), QByteArray("old cover"));
  // Neither new.jpg nor copy.jpg exists, and no staging file is left from the three failed calls.
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("source.jpg")}));
}

// The second writer's rename lands first and the first writer's rename then replaces it, so the
// last rename wins. With one shared staging name the second writer would overwrite the first one's
// file and move it away.
TEST_F(FcExportFilesTest, TwoWritersOfOneTargetEachPlaceTheirWholeContent) {
  InterleavedWrites interleaving;
  interleaving.target = path(QStringLiteral("cover.jpg"));
  const ScopedAppFileSystem installed(interleaving);

  const auto first = fcPlaceExportBytes(interleaving.target, "first writer");
  ASSERT_TRUE(interleaving.interleaved.has_value());
  EXPECT_TRUE(*interleaving.interleaved);
  // error() may only be asked of a failed result, so a success streams an empty string.
  EXPECT_TRUE(first) << (first ? std::string() : first.error().path.toStdString());
  EXPECT_EQ(contentOf(interleaving.target), QByteArray("first writer"));
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("cover.jpg")}));
}

}  // namespace
