// Cold starts of the desktop program, each a fresh process with timing marks on, timed from its spawn to the
// mark it prints:
//  - to its first painted frame ("first_frame"), on an empty data folder each run (no settings, database or
//    models): goal under 150 ms;
//  - to the home frame ("home_frame") with a stored account and every start-up model present, the ones a fresh
//    install has (the public and measured models set-up writes into .deps/public_models, served ahead of the
//    rest, as scripts/run.sh does): one first run
//    through the widgets (tools/gui_run: local stand-ins, sign-in, model download) prepares the data folder in
//    a child process of its own (the app layer's process-wide services do not outlive it here), then each
//    start runs on that folder against stand-ins of the same kind: goal under 500 ms.
// The medians of 10 runs count. A start that prints no mark, or a home frame without a window system, fails the run
// with no verdict. The second figure needs a window system; run it as
//   tools/desktop_session/run_in_desktop_session.sh build-bench/bin/bench_cold_start
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/app_storage.h"
#include "event_loop_wait.h"
#include "gui_run.h"
#include "stand_in_process.h"
#include "support/bench_installed_models.h"
#include "support/bench_verdicts.h"
#include "user_folders.h"
#include "utils/app_key_value_store.h"
#include "vexilo_application.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kRuns = 10;
constexpr qint64 kFirstFrameGoalMs = 150;
constexpr qint64 kHomeFrameGoalMs = 500;
constexpr int kWaitMs = 60000;
constexpr int kPrepareWaitMs = 10 * 60000;
constexpr char kPrepareOption[] = "--prepare";
constexpr std::chrono::minutes kStandInSafety{1};

// The folders a run's data lives in, as isolateUserFolders names them.
constexpr std::pair<const char*, const char*> kUserFolders[] = {
    {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_RUNTIME_DIR", "runtime"}, {"HOME", "home"}};

struct Sample {
  qint64 wallMs = 0;  // from the spawn to the mark's line
  qint64 markMs = 0;  // the mark itself: since the program's main began
};

QString programPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vexilo_ai")); }

void pointUserFoldersAt(QProcessEnvironment& environment, const QString& root) {
  for (const auto& [variable, name] : kUserFolders) {
    const QString path = QDir(root).filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    environment.insert(QString::fromLatin1(variable), path);
  }
  QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One start of the program in `environment`, ended once it printed `markName`; none when it did not in time.
std::optional<Sample> startUntilMark(QProcessEnvironment environment, const QByteArray& markName) {
  environment.insert(QStringLiteral("VEXILO_STARTUP_MARKS"), QStringLiteral("1"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::SeparateChannels);
  program.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer sinceSpawn;
  sinceSpawn.start();
  program.start(programPath(), {});
  if (!program.waitForStarted(kWaitMs)) return std::nullopt;
  std::optional<Sample> sample;
  QByteArray pending;
  while (!sample && program.waitForReadyRead(kWaitMs)) {
    pending += program.readAllStandardOutput();
    for (qsizetype end = pending.indexOf('\n'); end >= 0 && !sample; end = pending.indexOf('\n')) {
      const QList<QByteArray> words = pending.left(end).split(' ');
      pending.remove(0, end + 1);
      if (words.size() == 3 && words[0] == "[STARTUP-MARK]" && words[1] == markName)
        sample = Sample{sinceSpawn.elapsed(), words[2].toLongLong()};
    }
  }
  program.kill();
  program.waitForFinished(kWaitMs);
  return sample;
}

// Ten runs, or the number of the run that printed no mark.
std::expected<std::vector<Sample>, int> repeat(const std::function<std::optional<Sample>()>& run) {
  std::vector<Sample> samples;
  for (int index = 0; index < kRuns; ++index) {
    const std::optional<Sample> sample = run();
    if (!sample) return std::unexpected(index);
    samples.push_back(*sample);
  }
  return samples;
}

qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Prints the figure and the verdict on its median of wall times.
void report(const char* what, const std::vector<Sample>& samples, qint64 goalMs, bench::Verdicts& verdicts) {
  std::vector<qint64> wall;
  std::vector<qint64> marks;
  for (const Sample& sample : samples) {
    wall.push_back(sample.wallMs);
    marks.push_back(sample.markMs);
  }
  const qint64 wallMedian = median(wall);
  std::printf("cold start to %s: median %lld ms (min %lld, max %lld; from main %lld ms) over %d runs\n", what,
              static_cast<long long>(wallMedian), static_cast<long long>(*std::min_element(wall.begin(), wall.end())),
              static_cast<long long>(*std::max_element(wall.begin(), wall.end())), static_cast<long long>(median(marks)),
              kRuns);
  verdicts.below(std::string(what) + ", median from the spawn", static_cast<double>(wallMedian),
                 static_cast<double>(goalMs), "ms");
}

int fail(const QString& message) {
  std::fprintf(stderr, "cold start: %s\n", qPrintable(message));
  return 1;
}

std::optional<Sample> firstFrameOnEmptyFolder() {
  const QTemporaryDir root;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  pointUserFoldersAt(environment, root.path());
  if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return startUntilMark(environment, "first_frame");
}

// The child's part: the first run through the widgets on the user folders it inherited, which signs in
// and downloads the start-up models.
int prepareStoredAccount(int argc, char** argv) {
  VexiloApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  GuiRun run(GuiRunOptions{.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
                           .publicModels = true,
                           .onStage = {}});
  const auto report = run.run();
  if (!report) return fail(QStringLiteral("the first run failed: %1").arg(report.error()));
  if (!report->missingModelFiles.isEmpty())
    return fail(QStringLiteral("models not downloaded: %1").arg(report->missingModelFiles.join(u' ')));
  // The stored account reaches its file on a later turn of the event loop, which this process would not see.
  bool flushed = false;
  const auto flush = [&flushed]() -> QCoro::Task<> {
    co_await appStorage().flush();
    flushed = true;
  };
  QCoro::Task<> flushing = flush();
  if (const auto done = waitUntil([&flushed] { return flushed; }, kStandInSafety, QStringLiteral("the settings flush")); !done)
    return fail(done.error());
  return 0;
}

std::expected<void, QString> runPreparation() {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrepareOption)});
  if (!child.waitForFinished(kPrepareWaitMs)) return std::unexpected(QStringLiteral("the first run did not end in time"));
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return std::unexpected(QStringLiteral("the first run ended with status %1").arg(child.exitCode()));
  return {};
}

// The stand-ins the timed starts talk to, as the first run had them.
struct StandIns {
  StandInProcess modelHost{QStringLiteral("model host")};
  StandInProcess cloud{QStringLiteral("cloud stand-in")};

  std::expected<void, QString> start(QProcessEnvironment& environment) {
    const QDir source(QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")));
    const auto models = modelHost.start(
        source.filePath(QStringLiteral("tools/model_host/model_host.py")),
        {QStringLiteral("--root"), source.filePath(QStringLiteral(".deps/public_models")), QStringLiteral("--root"),
         source.filePath(QStringLiteral(".deps/models")), QStringLiteral("--root"),
         source.filePath(QStringLiteral(".deps/contract_models")), QStringLiteral("--port"), QStringLiteral("0")},
        kStandInSafety);
    if (!models) return std::unexpected(models.error());
    const auto api = cloud.start(source.filePath(QStringLiteral("tools/cloud_stand_in.py")),
                                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model-host"), *models},
                                 kStandInSafety);
    if (!api) return std::unexpected(api.error());
    environment.insert(QStringLiteral("VEXILO_MODEL_HOST"), *models);
    environment.insert(QStringLiteral("VEXILO_API_HOST"), *api);
    return {};
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && qstrcmp(argv[1], kPrepareOption) == 0) return prepareStoredAccount(argc, argv);
  const QTemporaryDir stored;
  if (!stored.isValid()) return fail(QStringLiteral("cannot create a temporary folder"));
  // The prepared data folder: the first run and every timed home start use it.
  if (const auto isolated = isolateUserFolders(stored.path()); !isolated) return fail(isolated.error());
  QCoreApplication application(argc, argv);

  const auto firstFrames = repeat(firstFrameOnEmptyFolder);
  if (!firstFrames) return fail(QStringLiteral("run %1 painted no frame (is %2 built?)").arg(firstFrames.error()).arg(programPath()));
  bench::Verdicts verdicts;
  report("first frame", *firstFrames, kFirstFrameGoalMs, verdicts);

  if (!qEnvironmentVariableIsSet("DISPLAY"))
    return fail(QStringLiteral("the home frame figure needs a window system (run under xvfb-run)"));
  // Without them the host would serve the stand-ins in their place: no figure then.
  (void)bench::installed_models_or_exit({bench::kInstalledFaceDetection, bench::kInstalledFaceRecognition,
                                         bench::kInstalledFaceQuality, bench::kInstalledLandmark106,
                                         bench::kInstalledEyeClassifier, bench::kInstalledFaceMesh});
  if (const auto prepared = runPreparation(); !prepared) return fail(prepared.error());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  StandIns standIns;
  if (const auto started = standIns.start(environment); !started) return fail(started.error());
  const auto homeFrames = repeat([&] { return startUntilMark(environment, "home_frame"); });
  if (!homeFrames) return fail(QStringLiteral("start %1 reached no home frame").arg(homeFrames.error()));
  report("home frame", *homeFrames, kHomeFrameGoalMs, verdicts);
  return verdicts.finish();
}
