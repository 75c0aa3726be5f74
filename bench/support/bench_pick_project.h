// What the pick server benchmarks set up alike: files, camera-sized photos (a few distinct ones and hard
// links to them under further names), a pick project's rows over them, and the server's route table behind
// a listener on [::1]. Header only, for the benchmarks that link the app.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "run_until_done.h"
#include "server/http/http_listener.h"
#include "server/http/http_route_table.h"
#include "server/http/server_limits.h"
#include "support/bench_photos.h"

namespace bench {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// `count` JPEG names IMG_0000.jpg… in the folder: the first `distinct` are detailed photos (seeds from
// `seed`), the others hard links to them in turn, so the disk holds only the distinct ones.
inline QStringList writeLinkedPhotos(const QString& folder, int count, int distinct, int width, int height, uint32_t seed) {
  QDir().mkpath(folder);
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    if (i < distinct) {
      const engine::Rgb8Image photo = detailed_photo(static_cast<uint32_t>(width), static_cast<uint32_t>(height), seed + i);
      const QImage image(photo.pixels.data(), width, height, width * 3, QImage::Format_RGB888);
      if (!image.save(path, "JPEG", 92)) throw std::runtime_error("cannot write " + path.toStdString());
    } else if (::link(QFile::encodeName(paths[i % distinct]).constData(), QFile::encodeName(path).constData()) != 0) {
      throw std::runtime_error("cannot link " + path.toStdString());
    }
    paths << path;
  }
  return paths;
}

// The project row with its thumbnail limit, and one photo row per path (ids from 1, in order).
inline void insertPickProject(AppDatabase& database, std::int64_t projectId, const QStringList& photoPaths, int width,
                              int height, int thumbLimit) {
  test_support::runUntilDone(database.runWrite([&](SqliteConnection& db) {
    db.execute(QStringLiteral("INSERT INTO pp_projects (id, name, path, created_at, updated_at, remote_pick_thumb_max_edge) "
                              "VALUES (%1, 'bench', '/bench', 0, 0, %2)")
                   .arg(projectId)
                   .arg(thumbLimit)
                   .toStdString());
    db.execute("BEGIN");
    for (int i = 0; i < photoPaths.size(); ++i) {
      db.execute(QStringLiteral("INSERT INTO pp_images (id, project_id, path, name, width, height, status, stars, flag, "
                                "recommended, order_num, created_at) VALUES (%1, %2, '%3', 'IMG_%1.jpg', %4, %5, 0, 0, 0, 0, %1, 0)")
                     .arg(i + 1)
                     .arg(projectId)
                     .arg(photoPaths[i])
                     .arg(width)
                     .arg(height)
                     .toStdString());
    }
    db.execute("COMMIT");
    return true;
  }));
}

// The route table over a web folder holding a stand-in page, behind a listener on [::1] at a free port.
// Every connection comes from one source here, so the cap per /64 is lifted; the total cap stays.
inline std::expected<std::unique_ptr<HttpListener>, QString> bindPickServer(const HttpRouteHooks& hooks, const QString& webFolder) {
  QDir().mkpath(webFolder);
  writeBytes(webFolder + QStringLiteral("/index.html"), "<!doctype html><title>pick</title>");
  auto table = std::make_shared<const HttpRouteTable>(std::make_shared<const WebClientFolder>(webFolder), hooks);
  return HttpListener::bind(QHostAddress(QStringLiteral("::1")), 0, HttpRouteTable::handler(table), steadyServerClock(),
                            {server_limits::kHttpConnections, 0});
}

}  // namespace bench
