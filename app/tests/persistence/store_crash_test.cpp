// A writer killed with SIGKILL at seeded random points of its store writes leaves a store that opens whole: the
// content of the last finished flush or of the one that was running, never a mixture.
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "run_until_done.h"
#include "store_crash_payload.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kFlushesPerWriter = 40;
constexpr int kKills = 16;
constexpr int kLineTimeoutMs = 60000;  // a safety net against a hung writer, not a timing assumption

struct KilledWriter {
  bool killed = false;
  int lastFinished = 0;  // the last flush the writer reported finished before it died
};

// Runs the writer, which kills itself at the point the seed chooses, and reads what it reported.
KilledWriter runUntilKilled(const QString& folder, int seed) {
  QProcess writer;
  writer.setProgram(QString::fromStdString(vexilo::test_path("VEXILO_STORE_WRITER_HELPER")));
  writer.setArguments({folder, QString::number(kFlushesPerWriter), QString::number(seed)});
  writer.start();
  EXPECT_TRUE(writer.waitForStarted(kLineTimeoutMs));
  EXPECT_TRUE(writer.waitForFinished(kLineTimeoutMs));
  KilledWriter outcome;
  outcome.killed = writer.exitStatus() == QProcess::CrashExit;
  while (writer.canReadLine()) {
    const QByteArray line = writer.readLine().trimmed();
    if (line.startsWith("flushed ")) outcome.lastFinished = line.mid(8).toInt();
  }
  return outcome;
}

TEST(StoreCrash, KilledWriterLeavesAWholeStore) {
  std::mt19937 seeds(20240611);
  for (int run = 0; run < kKills; ++run) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int seed = static_cast<int>(seeds() % 1000000);
    const KilledWriter writer = runUntilKilled(folder.path(), seed);
    SCOPED_TRACE(testing::Message() << "run " << run << ", seed " << seed);
    ASSERT_TRUE(writer.killed);

    // Both files are whole JSON objects of one step, without any repair by the opening.
    for (const char* suffix : {".gs", ".bak"}) {
      QFile file(folder.path() + QStringLiteral("/vexilo_ai_storage") + QLatin1String(suffix));
      if (!file.exists()) continue;  // killed while the opening wrote it for the first time
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << suffix;
      const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
      ASSERT_TRUE(document.isObject()) << suffix;
      if (!document.object().isEmpty()) {
        EXPECT_TRUE(store_crash_payload::sequenceOf(document.object())) << suffix;
      }
    }
    const auto store = test_support::runUntilDone(AppKeyValueStore::open(folder.path(), QStringLiteral("vexilo_ai_storage")));
    const std::optional<int> sequence = store_crash_payload::sequenceOf(store->values());
    if (writer.lastFinished == 0 && store->values().isEmpty()) continue;  // killed before its first flush ended
    ASSERT_TRUE(sequence.has_value());
    EXPECT_GE(*sequence, writer.lastFinished);
    EXPECT_LE(*sequence, kFlushesPerWriter);
  }
}

}  // namespace
