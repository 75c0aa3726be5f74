/*
 * Drives a scene split from its progress stream to a yes or no answer for the caller. show() opens
 * the modal route and starts _follow(), a coroutine that turns each stream item into message and
 * progress, then awaits the completion action and finishes the route with true. A failure in
 * either stage goes to _fail(), which keeps the dialog open with a button that finishes the route
 * with false. The coroutine can outlive the widget, so after each await it checks the _alive token
 * before it touches a member.
 */
#include "face_cluster/page/fc_scene_split_progress_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "bridge_client/engine_exceptions.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"

namespace {

constexpr int kMaxWidth = 220;

// The engine's own text for its errors; the plain text form for anything else.
QString failureText(const std::exception& error) {
  if (const auto* reply = dynamic_cast<const EngineReplyException*>(&error)) return reply->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

FcSceneSplitProgressDialog::FcSceneSplitProgressDialog(EngineStream<bridge::ClusterProgress> stream,
                                                       CompletionAction onStreamDone, QWidget* parent)
    : QWidget(parent),
      _stream(std::move(stream)),
      _onStreamDone(std::move(onStreamDone)),
      _message(QStringLiteral("正在处理…")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RunnerProgressDialogOptions options;
  options.progress = _progress;
  options.message = _message;
  options.maxWidth = kMaxWidth;
  _body = new RunnerProgressDialog(options, {}, this);
  layout->addWidget(_body);
  setMaximumWidth(kMaxWidth);
  _redraw();
}

FcSceneSplitProgressDialog::~FcSceneSplitProgressDialog() {
  _alive.reset();    // the reader, woken by the cancel below, must not touch this dialog any more
  _stream.cancel();
}

QCoro::Task<bool> FcSceneSplitProgressDialog::show(QWidget* context, EngineStream<bridge::ClusterProgress> stream,
                                                   CompletionAction onStreamDone) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = false;  // the split cannot be cancelled, so its dialog stays until it ends
  // The stream is passed on without a move, because the failure path below still has to cancel it.
  auto dialog = std::make_unique<FcSceneSplitProgressDialog>(stream, std::move(onStreamDone));
  FcSceneSplitProgressDialog* view = dialog.get();
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(dialog), options);
  if (route == nullptr) {
    stream.cancel();
    co_return false;
  }
  // Not awaited: a QCoro task starts at once and goes on without its Task object, so reading runs
  // alongside the wait for the route.
  view->_follow(view->_alive);
  const DialogResult result = co_await route->waitFinished();
  co_return result && result->toBool();
}

QCoro::Task<> FcSceneSplitProgressDialog::_follow(std::weak_ptr<int> alive) {
  // Kept in the coroutine's own frame, so the loop never reads the _stream member of a destroyed
  // dialog.
  const EngineStream<bridge::ClusterProgress> stream = _stream;
  while (true) {
    std::optional<bridge::ClusterProgress> item;
    try {
      item = co_await stream.next();
    } catch (const std::exception& error) {
      if (!alive.expired() && _isShown()) _fail(failureText(error));
      co_return;
    }
    // Must come before _isShown(), which already uses the dialog.
    if (alive.expired()) co_return;
    if (!item) break;
    // Once the route is finished, items are still drained while the widget lives, so the
    // completion action runs when the stream ends.
    if (!_isShown()) continue;
    _message = QString::fromStdString(item->message);
    // Clamped to 0..1: 1.2 becomes 1.0 and -0.1 becomes 0.0. With this argument order a NaN also
    // comes out as 0.0.
    _progress = std::min(1.0, std::max(0.0, item->progress));
    _redraw();
  }
  const CompletionAction onStreamDone = _onStreamDone;  // a copy: the dialog may go away meanwhile
  try {
    co_await onStreamDone();
  } catch (const std::exception& error) {
    if (!alive.expired() && _isShown()) _fail(failureText(error));
    co_return;
  }
  if (!alive.expired() && _isShown()) DialogRoute::finishOf(this, true);
}

void FcSceneSplitProgressDialog::_fail(const QString& text) {
  _errorText = text;
  _isRunning = false;
  _redraw();
}

bool FcSceneSplitProgressDialog::_isShown() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

void FcSceneSplitProgressDialog::_redraw() {
  // An error takes the message's place, while the bar keeps the last progress reached.
  _body->setMessage(_errorText.value_or(_message));
  _body->setProgress(_progress);
  if (_body->indicator() != nullptr) _body->indicator()->setVisible(!_errorText.has_value());
  const Actions wanted = _errorText ? Actions::close : (_isRunning ? Actions::disabledCancel : Actions::none);
  // _actionsShown starts empty, so the constructor's call gets past this test and builds the first
  // buttons.
  if (_actionsShown == wanted) return;  // rebuilding on every item would churn the buttons
  _actionsShown = wanted;
  std::vector<std::unique_ptr<QWidget>> actions;
  if (_errorText) {
    actions.push_back(RunnerProgressDialog::dismissButton([this] { DialogRoute::finishOf(this, false); },
                                                          QStringLiteral("关闭")));
  } else if (_isRunning) {
    actions.push_back(RunnerProgressDialog::disabledCancelButton());
  }
  _body->setActions(std::move(actions));
}
