// The dialog "同步设置": how many photos receive the current photo's settings, one row per group of
// settings (each row one button that flips its choice), "取消" and "立即同步", which needs at least one choice,
// closes the dialog and hands the choice on. Every opening starts with all four chosen.
#pragma once

#include <functional>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "portrait_matting/data/pm_sync_matting_settings.h"

class QCheckBox;
class QLabel;
class QPushButton;

class APP_EXPORT PortraitMattingSyncSettingsDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 360;
  using OnConfirm = std::function<void(PmSyncMattingSettings)>;

  PortraitMattingSyncSettingsDialog(int otherCount, OnConfirm onConfirm, QWidget* parent = nullptr);

  const PmSyncMattingSettings& settings() const { return _settings; }
  QLabel* summary() const { return _summary; }
  // The rows in the order "背景", "人物位置与缩放", "边缘调整", "证件照裁切".
  const std::vector<QPushButton*>& optionRows() const { return _rows; }
  QCheckBox* optionCheck(int row) const;
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QPushButton* _buildOption(const QString& label, bool PmSyncMattingSettings::* flag, QWidget* parent);
  void _redraw();

  OnConfirm _onConfirm;
  PmSyncMattingSettings _settings;
  QLabel* _summary = nullptr;
  std::vector<QPushButton*> _rows;
  std::vector<QCheckBox*> _checks;
  std::vector<bool PmSyncMattingSettings::*> _flags;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
