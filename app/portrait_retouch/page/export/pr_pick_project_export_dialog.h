// The settings of an export that becomes a client-selection project: the project's name (the retouch
// project's at first), the folder the photos are written into, the scope, quality and size. "创建并导出"
// and Enter in the name field hand the choice to the caller, which checks it and closes the dialog.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "portrait_retouch/page/export/pr_export_dialog.h"
#include "utils/file_pickers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class APP_EXPORT PrPickProjectExportDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 660;
  // The name as typed, the folder (empty while none is chosen) and the rest of the choice.
  using OnSubmit = std::function<void(QString name, PrExportChoice choice)>;

  PrPickProjectExportDialog(PrExportCounts counts, QString projectName, OnSubmit onSubmit,
                            FilePickers::PickFolder pickFolder, QWidget* parent = nullptr);
  ~PrPickProjectExportDialog() override;

  QLineEdit* nameField() const { return _name; }
  QLabel* folderLabel() const { return _folderLabel; }
  QPushButton* chooseFolderButton() const { return _chooseFolder; }
  QRadioButton* scopeButton(int index) const { return _scopes.at(static_cast<std::size_t>(index)); }
  QRadioButton* qualityButton(int index) const { return _qualities.at(static_cast<std::size_t>(index)); }
  QRadioButton* sizeButton(int index) const { return _sizes.at(static_cast<std::size_t>(index)); }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* submitButton() const { return _submit; }

 private:
  QWidget* _buildLeft(QWidget* parent, const QString& projectName);
  QWidget* _buildRight(QWidget* parent, const PrExportCounts& counts);
  QCoro::Task<> _selectFolder();
  void _submitChoice();
  void _redraw();

  OnSubmit _onSubmit;
  FilePickers::PickFolder _pickFolder;
  PrExportChoice _choice;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  QLineEdit* _name = nullptr;
  QLabel* _folderLabel = nullptr;
  QPushButton* _chooseFolder = nullptr;
  std::vector<QRadioButton*> _scopes;
  std::vector<QRadioButton*> _qualities;
  std::vector<QRadioButton*> _sizes;
  QPushButton* _cancel = nullptr;
  QPushButton* _submit = nullptr;
};
