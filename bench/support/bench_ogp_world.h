// The setting of a best-group benchmark on the real engine: a temporary folder holding every folder of the app,
// the project folder the repository resolves project `projectId` to, a database, and the engine clients of the
// detail page. Header only: it needs the app library, which the benchmarks that use it link themselves.
#pragma once

#include <QDir>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "image/rgb8_image.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "support/bench_app_sandbox.h"
#include "support/bench_temp_dir.h"
#include "support/manual_clock.h"
#include "support/ogp_ready_pack_gate.h"

namespace bench {

// Writes a generated picture as a file of `format` ("JPEG", "PNG") through Qt, at quality 92.
inline void save_rgb(const engine::Rgb8Image& rgb, const QString& path, const char* format = "JPEG") {
  const QImage image(rgb.pixels.data(), static_cast<int>(rgb.width), static_cast<int>(rgb.height),
                     static_cast<qsizetype>(rgb.width) * 3, QImage::Format_RGB888);
  if (!image.save(path, format, 92)) throw std::runtime_error("cannot write " + path.toStdString());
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

}  // namespace bench
