// The setting of a best-group benchmark on the real engine: a temporary folder holding every folder of the app,
// the project folder the repository resolves project `projectId` to, a database, and the engine clients of the
// detail page. Header only: it needs the app library, which the benchmarks that use it link themselves.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "image/rgb8_image.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "support/bench_app_sandbox.h"
#include "support/bench_photos.h"
#include "support/bench_temp_dir.h"
#include "support/manual_clock.h"
#include "support/ogp_ready_pack_gate.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace bench {

// Writes a generated picture as a file of `format` ("JPEG", "PNG") through Qt, at quality 92.
inline void save_rgb(const engine::Rgb8Image& rgb, const QString& path, const char* format = "JPEG") {
  const QImage image(rgb.pixels.data(), static_cast<int>(rgb.width), static_cast<int>(rgb.height),
                     static_cast<qsizetype>(rgb.width) * 3, QImage::Format_RGB888);
  if (!image.save(path, format, 92)) throw std::runtime_error("cannot write " + path.toStdString());
}

// `count` photo files "photo_NNN.jpg" in `folder`, numbered from `firstNumber`, each a hard link to one of
// `distinct` generated pictures of the size (written beside them as "picture_N.jpg"); their paths in order.
inline std::vector<QString> linked_photos(const QString& folder, int count, int distinct, std::uint32_t width,
                                          std::uint32_t height, int firstNumber) {
  std::vector<QString> pictures;
  for (int seed = 0; seed < distinct; ++seed) {
    const QString path = QStringLiteral("%1/picture_%2.jpg").arg(folder).arg(seed);
    save_rgb(detailed_photo(width, height, static_cast<std::uint32_t>(seed + 1)), path);
    pictures.push_back(path);
  }
  std::vector<QString> photos;
  for (int n = 0; n < count; ++n) {
    const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(n + firstNumber, 3, 10, QLatin1Char('0'));
    std::filesystem::create_hard_link(QFile::encodeName(pictures[static_cast<std::size_t>(n % distinct)]).toStdString(),
                                      QFile::encodeName(path).toStdString());
    photos.push_back(path);
  }
  return photos;
}

// Starts the engine first: its client must exist before the members that hold it.
inline EngineApiClient& startedEngineClient() {
  initEngineLib();
  return engineClient();
}

struct OgpBenchWorld {
  OgpBenchWorld(std::string_view name, std::int64_t projectId)
      : client(startedEngineClient()),
        root(name),
        sandbox(QString::fromStdString(root.path("sandbox"))),
        useSandbox(sandbox),
        folder(QCoro::waitFor(OgpProjectFolders::locate()).byId(projectId)),
        database(AppDatabaseConfig::inFolder(QString::fromStdString(root.path("data")), QStringLiteral("bench"))),
        service(client, packs),
        engine(client, service),
        importEngine(client) {
    QDir().mkpath(folder);
  }

  EngineApiClient& client;
  TempDir root;
  SandboxPaths sandbox;
  ScopedAppPlatformPaths useSandbox;
  QString folder;
  AppDatabase database;
  OgpReadyPackGate packs;
  OptimalGroupPhotoService service;
  OgpDetailEngineClient engine;
  OgpImportEngineClient importEngine;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The detail controller of project `projectId` on the world's database and engine clients, its data read and
// idle; a click is a plain one (no GUI keyboard). `debugLog` none: the app's debug log.
inline std::unique_ptr<OgpProjectDetailController> open_detail_controller(
    OgpBenchWorld& world, EventBus& events, ViewUtil& view, std::int64_t projectId,
    std::function<void(const QString&)> debugLog = {}) {
  OgpProjectRepository projects(world.database, world.clock);
  const std::optional<OgpProject> project = QCoro::waitFor(projects.getProject(projectId));
  if (!project) throw std::runtime_error("the project is missing");
  OgpProjectDetailControllerDeps deps{world.database, events, view, world.engine, world.importEngine,
                                      world.packs,    [] { return true; }, world.clock};
  deps.keyboardModifiers = [] { return Qt::KeyboardModifiers{}; };
  if (debugLog) deps.debugLog = std::move(debugLog);
  auto controller = std::make_unique<OgpProjectDetailController>(*project, std::move(deps));
  QCoro::waitFor(controller->initData());
  QCoro::waitFor(controller->idle());
  return controller;
}

}  // namespace bench
