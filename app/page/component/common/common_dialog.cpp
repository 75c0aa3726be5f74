/*
 * Builds a dialog box as a framed column: an optional header strip, then the child widget, with an
 * optional close button laid over the corner outside the layout. The header's close button comes
 * from MyTitleBar, which is handed onClose, while the corner button goes through _close.
 * showCommonDialog passes the finished box on to showMyDialog, which shows it and yields the
 * result.
 */
#include "page/component/common/common_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/my_title_bar.h"

namespace {

constexpr int kDialogCornerRadius = 8;
constexpr int kHeaderHeight = 40;
constexpr int kCornerButtonSize = 40;

QString colourText(const QColor& colour) { return colour.name(QColor::HexArgb); }

QToolButton* closeButton(QWidget* parent, QSize size, int glyphPixelSize) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("✕"));
  button->setFixedSize(size);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAccessibleName(QStringLiteral("关闭"));
  button->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,128); font-size: %1px; border: none; }"
                                       "QToolButton:hover { color: #FFFFFF; }")
                            .arg(glyphPixelSize));
  return button;
}

}  // namespace

CommonDialog::CommonDialog(CommonDialogOptions options, std::unique_ptr<QWidget> child, QWidget* parent)
    : QFrame(parent), _options(std::move(options)) {
  setObjectName(QStringLiteral("commonDialog"));
  setAttribute(Qt::WA_StyledBackground);
  // The selector names this object so that the background and border stay on the frame and do not
  // spread to the widgets inside it.
  setStyleSheet(QStringLiteral("#commonDialog { background: %1; border-radius: %2px; border: %3; }")
                    .arg(colourText(_options.backgroundColor))
                    .arg(kDialogCornerRadius)
                    .arg(_options.showBorder ? QStringLiteral("1px solid #3B3B3B") : QStringLiteral("none")));
  setMaximumSize(_options.width, _options.height);
  // The maximum is already this height, so with expand the box is exactly that tall; without it
  // the height is only a cap.
  if (_options.expand) setMinimumHeight(_options.height);
  setFocusPolicy(Qt::StrongFocus);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (_options.showHeader) {
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("commonDialogHeader"));
    _header->setAttribute(Qt::WA_StyledBackground);
    _header->setFixedHeight(kHeaderHeight);
    // One arg call fills both uses of %2, so the two upper corners share the radius of the box and
    // the strip does not stick out of its rounding.
    _header->setStyleSheet(QStringLiteral("#commonDialogHeader { background: %1; border-top-left-radius: %2px; "
                                          "border-top-right-radius: %2px; }")
                               .arg(colourText(_options.headerColor))
                               .arg(kDialogCornerRadius));
    auto* title = new QLabel(_options.title, _header);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600; background: transparent;")
                             .arg(colourText(_options.titleColor)));
    // The title lies centred over the whole strip; the title bar's close button sits at its right end.
    auto* headerLayout = new QGridLayout(_header);
    headerLayout->setContentsMargins(0, 0, 4, 0);
    headerLayout->addWidget(title, 0, 0);
    MyTitleBar* titleBar = MyTitleBar::forDialog(_options.onClose, _header);
    headerLayout->addWidget(titleBar, 0, 0, Qt::AlignVCenter);
    _headerClose = titleBar->closeButton();
    column->addWidget(_header);
  }
  _child = child.release();
  // Adding the child to the layout makes this frame its parent, which then deletes it. A null
  // child leaves the column without content.
  if (_child != nullptr) column->addWidget(_child, _options.expand ? 1 : 0);
  if (!_options.expand) column->addStretch(0);
  if (_options.showClose) {
    _cornerClose = closeButton(this, QSize(kCornerButtonSize, kCornerButtonSize), 11);
    connect(_cornerClose, &QToolButton::clicked, this, &CommonDialog::_close);
    _cornerClose->raise();
  }
}

void CommonDialog::_close() {
  // A callback replaces the closing: when one is set, the dialog stays open unless the callback
  // itself closes it.
  if (_options.onClose) {
    _options.onClose();
    return;
  }
  DialogRoute::finishOf(this);
}

void CommonDialog::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (_cornerClose != nullptr) {
    // No layout places this button, so each resize has to move it back: in a box 480 wide its left
    // edge goes to 440.
    _cornerClose->move(width() - kCornerButtonSize, 0);
    _cornerClose->raise();
  }
}

QCoro::Task<DialogResult> showCommonDialog(QWidget* context, std::unique_ptr<CommonDialog> dialog,
                                           DialogOptions options) {
  // Read here because the next line gives the dialog away. It overwrites whatever draggable value
  // the caller put into the options.
  options.draggable = dialog->options().draggable;
  co_return co_await showMyDialog(context, std::move(dialog), std::move(options));
}
