// The dialog "选择套餐" of the pick page: a header with the title and a close cross over the package list,
// or "暂无可选套餐" when the project has none. Escape and the cross close it; a click beside it does not.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"
#include "pick_photo/page/package/pp_pick_upsell_package_dialog_list.h"

class CommonDialog;
class PickPhotoController;

class APP_EXPORT PpPickPackageChooser final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 600;
  static constexpr int kHeaderHeight = 50;

  PpPickPackageChooser(PpPackageListSeams seams, std::optional<std::int64_t> scrollToPackageId,
                       QWidget* parent = nullptr);
  // None when the project has no packages.
  PpPickUpsellPackageDialogList* list() const { return _list; }
  void refresh();

 private:
  PpPickUpsellPackageDialogList* _list = nullptr;
};

// The chooser in its frame, following the controller's changes while it is open.
APP_EXPORT std::unique_ptr<CommonDialog> ppPickPackageChooserDialog(PickPhotoController& controller,
                                                                   std::optional<std::int64_t> scrollToPackageId);
// Shows the chooser over the context's window; completes when it has closed.
APP_EXPORT QCoro::Task<> openPpPickPackageChooser(QWidget* context, PickPhotoController& controller,
                                                  std::optional<std::int64_t> scrollToPackageId = std::nullopt);
