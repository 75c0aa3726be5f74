// The settings window: a sidebar with the performance and system entries, the panel of the selected
// entry, and the footer buttons of that panel. The performance panel edits the GPU preference, which is
// stored only on "保存设置" and takes effect after a restart; the system panel starts the full data reset.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "page/shell/app_reset_dialogs.h"

class AppExit;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

enum class SettingsMenu { Performance, System };

struct SettingsDialogDeps {
  AppExit* exit = nullptr;
  AppResetDeps reset;
  // Whether the engine ran with GPU acceleration after the start-up load.
  std::function<bool()> gpuAccelerationActive;
};

class APP_EXPORT PerformanceSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  // The choice starts at the preference the model loads use.
  explicit PerformanceSettingsPanel(std::function<bool()> gpuAccelerationActive, QWidget* parent = nullptr);

  bool gpuAcceleration() const { return _gpuAcceleration; }
  // The choice equals the preference the model loads use.
  bool prefsMatchSaved() const;
  ToggleSwitch* toggle() const { return _toggle; }
  QLabel* failureMark() const { return _failureMark; }

 private:
  void _rebuild();

  std::function<bool()> _gpuAccelerationActive;
  bool _gpuAcceleration = true;
  ToggleSwitch* _toggle = nullptr;
  QLabel* _failureMark = nullptr;
};

class APP_EXPORT SystemSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  // `closeSettings` closes the settings dialog.
  SystemSettingsPanel(AppResetDeps reset, std::function<void()> closeSettings, QWidget* parent = nullptr);
  QPushButton* resetButton() const { return _reset; }

 private:
  QCoro::Task<> _onResetPressed();

  AppResetDeps _resetDeps;
  std::function<void()> _closeSettings;
  QPushButton* _reset = nullptr;
};

class APP_EXPORT SettingsDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 520;

  explicit SettingsDialog(SettingsDialogDeps deps, QWidget* parent = nullptr);

  SettingsMenu selected() const { return _selected; }
  void select(SettingsMenu menu);
  // The performance panel while the performance entry is selected, else nullptr.
  PerformanceSettingsPanel* performancePanel() const { return _performance; }
  SystemSettingsPanel* systemPanel() const { return _system; }
  QPushButton* menuButton(SettingsMenu menu) const;
  // The footer's buttons by their text ("取消", "保存设置", "关闭"); nullptr when not shown.
  QPushButton* footerButton(const QString& text) const;
  QWidget* closeControl() const { return _closeControl; }

 private:
  void _onSave();
  void _onCancel();
  void _close();
  void _rebuildFooter();

  SettingsDialogDeps _deps;
  SettingsMenu _selected = SettingsMenu::Performance;
  QPointer<PerformanceSettingsPanel> _performance;  // the panel's state lives only while it is shown
  QPointer<SystemSettingsPanel> _system;
  QVBoxLayout* _panelArea = nullptr;
  QWidget* _footer = nullptr;
  QWidget* _closeControl = nullptr;
  QList<QPushButton*> _menuButtons;
};

// Opens the settings over the window of `context`; completes when it closes.
APP_EXPORT QCoro::Task<> showSettingsDialog(QWidget* context, SettingsDialogDeps deps);
