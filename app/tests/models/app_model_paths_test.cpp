// Where model files live and which of them a folder still needs.
#include <gtest/gtest.h>

#include <optional>

#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_file_check.h"
#include "utils/app_paths.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

// Gives one file's three addresses: its download url, its place in the installed folder and its
// place in the downloaded folder, the last two under antelopev2, the folder name the tests pass to
// checkModelFiles.
class AppModelPathsTest : public ModelFilesTest {
 protected:
  QString url(const char* fileName) const { return QStringLiteral("https://h/model/antelopev2/") + QLatin1String(fileName); }
  QString installed(const char* fileName) const { return installedDir() + QStringLiteral("/antelopev2/") + QLatin1String(fileName); }
  QString downloaded(const char* fileName) const { return downloadedDir() + QStringLiteral("/antelopev2/") + QLatin1String(fileName); }
};

TEST_F(AppModelPathsTest, FoldersComeFromTheResourcesFolderAndTheDocumentsRoot) {
  EXPECT_EQ(AppPaths::getInstalledModelsDir(), _sandbox.path() + QStringLiteral("/share/vexilo_ai/models"));
  EXPECT_EQ(AppPaths::getVxaiBinPath(), _sandbox.path() + QStringLiteral("/share/vexilo_ai/vxai.bin"));
  EXPECT_EQ(runUntilDone(AppPaths::getDownloadedModelsDir()), downloadedDir());
}

TEST_F(AppModelPathsTest, ResolveFindsTheInstalledCopyFirst) {
  const QString relative = QStringLiteral("antelopev2/a.onnx");
  // No file exists yet, so the answer is the path a download would take, not proof that a file is
  // there.
  EXPECT_EQ(runUntilDone(AppPaths::resolveModelFile(relative)), downloaded("a.onnx"));
  writeFile(installed("a.onnx"), "x");
  EXPECT_EQ(runUntilDone(AppPaths::resolveModelFile(relative)), installed("a.onnx"));
}

// An installed copy counts when no positive size is recorded or its size matches; a downloaded
// copy counts only with a positive recorded size that it matches. With 5 recorded, an installed
// "abc" fails but a downloaded "abcde" makes up for it, and with 3 recorded a downloaded "ab" is a
// transfer that stopped early.
TEST_F(AppModelPathsTest, CopiesCountByTheirRecordedSizes) {
  const struct {
    const char* name;
    std::optional<QByteArray> installedBytes;
    std::optional<QByteArray> downloadedBytes;
    std::optional<int> recordedSize;
    bool needed;
  } cases[] = {
      {"installed, no size recorded", "abc", std::nullopt, std::nullopt, false},
      {"installed, matching size", "abc", std::nullopt, 3, false},
      {"installed, size 0 recorded", "abc", std::nullopt, 0, false},
      {"installed, negative size recorded", "abc", std::nullopt, -4, false},
      {"installed wrong, nothing downloaded", "abc", std::nullopt, 5, true},
      {"installed wrong, downloaded right", "abc", "abcde", 5, false},
      {"installed wrong, downloaded wrong", "abc", "abcd", 5, true},
      {"downloaded, no size recorded", std::nullopt, "abc", std::nullopt, true},
      {"downloaded, size 0 recorded", std::nullopt, "", 0, true},
      {"downloaded, matching size", std::nullopt, "abc", 3, false},
      {"downloaded cut short (size recorded first)", std::nullopt, "ab", 3, true},
      {"nothing anywhere", std::nullopt, std::nullopt, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are cleared for each case, so a copy from the row before cannot count.
    QDir(installedDir()).removeRecursively();
    QDir(downloadedDir()).removeRecursively();
    if (c.installedBytes) writeFile(installed("a.onnx"), *c.installedBytes);
    if (c.downloadedBytes) writeFile(downloaded("a.onnx"), *c.downloadedBytes);
    // Sizes are keyed by the path relative to the models folder, the same form resolveModelFile
    // takes.
    if (c.recordedSize) writeMetadataText(QStringLiteral("{\"fileSizes\":{\"antelopev2/a.onnx\":%1}}").arg(*c.recordedSize).toUtf8());
    const MissingModelFiles needed = runUntilDone(checkModelFiles({url("a.onnx")}, QStringLiteral("antelopev2")));
    if (c.needed) {
      // The target is the downloaded path even when the wrong copy is the installed one.
      EXPECT_EQ(needed, (MissingModelFiles{{url("a.onnx"), downloaded("a.onnx")}}));
    } else {
      EXPECT_TRUE(needed.isEmpty());
    }
  }
}

TEST_F(AppModelPathsTest, NeededFilesKeepTheListOrder) {
  writeFile(installed("b.onnx"), "b");
  const MissingModelFiles needed =
      runUntilDone(checkModelFiles({url("c.onnx"), url("b.onnx"), url("a.onnx")}, QStringLiteral("antelopev2")));
  // b is installed and drops out; c stays before a, so the result is not sorted by name.
  EXPECT_EQ(needed, (MissingModelFiles{{url("c.onnx"), downloaded("c.onnx")}, {url("a.onnx"), downloaded("a.onnx")}}));
}

TEST_F(AppModelPathsTest, UnreadableMetadataCountsOnlyInstalledCopies) {
  writeFile(installed("a.onnx"), "abc");
  writeFile(downloaded("b.onnx"), "abc");
  writeMetadataText(R"({"fileSizes":{"antelopev2/a.onnx":9,"antelopev2/b.onnx":3}})");
  // Readable, the sizes would make a.onnx needed, with 3 bytes against 9, and accept b.onnx, with
  // 3 against 3. The failed read turns both round: with no sizes known, the installed copy counts
  // and the downloaded one does not.
  _fileSystem.failOn(persistence_test::FsOp::ReadFile, metadataPath(), std::errc::io_error);
  const MissingModelFiles needed = runUntilDone(checkModelFiles({url("a.onnx"), url("b.onnx")}, QStringLiteral("antelopev2")));
  EXPECT_EQ(needed, (MissingModelFiles{{url("b.onnx"), downloaded("b.onnx")}}));
}

}  // namespace
}  // namespace model_test
