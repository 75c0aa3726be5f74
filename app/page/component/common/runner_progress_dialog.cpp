/*
 * Assembles a dark card from an optional progress indicator, a message and a column of button
 * rows. The constructor fills the message and the rows through the same setters that later calls
 * use, so both behave alike. Progress arrives as 0 to 1 and reaches the ring as 0 to 100, while no
 * value gives the endless ring. The button functions at the end return unparented rows, ready to
 * be passed to the constructor or setActions.
 */
#include "page/component/common/runner_progress_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_animation.h"

namespace {

constexpr int kRowButtonWidth = 200;
constexpr int kRowButtonHeight = 40;

// The caller owns the returned row until a layout takes it. An empty onClick gives a disabled
// button rather than one that ignores clicks.
std::unique_ptr<QWidget> buttonRow(const QString& label, const char* styleName, std::function<void()> onClick) {
  auto row = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* button = new QPushButton(label, row.get());
  button->setObjectName(styleName);
  button->setFixedSize(kRowButtonWidth, kRowButtonHeight);
  button->setFocusPolicy(Qt::NoFocus);
  if (onClick) {
    // With the row as context object, the connection ends when the row is destroyed.
    QObject::connect(button, &QPushButton::clicked, row.get(), std::move(onClick));
  } else {
    button->setEnabled(false);
  }
  layout->addStretch();
  layout->addWidget(button);
  layout->addStretch();
  return row;
}

}  // namespace

RunnerProgressIndicator::RunnerProgressIndicator(std::optional<double> progress, int ringSize, int animationSize,
                                                 qreal strokeWidth, QWidget* parent)
    : QWidget(parent) {
  // Must come before the ring takes rect() as its geometry, because nothing lays the ring out
  // again afterwards.
  setFixedSize(ringSize, ringSize);
  _ring = new ProgressRing(this);
  _ring->setGeometry(rect());
  _ring->setStrokeWidth(strokeWidth);
  // Created after the ring, so it is stacked above it. A ring of 120 with a figure of 80 puts the
  // figure at 20, 20.
  auto* runner = new RunnerAnimation(animationSize, this);
  runner->move((ringSize - animationSize) / 2, (ringSize - animationSize) / 2);
  setProgress(progress);
}

void RunnerProgressIndicator::setProgress(std::optional<double> progress) {
  if (!progress) {
    _ring->setValue(std::nullopt);
    return;
  }
  // Clamped before scaling: 0.42 becomes 42 and 1.3 becomes 100.
  _ring->setValue(std::min(1.0, std::max(0.0, *progress)) * 100);
}

RunnerProgressDialog::RunnerProgressDialog(RunnerProgressDialogOptions options,
                                           std::vector<std::unique_ptr<QWidget>> actions, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("runnerProgressDialog"));
  setAttribute(Qt::WA_StyledBackground);
  // The selector names this widget, so its border does not spread to the label, which is a QFrame
  // as well.
  setStyleSheet(QStringLiteral("#runnerProgressDialog { background: #272729; border: 1px solid #3B3B3B; border-radius: 8px; }"));
  setMaximumWidth(options.maxWidth);
  setFixedWidth(options.maxWidth);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 120));
  setGraphicsEffect(shadow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12 + 12, 16, 16);
  layout->setSpacing(16);
  if (options.showProgress) {
    _indicator = new RunnerProgressIndicator(options.progress, options.indicatorSize, options.animationSize,
                                             options.strokeWidth, this);
    layout->addWidget(_indicator, 0, Qt::AlignHCenter);
  }
  _message = new QLabel(this);
  _message->setAlignment(Qt::AlignCenter);
  _message->setWordWrap(true);
  layout->addWidget(_message);
  setMessage(options.message);
  _actions = new QWidget(this);
  _actionsLayout = new QVBoxLayout(_actions);
  _actionsLayout->setContentsMargins(0, 0, 0, 0);
  _actionsLayout->setSpacing(8);
  layout->addWidget(_actions);
  // Needs _actions and its layout, so it comes after both are made.
  setActions(std::move(actions));
}

void RunnerProgressDialog::setProgress(std::optional<double> progress) {
  // The indicator is built only when the options ask for progress; without one the value is
  // ignored.
  if (_indicator != nullptr) _indicator->setProgress(progress);
}

void RunnerProgressDialog::setMessage(const QString& message) {
  _message->setText(message);
  // An empty label is hidden so that the layout drops its spacing too.
  _message->setVisible(!message.isEmpty());
}

void RunnerProgressDialog::setActions(std::vector<std::unique_ptr<QWidget>> actions) {
  // Deleted later: a button's own click may have led here.
  while (_actionsLayout->count() > 0) {
    // takeAt gives up the layout item but does not delete the widget in it, so the two are
    // disposed of separately.
    const std::unique_ptr<QLayoutItem> item(_actionsLayout->takeAt(0));
    if (QWidget* old = item->widget()) {
      // Deletion waits for the event loop; hiding at once keeps the old row from showing beside
      // the new ones.
      old->hide();
      old->deleteLater();
    }
  }
  // The layout makes each row a child of _actions, which then owns it in place of the unique_ptr.
  for (std::unique_ptr<QWidget>& action : actions) _actionsLayout->addWidget(action.release());
  // release() leaves null entries behind but does not shrink the vector, so empty() still tells
  // whether rows were given.
  _actions->setVisible(!actions.empty());
}

std::unique_ptr<QWidget> RunnerProgressDialog::cancelButton(std::function<void()> onCancel) {
  return buttonRow(QStringLiteral("取消"), app_style_names::kPlainButton, std::move(onCancel));
}

std::unique_ptr<QWidget> RunnerProgressDialog::disabledCancelButton() {
  // The null callback makes buttonRow disable the button.
  return buttonRow(QStringLiteral("取消"), app_style_names::kPlainButton, nullptr);
}

std::unique_ptr<QWidget> RunnerProgressDialog::dismissButton(std::function<void()> onDismiss, const QString& label) {
  return buttonRow(label, app_style_names::kFilledButton, std::move(onDismiss));
}
