// The parts the pick page's export dialogs share: their dark frame without header, the title, the
// "取消" / "导出" row, and the star and flag condition of the star exports with its panel.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "pick_photo/page/export/pp_export_runs.h"

class QPushButton;

// Shows the dialog's body in the frame, at most `maxWidth` × `maxHeight`; completes when it has closed.
APP_EXPORT QCoro::Task<> ppShowExportDialog(QWidget* context, std::unique_ptr<QWidget> body, int maxWidth, int maxHeight);
// Shows a new Dialog (controller, services) in the frame at its own bounds; completes when it has closed.
template <class Dialog, class Controller>
QCoro::Task<> ppShowExportDialogOf(QWidget* context, Controller& controller, PpExportServices services) {
  auto showing = ppShowExportDialog(context, std::make_unique<Dialog>(controller, std::move(services)),
                                    Dialog::kMaxWidth, Dialog::kMaxHeight);
  co_await showing;
}
APP_EXPORT QWidget* ppExportDialogTitle(const QString& text);
// "取消" closes the dialog that holds the row; "导出" (object name "ppExportConfirm") runs `onExport`.
APP_EXPORT QWidget* ppExportDialogButtons(bool exportEnabled, std::function<void()> onExport);

// A star export's own condition; it starts at these defaults each time a dialog opens.
struct PpStarExportCondition {
  std::int64_t starValue = 1;    // 0: no star condition
  std::int64_t starCompare = 0;  // 0 at least, 1 at most, 2 exactly
  std::int64_t flagFilter = 0;   // 0 none, 1 flag ✓, 2 flag ✗, 3 no flag set
};

// "星标：" with the compare drop-down and five stars, "旗标：" with the three flags, and "符合条件：N 张"; each
// choice reports the whole new condition.
APP_EXPORT QWidget* pickPhotoStarExportFilter(int matchingCount, PpStarExportCondition condition,
                                              std::function<void(PpStarExportCondition)> changed);
