// A photo's stroke and preview files in a temporary project folder: which saves write or delete the stroke
// file, files that load as none and stay on disk, the preview written through its encoder, deletions of
// files that are not there, a write failure reaching the caller, and a file written on a display of ratio
// 2 opened on one of ratio 1.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "inpaint/data/ip_edit_store.h"
#include "run_until_done.h"
#include "utils/app_file_system.h"

namespace {

using test_support::runUntilDone;

// A file system on which every replacing write fails.
class FullDiskFileSystem final : public AppFileSystem {
 public:
  // The failure is returned as a value here; the store turns it into the AppFileSystemException
  // that the failed-write test expects. Nothing else is overridden, so the other operations behave
  // as in AppFileSystem.
  AppFsResult<void> replaceFile(const QString& path, const QByteArray&) override {
    return std::unexpected(AppFsError{QStringLiteral("replace"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

// Uses a fresh temporary folder as the project for each test. The store's functions are static and
// get the project path and photo id on every call, so what carries over between calls is on disk.
// Tests may therefore plant or inspect files directly between a save and a load.
class IpEditStoreTest : public ::testing::Test {
 protected:
  QString project() const { return _dir.path(); }
  QString strokeFile(std::int64_t id) const { return IpEditStore::editJsonPath(project(), id); }
  // Plants bytes without going through the store, so a test can start from content the store
  // refuses. The folder is made first because QFile::open creates no parent folders. A failed
  // ASSERT leaves only this helper, not the calling test.
  void write(const QString& path, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A missing file and an empty one both read as an empty array, so tests that care about
  // existence ask QFile::exists.
  QByteArray read(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The ratio is that of the display opening the file, not the one it was written on.
  std::optional<IpImageEditData> load(std::int64_t id, double ratio = 1.0) {
    return runUntilDone(IpEditStore::loadEditData(project(), id, ratio));
  }

  QTemporaryDir _dir;
};

const IpStrokeData kStroke{.points = {QPointF(10, 20)}, .brushRadius = 5, .isErase = false};

TEST_F(IpEditStoreTest, FilesLieInTheEditsAndCacheFolders) {
  EXPECT_EQ(strokeFile(42), project() + QStringLiteral("/edits/42.json"));
  EXPECT_EQ(IpEditStore::previewCachePath(project(), 42), project() + QStringLiteral("/cache/preview_42.jpg"));
}

struct SaveCase {
  const char* what;
  IpImageEditData data;
  // Also decides whether the row is loaded again and compared.
  bool fileKept;
};

TEST_F(IpEditStoreTest, SavesWriteTheFileOnlyForStrokesOrAResult) {
  const SaveCase cases[] = {
      {"strokes", {.strokes = {kStroke}}, true},
      {"no strokes and no result", {}, false},
      {"no strokes but a result", {.hasEdits = true}, true},
  };
  for (const SaveCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    // A file is planted before every row, so the row without strokes or result proves that saving
    // deletes an existing file and does not merely skip the write.
    write(strokeFile(1), R"({"strokes":[]})");
    runUntilDone(IpEditStore::saveEditData(project(), 1, entry.data));
    EXPECT_EQ(QFile::exists(strokeFile(1)), entry.fileKept);
    // The helper above makes only the edits folder, so the cache folder has to come from the save
    // itself.
    EXPECT_TRUE(QDir(project() + QStringLiteral("/cache")).exists());
    if (entry.fileKept) {
      // The saved record has no ratio while a loaded one carries the ratio it was opened at.
      // Converting the expectation stamps 1.0 on it and leaves its numbers alone.
      EXPECT_EQ(load(1), entry.data.inUnitsOfRatio(1.0));
    }
  }
  const IpImageEditData resultOnly{.hasEdits = true};
  runUntilDone(IpEditStore::saveEditData(project(), 2, resultOnly));
  // An empty stroke list is still written as an array, so a result without strokes keeps the key.
  EXPECT_TRUE(read(strokeFile(2)).contains(R"("strokes":[])"));
}

TEST_F(IpEditStoreTest, MissingAndBadFilesLoadAsNoneAndStayUntilTheNextSave) {
  EXPECT_EQ(load(1), std::nullopt);
  write(strokeFile(2), "not json at all");
  EXPECT_EQ(load(2), std::nullopt);
  // Loading must not clear away or rewrite a file it cannot read; the bytes stay as they were.
  EXPECT_EQ(read(strokeFile(2)), QByteArray("not json at all"));
  write(strokeFile(3), R"({"confirmedStrokeCount":2.0})");
  EXPECT_EQ(load(3), std::nullopt);
  // Saving an empty record deletes the file even though its old content could not be read.
  runUntilDone(IpEditStore::saveEditData(project(), 3, {}));
  EXPECT_FALSE(QFile::exists(strokeFile(3)));
}

TEST_F(IpEditStoreTest, AFailedWriteReachesTheCaller) {
  FullDiskFileSystem fullDisk;
  // Declared after fullDisk, so it is destroyed before the file system it was given.
  const ScopedAppFileSystem installed(fullDisk);
  EXPECT_THROW(runUntilDone(IpEditStore::saveEditData(project(), 1, {.strokes = {kStroke}})), AppFileSystemException);
  // A failed write must not leave a partial stroke file behind.
  EXPECT_FALSE(QFile::exists(strokeFile(1)));
}

TEST_F(IpEditStoreTest, APreviewIsWrittenThroughTheEncoderAndDeletedWithThePhoto) {
  EXPECT_EQ(runUntilDone(IpEditStore::loadPreviewJpegBytes(project(), 7)), std::nullopt);
  QString askedPath;
  // Stands in for a JPEG encoder by writing the sizes it was given as text. It opens the path
  // directly, so the cache folder must exist by the time the store calls it. The captured
  // askedPath has to outlive the task, which it does because runUntilDone finishes within this
  // test.
  const IpPreviewEncoder encoder = [&askedPath](QByteArray rgba, int width, int height, QString path) -> QCoro::Task<> {
    askedPath = path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write");
    file.write(QByteArray::number(width) + 'x' + QByteArray::number(height) + ':' + QByteArray::number(rgba.size()));
    co_return;
  };
  // 2 × 3 pixels of four bytes make 24 bytes, hence the text 2x3:24 read back below.
  runUntilDone(IpEditStore::savePreviewFromRgba(project(), 7, QByteArray(2 * 3 * 4, '\x10'), 2, 3, encoder));
  EXPECT_EQ(askedPath, IpEditStore::previewCachePath(project(), 7));
  EXPECT_EQ(runUntilDone(IpEditStore::loadPreviewJpegBytes(project(), 7)), QByteArray("2x3:24"));
  // Gives the photo a stroke file as well, so that the deletion has both files to remove.
  runUntilDone(IpEditStore::saveEditData(project(), 7, {.strokes = {kStroke}}));

  runUntilDone(IpEditStore::deleteImageFiles(project(), 7));
  EXPECT_FALSE(QFile::exists(strokeFile(7)));
  EXPECT_FALSE(QFile::exists(askedPath));
  // The second deletion finds neither file, and photo 8 never had a preview; absence counts as
  // done, not as an error.
  EXPECT_NO_THROW(runUntilDone(IpEditStore::deleteImageFiles(project(), 7)));
  EXPECT_NO_THROW(runUntilDone(IpEditStore::deletePreviewCache(project(), 8)));
}

TEST_F(IpEditStoreTest, AFileWrittenAtRatioTwoOpensAtRatioOneOnTheSamePixels) {
  const IpImageEditData atTwo{
      .strokes = {{.points = {QPointF(10, 20), QPointF(30.5, 40)}, .brushRadius = 8, .isErase = false},
                  {.points = {QPointF(12, 22)}, .brushRadius = 3, .isErase = true}},
      .confirmedStrokeCount = 2,
      .hasEdits = true,
      .pixelRatio = 2.0,
  };
  runUntilDone(IpEditStore::saveEditData(project(), 5, atTwo));
  // At ratio 2 the point (10, 20) means pixel (20, 40), so at ratio 1 it loads as (20, 40) and the
  // radius 8 loads as 16.
  const std::optional<IpImageEditData> atOne = load(5, 1.0);
  ASSERT_TRUE(atOne.has_value());
  ASSERT_EQ(atOne->strokes.size(), atTwo.strokes.size());
  for (std::size_t s = 0; s < atTwo.strokes.size(); ++s) {
    for (std::size_t p = 0; p < atTwo.strokes[s].points.size(); ++p) {
      EXPECT_EQ(atOne->strokes[s].points[p] * 1.0, atTwo.strokes[s].points[p] * 2.0);
    }
    EXPECT_EQ(atOne->strokes[s].brushRadius * 1.0, atTwo.strokes[s].brushRadius * 2.0);
    EXPECT_EQ(atOne->strokes[s].isErase, atTwo.strokes[s].isErase);
  }
  // Opening at the ratio it was written on gives the record unchanged, including the count and
  // result flag that the loop does not compare.
  EXPECT_EQ(load(5, 2.0), atTwo);

  // This text has no pixelRatio, so opening it at 2 must neither double nor halve its numbers.
  write(strokeFile(6), R"({"strokes":[{"points":[[10,20]],"brushRadius":8}]})");
  const std::optional<IpImageEditData> older = load(6, 2.0);
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->strokes[0].points[0], QPointF(10, 20)) << "a file without a ratio loads as written";
}

}  // namespace
