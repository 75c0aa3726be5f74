// The two intro dialogs of automatic naming. "OCR 命名" reads names on the project's photos, or on a
// separately prepared folder of avatar photos, in the fast or the precise recognition lane; "文件名命名"
// names the persons after the file names of a folder of avatar photos. Both close themselves before the
// naming starts, so that the naming's own progress dialog takes their place; every opening starts afresh.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "face_cluster/page/component/fc_folder_field.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ViewUtil;

// What the two dialogs share: the headline, the buttons "取消" and "开始识别", and the warning that keeps
// the dialog open when no folder was given.
class APP_EXPORT FcNamingIntroDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 500;

  bool isOpen() const;
  void closeDialog();
  // The "开始识别" button; completes when the naming it started has ended.
  virtual QCoro::Task<> startPressed() = 0;

  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* startButton() const { return _start; }
  QLabel* headline() const { return _headline; }

 protected:
  FcNamingIntroDialog(const QString& title, const QString& headline, ViewUtil& view, QWidget* parent);
  // Adds the two buttons; called once the body is set.
  void addStartActions();
  void warn(const QString& content) const;

 private:
  ViewUtil& _view;
  QLabel* _headline = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _start = nullptr;
};

struct FcAutoNameIntroActions {
  // Naming by text recognised on the project's own photos; not waited for.
  std::function<void(bool fastOcr)> onStartOcr;
  FilePickers::PickFolder pickDirectory;
  // Naming by text recognised on the avatar photos of the folder.
  std::function<QCoro::Task<>(QString folder, bool fastOcr)> onStartWithAvatarFolder;
};

class APP_EXPORT AutoNameIntroDialog : public FcNamingIntroDialog {
  Q_OBJECT

 public:
  static constexpr int kExampleMaxHeight = 360;

  AutoNameIntroDialog(FcAutoNameIntroActions actions, ViewUtil& view, QWidget* parent = nullptr);

  QCoro::Task<> startPressed() override;

  bool isFastOcr() const { return _fastOcr; }
  bool usesAvatarFolder() const;
  QRadioButton* fastButton() const { return _fast; }
  QRadioButton* preciseButton() const { return _precise; }
  QCheckBox* avatarFolderCheck() const { return _avatarFolder; }
  // The row of the check box; a click anywhere on it toggles the switch.
  QWidget* avatarFolderRow() const { return _avatarFolderRow; }
  FcFolderField* folderField() const { return _folder; }
  QLabel* exampleImage() const { return _example; }

 private:
  std::unique_ptr<QWidget> _buildBody();
  void _setAvatarFolder(bool on);

  FcAutoNameIntroActions _actions;
  bool _fastOcr = true;
  QLabel* _example = nullptr;
  QRadioButton* _fast = nullptr;
  QRadioButton* _precise = nullptr;
  QCheckBox* _avatarFolder = nullptr;
  QWidget* _avatarFolderRow = nullptr;
  FcFolderField* _folder = nullptr;
};

struct FcReferenceAutoNameIntroActions {
  FilePickers::PickFolder pickDirectory;
  // Naming after the file names of the avatar photos in the folder.
  std::function<QCoro::Task<>(QString folder)> onStartWithFolder;
};

class APP_EXPORT ReferenceAutoNameIntroDialog : public FcNamingIntroDialog {
  Q_OBJECT

 public:
  ReferenceAutoNameIntroDialog(FcReferenceAutoNameIntroActions actions, ViewUtil& view, QWidget* parent = nullptr);

  QCoro::Task<> startPressed() override;

  FcFolderField* folderField() const { return _folder; }
  QWidget* illustration() const { return _illustration; }

 private:
  std::unique_ptr<QWidget> _buildFilenameIllustration();

  FcReferenceAutoNameIntroActions _actions;
  QWidget* _illustration = nullptr;
  FcFolderField* _folder = nullptr;
};
