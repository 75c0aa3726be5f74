/*
 * Runs an export after its dialog has closed and tells the user how it ended. Photo copies go to a
 * worker thread and are reported to telemetry as well as in a bar; list files are built and
 * written on the calling thread and end in a bar alone. Both take their services by value, which
 * keeps the shared clock alive across the waits, and both limit the overlay to an inner block so
 * that it is gone before the bar appears.
 */
#include "pick_photo/page/export/pp_export_runs.h"

#include <QFuture>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "page/component/common/view_util_loading.h"
#include "pick_photo/page/export/pp_export_files.h"
#include "pick_photo/data/local_photo.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"

namespace {

constexpr int kErrorTelemetryLength = 200;
constexpr qint64 kSavedBarDelayMs = 200;

void showBar(ViewUtil* feedback, InfoBarSeverity severity, const QString& text) {
  if (feedback == nullptr) return;
  feedback->showInfoBar({.content = {}, .title = text, .severity = severity, .seconds = std::nullopt});
}

QString failureText(const QString& error) { return QStringLiteral("导出失败: ") + error; }

}  // namespace

// Copies the needed fields, so the worker thread never touches the LocalPhoto objects themselves.
// The pointers must not be null.
std::vector<PpExportPhoto> ppExportPhotosOf(const std::vector<LocalPhoto*>& photos) {
  std::vector<PpExportPhoto> exported;
  exported.reserve(photos.size());
  for (const LocalPhoto* photo : photos)
    exported.push_back({.path = photo->path, .fileName = photo->fileName, .retouchedPath = photo->retouchedPath});
  return exported;
}

QCoro::Task<> ppRunPhotoExport(PpExportServices services, std::vector<PpExportPhoto> photos, PpExportRequest request,
                               QString exportFormat) {
  // Starts after the folder was chosen, so the user's time in the chooser isn't part of the
  // duration.
  const qint64 started = services.clock->monotonicMs();
  PpExportCopyResult result;
  {
    const LoadingOverlayHold overlay(QStringLiteral("正在导出..."));
    // The closure owns the photos and the request, so the worker depends on nothing in this
    // coroutine. Awaiting the future leaves the UI thread free to keep painting the overlay.
    QFuture<PpExportCopyResult> copying = QtConcurrent::run(
        [photos = std::move(photos), request = std::move(request)] { return ppCopyExportFiles(photos, request); });
    result = co_await copying;
  }
  TrackEventFields fields;
  fields.durationMs = services.clock->monotonicMs() - started;
  if (result.error) {
    fields.result = 0;
    // Telemetry gets at most the first 200 characters of the reason; the bar shows it whole.
    fields.errorMsg = result.error->left(kErrorTelemetryLength);
  } else {
    fields.result = 1;
    fields.eventProps = QJsonObject{{"export_count", result.photos}, {"export_format", exportFormat}};
  }
  if (services.telemetry != nullptr)
    services.telemetry->track(QStringLiteral("pick_photo_export_finish"), QStringLiteral("pick_photo"), fields);
  if (result.error)
    showBar(services.feedback, InfoBarSeverity::Error, failureText(*result.error));
  else
    showBar(services.feedback, InfoBarSeverity::Success, ppExportDoneMessage(result));
}

// Neither the building nor the writing is awaited, so a long list holds up the calling thread
// until it is done.
QCoro::Task<> ppWriteListExport(PpExportServices services, QString path, PpExportFileBytes bytes) {
  std::expected<void, QString> written;
  {
    const LoadingOverlayHold overlay;
    // Without a builder the content is empty and an empty file is written. When a builder fails,
    // the path isn't touched and its reason goes to the error bar.
    auto content = bytes ? bytes() : std::expected<QByteArray, QString>(QByteArray());
    written = content ? ppWriteExportFile(path, *content) : std::unexpected(content.error());
  }
  if (!written) {
    showBar(services.feedback, InfoBarSeverity::Error, failureText(written.error()));
    co_return;
  }
  co_await services.clock->sleepFor(kSavedBarDelayMs);
  showBar(services.feedback, InfoBarSeverity::Success, QStringLiteral("已保存"));
}

// The prefix "星标照片_" at 1700000000000 ms with ".xlsx" gives "星标照片_1700000000000.xlsx". The
// extension needs its dot here.
QString ppListExportName(const QString& prefix, const AppClock& clock, const QString& extension) {
  return prefix + QString::number(clock.now().toMSecsSinceEpoch()) + extension;
}

// The extension comes without a dot: ".xlsx" would not match and would get the TXT group, as does
// anything else but "xlsx".
FilePickerTypeGroup ppListExportTypes(const QString& extension) {
  return extension == QLatin1String("xlsx") ? FilePickerTypeGroup{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}
                                            : FilePickerTypeGroup{QStringLiteral("TXT"), {QStringLiteral("txt")}};
}
