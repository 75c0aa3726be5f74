// The export folder kept per project: proposed again after a restart (a store opened anew on the same
// files), one project's folder never another's, a folder that is gone not proposed.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "optimal_group_photo/data/ogp_export_folder_memory.h"
#include "run_until_done.h"
#include "utils/app_key_value_store.h"

namespace {

using test_support::runUntilDone;

TEST(OgpExportFolderMemory, AChosenFolderIsProposedAgainForItsProjectAfterARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString first = dir.filePath(QStringLiteral("导出一"));
  const QString second = dir.filePath(QStringLiteral("导出二"));
  ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
  {
    std::unique_ptr<AppKeyValueStore> store = runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
    EXPECT_EQ(ogpRememberedExportFolder(*store, 7), std::nullopt);
    ogpRememberExportFolder(*store, 7, first);
    ogpRememberExportFolder(*store, 8, second);
    ogpRememberExportFolder(*store, 8, QStringLiteral("  "));  // nothing chosen: the earlier one stays
    runUntilDone(store->flush());
  }
  std::unique_ptr<AppKeyValueStore> restarted = runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
  EXPECT_EQ(ogpRememberedExportFolder(*restarted, 7), first);
  EXPECT_EQ(ogpRememberedExportFolder(*restarted, 8), second);
  EXPECT_EQ(ogpRememberedExportFolder(*restarted, 9), std::nullopt);

  ASSERT_TRUE(QDir(first).removeRecursively());
  EXPECT_EQ(ogpRememberedExportFolder(*restarted, 7), std::nullopt) << "a folder that is gone is not proposed";
}

}  // namespace
