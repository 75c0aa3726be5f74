/*
 * Covers a window with a barrier widget that holds one dialog view, and delivers the closing value
 * to awaiting coroutines. The result and its completion live in an outcome shared by the route and
 * its waiters, so an answer can be read after the route is deleted. finish stores the result,
 * hides the route, schedules its deletion, emits finished and only then completes the outcome.
 * Escape and barrier clicks end in the same finish call as a button does.
 */
#include "page/component/common/dialog_route.h"

#include <QKeyEvent>
#include <QPainter>

#include "page/component/common/my_floating_dialog.h"
#include "utils/shared_completion.h"

struct DialogOutcome {
  std::shared_ptr<SharedCompletion> completion = std::make_shared<SharedCompletion>();
  DialogResult result;
};

namespace {

// Takes the shared pointer by value: the coroutine's own frame then keeps the outcome alive while
// it is suspended, even if the route is deleted meanwhile.
QCoro::Task<DialogResult> waitOutcome(std::shared_ptr<DialogOutcome> outcome) {
  co_await SharedCompletion::wait(outcome->completion);
  DialogResult result = outcome->result;  // a copy: the outcome may have other readers
  co_return result;
}

}  // namespace

DialogRoute::DialogRoute(QWidget* window, std::unique_ptr<QWidget> content, DialogOptions options)
    : QWidget(window), _options(std::move(options)), _outcome(std::make_shared<DialogOutcome>()) {
  setGeometry(window->rect());
  setFocusPolicy(Qt::StrongFocus);
  // The route is a plain child of the window and not in a layout, so it watches the window's
  // resizes to keep covering it.
  window->installEventFilter(this);
  _placement = new MyFloatingDialog(_options.draggable, this);
  _placement->setGeometry(rect());
  _placement->setChild(std::move(content));
  show();
  raise();
  QWidget* focusTarget = this->content();
  // Content that takes no focus leaves it to the route, so that Escape still reaches keyPressEvent
  // and keys do not stay with the widget underneath.
  if (focusTarget == nullptr || focusTarget->focusPolicy() == Qt::NoFocus) focusTarget = this;
  focusTarget->setFocus(Qt::PopupFocusReason);
}

// If finish was never called, the result is still none and waiters see the dialog as dismissed.
DialogRoute::~DialogRoute() {
  // A dialog that goes away with its window still answers whoever awaits it.
  _outcome->completion->complete();
}

QPointer<DialogRoute> DialogRoute::open(QWidget* context, std::unique_ptr<QWidget> content, DialogOptions options) {
  if (context == nullptr) return nullptr;
  return new DialogRoute(context->window(), std::move(content), std::move(options));
}

DialogRoute* DialogRoute::of(const QWidget* widget) {
  for (const QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
    if (auto* route = qobject_cast<DialogRoute*>(const_cast<QWidget*>(current))) return route;
  }
  return nullptr;
}

bool DialogRoute::finishOf(const QWidget* widget, DialogResult result) {
  DialogRoute* route = of(widget);
  if (route == nullptr) return false;
  route->finish(std::move(result));
  return true;
}

void DialogRoute::finish(DialogResult result) {
  if (isFinished()) return;
  _outcome->result = std::move(result);
  hide();
  // Deferred because finish is often called from an event handler of the route or of a button
  // inside it, which is still running.
  deleteLater();
  // Set before the waiters resume: they may open the next dialog right away.
  const std::shared_ptr<DialogOutcome> outcome = _outcome;
  Q_EMIT finished();
  outcome->completion->complete();
}

bool DialogRoute::isFinished() const { return _outcome->completion->isDone(); }

QWidget* DialogRoute::content() const { return _placement->child(); }

QCoro::Task<DialogResult> DialogRoute::waitFinished() { return waitOutcome(_outcome); }

void DialogRoute::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), _options.barrierColor);
}

void DialogRoute::mousePressEvent(QMouseEvent* event) {
  event->accept();  // the barrier is modal: nothing under it gets the click
  if (_options.barrierDismissible) finish();
}

void DialogRoute::keyPressEvent(QKeyEvent* event) {
  event->accept();  // keys stay inside the dialog
  if (event->key() == Qt::Key_Escape && _options.dismissWithEsc) finish();
}

bool DialogRoute::eventFilter(QObject* watched, QEvent* event) {
  // Parent sizes are applied in order: the route takes the window's rectangle, then the placement
  // takes the route's. The event is not consumed, so the window still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    _placement->setGeometry(rect());
  }
  return QWidget::eventFilter(watched, event);
}

// The awaited task holds the outcome and not the route, so the route may be deleted during the
// wait. No context and a dismissal both give none, and the caller cannot tell them apart.
QCoro::Task<DialogResult> showMyDialog(QWidget* context, std::unique_ptr<QWidget> content, DialogOptions options) {
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(content), std::move(options));
  if (route == nullptr) co_return std::nullopt;
  co_return co_await route->waitFinished();
}
