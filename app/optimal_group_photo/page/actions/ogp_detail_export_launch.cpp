/*
 * Prepares the dialog's counts, opens it, and runs the export it submits. Submitting closes the
 * dialog first, then starts the coroutine, which checks the scope, runs the job under a loading
 * overlay and reports the end. The view is held by reference throughout, so it must outlive both
 * the dialog and a running export.
 */
#include "optimal_group_photo/page/actions/ogp_detail_export_launch.h"

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/page/actions/ogp_detail_action_texts.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_loading.h"
#include "utils/view_util.h"

OgpExportDialogInputs ogpExportDialogInputs(int photoCount, int editedCount, const std::set<std::int64_t>& chosenIds,
                                            std::optional<QString> initialDirectory) {
  OgpExportDialogInputs inputs;
  inputs.totalCount = photoCount;
  inputs.selectedCount = chosenIds.empty() ? 1 : static_cast<int>(chosenIds.size());
  inputs.editedCount = editedCount;
  // With 5 photos of which 2 are edited this gives 3; the caller keeps editedCount within
  // photoCount.
  inputs.uneditedCount = photoCount - editedCount;
  inputs.resultFolderName = QString::fromUtf8(kOgpExportResultFolderName);
  // The edited photos, unless there are none: a scope without photos would export nothing.
  inputs.initialScope = editedCount > 0 ? PrExportScope::edited : PrExportScope::all;
  inputs.initialDirectory = std::move(initialDirectory);
  return inputs;
}

void ogpShowExportDialog(QPointer<QWidget> page, ViewUtil& view, OgpExportDialogInputs inputs, OgpExportCalls calls,
                         FilePickers::PickFolderAt pickFolder) {
  if (!page) return;
  // The submit callback needs the dialog, yet is itself a constructor argument of it. The shared
  // slot is filled once the dialog exists, and its QPointer turns null if the dialog goes first.
  auto opened = std::make_shared<QPointer<OgpExportDialog>>();
  auto submit = [page, &view, calls = std::move(calls), opened](OgpExportChoice choice) {
    if (*opened) DialogRoute::finishOf(*opened);
    ogpRunExportChoice(page, view, std::move(choice), calls);
  };
  auto dialog = std::make_unique<OgpExportDialog>(std::move(inputs), std::move(submit), std::move(pickFolder));
  *opened = dialog.get();
  DialogRoute::open(page, std::move(dialog));
}

QCoro::Task<> ogpRunExportChoice(QPointer<QWidget> page, ViewUtil& view, OgpExportChoice choice,
                                 OgpExportCalls calls) {
  if (!page) co_return;
  if (calls.scopeIsEmpty(choice.scope)) {
    view.showInfoBar({QStringLiteral("当前没有可导出的照片"), QString(), InfoBarSeverity::Warning, std::nullopt});
    co_return;
  }
  std::optional<QString> firstFile;
  try {
    // Lives inside the try block, so the overlay is given back before either info bar appears, on
    // success as on an exception.
    const LoadingOverlayHold loading(LoadingAcquireOptions{QString(), nullptr, 0.0});
    const OgpProgressCallback progress = [](double fraction, const QString& message) {
      // The job reports fractions from 0 to 1 and the conversion is handed percent: 0.5 goes in as
      // 50.
      ViewUtilLoading::setProgress(message, loadingPhaseFraction(fraction * 100));
    };
    auto running = calls.run(std::move(choice), progress);
    firstFile = co_await running;
  } catch (...) {
    // The exception is turned into text inside the handler, where current_exception still refers
    // to it. With the page gone the failure is swallowed.
    if (page) view.showInfoBar({ogpErrorText(std::current_exception()), QStringLiteral("导出失败"),
                                InfoBarSeverity::Error, std::nullopt});
    co_return;
  }
  if (!page) co_return;
  view.showInfoBar({QStringLiteral("导出完成"), QString(), InfoBarSeverity::Success, std::nullopt});
  // A job that wrote no file still ends with the success bar, but nothing is revealed.
  if (firstFile) calls.revealFile(*firstFile);
}
