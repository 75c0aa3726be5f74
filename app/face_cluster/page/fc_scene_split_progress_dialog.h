// The progress dialog of a scene split: it reads the engine's progress stream itself, runs the job's last
// step (fetching and storing the labels) when the stream ends, and shows a failure with a "关闭" button.
// The split cannot be cancelled from here.
#pragma once

#include <QString>
#include <QWidget>
#include <bridge/records/cluster.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class RunnerProgressDialog;

class APP_EXPORT FcSceneSplitProgressDialog : public QWidget {
  Q_OBJECT

 public:
  using CompletionAction = std::function<QCoro::Task<>()>;

  FcSceneSplitProgressDialog(EngineStream<bridge::ClusterProgress> stream, CompletionAction onStreamDone,
                             QWidget* parent = nullptr);
  ~FcSceneSplitProgressDialog() override;

  // Opens the dialog modally over the window of `context` and follows the stream; true once the job has
  // finished, false when the user closed it after a failure (or it went away with its window).
  static QCoro::Task<bool> show(QWidget* context, EngineStream<bridge::ClusterProgress> stream,
                                CompletionAction onStreamDone);

  const QString& message() const { return _message; }
  double progress() const { return _progress; }
  const std::optional<QString>& errorText() const { return _errorText; }
  bool isRunning() const { return _isRunning; }
  RunnerProgressDialog* body() const { return _body; }

 private:
  // Reads the stream once the dialog is open, so that no item arrives before it is shown.
  QCoro::Task<> _follow(std::weak_ptr<int> alive);
  void _fail(const QString& text);
  bool _isShown() const;
  void _redraw();

  enum class Actions { none, disabledCancel, close };

  EngineStream<bridge::ClusterProgress> _stream;
  CompletionAction _onStreamDone;
  QString _message;
  double _progress = 0;
  std::optional<QString> _errorText;
  bool _isRunning = true;
  std::optional<Actions> _actionsShown;
  RunnerProgressDialog* _body = nullptr;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);  // expires first when the dialog goes away
};
