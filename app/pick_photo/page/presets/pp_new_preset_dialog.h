// The name dialog of a new pick preset, "新建选片预设": a 40-high text box "预设名称" (focused at open, one
// line, no length limit), "取消" and a filled "创建". "创建" hands the trimmed name to the owner,
// which closes the dialog once the preset exists.
#pragma once

#include <QString>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QPushButton;
class SettingsTextBox;

class APP_EXPORT PpNewPresetDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 368;

  explicit PpNewPresetDialog(QWidget* parent = nullptr);

  // The typed name without surrounding white space.
  QString enteredName() const;
  void closeDialog();
  bool isOpen() const;

  SettingsTextBox* nameBox() const { return _name; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* createButton() const { return _create; }

 Q_SIGNALS:
  void createRequested();

 private:
  SettingsTextBox* _name = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _create = nullptr;
};
