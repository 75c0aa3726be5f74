// Start-up preparation with every model file present (installed copies, as a packaged app has them), from a
// cold process: prepareAll opens the bundle, checks the 30 start-up files and loads the nine basic models in
// the engine library. The time spent outside engine calls (file checks, size metadata, path resolution,
// bookkeeping) has a limit of 20 ms; each basic model's load time is reported beside it.
//
// Each round is a fresh process (this program run again with --round), so every round is cold: first use
// of the paths, the settings store, the engine library and its runtime. The median of the rounds counts.
// The model files are the contract stand-ins and public models that scripts/setup.sh puts under .deps.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_storage.h"
#include "run_until_done.h"
#include "service/ai_model/models.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "service/tracking/app_telemetry.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"
#include "utils/app_install_paths.h"
#include "utils/app_platform_paths.h"
#include "vexilo_test_paths.h"

namespace {

using bench::Clock;

constexpr int kRounds = 7;
// Compared with the median of the seven differences, so up to three slow rounds can exceed it
// without failing the goal.
constexpr double kBookkeepingLimitMs = 20.0;

// The engine client of the app, timing every call: what prepareAll spends outside these calls is its own.
class TimedEngine final : public ModelEngineClient {
 public:
  // Sum of the intervals taken in timed. Calls that overlapped would be counted twice, which would
  // make the bookkeeping figure too small.
  double engineMs = 0;
  // Filled by loadModel alone; loadOcr adds to engineMs but gets no entry here. A repeated load
  // adds a second entry, so the size counts calls, not distinct ids.
  std::vector<std::pair<QString, double>> loadMs;  // in load order

  QCoro::Task<> initEmbeddedBundle(QString path) override { co_await timed(_inner.initEmbeddedBundle(path)); }
  QCoro::Task<bool> embeddedModelExists(QString path) override {
    co_return co_await timed(_inner.embeddedModelExists(path));
  }
  QCoro::Task<QStringList> getBasicModelIds() override { co_return co_await timed(_inner.getBasicModelIds()); }
  QCoro::Task<QStringList> getDeferredModelIds() override { co_return co_await timed(_inner.getDeferredModelIds()); }
  // Takes its own start time because timed only adds to the common sum. The entry is added after
  // the await, so a load that throws leaves none.
  QCoro::Task<> loadModel(QString id, QString path, QString relativePath) override {
    const Clock::time_point start = Clock::now();
    co_await timed(_inner.loadModel(id, path, relativePath));
    loadMs.emplace_back(id, bench::ms_since(start));
  }
  QCoro::Task<> loadOcr(OcrModelFiles files) override { co_await timed(_inner.loadOcr(files)); }
  QCoro::Task<> releaseDeferredModel(QString id) override { co_await timed(_inner.releaseDeferredModel(id)); }
  QCoro::Task<> clearBasicModels() override { co_await timed(_inner.clearBasicModels()); }
  QCoro::Task<> configureOnnxAcceleration(bool enabled) override {
    co_await timed(_inner.configureOnnxAcceleration(enabled));
  }
  QCoro::Task<bool> onnxGpuAccelerationActive() override { co_return co_await timed(_inner.onnxGpuAccelerationActive()); }
  QCoro::Task<bool> isGpuComputeAvailable() override { co_return co_await timed(_inner.isGpuComputeAvailable()); }
  QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports() override {
    co_return co_await timed(_inner.drainOnnxGpuInferFailReports());
  }

 private:
  // Waits for the inner task, then adds the elapsed time before handing back the result. The void
  // case needs its own branch because there is no value to hold while the clock is read. A call
  // that throws adds nothing to engineMs.
  template <class T>
  QCoro::Task<T> timed(QCoro::Task<T> call) {
    const Clock::time_point start = Clock::now();
    if constexpr (std::is_void_v<T>) {
      co_await call;
      engineMs += bench::ms_since(start);
    } else {
      T value = co_await call;
      engineMs += bench::ms_since(start);
      co_return value;
    }
  }

  BridgeModelEngineClient _inner;
};

// Drops every event, so a round records no usage and telemetry work adds next to nothing to the
// measured total.
class NoTelemetry final : public AppTelemetry {
 public:
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  QCoro::Task<> flush() override { co_return; }
};

// Puts both folders under the round's temporary root, which keeps the settings store and app data
// of the real user out of the round. It only builds the paths and does not create the folders.
class SandboxPaths final : public AppPlatformPaths {
 public:
  explicit SandboxPaths(QString root) : _root(std::move(root)) {}
  std::expected<QString, QString> documentsFolder() const override { return _root + QStringLiteral("/Documents"); }
  std::expected<QString, QString> applicationSupportFolder() const override { return _root + QStringLiteral("/AppSupport"); }

 private:
  QString _root;
};

class SandboxInstall final : public AppInstallPaths {
 public:
  explicit SandboxInstall(QString folder) : _folder(std::move(folder)) {}
  QString resourcesFolder() const override { return _folder; }

 private:
  QString _folder;
};

// Copies every start-up model file into <resources>/models from the first source root that holds it.
void installStartupFiles(const QString& modelsDir) {
  // Order matters: a file present under both roots is taken from .deps/models, and contract_models
  // only fills the gaps.
  const QStringList roots{QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models"),
                          QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/contract_models")};
  for (const ModelFolderUrls& folder : Models::startupFolders()) {
    for (const QString& url : folder.urls) {
      const QString relativePath = Models::relativePathOfUrl(url);
      const auto source = std::find_if(roots.begin(), roots.end(), [&](const QString& root) {
        return QFileInfo::exists(root + u'/' + relativePath);
      });
      if (source == roots.end()) throw std::runtime_error("no source for " + relativePath.toStdString() + " (run scripts/setup.sh)");
      const QString target = modelsDir + u'/' + relativePath;
      // QFile::copy neither creates parent folders nor overwrites, so the folder must exist first,
      // and a target that is already there makes the copy fail and ends the round.
      QDir().mkpath(QFileInfo(target).path());
      if (!QFile::copy(*source + u'/' + relativePath, target)) throw std::runtime_error("cannot copy " + relativePath.toStdString());
    }
  }
}

// One cold round: prints "total <ms> engine <ms>" and then "load <id> <ms>" per basic model.
int runRound() {
  // Declared first so that it is destroyed last: the folder is deleted only after the manager, the
  // engine client and the path overrides are gone.
  QTemporaryDir sandbox;
  if (!sandbox.isValid()) throw std::runtime_error("no temporary folder");
  const QString resources = sandbox.path() + QStringLiteral("/share/vexilo_ai");
  installStartupFiles(resources + QStringLiteral("/models"));
  const SandboxPaths platformPaths(sandbox.path());
  const SandboxInstall installPaths(resources);
  // The overrides come after the path objects they are given, so they are undone first, and before
  // initAppStorage, so that storage starts with the sandbox paths in place.
  const ScopedAppPlatformPaths usePlatformPaths(platformPaths);
  const ScopedAppInstallPaths useInstallPaths(installPaths);
  test_support::runUntilDone(initAppStorage());
  initEngineLib();
  test_support::runUntilDone(EngineApi::initSystem());

  TimedEngine engine;
  QtModelHttpClient http;
  NoTelemetry telemetry;
  OnnxInferTelemetry inferTelemetry(engine, telemetry, systemAppClock());
  ModelInitManager manager(engine, http, telemetry, inferTelemetry, systemAppClock());

  // The clock starts after the file copies, storage and engine set-up, so none of these count
  // towards the total.
  const Clock::time_point start = Clock::now();
  test_support::runUntilDone(manager.prepareAll({}));
  const double totalMs = bench::ms_since(start);
  // A round that loaded fewer or more models would give a figure that cannot be compared.
  // parseRound expects the same nine, so both checks must change together.
  if (!manager.isReady() || engine.loadMs.size() != 9) throw std::runtime_error("prepareAll did not load the nine models");

  // parseRound splits these lines at single spaces and tells them apart by word count, four here
  // and three for a load. An id containing a space would make a load line of four words, which is
  // ignored, and the round would then be rejected.
  std::printf("total %.3f engine %.3f\n", totalMs, engine.engineMs);
  for (const auto& [id, ms] : engine.loadMs) std::printf("load %s %.3f\n", id.toUtf8().constData(), ms);
  return 0;
}

// One round as read by the parent process. The map sorts by id, so load order is lost. With a
// total of 130.5 and engine time of 118.2, bookkeepingMs gives 12.3.
struct RoundResult {
  double totalMs = 0;
  double engineMs = 0;
  std::map<std::string, double> loadMs;
  double bookkeepingMs() const { return totalMs - engineMs; }
};

// Lines of any other shape are skipped, so other text on standard output does no harm as long as
// it stands on its own lines.
RoundResult parseRound(const QByteArray& output) {
  RoundResult result;
  for (const QByteArray& line : output.split('\n')) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 4 && words[0] == "total") {
      result.totalMs = words[1].toDouble();
      result.engineMs = words[3].toDouble();
    } else if (words.size() == 3 && words[0] == "load") {
      result.loadMs[words[1].toStdString()] = words[2].toDouble();
    }
  }
  // A missing or unreadable total stays 0 and is caught here. A repeated id overwrites its map
  // entry, which leaves fewer than nine.
  if (result.totalMs <= 0 || result.loadMs.size() != 9) throw std::runtime_error("a round printed no result");
  return result;
}

void runRounds(const QString& program, bench::Verdicts& verdicts) {
  std::vector<RoundResult> rounds;
  for (int i = 0; i < kRounds; ++i) {
    QProcess child;
    // Sends the child's error messages straight to the console while its standard output stays
    // readable for parseRound.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--round")});
    // The -1 removes the default 30-second timeout. A child that cannot start also makes
    // waitForFinished return false.
    if (!child.waitForFinished(-1) || child.exitCode() != 0) throw std::runtime_error("a round failed");
    rounds.push_back(parseRound(child.readAllStandardOutput()));
    std::printf("round %d: prepareAll %.2f ms, engine calls %.2f ms, file checks and bookkeeping %.2f ms\n", i + 1,
                rounds.back().totalMs, rounds.back().engineMs, rounds.back().bookkeepingMs());
  }
  std::printf("\nbasic model load times (median of %d cold rounds):\n", kRounds);
  // The ids come from the first round. If a later round lacks one, at() throws and main reports
  // the goal as not measured.
  for (const auto& [id, ms] : rounds.front().loadMs) {
    std::vector<double> times;
    for (const RoundResult& round : rounds) times.push_back(round.loadMs.at(id));
    std::printf("  %-16s %8.2f ms\n", id.c_str(), bench::median(times));
  }
  // Takes the median of the per-round differences, not the difference of the medians. Totals 100,
  // 110, 130 with engine times 90, 95, 125 give differences 10, 15, 5 and a median of 10, whereas
  // the medians would give 110 − 95 = 15.
  std::vector<double> bookkeeping;
  for (const RoundResult& round : rounds) bookkeeping.push_back(round.bookkeepingMs());
  const double bookkeepingMedian = bench::median(bookkeeping);
  std::printf("\n");
  verdicts.at_most("file checks and bookkeeping for the 30 files (median)", bookkeepingMedian, kBookkeepingLimitMs,
                   "ms");
}

}  // namespace

// Plays both roles: without --round it is the parent that starts children and judges them, with
// --round it is one child. The application object comes first because the argument list, the
// program path and the event loop depend on it.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (app.arguments().contains(QStringLiteral("--round"))) {
    try {
      return runRound();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "bench_model_prepare: %s\n", error.what());
      // The non-zero code is how the parent learns that the round failed; it then stops without
      // starting further rounds.
      return 2;
    }
  }
  bench::Verdicts verdicts;
  try {
    runRounds(QCoreApplication::applicationFilePath(), verdicts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_model_prepare: %s\n", error.what());
    // Uses the same label as the goal in runRounds, so the goal still appears by name when a round
    // fails.
    verdicts.not_measured("file checks and bookkeeping for the 30 files (median)", error.what());
  }
  return verdicts.finish();
}
