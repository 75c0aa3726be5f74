// The frame of the app's own dialogs (about, settings, version, account choice, ...): a rounded box with an
// optional header strip (title and close button) or a corner close button, optional border, and optional
// dragging. Show it with showCommonDialog; its close buttons call onClose or close the dialog.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/dialog_route.h"

class QLabel;
class QToolButton;

struct CommonDialogOptions {
  int width = 0;   // maximum width of the box
  int height = 0;  // maximum height of the box
  QString title;
  QColor headerColor = QColor(0xFF232326);
  QColor titleColor = QColor(0xFFFFFFFF);
  bool expand = false;  // the content fills the box's full height
  bool showHeader = true;
  std::function<void()> onClose;  // empty: closing closes the dialog
  QColor backgroundColor = QColor(0xFF272729);
  bool showBorder = false;  // one pixel in 0xFF3B3B3B
  bool showClose = false;   // a 40 × 40 close button over the top right corner
  bool draggable = false;
};

class APP_EXPORT CommonDialog : public QFrame {
  Q_OBJECT

 public:
  CommonDialog(CommonDialogOptions options, std::unique_ptr<QWidget> child, QWidget* parent = nullptr);

  const CommonDialogOptions& options() const { return _options; }
  QWidget* child() const { return _child; }
  QWidget* header() const { return _header; }                   // nullptr without header
  QToolButton* headerCloseButton() const { return _headerClose; }  // nullptr without header
  QToolButton* cornerCloseButton() const { return _cornerClose; }  // nullptr without showClose

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _close();

  CommonDialogOptions _options;
  QWidget* _child = nullptr;
  QWidget* _header = nullptr;
  QToolButton* _headerClose = nullptr;
  QToolButton* _cornerClose = nullptr;
};

// showMyDialog with the dialog's own draggable flag.
APP_EXPORT QCoro::Task<DialogResult> showCommonDialog(QWidget* context, std::unique_ptr<CommonDialog> dialog,
                                                      DialogOptions options = {});
