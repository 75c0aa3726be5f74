// The modal dialog of an import: title with the runner, "n photos, m imported", the phase line and one
// row per photo, rebuilt on every change of its controller. The close control asks before it cancels.
#pragma once

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

class OgpImportImageList;
class QLabel;
class QToolButton;

class APP_EXPORT OgpImportProgressDialog : public QFrame {
  Q_OBJECT

 public:
  using ConfirmCancel = std::function<QCoro::Task<bool>(QWidget* context)>;

  // The controller must outlive the dialog or be disposed first. `onCancel` runs when the user confirms.
  OgpImportProgressDialog(OgpImportProgressController& controller, std::function<void()> onCancel,
                          ConfirmCancel confirm = {}, QWidget* parent = nullptr);

  QLabel* contentTitle() const { return _contentTitle; }
  QLabel* phaseLine() const { return _phase; }
  QToolButton* closeControl() const { return _close; }
  // The framed area that shows "正在准备…" until photos are registered, then the list of their rows.
  QWidget* listArea() const { return _list; }
  QLabel* preparingLine() const { return _preparing; }
  OgpImportImageList* imageList() const { return _imageList; }
  // The close control's action: nothing once a cancel was asked for, else the confirmation.
  QCoro::Task<> handleClose();

  // The colour of the list area: #101012 blended 35 % towards black.
  static QColor listAreaBack();

 private:
  void _rebuild();

  QPointer<OgpImportProgressController> _controller;
  QLabel* _contentTitle = nullptr;
  QLabel* _phase = nullptr;
  QFrame* _list = nullptr;
  QLabel* _preparing = nullptr;
  OgpImportImageList* _imageList = nullptr;
  std::function<void()> _onCancel;
  ConfirmCancel _confirm;
  QToolButton* _close = nullptr;
};
