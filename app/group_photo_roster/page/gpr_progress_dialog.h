// The modal progress dialog of a roster task: it follows the project's "gpr_progress" events, shows the
// last message and fraction, offers "取消" while the task runs and closes itself on the task's last event.
// Cancelling is the task's business: the button neither closes the dialog nor disables itself.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/event_bus.h"

class DialogRoute;
class RunnerProgressDialog;

class APP_EXPORT GprProgressDialog : public QWidget {
  Q_OBJECT

 public:
  GprProgressDialog(std::int64_t projectId, std::function<void()> onCancel, EventBus& events,
                    QWidget* parent = nullptr);
  ~GprProgressDialog() override;

  // Opens the dialog modally over the window of `context`; neither a click outside nor Escape closes it.
  static QPointer<DialogRoute> open(QWidget* context, std::unique_ptr<GprProgressDialog> dialog);

  std::int64_t projectId() const { return _projectId; }
  double progress() const { return _progress; }
  const QString& message() const { return _message; }
  bool isRunning() const { return _running; }
  RunnerProgressDialog* body() const { return _body; }

 private:
  void _onEvent(const QVariant& value);
  bool _isShown() const;
  void _redraw();

  std::int64_t _projectId;
  std::function<void()> _onCancel;
  double _progress = 0;
  QString _message = QStringLiteral("…");
  bool _running = true;
  bool _popped = false;
  bool _cancelShown = false;
  RunnerProgressDialog* _body = nullptr;
  EventSubscription _subscription;
};
