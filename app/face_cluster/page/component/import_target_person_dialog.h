// The choice of reference photos for a project's target persons, and whether they are single-person
// photos. Every opening starts with "单人照" and no photos; the import itself runs after the dialog has
// closed, under its own progress dialog.
#pragma once

#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "utils/file_pickers.h"

class DialogRoute;
class FcBackgroundTasks;
class FcProjectDetailController;
class QLabel;
class QPushButton;
class QRadioButton;

class APP_EXPORT ImportTargetPersonDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 400;
  using OnImport = std::function<void(QStringList paths, bool singlePersonPhotos)>;

  // `onImport` runs once the dialog was confirmed and has closed.
  ImportTargetPersonDialog(FilePickers pickers, OnImport onImport, QWidget* parent = nullptr);
  ~ImportTargetPersonDialog() override;

  // The pick offered: images of the types jpg, jpeg and png.
  static FilePickerTypeGroup photoTypes();

  const QStringList& selectedPaths() const { return _selectedPaths; }
  bool isSinglePersonPhoto() const { return _isSinglePersonPhoto; }
  QPushButton* pickButton() const { return _pick; }
  QLabel* selectionLabel() const { return _selection; }
  QRadioButton* singleButton() const { return _single; }
  QRadioButton* groupButton() const { return _group; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  std::unique_ptr<QWidget> _buildBody();
  QCoro::Task<> _pickPhotos();
  void _setSinglePersonPhoto(bool single);
  void _confirmChoice();
  void _redraw();

  FilePickers _pickers;
  OnImport _onImport;
  QStringList _selectedPaths;
  bool _isSinglePersonPhoto = true;
  QPushButton* _pick = nullptr;
  QLabel* _selection = nullptr;
  QRadioButton* _single = nullptr;
  QRadioButton* _group = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  std::unique_ptr<FcBackgroundTasks> _tasks;
};

// Opens the dialog over the window of `context`; once it is confirmed, the controller imports the chosen
// photos with the progress dialog over `context`, and `onComplete` runs after an import that ended without
// being cancelled. Null without a context.
APP_EXPORT QPointer<DialogRoute> openImportTargetPersonDialog(QWidget* context,
                                                              QPointer<FcProjectDetailController> controller,
                                                              FilePickers pickers, std::function<void()> onComplete);
