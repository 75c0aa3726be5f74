// The one-field dialog that names a preset: saving a new one ("保存预设", Enter submits, an empty name is
// refused with a warning) or renaming one ("重命名预设", its name to start with, Enter and an empty name do
// nothing). The trimmed name goes to the caller, whose answer true closes the dialog.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLineEdit;
class QPushButton;

enum class PrPresetNameMode { Save, Rename };

class APP_EXPORT PrPresetNameDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 380;
  using OnSubmit = std::function<QCoro::Task<bool>(QString name)>;

  PrPresetNameDialog(PrPresetNameMode mode, QString initialName, OnSubmit onSubmit,
                     std::function<void(const QString& warning)> warn, QWidget* parent = nullptr);
  ~PrPresetNameDialog() override;

  QLineEdit* field() const { return _field; }
  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  QCoro::Task<> _submit();

  PrPresetNameMode _mode;
  OnSubmit _onSubmit;
  std::function<void(const QString&)> _warn;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QLineEdit* _field = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
