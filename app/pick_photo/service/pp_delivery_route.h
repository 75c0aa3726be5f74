// The delivery endpoints "/deliver/api/meta", "list", "preview" and "file": read-only, behind the
// project's delivery token, every path resolved inside the project's delivery folder and opened there
// without following links. Errors are JSON objects {"error": code}; delivered files and previews are
// sandboxed, and SVG files are only ever downloads. Runs on the UI thread; the file-system work runs on
// the workers of PpFileWork.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>

#include "app_export.h"
#include "pick_photo/service/pp_delivery_path.h"
#include "server/http/http_exchange.h"

class AppDatabase;
class PpFileWork;
class PpWorkGate;

struct APP_EXPORT PpDeliverySeams {
  // Whether the token is the project's valid delivery token.
  std::function<QCoro::Task<bool>(std::int64_t projectId, QString token)> validateToken;
  // The engine's JPEG of the image within longSide at the quality; throws on failure.
  std::function<QCoro::Task<QByteArray>(QString path, std::uint32_t longSide, std::uint8_t quality)> resizeImage;
};

class APP_EXPORT PpDeliveryRoute {
 public:
  static constexpr std::int64_t kSvgPreviewLimit = 524'288;
  static constexpr std::int64_t kImagePreviewLimit = 50'331'648;
  static constexpr std::int64_t kSvgFileLimit = 8'388'608;
  static constexpr std::int64_t kFileLimit = 268'435'456;
  static constexpr std::uint32_t kPreviewLongSide = 512;
  static constexpr std::uint8_t kPreviewQuality = 82;

  PpDeliveryRoute(AppDatabase& database, PpDeliverySeams seams, PpWorkGate& engineCalls, PpFileWork& fileWork)
      : _database(database), _seams(std::move(seams)), _engineCalls(engineCalls), _fileWork(fileWork) {}

  QCoro::Task<HttpAnswer> answer(HttpRequestView request);

  // By the lower-cased extension; "application/octet-stream" for anything else.
  static QByteArray contentTypeFor(const QString& rel);
  static bool isPreviewable(const QString& rel);
  // attachment; filename="…" with the name percent-encoded as a URI component.
  static QByteArray attachmentHeader(const QString& rel);

 private:
  struct Checked;
  // projectId, token and root, in that order; the error answer or the project's id and root.
  QCoro::Task<Checked> check(const HttpRequestView& request);
  QCoro::Task<std::expected<PpDeliveryEntry, PpDeliveryOpenError>> openFile(QString root, QString rel);
  QCoro::Task<HttpAnswer> meta(HttpRequestView request);
  QCoro::Task<HttpAnswer> list(HttpRequestView request);
  QCoro::Task<HttpAnswer> preview(HttpRequestView request);
  QCoro::Task<HttpAnswer> file(HttpRequestView request);

  AppDatabase& _database;
  PpDeliverySeams _seams;
  PpWorkGate& _engineCalls;
  PpFileWork& _fileWork;
};
