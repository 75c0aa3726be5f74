// A writer of the settings store for the crash test: it rewrites the store again and again and kills
// itself with SIGKILL at a point chosen from the seed: inside one of the file writes of one flush, after a
// chosen number of its bytes reached the file, or right after that write. It reports each finished flush
// on standard output.
// Usage: store_writer_helper <folder> <flushes> <seed>
#include <QCoreApplication>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <memory>
#include <random>

#include "run_until_done.h"
#include "store_crash_payload.h"
#include "utils/app_file_system.h"
#include "utils/app_key_value_store.h"

namespace {

// The real file system, except that the chosen write leaves only part of its bytes and then the process
// dies, as a SIGKILL from outside would leave it.
class KillingFileSystem : public AppFileSystem {
 public:
  KillingFileSystem(int killAtWrite, double keptFraction) : _killAtWrite(killAtWrite), _keptFraction(keptFraction) {}

  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    if (++_writes != _killAtWrite) return AppFileSystem::writeFileSynced(path, bytes);
    const auto kept = static_cast<qsizetype>(static_cast<double>(bytes.size()) * _keptFraction);
    (void)AppFileSystem::writeFileSynced(path, bytes.left(kept));
    std::raise(SIGKILL);
    return {};
  }

 private:
  int _writes = 0;
  int _killAtWrite;
  double _keptFraction;
};

QCoro::Task<> writeAgainAndAgain(QString folder, int flushes) {
  std::unique_ptr<AppKeyValueStore> store = co_await AppKeyValueStore::open(folder, QStringLiteral("vexilo_ai_storage"));
  for (int sequence = 1; sequence <= flushes; ++sequence) {
    const QJsonObject values = store_crash_payload::valuesFor(sequence);
    for (auto value = values.begin(); value != values.end(); ++value) store->writeInMemory(value.key(), value.value());
    co_await store->flush();
    std::printf("flushed %d\n", sequence);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <folder> <flushes> <seed>\n", argv[0]);
    return 2;
  }
  const int flushes = std::atoi(argv[2]);
  std::mt19937 random(static_cast<unsigned>(std::atoi(argv[3])));
  // The opening writes both files once, then every flush writes two: the kill falls in any of them.
  const int writes = 2 + 2 * flushes;
  const int killAtWrite = std::uniform_int_distribution<int>(1, writes)(random);
  const double keptFraction = std::uniform_real_distribution<double>(0.0, 1.0)(random);
  KillingFileSystem fileSystem(killAtWrite, keptFraction);
  ScopedAppFileSystem install(fileSystem);
  test_support::runUntilDone(writeAgainAndAgain(QString::fromLocal8Bit(argv[1]), flushes));
  return 0;
}
