// What the pick page's exports do once the user has chosen where: the photo copies under the loading overlay
// with their telemetry and their closing bar, and the written lists (text or workbook) with "已保存" or
// "导出失败: " and the reason. The overlay is given back on every way out.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "pick_photo/service/pp_export_copies.h"
#include "utils/file_pickers.h"

class AppClock;
class AppTelemetry;
class ViewUtil;
struct LocalPhoto;

// What every export reaches: the bars, the telemetry, the clock and the choosers. Each outlives the export.
struct PpExportServices {
  ViewUtil* feedback = nullptr;     // none: no bars
  AppTelemetry* telemetry = nullptr;  // none: no events
  std::shared_ptr<AppClock> clock;  // required
  FilePickers pickers;              // the empty ones are the system's
};

// Copies the photos into the request's target folder, off the UI thread, under "正在导出...", and records
// "pick_photo_export_finish" with the export format ("check_mode" or "star_mode").
APP_EXPORT QCoro::Task<> ppRunPhotoExport(PpExportServices services, std::vector<PpExportPhoto> photos,
                                          PpExportRequest request, QString exportFormat);
// The photos as the copies take them.
APP_EXPORT std::vector<PpExportPhoto> ppExportPhotosOf(const std::vector<LocalPhoto*>& photos);

using PpExportFileBytes = std::function<std::expected<QByteArray, QString>()>;
// Builds the file under the loading overlay and writes it to the path; 200 ms later "已保存", or at once the
// error bar "导出失败: " with the reason.
APP_EXPORT QCoro::Task<> ppWriteListExport(PpExportServices services, QString path, PpExportFileBytes bytes);
// The suggested name of a list export: the prefix, the time in milliseconds and the extension (".txt").
APP_EXPORT QString ppListExportName(const QString& prefix, const AppClock& clock, const QString& extension);
// The chooser's type group of a list export's extension ("txt" or "xlsx").
APP_EXPORT FilePickerTypeGroup ppListExportTypes(const QString& extension);
