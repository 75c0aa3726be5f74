// The settings dialog's reset on the app's database: the open database is closed before the data folder
// is deleted, so that nothing writes into what is being wiped.
#include <gtest/gtest.h>

#include "data/app_database.h"
#include "data/database_fixtures.h"
#include "main/app_reset_runner.h"
#include "persistence_fixture.h"
#include "run_until_done.h"

using test_support::runUntilDone;

namespace {

class AppResetRunnerTest : public persistence_test::PersistenceTest {
 protected:
  AppResetRunnerTest() {
    _platformPaths.documents = documentsDir();
    _platformPaths.applicationSupport = appSupportDir();
  }
};

TEST_F(AppResetRunnerTest, ReleasesTheOpenDatabaseThenDeletesItsFolder) {
  const QString folder = documentsDir() + QStringLiteral("/vexilo_ai/db");
  makeDir(folder);
  AppDatabase database(test_database::testConfig(folder));
  const std::shared_ptr<SqliteConnection> connection = runUntilDone(database.database());
  ASSERT_TRUE(connection->isOpen());

  std::vector<double> fractions;
  const auto runReset = makeAppResetRunner(database);
  runUntilDone(runReset([&](double fraction, const QString&) { fractions.push_back(fraction); }));

  EXPECT_FALSE(connection->isOpen()) << "the reset must release the database first";
  EXPECT_FALSE(exists(folder + QStringLiteral("/vexilo_ai.db")));
  ASSERT_FALSE(fractions.empty());
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

}  // namespace
