/*
 * Runs the local data reset, and the clean-up a marker file defers to the next start, against
 * sandbox folders and a file system with injectable faults. A reset releases the stores, writes
 * the target paths to a JSON marker, then deletes the targets while it reports progress.
 * AppDataResetPending::applyIfNeeded() later reads that marker, deletes what is still there and
 * removes the marker. A test therefore looks at the disk, the marker and the list of reports, and
 * a fault stays in force until clearFaults() is called.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "data/app_storage.h"
#include "persistence_fixture.h"
#include "run_until_done.h"
#include "service/app_data_reset_pending.h"
#include "service/app_data_reset_service.h"
#include "utils/app_documents_path.h"
#include "utils/app_key_value_store.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;

struct Report {
  double fraction;
  QString message;
};

class AppDataResetTest : public PersistenceTest {
 protected:
  // Without an argument this is the folder itself with no trailing slash, so it can be compared as
  // text with the normalised paths in the marker.
  QString docData(const QString& rest = {}) const { return documentsDir() + "/vexilo_ai" + (rest.isEmpty() ? "" : "/" + rest); }
  QString supportData(const QString& rest = {}) const {
    return appSupportDir() + "/vexilo_ai" + (rest.isEmpty() ? "" : "/" + rest);
  }
  QString marker() const { return appSupportDir() + "/vexilo_ai_reset_pending.json"; }
  // An unparsable marker and an empty array both give an empty list here. A test that has to tell
  // them apart compares the raw bytes of the marker instead.
  QStringList markerPaths() const {
    QStringList paths;
    for (const QJsonValue& value : QJsonDocument::fromJson(readFile(marker())).array()) paths.append(value.toString());
    return paths;
  }

  // Runs a reset whose database release is recorded; returns the progress reports.
  std::vector<Report> runReset() {
    // A coroutine lambda reaches its captures through the closure object, not through the
    // coroutine frame, so the closure has to stay alive until the release has finished.
    AppDataResetService service([this]() -> QCoro::Task<> {
      released.push_back("database");
      co_return;
    });
    std::vector<Report> reports;
    // The callback holds a reference to the local list, which works because runUntilDone() returns
    // only once the reset is over.
    runUntilDone(service.reset([&reports](double fraction, const QString& message) { reports.push_back({fraction, message}); }));
    return reports;
  }

  std::vector<QString> released;
};

TEST_F(AppDataResetTest, WipesEveryDataFolderAndStoreFileAndLeavesTheMarker) {
  writeFile(docData("db/vexilo_ai.db"), "db");
  writeFile(docData("projects/fc_1/a.jpg"), "a");
  writeFile(docData("projects/fc_1/.cover_cache/c.jpg"), "hidden");
  writeFile(supportData("model/m.onnx"), "m");
  writeFile(appSupportDir() + "/vexilo_ai_storage.bak", "{}");
  writeFile(supportData("vexilo_ai_storage.gs"), "{}");
  runUntilDone(initAppStorage());  // writes <support>/vexilo_ai_storage.gs

  const std::vector<Report> reports = runReset();

  EXPECT_EQ(released, std::vector<QString>{"database"});
  // A reset leaves the app storage closed, so later use throws until initAppStorage() runs again.
  EXPECT_THROW(appStorage(), AppStorageStateError);
  // Data folders come first, then the store files that exist. The nested store file has its own
  // entry although supportData() already covers it, and the documents folder adds none because no
  // store file was put there.
  EXPECT_EQ(markerPaths(), (QStringList{docData(), supportData(), appSupportDir() + "/vexilo_ai_storage.gs",
                                        supportData("vexilo_ai_storage.gs"), appSupportDir() + "/vexilo_ai_storage.bak"}));
  EXPECT_FALSE(QJsonDocument::fromJson(readFile(marker())).isNull());
  EXPECT_FALSE(readFile(marker()).contains('\n'));
  // The equality check on markerPaths() above proves that this list is not empty, so the loop
  // cannot pass by checking nothing.
  for (const QString& gone : markerPaths()) EXPECT_FALSE(exists(gone)) << gone.toStdString();
  EXPECT_TRUE(QFileInfo(documentsDir()).isDir());
  EXPECT_TRUE(QFileInfo(appSupportDir()).isDir());
  EXPECT_TRUE(exists(marker()));

  // An assertion that ends the test, because the lines below index the first, second and last
  // report.
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports[0].message, QStringLiteral("正在关闭本地连接…"));
  EXPECT_DOUBLE_EQ(reports[1].fraction, 0.06);
  EXPECT_EQ(reports.back().message, QStringLiteral("重置完成，请重启应用"));
  EXPECT_DOUBLE_EQ(reports.back().fraction, 1.0);
  // The middle reports run from index 2 up to the one before the last. Comparing index 2 with
  // reports[1] also proves that progress does not fall back below 0.06 when the deleting starts.
  for (size_t i = 2; i + 1 < reports.size(); ++i) {
    EXPECT_GE(reports[i].fraction, 0.08);
    EXPECT_LE(reports[i].fraction, 0.99);
    EXPECT_GE(reports[i].fraction, reports[i - 1].fraction);
  }
}

TEST_F(AppDataResetTest, CountsVisibleEntriesAndEachFolderAndStoreFile) {
  // Entries below the one data folder: db, db/x, .hidden is not counted; plus the folder; plus one store
  // file: 4 items.
  writeFile(docData("db/x"), "x");
  // Left out of the count but still deleted, since the whole data folder has to be gone at the
  // end.
  writeFile(docData(".hidden/y"), "y");
  writeFile(documentsDir() + "/vexilo_ai_storage.gs", "{}");

  const std::vector<Report> reports = runReset();
  std::vector<double> fractions;
  std::vector<QString> messages;
  for (size_t i = 2; i + 1 < reports.size(); ++i) {
    fractions.push_back(reports[i].fraction);
    messages.push_back(reports[i].message);
  }
  // Deleting covers the span from 0.08 to 0.98, so each of the 4 items adds 0.9 / 4 = 0.225:
  // 0.305, 0.53, 0.755 and 0.98.
  const std::vector<double> expected{0.08 + 0.9 / 4, 0.08 + 0.9 * 2 / 4, 0.08 + 0.9 * 3 / 4, 0.98};
  ASSERT_EQ(fractions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(fractions[i], expected[i]) << i;
  // The three items of the data folder come before the store file, so the message changes with the
  // fourth report.
  EXPECT_EQ(messages, (std::vector<QString>{"正在清理数据…", "正在清理数据…", "正在清理数据…", "正在清理本地配置…"}));
  EXPECT_FALSE(exists(docData()));
}

TEST_F(AppDataResetTest, BusyFileIsPassedOverAndGoneAfterTheNextStart) {
  writeFile(docData("db/vexilo_ai.db"), "db");
  writeFile(docData("db/vexilo_ai.db-wal"), "wal");
  // Both faults are needed: with the one on the file alone, removing the folder recursively could
  // still take the file along.
  _fileSystem.failOn(FsOp::RemoveFile, docData("db/vexilo_ai.db-wal"), std::errc::device_or_resource_busy);
  _fileSystem.failOn(FsOp::RemoveRecursively, docData(), std::errc::device_or_resource_busy);

  const std::vector<Report> reports = runReset();
  // A file that stays behind does not turn the reset into a failure, because the marker still
  // lists its folder for the next start.
  EXPECT_EQ(reports.back().message, QStringLiteral("重置完成，请重启应用"));
  EXPECT_TRUE(exists(docData("db/vexilo_ai.db-wal")));
  EXPECT_FALSE(exists(docData("db/vexilo_ai.db")));

  _fileSystem.clearFaults();
  runUntilDone(AppDataResetPending::applyIfNeeded());
  EXPECT_FALSE(exists(docData()));
  EXPECT_FALSE(exists(marker()));
}

// Nothing is written beforehand. Looking up the documents root creates its vexilo_ai folder for
// the write probe, and that folder becomes the one target; the support folder is not tried because
// the first candidate was usable.
TEST_F(AppDataResetTest, FreshLookupCreatesADataFolderThatIsWipedToo) {
  const std::vector<Report> reports = runReset();
  EXPECT_EQ(markerPaths(), QStringList{docData()});
  EXPECT_FALSE(exists(docData()));
  EXPECT_EQ(reports.back().message, QStringLiteral("重置完成，请重启应用"));
}

TEST_F(AppDataResetTest, NothingToCleanWhenNoCandidateIsWritable) {
  _fileSystem.failOn(FsOp::CreateDirectories, docData(), std::errc::permission_denied);
  _fileSystem.failOn(FsOp::CreateDirectories, supportData(), std::errc::permission_denied);
  const std::vector<Report> reports = runReset();
  EXPECT_EQ(reports.back().message, QStringLiteral("没有需要清理的本地数据"));
  EXPECT_DOUBLE_EQ(reports.back().fraction, 1.0);
  // The marker is written even with nothing to list, and the next start removes it like any other.
  EXPECT_EQ(readFile(marker()), QByteArray("[]"));
  runUntilDone(AppDataResetPending::applyIfNeeded());
  EXPECT_FALSE(exists(marker()));
}

TEST_F(AppDataResetTest, UnwritableMarkerEndsTheResetWithTheStoresReleased) {
  writeFile(docData("db/vexilo_ai.db"), "db");
  runUntilDone(initAppStorage());
  // Hits the step that puts the finished marker in place. That step comes after the stores are
  // released and before the first deletion, so the stores are closed while the data is still
  // whole.
  _fileSystem.failOn(FsOp::ReplaceFile, marker(), std::errc::read_only_file_system);
  AppDataResetService service([]() -> QCoro::Task<> { co_return; });
  EXPECT_THROW(runUntilDone(service.reset([](double, const QString&) {})), AppFileSystemException);
  EXPECT_THROW(appStorage(), AppStorageStateError);
  EXPECT_TRUE(exists(docData("db/vexilo_ai.db")));  // nothing deleted without a marker
}

class AppDataResetPendingTest : public AppDataResetTest {};

TEST_F(AppDataResetPendingTest, ScheduleNormalisesAndDropsRepeatsAndEmpties) {
  // "/a//b/" and "/a/b" both become "/a/b" and count once, the empty string is dropped and
  // "/c/./d" becomes "/c/d". The order of first appearance is kept, and the paths need not exist.
  runUntilDone(AppDataResetPending::schedule({"/a//b/", "", "/a/b", "/c/./d"}));
  EXPECT_EQ(readFile(marker()), QByteArray(R"(["/a/b","/c/d"])"));
}

TEST_F(AppDataResetPendingTest, AppliesListedPathsAndDeletesTheMarker) {
  writeFile(sandboxPath() + "/left/folder/f", "x");
  writeFile(sandboxPath() + "/left/file", "y");
  writeFile(sandboxPath() + "/keep", "z");
  // The number 5 is not a path and "/never" names nothing, yet neither keeps the other entries
  // from being applied. The doubled and trailing slashes still lead to the folder.
  writeFile(marker(), QJsonDocument(QJsonArray{sandboxPath() + "/left//folder/", sandboxPath() + "/left/file",
                                               sandboxPath() + "/never", 5})
                          .toJson());
  runUntilDone(AppDataResetPending::applyIfNeeded());
  EXPECT_FALSE(exists(sandboxPath() + "/left/folder"));
  EXPECT_FALSE(exists(sandboxPath() + "/left/file"));
  EXPECT_TRUE(exists(sandboxPath() + "/keep"));
  EXPECT_FALSE(exists(marker()));
}

TEST_F(AppDataResetPendingTest, ForeignOrBrokenMarkersAreDeletedAlone) {
  writeFile(sandboxPath() + "/keep/f", "x");
  // The object names a real folder, so a reader that accepted anything but a top-level array would
  // delete it and fail the check on keep/f.
  for (const QByteArray& content : {QByteArray(R"({"paths":["KEEP"]})").replace("KEEP", (sandboxPath() + "/keep").toUtf8()),
                                    QByteArray("[\"unterminated"), QByteArray("\"text\"")}) {
    writeFile(marker(), content);
    runUntilDone(AppDataResetPending::applyIfNeeded());
    EXPECT_FALSE(exists(marker())) << content.toStdString();
    EXPECT_TRUE(exists(sandboxPath() + "/keep/f")) << content.toStdString();
  }
  runUntilDone(AppDataResetPending::applyIfNeeded());  // no marker: nothing
}

TEST_F(AppDataResetPendingTest, DeletionFailuresDoNotStopTheOthers) {
  writeFile(sandboxPath() + "/a", "x");
  writeFile(sandboxPath() + "/b", "y");
  writeFile(marker(), QJsonDocument(QJsonArray{sandboxPath() + "/a", sandboxPath() + "/b"}).toJson());
  _fileSystem.failOn(FsOp::RemoveFile, sandboxPath() + "/a", std::errc::device_or_resource_busy);
  runUntilDone(AppDataResetPending::applyIfNeeded());
  EXPECT_TRUE(exists(sandboxPath() + "/a"));
  EXPECT_FALSE(exists(sandboxPath() + "/b"));
  // The marker goes even though one path is still on disk, so a pending clean-up gets one attempt
  // and is not repeated at each start.
  EXPECT_FALSE(exists(marker()));
}

}  // namespace
}  // namespace persistence_test
