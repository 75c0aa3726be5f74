/*
 * Shows the progress of a long image export as a step text, a bar and a percentage. The
 * constructor builds the widgets and connects the controller's changed signal to refresh, which
 * copies the current state into them; nothing here starts or stops the export.
 */
#include "jigsaw/page/jigsaw_long_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "jigsaw/controller/jigsaw_tool_controller.h"

JigsawLongProgressDialog::JigsawLongProgressDialog(JigsawToolController& controller, QWidget* parent)
    : QFrame(parent), _controller(controller) {
  setObjectName(QStringLiteral("jigsawLongProgress"));
  // The object name limits the background and rounding to this frame; a bare rule would also reach
  // the labels inside.
  setStyleSheet(QStringLiteral("#jigsawLongProgress { background: #272729; border-radius: 8px; }"));
  // The extra 48 are the two side margins of 24, so the content keeps the full kWidth.
  setFixedWidth(kWidth + 48);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("正在导出长图"), this);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
  column->addWidget(title);
  _step = new QLabel(this);
  _step->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
  column->addWidget(_step);
  auto* row = new QHBoxLayout;
  row->setSpacing(20);
  _bar = new QProgressBar(this);
  _bar->setRange(0, 100);
  _bar->setTextVisible(false);
  _bar->setFixedHeight(5);
  _bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,26); border: none; border-radius: 2px; }"
                                     "QProgressBar::chunk { background: #00E64B; border-radius: 2px; }"));
  _percent = new QLabel(this);
  _percent->setStyleSheet(QStringLiteral("color: #BEBEBE; font-size: 12px;"));
  // The stretch gives the bar the width the percentage leaves over.
  row->addWidget(_bar, 1);
  row->addWidget(_percent);
  column->addLayout(row);
  connect(&controller, &JigsawToolController::changed, this, &JigsawLongProgressDialog::refresh);
  // Fills the labels at once, before the first signal arrives.
  refresh();
}

QString JigsawLongProgressDialog::stepText() const { return _step->text(); }
QString JigsawLongProgressDialog::percentText() const { return _percent->text(); }

void JigsawLongProgressDialog::refresh() {
  const JigsawToolState& state = _controller.state();
  _step->setText(state.exportProgressText.isEmpty() ? QStringLiteral("准备中...") : state.exportProgressText);
  // Limited to the bar's range before rounding, since QProgressBar ignores values outside it: 45.6
  // shows as 46, and -3 as 0.
  _bar->setValue(int(std::lround(std::min(100.0, std::max(0.0, state.exportProgress)))));
  _percent->setText(QStringLiteral("%1%").arg(std::lround(state.exportProgress)));
}
