// The images-to-PDF dialog: the image list with its sort menu at the left, the page settings, the progress
// and the export button at the right; it rebuilds on each change of its controller.
#pragma once

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "app_export.h"
#include "photo_tools/controller/image_to_pdf_tool_controller.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/page/pt_photo_list_area.h"
#include "utils/detached_tasks.h"
#include "utils/drop_import_paths.h"

class DesktopImageDropTarget;
class PtPdfThumbCell;
class QComboBox;
class QGridLayout;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class ServiceRegistry;

// A menu whose entries take effect without closing it, so that its check marks can be seen to move.
class APP_EXPORT PtStayOpenMenu : public QMenu {
  Q_OBJECT

 public:
  using QMenu::QMenu;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class APP_EXPORT ImageToPdfDialog : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kColumns = 6;
  static constexpr int kRightWidth = 300;

  explicit ImageToPdfDialog(ImageToPdfToolController& controller, QWidget* parent = nullptr);
  ~ImageToPdfDialog() override;

  QSize sizeHint() const override;

  QPushButton* closeButton() const { return _header.close; }
  QPushButton* sortButton() const { return _sort; }
  QPushButton* clearButton() const { return _clear; }
  QPushButton* addButton() const { return _add; }
  QPushButton* addBox() const { return _list.emptyAdd; }
  QPushButton* exportButton() const { return _export; }
  QComboBox* paperBox() const { return _paper; }
  QComboBox* marginBox() const { return _margin; }
  QRadioButton* orientationButton(int orientation) const { return orientation == 0 ? _portrait : _landscape; }
  QRadioButton* mergeButton(bool merge) const { return merge ? _merged : _separate; }
  QLabel* countLabel() const { return _count; }
  QLabel* statusLabel() const { return _status; }
  QMenu* sortMenu() const { return _sortMenu; }
  PtPdfThumbCell* cell(int index) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildLeft();
  QWidget* buildRight();
  void buildSortMenu();
  void refresh();
  void rebuildGrid();
  QCoro::Task<> askClose();
  QCoro::Task<> showPreview(QString path);

  ImageToPdfToolController& _controller;
  DetachedTasks _tasks;
  PtDialogHeader _header;
  QLabel* _count = nullptr;
  QPushButton* _sort = nullptr;
  QPushButton* _clear = nullptr;
  QPushButton* _add = nullptr;
  PtStayOpenMenu* _sortMenu = nullptr;
  QList<QAction*> _sortKeys;
  QAction* _ascending = nullptr;
  QAction* _descending = nullptr;
  PtPhotoListArea _list;
  QList<PtPdfThumbCell*> _cells;
  QStringList _shownFiles;
  bool _shownExporting = false;
  QComboBox* _paper = nullptr;
  QRadioButton* _portrait = nullptr;
  QRadioButton* _landscape = nullptr;
  QComboBox* _margin = nullptr;
  QRadioButton* _merged = nullptr;
  QRadioButton* _separate = nullptr;
  QWidget* _progressBlock = nullptr;
  QProgressBar* _progress = nullptr;
  QLabel* _status = nullptr;
  QPushButton* _export = nullptr;
};

// Opens the tool over the window of `context` with a fresh controller registered in `registry` for the
// dialog's life. Completes when the dialog has closed.
APP_EXPORT QCoro::Task<> showImageToPdfDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                              PtPdfExportCall exportPdf);
