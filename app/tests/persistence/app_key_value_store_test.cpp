/*
 * Tests a key-value store that holds one JSON object in memory and mirrors it to a .gs file and a
 * .bak copy, and the app-wide storage built on it. A change takes effect in memory at once and
 * schedules a flush in the event loop, so a test runs the queued events or awaits flush() before
 * it reads the files. initAppStorage() first copies over an older store found in the documents
 * root, then opens the one in the application support folder. releaseAppStorageForReset() empties
 * that store and closes it.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "data/app_storage.h"
#include "persistence_fixture.h"
#include "run_until_done.h"
#include "utils/app_documents_path.h"
#include "utils/app_key_value_store.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;
namespace keys = app_storage_keys;

// Bytes that are broken or hold no object come back as an empty object, so a comparison with {}
// alone cannot tell an empty store from a damaged one.
QJsonObject parse(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// Runs the events queued so far, which includes the flush a change scheduled.
void processQueuedEvents() { QCoreApplication::processEvents(); }

class AppKeyValueStoreTest : public PersistenceTest {
 protected:
  QString gs() const { return appSupportDir() + QStringLiteral("/vexilo_ai_storage.gs"); }
  QString bak() const { return appSupportDir() + QStringLiteral("/vexilo_ai_storage.bak"); }
  // Creates the folder itself, because these tests open the store directly instead of going
  // through initAppStorage().
  std::unique_ptr<AppKeyValueStore> openStore() {
    makeDir(appSupportDir());
    return runUntilDone(AppKeyValueStore::open(appSupportDir(), QStringLiteral("vexilo_ai_storage")));
  }
};

TEST_F(AppKeyValueStoreTest, OpeningRepairsMissingEmptyAndDamagedFiles) {
  // For both files nullopt means that the file does not exist, while an empty QByteArray means a
  // file of zero bytes.
  struct Case {
    const char* label;
    std::optional<QByteArray> store;
    std::optional<QByteArray> backup;
    QJsonObject expected;
  };
  const QJsonObject saved{{"photog", QJsonObject{{"id", 7}}}};
  // Only damaged text falls back to the copy. A missing file and a file of zero bytes both start
  // empty, the latter even beside a good copy, and an intact store wins over whatever the copy
  // says.
  const std::vector<Case> cases{
      {"missing", std::nullopt, std::nullopt, {}},
      {"empty", QByteArray(), QByteArray(R"({"photog":{"id":7}})"), {}},
      {"damaged, good copy", QByteArray(R"({"photog":{"id")"), QByteArray(R"({"photog":{"id":7}})"), saved},
      {"damaged, damaged copy", QByteArray("[1,2"), QByteArray("nope"), {}},
      {"an array is not a store", QByteArray("[1]"), std::nullopt, {}},
      {"intact", QByteArray(R"({"photog":{"id":7}})"), QByteArray("{}"), saved},
  };
  for (const Case& c : cases) {
    // A case with nullopt writes nothing, so without this it would inherit the files of the case
    // before it.
    QFile::remove(gs());
    QFile::remove(bak());
    if (c.store) writeFile(gs(), *c.store);
    if (c.backup) writeFile(bak(), *c.backup);
    const auto store = openStore();
    EXPECT_EQ(store->values(), c.expected) << c.label;
    // No events are processed here, so the repaired content has to be on disk by the time the
    // opening finishes.
    EXPECT_EQ(parse(readFile(gs())), c.expected) << c.label;
    // Needed because parse() also returns {} for a file that was left damaged.
    EXPECT_TRUE(QJsonDocument::fromJson(readFile(gs())).isObject()) << c.label;
  }
}

TEST_F(AppKeyValueStoreTest, ChangesOfOneStretchShareOneFlushAndTheCopyFollows) {
  const auto store = openStore();
  store->writeInMemory(keys::kVersion, QStringLiteral("120"));
  store->writeInMemory(keys::kPlatform, QStringLiteral("mac"));
  // Gives a flush the chance to run, so the unchanged file proves that writeInMemory() scheduled
  // none. The two values are not lost: the flush after the next write() carries them along.
  processQueuedEvents();
  EXPECT_EQ(parse(readFile(gs())), QJsonObject{});  // in memory only

  store->write(keys::kHasLaunched, true);
  store->write(QStringLiteral("temp"), 1);
  // Written and removed in the same stretch, "temp" is absent from both files, since a flush saves
  // the state at that moment and not the single changes.
  store->remove(QStringLiteral("temp"));
  EXPECT_EQ(parse(readFile(gs())), QJsonObject{});  // not before the stretch ends
  processQueuedEvents();
  const QJsonObject expected{{"version", "120"}, {"platform", "mac"}, {"has_launched", true}};
  EXPECT_EQ(parse(readFile(gs())), expected);
  EXPECT_EQ(parse(readFile(bak())), expected);

  store->erase();
  processQueuedEvents();
  EXPECT_EQ(parse(readFile(gs())), QJsonObject{});
}

TEST_F(AppKeyValueStoreTest, AWriteInTheEventLoopsLastTurnStillReachesTheFiles) {
  const auto store = openStore();
  // The write and the quit happen in one turn, so the flush the write scheduled never gets its turn.
  QTimer::singleShot(0, [&store] {
    store->write(keys::kHasLaunched, true);
    QCoreApplication::exit(0);
  });
  // Calling processQueuedEvents() after this would run the pending flush and hide a loss. The
  // files are read straight after the loop has ended, so the change must have been saved on the
  // way out.
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(parse(readFile(gs())), (QJsonObject{{"has_launched", true}}));
  EXPECT_EQ(parse(readFile(bak())), (QJsonObject{{"has_launched", true}}));
}

TEST_F(AppKeyValueStoreTest, AwaitedFlushIsOnDiskAndReportsFailures) {
  const auto store = openStore();
  store->write(keys::kGpuAccelerationEnabled, false);
  runUntilDone(store->flush());
  EXPECT_EQ(parse(readFile(gs())), (QJsonObject{{"gpu_acceleration_enabled", false}}));

  // The fault strikes when the new content replaces the old file, so the previous content stays
  // whole on disk while the memory already holds true.
  _fileSystem.failOn(FsOp::ReplaceFile, gs(), std::errc::no_space_on_device);
  store->write(keys::kGpuAccelerationEnabled, true);
  EXPECT_THROW(runUntilDone(store->flush()), AppFileSystemException);
  processQueuedEvents();  // the scheduled flush fails too, quietly
  EXPECT_EQ(parse(readFile(gs())), (QJsonObject{{"gpu_acceleration_enabled", false}}));

  _fileSystem.clearFaults();
  store->write(keys::kVersionName, QStringLiteral("1.2"));
  processQueuedEvents();  // the next flush carries the earlier change too
  EXPECT_EQ(parse(readFile(gs())), (QJsonObject{{"gpu_acceleration_enabled", true}, {"versionName", "1.2"}}));
}

TEST_F(AppKeyValueStoreTest, TypedReadsTreatAnotherTypeAsNone) {
  const auto store = openStore();
  store->write(keys::kGpuAccelerationEnabled, QStringLiteral("true"));
  // The text "true" is not converted to a boolean; a value of another type reads as if the key
  // were absent.
  EXPECT_EQ(store->readBool(keys::kGpuAccelerationEnabled), std::nullopt);
  EXPECT_EQ(store->readString(keys::kGpuAccelerationEnabled), QStringLiteral("true"));
  store->write(keys::kGpuAccelerationEnabled, false);
  // Comparing the optional with false passes only for a stored false, since an empty optional does
  // not equal it.
  EXPECT_EQ(store->readBool(keys::kGpuAccelerationEnabled), false);
  EXPECT_EQ(store->read(QStringLiteral("absent")), std::nullopt);
}

TEST_F(AppKeyValueStoreTest, UnreadableStoreFailsTheOpening) {
  writeFile(gs(), "{}");
  // The content is valid, so the opening fails for the read error alone. Such an error is not
  // handled like damage: starting empty would let the next flush overwrite a store that may still
  // be good.
  _fileSystem.failOn(FsOp::ReadFile, gs(), std::errc::permission_denied);
  EXPECT_THROW(openStore(), AppFileSystemException);
}

class AppStorageTest : public AppKeyValueStoreTest {
 protected:
  // The older store lies directly in the documents root, beside the vexilo_ai folder and not
  // inside it.
  QString documentsFile(const char* suffix) const {
    return documentsDir() + QStringLiteral("/vexilo_ai_storage") + QLatin1String(suffix);
  }
};

TEST_F(AppStorageTest, UseBeforeInitAndAfterReleaseIsAStateError) {
  EXPECT_THROW(appStorage(), AppStorageStateError);
  // Catches the error a second time to compare its text. The check just above has already proved
  // that the call throws, so the try block needs no FAIL().
  try {
    appStorage();
  } catch (const AppStorageStateError& error) {
    EXPECT_STREQ(error.what(), "initAppStorage 未先执行");
  }
  runUntilDone(initAppStorage());
  // The address serves to show that the second init returns the same store. The reference is not
  // used after the release below, which closes that store.
  AppKeyValueStore& opened = appStorage();
  runUntilDone(initAppStorage());  // a second init keeps the open store
  EXPECT_EQ(&appStorage(), &opened);
  opened.write(keys::kPhotog, QJsonObject{{"id", 1}});
  runUntilDone(opened.flush());

  // The file is checked right afterwards without running events, so the release has to wait until
  // the emptied store is on disk.
  runUntilDone(releaseAppStorageForReset());
  EXPECT_THROW(appStorage(), AppStorageStateError);
  EXPECT_EQ(parse(readFile(gs())), QJsonObject{});  // the released store was emptied on disk
}

TEST_F(AppStorageTest, MigratesTheOlderStoreFromTheDocumentsRoot) {
  writeFile(documentsFile(".gs"), R"({"photog":{"id":9}})");
  writeFile(documentsFile(".bak"), R"({"photog":{"id":9}})");
  runUntilDone(initAppStorage());
  EXPECT_EQ(appStorage().read(keys::kPhotog)->toObject().value("id").toInt(), 9);
  // Both files are migrated, so the new store starts with the backup it had before.
  EXPECT_EQ(parse(readFile(bak())), parse(readFile(documentsFile(".bak"))));
  EXPECT_TRUE(exists(documentsFile(".gs")));  // the source is never deleted
}

TEST_F(AppStorageTest, ExistingStoreWinsAndOnlyTheMissingCopyIsTaken) {
  writeFile(gs(), R"({"photog":{"id":1}})");
  writeFile(documentsFile(".gs"), R"({"photog":{"id":2}})");  // newer, still ignored
  writeFile(documentsFile(".bak"), R"({"from":"documents"})");
  // Called on its own, because opening the store as well could rewrite the files and blur what was
  // copied. Each file is decided separately: .gs exists and stays, .bak is missing and is taken,
  // even though the two then differ.
  runUntilDone(app_storage_detail::migrateFromDocumentsIfNeeded(appSupportDir()));
  EXPECT_EQ(parse(readFile(gs())), (QJsonObject{{"photog", QJsonObject{{"id", 1}}}}));
  EXPECT_EQ(parse(readFile(bak())), (QJsonObject{{"from", "documents"}}));
}

TEST_F(AppStorageTest, MigrationStopsQuietlyAtAFileSystemError) {
  writeFile(documentsFile(".gs"), R"({"a":1})");
  writeFile(documentsFile(".bak"), R"({"a":1})");
  // The .gs file is copied before the .bak file, so a failure here also has to keep the second
  // copy from happening.
  _fileSystem.failOn(FsOp::CopyFile, gs(), std::errc::permission_denied);
  runUntilDone(initAppStorage());
  EXPECT_EQ(appStorage().values(), QJsonObject{});  // opened with what it had
  // Opening the empty store may write a .bak file of its own, so the check rules out the migrated
  // content rather than the file.
  EXPECT_FALSE(exists(bak()) && parse(readFile(bak())) == (QJsonObject{{"a", 1}}));  // not copied after the stop

  // A documents root that cannot be found ends the migration too.
  runUntilDone(releaseAppStorageForReset());
  resetAppDocumentsPathCache();
  _fileSystem.clearFaults();
  _fileSystem.failOn(FsOp::CreateDirectories, documentsDir(), std::errc::permission_denied);
  // Set on the vexilo_ai folder and not on the support folder itself, which the store still needs.
  // This rules out the second root candidate and leaves the opening untouched.
  _fileSystem.failOn(FsOp::CreateDirectories, appSupportDir() + QStringLiteral("/vexilo_ai"), std::errc::permission_denied);
  EXPECT_NO_THROW(runUntilDone(initAppStorage()));
}

TEST_F(AppStorageTest, MissingAppDataFolderFailsInit) {
  _platformPaths.applicationSupport = std::unexpected(QStringLiteral("none"));
  EXPECT_THROW(runUntilDone(initAppStorage()), AppFileSystemException);
  // A failed init leaves no half-opened store behind; the state is the same as before the call.
  EXPECT_THROW(appStorage(), AppStorageStateError);
}

}  // namespace
}  // namespace persistence_test
