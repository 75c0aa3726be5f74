// A smart pick over 1,000 generated 12-megapixel JPEG photos (4000 × 3000, each with a face for the generated
// contract detector) through the project's detail controller, with the real engine and the contract models,
// from the press on start to the session's completion. Beside it, in the same run and on the same files:
// djpeg decoding them three at a time (the decode every analysis needs, by a plain decoder), and the engine's
// own analysis of them, three calls in flight through the bridge, without the app's writes and reloads.
// Goal: the app adds under 10 % to the engine's time. Before the rounds it times one whole reload beside the
// reload of one changed row that each stored result asks for. `--photos N` picks N photos instead of 1,000;
// `--rounds N` repeats the engine's and the app's timing N times over the same files (0: only the reload's).
//
// It keeps the generated contract models, not the ones a fresh install has, on purpose: the figure is what the
// app adds beside the engine's own work, and the stand-ins make that work as short as it can be, so the app's
// share shows at its largest; they also find a face exactly where each generated photo has one, so every photo
// takes the face road. The installed models' speed on these paths is the engine benchmarks' (bench_cluster_job,
// bench_smart_pick, bench_face_pipeline, bench_ogp_import).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_database.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/data/sp_project_repository.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "smart_pick/service/sp_smart_pick_analysis_service.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kDefaultPhotos = 1000;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kInFlight = 3;  // as many as the app's pick keeps in flight
constexpr double kAppShareLimit = 1.10;  // the app's pick beside the engine alone: under 10 % more

// Runs the task to its end on this thread's event loop.
template <class T>
T runToEnd(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr failure;
  auto watch = [&]() -> QCoro::Task<> {
    try {
      result = co_await task;
    } catch (...) {
      failure = std::current_exception();
    }
    loop.quit();
  };
  auto watching = watch();
  if (!result && !failure) loop.exec();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

void runToEnd(QCoro::Task<> task) {
  runToEnd([](QCoro::Task<> inner) -> QCoro::Task<bool> {
    co_await inner;
    co_return true;
  }(std::move(task)));
}

// A soft gradient with a little grain, and a bright yellow disc (a face with open eyes to the contract models)
// that moves from photo to photo.
QImage photo(int index) {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  const int cx = 800 + (index * 137) % 2400;
  const int cy = 700 + (index * 89) % 1600;
  constexpr int kRadius = 350;
  std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(index + 1);
  for (int y = 0; y < kHeight; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      const int base = 60 + (x * 70) / kWidth + (y * 50) / kHeight + grain;
      const int dx = x - cx;
      const int dy = y - cy;
      const bool face = dx * dx + dy * dy < kRadius * kRadius;
      line[3 * x] = static_cast<uchar>(face ? 250 : std::clamp(base, 0, 255));
      line[3 * x + 1] = static_cast<uchar>(face ? 240 : std::clamp(base - 10, 0, 255));
      line[3 * x + 2] = static_cast<uchar>(face ? 40 : std::clamp(base + 20, 0, 255));
    }
  }
  return image;
}

QStringList writePhotos(const QString& folder, int count) {
  QStringList paths;
  for (int k = 0; k < count; ++k) paths << folder + QStringLiteral("/IMG_%1.jpg").arg(10000 + k);
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k) {
    writers.emplace_back([&] {
      for (int at = next++; at < count; at = next++) {
        if (!photo(at).save(paths[at], "JPEG", 90)) ++failures;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  if (failures > 0) throw std::runtime_error("a photo could not be written");
  return paths;
}

// djpeg over every file, three running at a time: seconds from the first start to the last exit.
double djpegSeconds(const QStringList& files) {
  const auto start = bench::Clock::now();
  int running = 0;
  int failures = 0;
  for (const QString& file : files) {
    if (running == kInFlight) {
      failures += bench::wait_any_succeeded() ? 0 : 1;
      --running;
    }
    bench::PreparedCommand djpeg({.args = {"djpeg", "-outfile", "/dev/null", file.toStdString()}});
    if (!djpeg.start()) throw std::runtime_error("djpeg could not be started (libjpeg-turbo-progs)");
    ++running;
  }
  while (running-- > 0) failures += bench::wait_any_succeeded() ? 0 : 1;
  if (failures > 0) throw std::runtime_error("djpeg failed on a photo");
  return bench::seconds_since(start);
}

// The engine's analysis of every file with the app's parameters, three calls in flight through the bridge.
QCoro::Task<int> analyseAll(QStringList files, bridge::SpSmartPickAnalysisParams params) {
  int next = 0;
  int failures = 0;
  auto worker = [&]() -> QCoro::Task<> {
    while (next < files.size()) {
      const QString path = files[next++];
      try {
        auto analysing = EngineApi::spAnalyzeImageForSmartPick(path, params);
        co_await analysing;
      } catch (const std::exception&) {
        ++failures;
      }
    }
  };
  std::vector<QCoro::Task<>> workers;
  for (int k = 0; k < kInFlight; ++k) workers.push_back(worker());
  for (auto& running : workers) co_await running;
  co_return failures;
}

class BenchContext final : public SpDetailContext {
 public:
  bool isMounted() const override { return true; }
  void showInfoBar(const InfoBarOptions& options) override {
    std::fprintf(stderr, "info bar: %s %s\n", qPrintable(options.title), qPrintable(options.content));
  }
};

void loadModel(const char* id, const std::string& folder, const char* file) {
  runToEnd(EngineApi::loadModel(QString::fromLatin1(id), QDir(QString::fromStdString(folder)).filePath(QString::fromLatin1(file)),
                                QString::fromLatin1(file)));
}

// The number after `flag` on the command line (at least 1), else `fallback`.
int countOption(int argc, char** argv, const char* flag, int fallback, int least) {
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::strcmp(argv[k], flag) == 0) return std::max(least, std::atoi(argv[k + 1]));
  }
  return fallback;
}

int photoCount(int argc, char** argv) { return countOption(argc, argv, "--photos", kDefaultPhotos, 1); }
int roundCount(int argc, char** argv) { return countOption(argc, argv, "--rounds", 1, 0); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int count = photoCount(argc, argv);
  bench::TempDir folder("sp_pick");
  const QString root = QString::fromStdString(folder.path(""));
  registerAppDocumentsRoot(root);
  const QString photos = root + QStringLiteral("/photos");
  QDir().mkpath(photos);
  QDir().mkpath(root + QStringLiteral("/vexilo_ai/db"));

  const auto writing = bench::Clock::now();
  const QStringList files = writePhotos(photos, count);
  std::printf("%d photos of %d x %d written in %.1f s\n", count, kWidth, kHeight, bench::seconds_since(writing));

  initEngineLib();
  loadModel("face_detection", vexilo::test_path("VEXILO_BENCH_DETECTOR_DIR"), "face_detection.onnx");
  loadModel("eye_classifier", vexilo::test_path("VEXILO_BENCH_EYE_MODELS_DIR"), "eye_classifier.onnx");
  loadModel("face_mesh", vexilo::test_path("VEXILO_BENCH_EYE_MODELS_DIR"), "face_mesh.onnx");

  // The files are read once before anything is timed, so every run finds them in the page cache.
  const int rounds = roundCount(argc, argv);
  double djpeg = 0;
  if (rounds > 0) {
    djpegSeconds(files);
    djpeg = djpegSeconds(files);
  }

  const bridge::SpSmartPickAnalysisParams params = SpSmartPickAnalysisService::paramsFromSettings(SpSmartPickSettings{});
  AppDatabase database(AppDatabaseConfig::inFolder(root + QStringLiteral("/vexilo_ai/db"), QStringLiteral("1.0.0")));
  EventBus events;
  SpBridgeAnalysisEngine engine([]() -> QCoro::Task<bool> { co_return true; });
  auto context = std::make_shared<BenchContext>();
  SpProjectRepository projects(database);
  const std::int64_t projectId = runToEnd(projects.createProject(QStringLiteral("婚礼外景"), SpSmartPickSettings{}));
  const std::optional<SpProject> project = runToEnd(projects.getProject(projectId));
  if (!project) throw std::runtime_error("the project could not be read");
  SpProjectDetailController controller(SpProjectDetailDeps{
      .project = *project,
      .database = database,
      .events = events,
      .engine = engine,
      .imageDimensions = [](QString path) { return EngineImageTools::getImageDimensions(path); },
      .rootContext = context,
      .openFiles = {},
      .chooseFolder = {},
      .clock = systemAppClock(),
      .debugLog = [](const QString&) {},
      .fileSize = {},
  });
  int notices = 0;
  QObject::connect(&controller, &SpProjectDetailController::changed, [&notices] { ++notices; });
  controller.onInit();
  runToEnd(controller.initData());
  runToEnd(controller.importImages(files));
  runToEnd(controller.dimensionsFilled());
  if (static_cast<int>(controller.images().size()) != count) throw std::runtime_error("not every photo was imported");
  // The pick's own model check loads the eye model it asks for once per process: done here, before either
  // side is timed, so that both analyse with the same models.
  runToEnd(engine.ensureEyeModelLoaded());

  // A whole reload (an import, a session change) beside what every stored result waits for twice: a reload
  // of the one photo's row it changed.
  {
    constexpr int kReloads = 50;
    const auto timeReloads = [&](const char* what, const auto& reload) {
      const auto reloadStart = bench::Clock::now();
      for (int k = 0; k < kReloads; ++k) runToEnd(reload(k));
      std::printf("%-52s %8.2f ms\n", what, bench::ms_since(reloadStart) / kReloads);
    };
    timeReloads("one reload of the project's photos", [&](int) { return controller.refreshProject(); });
    timeReloads("one reload of a changed photo's row", [&](int k) {
      const std::int64_t id = controller.images()[static_cast<std::size_t>(k) % controller.images().size()].id;
      return controller.refreshImages({id});
    });
  }

  // Under a shared machine's changing load, each round times the engine alone and then the app's pick
  // straight after it, and compares the two of that round.
  int failures = 0;
  std::vector<double> ratios;
  for (int round = 1; round <= rounds; ++round) {
    const auto engineStart = bench::Clock::now();
    const int engineFailures = runToEnd(analyseAll(files, params));
    const double engineAlone = bench::seconds_since(engineStart);

    notices = 0;
    const auto pickStart = bench::Clock::now();
    runToEnd(controller.startSmartPick(context));
    {
      QEventLoop loop;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (controller.project().pickSessionState == SpPickSessionState::completed) loop.quit();
      });
      poll.start(5);
      loop.exec();
    }
    const double appPick = bench::seconds_since(pickStart);
    const int pickNotices = notices;
    runToEnd(controller.pickLoopEnded());
    runToEnd(controller.refreshProject());
    const int done = controller.pickDoneCount();
    if (engineFailures != 0 || done != count) ++failures;
    ratios.push_back(appPick / engineAlone);

    std::printf("round %d of %d\n", round, rounds);
    std::printf("%-52s %8.1f s  %6.1f ms/photo\n", "djpeg, three at a time", djpeg, 1000 * djpeg / count);
    std::printf("%-52s %8.1f s  %6.1f ms/photo  (%d failed)\n", "engine alone, three in flight through the bridge",
                engineAlone, 1000 * engineAlone / count, engineFailures);
    std::printf("%-52s %8.1f s  %6.1f ms/photo  (%d of %d done, %d notices)\n",
                "app: detail controller's pick to completion", appPick, 1000 * appPick / count, done, count,
                pickNotices);
    std::printf("app / engine alone %.3f; engine alone / djpeg %.2f; app / djpeg %.2f\n", appPick / engineAlone,
                engineAlone / djpeg, appPick / djpeg);
  }
  controller.onClose();
  if (rounds > 1) {
    std::printf("app / engine alone per round:");
    for (const double ratio : ratios) std::printf(" %.3f", ratio);
    std::printf("; worst %.3f\n", *std::max_element(ratios.begin(), ratios.end()));
  }
  bench::Verdicts verdicts;
  if (rounds == 0)
    verdicts.not_measured("app / engine alone", "no round was asked for (--rounds 0)");
  else if (failures > 0)
    verdicts.not_measured("app / engine alone", std::to_string(failures) + " rounds did not analyse every photo");
  else
    verdicts.below("app / engine alone, median of the rounds", bench::median(ratios), kAppShareLimit, "x");
  return verdicts.finish();
}
