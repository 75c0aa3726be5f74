// "/pick/api/thumb": a photo of a pick project as a JPEG thumbnail within the project's long-edge limit,
// with the project's watermark when it is on. The engine makes a thumbnail once per version (the source
// file's identity, the limit and the watermark, see pp_thumb_version.h), also for requests that come while
// it is being made (they wait for it and share its bytes); it is then answered from memory,
// and a browser that names the version in If-None-Match is answered 304. The token, the photo's project
// and its files are checked on every request; the rows they are checked against are read from the database
// only after it changed (PpPickThumbRowCache). Answers in plain text on failure; database errors escape to
// the caller. Runs on the UI thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "pick_photo/service/pp_pick_thumb_row_cache.h"
#include "pick_photo/service/pp_thumb_cache.h"
#include "pick_photo/service/pp_thumb_makings.h"
#include "pick_photo/service/pp_thumb_version.h"
#include "server/http/http_exchange.h"

class AppDatabase;
class PpWorkGate;

struct APP_EXPORT PpPickThumbSeams {
  // Whether the token is the project's valid pick token.
  std::function<QCoro::Task<bool>(std::int64_t projectId, QString token)> validateToken;
  // The engine's JPEG of the file within maxEdge, with the watermark record when given; throws on failure.
  std::function<QCoro::Task<QByteArray>(QString path, std::uint32_t maxEdge, std::optional<QString> watermarkJson)>
      makeThumbnail;
};

class APP_EXPORT PpPickThumbRoute {
 public:
  // Browsers only: shared caches must not keep a client's photos.
  static constexpr char kCachePlain[] = "private, max-age=3600";
  static constexpr char kCacheWatermarked[] = "private, max-age=120";

  PpPickThumbRoute(AppDatabase& database, PpPickThumbSeams seams, PpWorkGate& engineCalls,
                   std::int64_t cacheByteBound = PpThumbCache::kDefaultByteBound)
      : _rows(database), _seams(std::move(seams)), _engineCalls(engineCalls), _cache(cacheByteBound) {}

  QCoro::Task<HttpAnswer> answer(HttpRequestView request);
  // Requests waiting for a thumbnail another request is making.
  int waitingForAMaking() const { return _makings.waiting(); }

 private:
  struct Watermark {
    std::optional<QString> record;
    std::optional<QString> picture;
  };
  static Watermark watermark(const PpPickThumbFacts& facts);
  QCoro::Task<HttpAnswer> thumbnail(std::int64_t imageId, PpThumbInputs inputs, QByteArray version);
  QCoro::Task<HttpAnswer> make(std::int64_t imageId, PpThumbInputs inputs, QByteArray version);

  PpPickThumbRowCache _rows;
  PpPickThumbSeams _seams;
  PpWorkGate& _engineCalls;
  PpThumbCache _cache;
  PpThumbMakings _makings;
};
