// The detection-settings dialog of an open project: the settings form over the project's settings, "取消"
// and "确定". Unchanged settings just close it; changed ones are saved only after a question, and then the
// project's detail controller (found under its tag) clears every mark and picks again before it closes. A
// declined question leaves the dialog open with the edits.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "smart_pick/data/sp_smart_pick_settings.h"
#include "utils/app_clock.h"
#include "utils/detached_tasks.h"

class QPushButton;
class ServiceRegistry;
class SpDetailContext;
class SpSmartPickSettingsForm;
class ViewUtil;

struct SpDetectionSettingsDialogDeps {
  QPointer<ServiceRegistry> registry;        // where the project's controller is registered
  QString tag;                               // its tag
  std::shared_ptr<SpDetailContext> context;  // where the re-run's messages go
  std::shared_ptr<ViewUtil> view;            // the form's warning; none: the dialog's own overlay
  std::shared_ptr<AppClock> clock;           // the help dots' delay; none: the system clock
};

class APP_EXPORT SpProjectDetectionSettingsDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 480;
  static constexpr int kMaxHeight = 640;

  SpProjectDetectionSettingsDialog(SpDetectionSettingsDialogDeps deps, SpSmartPickSettings current,
                                   QWidget* parent = nullptr);

  SpSmartPickSettingsForm* form() const { return _form; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QCoro::Task<> _onConfirm();

  SpDetectionSettingsDialogDeps _deps;
  SpSmartPickSettings _current;
  SpSmartPickSettingsForm* _form = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  DetachedTasks _tasks;
};

// Shows the dialog over the window of `context`; returns at once.
APP_EXPORT void showSpProjectDetectionSettingsDialog(QWidget* context, const SpSmartPickSettings& current,
                                                     SpDetectionSettingsDialogDeps deps);
