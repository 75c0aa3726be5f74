// The export's progress: the bar, the line under it and "取消" while the export runs, fed by the export's
// progress events. "取消" reports the cancel and closes at once; the last event closes it 500 ms later.
#pragma once

#include <QFrame>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class RunnerProgressDialog;
class QPushButton;

class APP_EXPORT PrExportProgressDialog final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 220;
  static constexpr int kCloseDelayMs = 500;

  PrExportProgressDialog(EventBus& events, std::shared_ptr<AppClock> clock, std::function<void()> onCancel,
                         QWidget* parent = nullptr);

  double progress() const { return _progress; }
  QString message() const;
  bool isRunning() const { return _isRunning; }
  RunnerProgressDialog* body() const { return _body; }

 private:
  void _onProgress(const QVariant& payload);
  void _handleCancel();
  void _close();

  std::shared_ptr<AppClock> _clock;
  std::function<void()> _onCancel;
  RunnerProgressDialog* _body = nullptr;
  double _progress = 0;
  bool _isRunning = true;
  EventSubscription _progressCallback;
  std::unique_ptr<AppTimer> _closeTimer;
};
