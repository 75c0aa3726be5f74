// The matting page's print sheets: the one-tile preview the sheet dialog shows, rendered from a photo's
// matted preview, and the export of one sheet JPEG per eligible photo into "证件照拼版" of a picked folder,
// one photo after the other under the progress overlay, ending with a summary by outcome. A page that goes
// mid-export lets the remaining photos be written, without a summary.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/data/id_photo_layout.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "portrait_matting/service/pm_export_values.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"

class PortraitMattingService;

struct PmSheetExportDeps {
  PmDetailView& view;  // used only while it is mounted
  // Its own instance: the export outlives the page when the page goes mid-export.
  std::shared_ptr<PortraitMattingService> matting;
  std::function<PmExportSources()> sources;
  // The photo's matted preview pixels; none when there are none.
  std::function<QCoro::Task<std::optional<PmPreviewPixels>>(std::int64_t imageId)> previewPixels;
  std::function<bool()> batchExportRunning;
  FilePickers::PickFolder pickFolder;
  std::function<QCoro::Task<>(QString folder)> openFolder;
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT PmSheetExport {
 public:
  static constexpr const char* kOutputFolderName = "证件照拼版";
  static constexpr qint64 kPauseMs = 16;

  explicit PmSheetExport(PmSheetExportDeps deps);
  ~PmSheetExport();

  bool running() const;
  // The tile of the item's photo as JPEG bytes; none without a matted preview or with empty bytes.
  QCoro::Task<std::optional<QByteArray>> renderTile(IdPhotoLayoutPreviewItem item);
  // Asks for the folder, then writes one sheet per eligible photo; completes when the export has ended.
  QCoro::Task<> exportAll(IdPhotoLayoutSettings settings);
  // Completes once no export runs.
  QCoro::Task<> idle();

  struct Counts;

 private:
  struct Shared;

  static void finish(Shared& shared, PmDetailView& view);

  PmSheetExportDeps _deps;
  std::shared_ptr<Shared> _shared;
};
