// The sync of adjustments to 500 selected photos, its sidecar work as the page does it (each target's
// sidecar loaded as one batch and the chosen groups merged in, then the results saved as one crash-safe batch), beside
// writing the same 500 sidecar texts with plain file writes. Limit: at most 3x. Both sides run in alternation so
// that they see the same load; the medians count.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "portrait_retouch/data/pr_sidecar_text.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_sync_settings.h"
#include "run_until_done.h"
#include "support/bench_limits.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kTargets = 500;
constexpr int kRounds = 5;

PrAdjustStatePtr targetState(int seed) {
  return PrAdjustState::initial()->copyWith({.flawRemovalDegree = seed % 7 / 10.0,
                                             .exposure = -0.2,
                                             .cropLeft = seed % 3 / 10.0,
                                             .cropRotation90 = seed % 4});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::TempDir temp("bench_pr_sync");
  std::printf("%s\n", bench::machine_load().c_str());
  const QString project = QString::fromStdString(temp.path("project"));
  const QString plain = QString::fromStdString(temp.path("plain"));
  QDir().mkpath(plain);
  for (int id = 1; id <= kTargets; ++id) test_support::runUntilDone(PrXmpUtil::save(project, id, targetState(id)));
  const PrAdjustStatePtr source = PrAdjustState::initial()->copyWith(
      {.flawRemovalDegree = 0.4, .skinWhiteningDegree = 0.3, .exposure = 0.35, .contrast = 12.0, .grainAmount = 8.0});
  const PrSyncSettings settings;
  // The texts the sync writes, made once for the peer.
  std::vector<QByteArray> texts;
  for (int id = 1; id <= kTargets; ++id) texts.push_back(prSidecarText(*prMergeState(*source, *targetState(id), settings)));

  const auto writePlain = [&] {
    for (int id = 1; id <= kTargets; ++id) {
      QFile file(plain + QStringLiteral("/%1.xmp").arg(id));
      if (!file.open(QIODevice::WriteOnly) || file.write(texts[static_cast<std::size_t>(id - 1)]) < 0) {
        throw std::runtime_error("cannot write a sidecar");
      }
    }
  };
  const auto sync = [&] {
    test_support::runUntilDone([&]() -> QCoro::Task<bool> {
      std::vector<std::int64_t> ids;
      for (int id = 1; id <= kTargets; ++id) ids.push_back(id);
      const std::vector<PrAdjustStatePtr> targets = co_await PrXmpUtil::loadAll(project, ids);
      std::vector<PrSidecarWrite> writes;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        writes.push_back(PrSidecarWrite{.imageId = ids[i], .state = prMergeState(*source, *targets[i], settings)});
      }
      const PrSidecarBatchResult saved = co_await PrXmpUtil::saveAll(project, std::move(writes));
      if (saved.failure || saved.saved != kTargets) throw std::runtime_error("the sync did not save every sidecar");
      co_return true;
    }());
  };
  const bench::AlternatingRounds rounds = bench::time_alternating_rounds_ms(kRounds, writePlain, sync);
  const PrAdjustStatePtr written = test_support::runUntilDone(PrXmpUtil::load(project, kTargets));
  if (written->exposure != 0.35 || written->cropRotation90 != kTargets % 4) throw std::runtime_error("the sync wrote wrong values");
  std::printf("sync to %d photos\n", kTargets);
  bench::print_figures("  plain writes of the texts", bench::figures_of(rounds.first_ms));
  bench::print_figures("  load, merge and save", bench::figures_of(rounds.second_ms));
  bench::Verdicts verdicts;
  verdicts.at_most("sync / plain writes", bench::paired_ratios(rounds).median, 3.0, "x");
  return verdicts.finish();
}
