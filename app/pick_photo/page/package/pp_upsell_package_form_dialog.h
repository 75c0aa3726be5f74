// The form of one upsell package of a project or of a pick preset, "新建套餐" or "编辑套餐": the shared
// package fields, "是否推荐" and "是否必选" switches and "保存". Saving checks the fields, then, when the
// package is to be required and the owner's packages may not be chosen together, that no other stored
// package is required; it appends a new package after the owner's last or updates the edited one, closes,
// runs the owner's after-save step and shows "已保存". Escape closes without saving.
#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "pick_photo/page/package/pp_package_owner.h"
#include "utils/view_util.h"

class PpPackageFormFields;
class QLabel;
class QPushButton;
class ToggleSwitch;

struct PpPackageFormDeps {
  PpPackageOwner packages;
  std::optional<PpUpsellPackageFields> existing;  // none: a new package
  bool allowMulti = false;                        // "套餐可多选" of the owner when the form opened
  std::function<QCoro::Task<>()> onSaved;
  std::shared_ptr<ViewUtil> view;  // the info bars; none: none shown
};

class APP_EXPORT PpUpsellPackageFormDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440;
  static constexpr int kMaxHeight = 720;

  explicit PpUpsellPackageFormDialog(PpPackageFormDeps deps, QWidget* parent = nullptr);

  // Opens the form in its draggable frame over the window of `context`; completes when it has closed.
  static QCoro::Task<> open(QWidget* context, PpPackageFormDeps deps);

  QLabel* titleLabel() const { return _title; }
  PpPackageFormFields* fields() const { return _fields; }
  ToggleSwitch* recommendedSwitch() const { return _recommended; }
  QLabel* recommendedText() const { return _recommendedText; }
  ToggleSwitch* requiredSwitch() const { return _required; }
  QLabel* requiredText() const { return _requiredText; }
  QPushButton* saveButton() const { return _saveButton; }

 private:
  QCoro::Task<> _save();
  QCoro::Task<bool> _anotherRequired();
  void _warn(const QString& text);

  PpPackageFormDeps _deps;
  bool _saving = false;
  QLabel* _title = nullptr;
  PpPackageFormFields* _fields = nullptr;
  ToggleSwitch* _recommended = nullptr;
  QLabel* _recommendedText = nullptr;
  ToggleSwitch* _required = nullptr;
  QLabel* _requiredText = nullptr;
  QPushButton* _saveButton = nullptr;
};

// A full-width filled "保存" button of the package and template forms.
APP_EXPORT QPushButton* ppFormSaveButton(QWidget* parent);
