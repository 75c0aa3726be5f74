// The retouch tool on the real engine library with the generated retouch contract models, a real database
// in the test's documents folder, and the pack counted as ready (the test loads the models itself).
#pragma once

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

#include "bridge_client/engine_retouch_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "data/app_database.h"
#include "utils/app_documents_path.h"

namespace test_support {

class PrRealEngineFixture : public RealEngineModelsTest {
 protected:
  static QCoro::Task<> packAlreadyLoaded(QString) { co_return; }

  void SetUp() override {
    RealEngineModelsTest::SetUp();
    loadRetouchContractModels();
    registerAppDocumentsRoot(folder.filePath(QStringLiteral("documents")));
    const QString dbFolder = folder.filePath(QStringLiteral("documents/vexilo_ai/db"));
    ASSERT_TRUE(QDir().mkpath(dbFolder));
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
  }
  void TearDown() override {
    runUntilDone(EngineRetouch::releaseAllPreviewSessions());
    releaseRetouchContractModels();
    _database.reset();
    resetAppDocumentsPathCache();
    RealEngineModelsTest::TearDown();
  }

  std::unique_ptr<AppDatabase> _database;
};

}  // namespace test_support
