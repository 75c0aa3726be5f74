// The settings of a person export: save location, covers, scene subfolders, group photos, photo size and
// optionally a subset of persons. Every opening starts from the defaults; "确定" hands the settings to the
// page, which closes the dialog and starts the export.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_export_plan.h"
#include "page/component/common/content_dialog.h"
#include "face_cluster/page/component/fc_dialog_services.h"

class FcBackgroundTasks;
class FcProjectDetailController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the dialog is opened with; fixed while it is open.
struct FcExportDialogInputs {
  std::int64_t personCount = 0;
  QString projectName;
  std::int64_t projectId = 0;
  std::int64_t maxFaceCount = 1;  // the most faces on one photo of the confirmed persons
  bool isFileNameAutoNamed = false;
  bool isSceneSplit = false;
};

class APP_EXPORT FcExportDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 480;
  static constexpr std::array<std::int64_t, 4> kSizes{0, 4000, 2000, 1000};
  using OnConfirm = std::function<void(FcExportSettings settings)>;

  FcExportDialog(FcExportDialogInputs inputs, FcDialogServices services, OnConfirm onConfirm,
                 QWidget* parent = nullptr);
  ~FcExportDialog() override;

  QCoro::Task<> selectDirectory();
  QCoro::Task<> selectPersons();
  QCoro::Task<> updateMaxFaceCount();
  // The settings as they stand, the root folder under the chosen location (empty while none is chosen).
  FcExportSettings settings() const;

  const std::optional<QString>& selectedDir() const { return _selectedDir; }
  const std::optional<std::vector<std::int64_t>>& selectedClusterIds() const { return _selectedClusterIds; }
  std::int64_t currentMaxFaceCount() const { return _currentMaxFaceCount; }
  std::int64_t minGroupFaces() const { return _minGroupFaces; }

  QLabel* personCountLabel() const { return _personCount; }
  QPushButton* selectPersonsLink() const { return _selectPersonsLink; }
  QLabel* directoryLabel() const { return _directory; }
  QPushButton* chooseDirectoryButton() const { return _chooseDirectory; }
  QRadioButton* avatarsButton(bool wanted) const { return _avatars[wanted ? 0 : 1]; }
  QWidget* sceneRow() const { return _sceneRow; }
  QRadioButton* sceneButton(bool wanted) const { return _scenes[wanted ? 0 : 1]; }
  QWidget* groupModeRow() const { return _groupModeRow; }
  QRadioButton* groupModeButton(FcExportSettings::GroupPhotoMode mode) const;
  QWidget* minFacesRow() const { return _minFacesRow; }
  QLineEdit* minFacesEdit() const { return _minFacesEdit; }
  QLabel* minFacesHint() const { return _minFacesHint; }
  QCheckBox* namedCoverCheck() const { return _namedCover; }
  QRadioButton* sizeButton(std::int64_t maxSize) const;
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWidget> _buildBody();
  QWidget* _buildTitleRow(QWidget* parent);
  QWidget* _buildDirectoryRow(QWidget* parent);
  QWidget* _buildMinFacesRow(QWidget* parent);
  QWidget* _section(QWidget* parent, const QString& label, const QStringList& choices, std::function<void(int)> onChosen,
                    std::vector<QRadioButton*>& buttons, QWidget* trailing = nullptr);
  void _handleConfirm();
  void _redraw();

  FcExportDialogInputs _inputs;
  FcDialogServices _services;
  OnConfirm _onConfirm;
  std::optional<QString> _selectedDir;
  bool _exportAvatars = true;
  bool _splitByScene = false;
  FcExportSettings::GroupPhotoMode _groupPhotoMode = FcExportSettings::GroupPhotoMode::FollowPerson;
  std::int64_t _minGroupFaces = 2;
  std::int64_t _maxSize = 0;
  bool _useNamedAvatarAsCover = false;
  std::optional<std::vector<std::int64_t>> _selectedClusterIds;
  std::int64_t _currentMaxFaceCount = 1;

  QLabel* _personCount = nullptr;
  QPushButton* _selectPersonsLink = nullptr;
  QLabel* _directory = nullptr;
  QPushButton* _chooseDirectory = nullptr;
  std::vector<QRadioButton*> _avatars;
  QWidget* _sceneRow = nullptr;
  std::vector<QRadioButton*> _scenes;
  QWidget* _groupModeRow = nullptr;
  std::vector<QRadioButton*> _groupModes;
  QWidget* _minFacesRow = nullptr;
  QLineEdit* _minFacesEdit = nullptr;
  QLabel* _minFacesHint = nullptr;
  QCheckBox* _namedCover = nullptr;
  std::vector<QRadioButton*> _sizes;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  std::unique_ptr<FcBackgroundTasks> _tasks;
};

// The page's export entry: counts the confirmed persons (none: a notice instead of the dialog), reads the
// face maximum, and opens the dialog over `page`; a confirmed dialog closes, the export progress dialog
// opens and the controller's export starts. Completes once the dialog is open or the notice has closed.
APP_EXPORT QCoro::Task<> showFcExportDialog(QWidget* page, QPointer<FcProjectDetailController> controller,
                                            FcDialogServices services);
