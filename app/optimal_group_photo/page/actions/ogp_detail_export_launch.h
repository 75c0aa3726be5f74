// Opening the export dialog from the detail page and running what it hands back: an empty scope is a
// warning, the job shows its progress on the loading bar (given back exactly once, however the job ends),
// and its end is told with an info bar and the first written file revealed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "app_export.h"
#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"

class ViewUtil;

// `chosenIds`: the current photo and the selected ones; an empty choice still counts as one photo, the
// current one being exported.
APP_EXPORT OgpExportDialogInputs ogpExportDialogInputs(int photoCount, int editedCount,
                                                       const std::set<std::int64_t>& chosenIds,
                                                       std::optional<QString> initialDirectory);

struct OgpExportCalls {
  std::function<bool(PrExportScope scope)> scopeIsEmpty;
  // The path of the first file written, if any.
  std::function<QCoro::Task<std::optional<QString>>(OgpExportChoice choice, OgpProgressCallback onProgress)> run;
  std::function<void(const QString& path)> revealFile;
};

// Opens the export dialog over the page; its "确定" closes it and runs the export with the choices.
APP_EXPORT void ogpShowExportDialog(QPointer<QWidget> page, ViewUtil& view, OgpExportDialogInputs inputs,
                                    OgpExportCalls calls, FilePickers::PickFolderAt pickFolder = {});

APP_EXPORT QCoro::Task<> ogpRunExportChoice(QPointer<QWidget> page, ViewUtil& view, OgpExportChoice choice,
                                            OgpExportCalls calls);
