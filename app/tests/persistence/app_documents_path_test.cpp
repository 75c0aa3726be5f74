/*
 * Checks how the app settles on the one root folder that holds its data. The candidates are a
 * registered root, the documents folder and the application support folder, in that order; the
 * first in which a vexilo_ai folder can be created and a probe file written and removed wins. The
 * result is cached for the whole process, so a test that changes the conditions after a lookup has
 * to call resetAppDocumentsPathCache() before they show.
 */
#include <QDir>

#include "persistence_fixture.h"
#include "run_until_done.h"
#include "utils/app_documents_path.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;

class AppDocumentsPathTest : public PersistenceTest {};

TEST_F(AppDocumentsPathTest, CandidatesAreNormalisedAndListedOnce) {
  // "//sub/../" collapses back to documentsDir(), so both providers name the same folder and it is
  // listed once.
  _platformPaths.documents = documentsDir() + QStringLiteral("//sub/../");
  _platformPaths.applicationSupport = documentsDir();
  EXPECT_EQ(runUntilDone(listAppDataRootCandidates()), QStringList{documentsDir()});

  // A registered root goes ahead of the platform's folders, which moves the documents folder to
  // second place.
  registerAppDocumentsRoot(appSupportDir() + QStringLiteral("/./"));
  EXPECT_EQ(runUntilDone(listAppDataRootCandidates()), (QStringList{appSupportDir(), documentsDir()}));
}

TEST_F(AppDocumentsPathTest, ProviderFailureOnlyDropsThatCandidate) {
  // A provider that reports an error is skipped like an absent candidate, and the lookup goes on
  // with the support folder.
  _platformPaths.documents = std::unexpected(QStringLiteral("no documents"));
  EXPECT_EQ(runUntilDone(listAppDataRootCandidates()), QStringList{appSupportDir()});
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), appSupportDir());
}

TEST_F(AppDocumentsPathTest, FirstLookupPicksDocumentsProbesAndCaches) {
  const QString root = runUntilDone(getAppDocumentsPath());
  EXPECT_EQ(root, documentsDir());
  // The root is the parent of vexilo_ai, and callers append that folder themselves. Returning the
  // data folder would nest a second one inside it.
  EXPECT_FALSE(root.endsWith(QStringLiteral("vexilo_ai")));
  EXPECT_TRUE(QFileInfo(documentsDir() + QStringLiteral("/vexilo_ai")).isDir());
  EXPECT_FALSE(exists(documentsDir() + QStringLiteral("/vexilo_ai/.vexilo_writable_probe")));

  // Cached: a later failure of the file system is not seen.
  _fileSystem.failOn(FsOp::CreateDirectories, sandboxPath(), std::errc::permission_denied);
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), documentsDir());
}

TEST_F(AppDocumentsPathTest, UnwritableDocumentsFallsBackAndKeepsTheEmptyDataFolder) {
  // A fault on a folder also covers the paths below it, so it hits the probe file inside
  // vexilo_ai. The folder is created before the probe, which is why it remains, empty.
  _fileSystem.failOn(FsOp::WriteFile, documentsDir(), std::errc::io_error);
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), appSupportDir());
  EXPECT_TRUE(QDir(documentsDir() + QStringLiteral("/vexilo_ai")).isEmpty());
}

TEST_F(AppDocumentsPathTest, NoUsableCandidateListsEveryReason) {
  _fileSystem.failOn(FsOp::WriteFile, documentsDir(), std::errc::io_error);
  _fileSystem.failOn(FsOp::CreateDirectories, appSupportDir(), std::errc::permission_denied);
  try {
    runUntilDone(getAppDocumentsPath());
    FAIL() << "expected a file-system error";
  } catch (const AppFileSystemException& error) {
    const QString message = QString::fromStdString(error.what());
    // Reasons follow the candidate order and are joined by "；". An input/output error gets a fixed
    // text, while the second reason carries the system's own wording, so just its brackets are
    // checked.
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法创建应用数据目录：") + documentsDir() + QStringLiteral(" (不可写)；") +
                                   appSupportDir() + QStringLiteral(" (")))
        << error.what();
    EXPECT_TRUE(message.endsWith(u')'));
  }
}

TEST_F(AppDocumentsPathTest, ProbeErrorOtherThanInputOutputIsNotedWithItsText) {
  // Removing the probe file is part of the test for a usable folder: a folder that can be written
  // but not cleaned up is rejected too.
  _fileSystem.failOn(FsOp::RemoveFile, documentsDir(), std::errc::permission_denied);
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), appSupportDir());
  _fileSystem.failOn(FsOp::RemoveFile, appSupportDir(), std::errc::io_error);
  // The first lookup cached the support folder, which would be returned again without a probe. The
  // fault on the documents folder is still set, so now both candidates fail.
  resetAppDocumentsPathCache();
  EXPECT_THROW(runUntilDone(getAppDocumentsPath()), AppFileSystemException);
}

TEST_F(AppDocumentsPathTest, EmptyCandidateListHasTheShortMessage) {
  _platformPaths.documents = std::unexpected(QStringLiteral("none"));
  _platformPaths.applicationSupport = std::unexpected(QStringLiteral("none"));
  try {
    runUntilDone(getAppDocumentsPath());
    FAIL() << "expected a file-system error";
  } catch (const AppFileSystemException& error) {
    // With no candidate there are no reasons to list, so the colon is left out as well.
    EXPECT_STREQ(error.what(), "无法创建应用数据目录");
  }
}

TEST_F(AppDocumentsPathTest, DatabasePathPinsTheRootOnlyForTheDataFolderShape) {
  // Caches documentsDir() first, so a path that is turned down shows up as an unchanged root.
  runUntilDone(getAppDocumentsPath());
  struct Case {
    QString dbPath;
    QString expectedRoot;
  };
  const QString other = sandboxPath() + QStringLiteral("/Elsewhere");
  // The root is taken from a path of the form root/vexilo_ai/db/file, after normalising. The
  // matching case has to stay last, because it replaces the root that the earlier cases expect to
  // find untouched.
  const std::vector<Case> cases{
      {other + QStringLiteral("/db/vexilo_ai.db"), documentsDir()},                    // not under vexilo_ai
      {other + QStringLiteral("/vexilo_ai/vexilo_ai.db"), documentsDir()},             // not in db
      {other + QStringLiteral("/vexilo_ai/data/db2/vexilo_ai.db"), documentsDir()},    // wrong names
      {other + QStringLiteral("//vexilo_ai/./db/vexilo_ai.db"), other},                // the shape
  };
  for (const Case& c : cases) {
    registerAppDocumentsRootFromDbPath(c.dbPath);
    EXPECT_EQ(runUntilDone(getAppDocumentsPath()), c.expectedRoot) << c.dbPath.toStdString();
  }
}

TEST_F(AppDocumentsPathTest, ResetForgetsTheRootAndTheNextLookupProbesAgain) {
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), documentsDir());
  registerAppDocumentsRoot(QString());  // an empty registration changes nothing
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), documentsDir());
  resetAppDocumentsPathCache();
  // The fault matters only because the cache was just cleared; the fallback to the support folder
  // proves that a new probe took place.
  _fileSystem.failOn(FsOp::WriteFile, documentsDir(), std::errc::io_error);
  EXPECT_EQ(runUntilDone(getAppDocumentsPath()), appSupportDir());
}

TEST_F(AppDocumentsPathTest, EnsureAppDirectoryCreatesParentsAndPassesErrorsOn) {
  const QString deep = sandboxPath() + QStringLiteral("/a/b/c");
  runUntilDone(ensureAppDirectory(deep));
  runUntilDone(ensureAppDirectory(deep));  // existing: success
  EXPECT_TRUE(QFileInfo(deep).isDir());
  // The fault sits on the parent x and stops the creation of x/y. Unlike the root lookup, this
  // helper has no fallback and hands the error to its caller.
  _fileSystem.failOn(FsOp::CreateDirectories, sandboxPath() + QStringLiteral("/x"), std::errc::read_only_file_system);
  EXPECT_THROW(runUntilDone(ensureAppDirectory(sandboxPath() + QStringLiteral("/x/y"))), AppFileSystemException);
}

}  // namespace
}  // namespace persistence_test
