// The dialog "创建选片项目": the project's name (focused; Enter asks to create), the photo folder with its
// "选择" button (a chosen folder names a still blank project after its last path segment), the pick preset
// when any exists and the optional portrait retouch preset ("不使用预设" first) when any exists, "取消" and
// "创建". While busy every input and both buttons are disabled and "创建" shows a small ring.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "utils/file_pickers.h"

class ProgressRing;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A portrait retouch preset as the dialog offers it.
struct PpRetouchPresetChoice {
  std::int64_t id = 0;
  QString name;
};

struct PpCreateProjectStart {
  QString name;
  std::optional<QString> folder;
  // The photos to import only; none: the whole folder.
  std::optional<QStringList> onlyPaths;
};

struct PpCreateProjectPresets {
  std::vector<PpPickPreset> pickPresets;
  std::optional<std::int64_t> chosenPickPresetId;
  std::vector<PpRetouchPresetChoice> retouchPresets;
};

class APP_EXPORT PpCreateProjectDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 368;

  PpCreateProjectDialog(PpCreateProjectStart start, PpCreateProjectPresets presets,
                        FilePickers::PickFolder pickFolder, QWidget* parent = nullptr);
  ~PpCreateProjectDialog() override;

  void setBusy(bool busy);
  bool isBusy() const { return _busy; }
  void closeDialog();
  bool isOpen() const;

  QString enteredName() const;
  const std::optional<QString>& folder() const { return _folder; }
  const std::optional<QStringList>& onlyPaths() const { return _start.onlyPaths; }
  bool hasPickPresets() const { return !_presets.pickPresets.empty(); }
  std::optional<std::int64_t> pickPresetId() const;
  std::optional<std::int64_t> retouchPresetId() const;

  QLineEdit* nameField() const { return _name; }
  QLabel* folderLabel() const { return _folderLabel; }
  QPushButton* chooseButton() const { return _choose; }
  QComboBox* pickPresetBox() const { return _pickBox; }        // null without pick presets
  QComboBox* retouchPresetBox() const { return _retouchBox; }  // null without retouch presets
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* createButton() const { return _create; }
  ProgressRing* busyRing() const { return _ring; }

 Q_SIGNALS:
  void confirmed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWidget> _buildBody();
  void _showFolder();
  void _chooseFolder();
  void _takeFolder(const QString& folder);

  PpCreateProjectStart _start;
  PpCreateProjectPresets _presets;
  FilePickers::PickFolder _pickFolder;
  std::optional<QString> _folder;
  bool _busy = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QLineEdit* _name = nullptr;
  QLabel* _folderLabel = nullptr;
  QPushButton* _choose = nullptr;
  QComboBox* _pickBox = nullptr;
  QComboBox* _retouchBox = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _create = nullptr;
  ProgressRing* _ring = nullptr;
};

// The name a chosen folder gives a project: the last segment of the path split at "/".
APP_EXPORT QString ppFolderProjectName(const QString& folder);
