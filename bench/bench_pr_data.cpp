// The retouch data layers' two bulk reads.
// 1. Loading 2,000 sidecars of edited states (file read, UTF-8 check, attribute scan) as the photo list does,
//    every load started at once on the thread pool, beside reading the same files' bytes one after another.
//    Limit: at most 2x. The same work on one thread is shown beside it.
// 2. getAllPresets of 300 presets through the repository (database thread, row reading, curve parsing),
//    beside the sqlite3 shell's "SELECT * FROM pr_presets" on the same database, from spawn to exit. Limit:
//    at most 3x.
// Both sides run in alternation so that they see the same load; the medians count.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "portrait_retouch/data/pr_sidecar_text.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "run_until_done.h"
#include "support/bench_limits.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_file_system.h"

namespace {

constexpr int kSidecars = 2000;
constexpr int kPresets = 300;
constexpr int kRounds = 5;

// A state with every field off its default, different for each photo.
PrAdjustStatePtr editedState(int seed) {
  PrAdjustState state = *PrAdjustState::initial();
  for (const PrFieldInfo& field : prAdjustFields()) {
    const double value = (field.sidecarPosition * 31 + seed) % 997 / 997.0 - 0.5;
    switch (field.kind) {
      case PrFieldKind::Real:
        state.*field.real = value;
        break;
      case PrFieldKind::Integer:
        state.*field.integer = seed % 4;
        break;
      case PrFieldKind::Flag:
        state.*field.flag = seed % 2 == 0;
        break;
      case PrFieldKind::Points:
        state.*field.points =
            std::make_shared<const std::vector<double>>(std::vector<double>{0, value, 0.5, 0.5, 1, 1});
        break;
    }
  }
  return std::make_shared<const PrAdjustState>(state);
}

void benchSidecars(const bench::TempDir& temp, bench::Verdicts& verdicts) {
  const QString project = QString::fromStdString(temp.path("project"));
  QDir().mkpath(PrXmpUtil::xmpDir(project));
  std::vector<QString> paths;
  for (int id = 1; id <= kSidecars; ++id) {
    paths.push_back(PrXmpUtil::xmpPath(project, id));
    QFile file(paths.back());
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a sidecar");
    file.write(prSidecarText(*editedState(id)));
  }
  double checksum = 0;
  const auto loadAll = [&] {
    for (const QString& path : paths) {
      AppFsResult<QByteArray> bytes = AppFileSystem::current().readFile(path);
      checksum += prParseSidecarBytes(bytes.value_or(QByteArray()))->exposure;
    }
  };
  qint64 total = 0;
  const auto readAll = [&] {
    for (const QString& path : paths) total += AppFileSystem::current().readFile(path).value_or(QByteArray()).size();
  };
  // As the photo list loads them: every sidecar's load started at once, each read and parsed on the pool.
  const auto loadThroughTheApi = [&] {
    test_support::runUntilDone([&]() -> QCoro::Task<bool> {
      std::vector<QCoro::Task<PrAdjustStatePtr>> loads;
      loads.reserve(kSidecars);
      for (int id = 1; id <= kSidecars; ++id) loads.push_back(PrXmpUtil::load(project, id));
      for (auto& load : loads) checksum += (co_await load)->exposure;
      co_return true;
    }());
  };
  const bench::AlternatingRounds rounds = bench::time_alternating_rounds_ms(kRounds, readAll, loadAll);
  const bench::AlternatingRounds apiRounds = bench::time_alternating_rounds_ms(kRounds, readAll, loadThroughTheApi);
  std::printf("sidecars: %d files of %lld bytes on average\n", kSidecars,
              static_cast<long long>(total / (2 * kRounds + 2) / kSidecars));
  bench::print_figures("  read bytes, one after another", bench::figures_of(rounds.first_ms));
  bench::print_figures("  load and parse on one thread", bench::figures_of(rounds.second_ms));
  bench::print_figures("  PrXmpUtil::load, all started at once", bench::figures_of(apiRounds.second_ms));
  std::printf("    load and parse on one thread / read: %.2f x\n", bench::paired_ratios(rounds).median);
  verdicts.at_most("PrXmpUtil::load / read", bench::paired_ratios(apiRounds).median, 2.0, "x");
  if (checksum == 1e300) std::printf("%f\n", checksum);
}

void benchPresets(const bench::TempDir& temp, bench::Verdicts& verdicts) {
  const QString folder = QString::fromStdString(temp.path("db"));
  QDir().mkpath(folder);
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  PrPresetRepository presets(database);
  for (int i = 0; i < kPresets; ++i)
    test_support::runUntilDone(presets.savePreset(QStringLiteral("预设 %1").arg(i), editedState(i)));
  const std::string path = QFile::encodeName(test_support::runUntilDone(database.databasePath())).toStdString();
  std::size_t listed = 0;
  const auto repository = [&] { listed = test_support::runUntilDone(presets.getAllPresets()).size(); };
  const bench::Command shell{.args = {"sqlite3", path, "SELECT * FROM pr_presets"}, .output_file = "/dev/null"};
  const auto peer = [&] {
    if (!bench::run_timed(shell)) throw std::runtime_error("the sqlite3 shell failed");
  };
  const bench::AlternatingRounds rounds = bench::time_alternating_rounds_ms(kRounds, peer, repository);
  if (listed != kPresets) throw std::runtime_error("the repository did not list every preset");
  std::printf("presets: %d rows\n", kPresets);
  bench::print_figures("  sqlite3 shell", bench::figures_of(rounds.first_ms));
  bench::print_figures("  getAllPresets", bench::figures_of(rounds.second_ms));
  verdicts.at_most("repository / shell", bench::paired_ratios(rounds).median, 3.0, "x");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::TempDir temp("bench_pr_data");
  std::printf("%s\n", bench::machine_load().c_str());
  bench::Verdicts verdicts;
  benchSidecars(temp, verdicts);
  benchPresets(temp, verdicts);
  return verdicts.finish();
}
