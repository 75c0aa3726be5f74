// The export settings of a best-group project: where to save, the format (JPG, layered PSD or material
// pack), which photos, the JPEG quality and the long side. Every opening starts from the caller's format (the
// last one exported), quality 98, full size, the caller's scope and the proposed folder; "确定" hands the
// choices to the caller, which closes the dialog and runs the export.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_export_naming.h"
#include "page/component/common/content_dialog.h"
#include "service/pr_export_scope.h"
#include "utils/file_pickers.h"

class QLabel;
class QPushButton;
class QRadioButton;

struct OgpExportChoice {
  QString targetFolder;  // the chosen folder joined with the result folder's name
  PrExportScope scope = PrExportScope::edited;
  OgpExportFormat format = OgpExportFormat::jpg;
  int quality = 98;
  int outputSize = 0;  // the long side in pixels; 0 keeps the full size
  QString folder;      // the chosen folder itself, kept for the next export
};

struct OgpExportDialogInputs {
  int totalCount = 0;
  int selectedCount = 0;
  int editedCount = 0;
  int uneditedCount = 0;
  QString resultFolderName;
  PrExportScope initialScope = PrExportScope::edited;
  std::optional<QString> initialDirectory;
  OgpExportFormat initialFormat = OgpExportFormat::jpg;
};

class APP_EXPORT OgpExportDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 560;
  static constexpr std::array<int, 4> kQualities{98, 95, 85, 70};
  static constexpr std::array<int, 4> kSizes{0, 4000, 2000, 1000};
  using OnConfirm = std::function<void(OgpExportChoice choice)>;

  // `pickFolder` none: the system's folder chooser. It opens at the folder shown.
  OgpExportDialog(OgpExportDialogInputs inputs, OnConfirm onConfirm, FilePickers::PickFolderAt pickFolder = {},
                  QWidget* parent = nullptr);
  ~OgpExportDialog() override;

  QCoro::Task<> selectDirectory();
  const std::optional<QString>& directory() const { return _directory; }
  // The choices as they stand; the target folder is empty while no folder is chosen.
  OgpExportChoice choice() const;

  QLabel* directoryLabel() const { return _directoryLabel; }
  QPushButton* chooseDirectoryButton() const { return _chooseDirectory; }
  QRadioButton* formatButton(OgpExportFormat format) const;
  QRadioButton* scopeButton(PrExportScope scope) const;
  QRadioButton* qualityButton(int quality) const;
  QRadioButton* sizeButton(int size) const;
  QWidget* qualitySection() const { return _qualitySection; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  std::unique_ptr<QWidget> _buildBody();
  QWidget* _buildDirectoryRow(QWidget* parent);
  QWidget* _section(QWidget* parent, const QString& label, const QStringList& choices, std::function<void(int)> onChosen,
                    std::vector<QRadioButton*>& buttons);
  void _handleConfirm();
  void _redraw();

  OgpExportDialogInputs _inputs;
  OnConfirm _onConfirm;
  FilePickers::PickFolderAt _pickFolder;
  std::optional<QString> _directory;
  PrExportScope _scope;
  OgpExportFormat _format = OgpExportFormat::jpg;
  int _quality = 98;
  int _outputSize = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  QLabel* _directoryLabel = nullptr;
  QPushButton* _chooseDirectory = nullptr;
  std::vector<QRadioButton*> _formats;
  std::vector<QRadioButton*> _scopes;
  std::vector<QRadioButton*> _qualities;
  std::vector<QRadioButton*> _sizes;
  QWidget* _qualitySection = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
