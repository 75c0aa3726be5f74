// The output size dialog: width and height fields (digits only, at most six), the ratio lock between them
// and "保存", following the size form's rules; a saved size goes to the controller and closes the dialog.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "jigsaw/data/jigsaw_size_form.h"

class JigsawToolController;
class QLineEdit;
class QPushButton;
class QToolButton;
class ViewUtil;

class APP_EXPORT JigsawSizeDialogContent : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 240;

  JigsawSizeDialogContent(JigsawToolController& controller, ViewUtil* viewUtil, QWidget* parent = nullptr);

  QLineEdit* widthField() const { return _widthField; }
  QLineEdit* heightField() const { return _heightField; }
  QToolButton* lockButton() const { return _lock; }
  QPushButton* saveButton() const { return _save; }

 private:
  void showFields();
  void warn(const QString& title, bool error);
  void save();

  JigsawToolController& _controller;
  ViewUtil* _viewUtil;
  JigsawSizeForm _form;
  QLineEdit* _widthField = nullptr;
  QLineEdit* _heightField = nullptr;
  QToolButton* _lock = nullptr;
  QPushButton* _save = nullptr;
};

// Opens the dialog over the window of `context` and completes when it closes.
APP_EXPORT QCoro::Task<> showJigsawSizeDialog(QWidget* context, JigsawToolController& controller, ViewUtil* viewUtil);
