/*
 * Builds a row of window buttons pushed to the right by a stretch, in two modes chosen by the
 * constructor. In window mode the buttons act on the top-level window, and presses on the empty
 * part of the bar start a window move. In dialog mode the bar has only a close button and leaves
 * other mouse presses to the default handling.
 */
#include "page/component/common/my_title_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

#include "page/component/common/dialog_route.h"

namespace {

QToolButton* windowButton(const QString& glyph, const QString& name, QSize size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(glyph);
  button->setAccessibleName(name);
  button->setFixedSize(size);
  // Clicking a window button must not take the keyboard focus from the widget being used.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,128); border: none; font-size: 12px; }"
                                       "QToolButton:hover { color: #FFFFFF; background: rgba(255,255,255,20); }"));
  return button;
}

}  // namespace

MyTitleBar::MyTitleBar(TitleBarButtons buttons, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kDragStripHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);  // the drag strip
  const QSize size(46, kDragStripHeight);
  // Buttons not asked for stay null, so their accessors can return null; mouseDoubleClickEvent
  // relies on this for _maximise.
  if (buttons.minimise) {
    _minimise = windowButton(QStringLiteral("—"), QStringLiteral("最小化"), size, this);
    // window() is looked up at the click, so the bar acts on the top-level window that holds it at
    // that moment.
    connect(_minimise, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    layout->addWidget(_minimise);
  }
  if (buttons.maximise) {
    _maximise = windowButton(QStringLiteral("▢"), QStringLiteral("最大化"), size, this);
    connect(_maximise, &QToolButton::clicked, this, &MyTitleBar::_toggleMaximised);
    layout->addWidget(_maximise);
  }
  if (buttons.close) {
    _close = windowButton(QStringLiteral("✕"), QStringLiteral("关闭"), size, this);
    connect(_close, &QToolButton::clicked, this, [this] { window()->close(); });
    layout->addWidget(_close);
  }
}

MyTitleBar::MyTitleBar(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _dialogMode(true), _onClose(std::move(onClose)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  _close = windowButton(QStringLiteral("✕"), QStringLiteral("关闭"), QSize(32, 30), this);
  connect(_close, &QToolButton::clicked, this, [this] {
    if (_onClose) {
      _onClose();
    } else {
      DialogRoute::finishOf(this);
    }
  });
  layout->addWidget(_close);
}

MyTitleBar* MyTitleBar::forDialog(std::function<void()> onClose, QWidget* parent) {
  // The parent, when given, owns the bar; without one the caller does.
  return new MyTitleBar(std::move(onClose), parent);
}

void MyTitleBar::_toggleMaximised() {
  QWidget* frame = window();
  if (frame->isMaximized()) {
    frame->showNormal();
  } else {
    frame->showMaximized();
  }
}

// A press on the strip hands the move to the window system (nothing happens where it cannot move windows).
void MyTitleBar::mousePressEvent(QMouseEvent* event) {
  // QWidget's default handler ignores the press, so it goes on to the parent widget, which can use
  // it, for example to drag the dialog.
  if (_dialogMode || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // windowHandle() is null until the native window has been created.
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void MyTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // The default handler treats a double click as another press, so in a window without a maximise
  // button a left double click reaches mousePressEvent and starts a move.
  if (_dialogMode || _maximise == nullptr) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  event->accept();
  _toggleMaximised();
}
