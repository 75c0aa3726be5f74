// The local export's settings: where to save, which photos, the JPEG quality and the size limit. Every
// opening starts from all photos, quality 98, full size and no folder; "确定" hands the choice (the chosen
// folder joined with the result folder's name) to the caller, which decides whether the dialog closes.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "service/pr_export_scope.h"
#include "utils/file_pickers.h"

class QLabel;
class QPushButton;
class QRadioButton;

struct PrExportCounts {
  int total = 0;
  int selected = 0;
  int edited = 0;
  int unedited = 0;
};

struct PrExportChoice {
  QString outputFolder;
  PrExportScope scope = PrExportScope::all;
  int quality = 98;
  int size = 0;
};

// The scope labels with their counts, in the scopes' order.
APP_EXPORT QStringList prExportScopeLabels(const PrExportCounts& counts);

class APP_EXPORT PrExportDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 500;
  using OnConfirm = std::function<void(PrExportChoice choice)>;

  PrExportDialog(PrExportCounts counts, OnConfirm onConfirm, QString subFolderName, FilePickers::PickFolder pickFolder,
                 PrExportScope initialScope = PrExportScope::all, QWidget* parent = nullptr);
  ~PrExportDialog() override;

  QLabel* directoryLabel() const { return _directoryLabel; }
  QPushButton* chooseDirectoryButton() const { return _chooseDirectory; }
  QRadioButton* scopeButton(PrExportScope scope) const;
  QRadioButton* qualityButton(int quality) const;
  QRadioButton* sizeButton(int size) const;
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QCoro::Task<> _selectDirectory();
  void _handleConfirm();
  void _redraw();

  OnConfirm _onConfirm;
  QString _subFolderName;
  FilePickers::PickFolder _pickFolder;
  QString _outputDir;
  PrExportChoice _choice;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  QLabel* _directoryLabel = nullptr;
  QPushButton* _chooseDirectory = nullptr;
  std::vector<QRadioButton*> _scopes;
  std::vector<QRadioButton*> _qualities;
  std::vector<QRadioButton*> _sizes;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
