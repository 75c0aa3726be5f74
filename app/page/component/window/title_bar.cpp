/*
 * Lays out the bar's parts in one row without gaps, where the drag strip takes all spare width and
 * so pushes the trailing part and the buttons to the right end.
 */
#include "page/component/window/title_bar.h"

#include <QHBoxLayout>

#include "page/component/window/my_move_window.h"
#include "page/component/window/window_buttons.h"

TitleBar::TitleBar(WindowChrome chrome, QWidget* leading, QWidget* trailing, bool isMainWindow, QWidget* parent)
    : QWidget(parent) {
  // A QWidget subclass needs this attribute to paint its style sheet background.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("titleBar"));
  setStyleSheet(QStringLiteral("#titleBar { background: #232326; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (leading) row->addWidget(leading);
  // `chrome` is copied here because the buttons below take it by move.
  _moveArea = new MyMoveWindow(chrome, true, this);
  row->addWidget(_moveArea, 1);
  if (trailing) row->addWidget(trailing);
  _buttons = new WindowButtons(std::move(chrome), {.isDialog = !isMainWindow, .canMaximize = true, .onClose = {}}, this);
  row->addWidget(_buttons);
}
