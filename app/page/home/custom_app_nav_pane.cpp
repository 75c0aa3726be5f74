/*
 * Lays the rail beside a pane host and keeps both in step with the controller's pane index. A
 * click on a pane button only tells the controller; its changed signal then runs refresh, which
 * marks the matching button and swaps the pane if the index moved. The button list and the list of
 * their pane indexes are filled together while the rail is built and read by the same position, so
 * they must keep the same length and order.
 */
#include "page/home/custom_app_nav_pane.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "controller/app_controller.h"
#include "page/home/home_panes.h"
#include "page/home/home_theme.h"
#include "page/home/rail_button.h"
#include "page/home/rail_scroll_area.h"

namespace {
// A 1-pixel line fading in from transparent through the divider colour and out again.
class RailDivider : public QWidget {
 public:
  explicit RailDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient line(0, 0, width(), 0);
    // Only the alpha varies along the line: on a 200-pixel rail it is 0 at the left edge, 21 at
    // pixel 100 and 0 again at the right edge.
    QColor clear = home_theme::kDivider;
    clear.setAlpha(0);
    line.setColorAt(0, clear);
    line.setColorAt(0.5, home_theme::kDivider);
    line.setColorAt(1, clear);
    painter.fillRect(rect(), line);
  }
};

// The page background, the application palette's window colour.
class EmptyPane : public QWidget {
 public:
  explicit EmptyPane(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
};
}  // namespace

CustomAppNavPane::CustomAppNavPane(AppController& controller, AppTelemetry& telemetry, HomeToolHooks tools,
                                   HomePaneFactory panes, QWidget* parent)
    : QWidget(parent), _controller(&controller), _telemetry(telemetry), _tools(std::move(tools)), _panes(std::move(panes)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _rail = new RailScrollArea(this);
  _rail->setFixedWidth(kRailWidth);
  _rail->setFrameShape(QFrame::NoFrame);
  _rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _rail->setWidgetResizable(true);
  // The rail lies on the frame's own dark background; on a short window it scrolls, with a thin dark bar.
  _rail->setStyleSheet(QStringLiteral(
      "QScrollArea { background: transparent; }"
      "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(255,255,255,40); border-radius: 2px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  _rail->viewport()->setAutoFillBackground(false);
  QWidget* column = buildRail();
  _rail->setWidget(column);
  // QScrollArea::setWidget turns the widget's background filling on, so this has to come after it,
  // or the column would cover the frame's dark background.
  column->setAutoFillBackground(false);
  std::vector<QWidget*> entries;
  // The column's last layout item is a stretch, which has no widget and is skipped here. Dividers
  // do count as entries, unlike in the button list.
  for (int i = 0; i < column->layout()->count(); ++i) {
    if (QWidget* entry = column->layout()->itemAt(i)->widget()) entries.push_back(entry);
  }
  _rail->setEntries(std::move(entries), std::vector<QWidget*>(_buttons.begin(), _buttons.end()), kRailPadding);
  row->addWidget(_rail);
  _paneHost = new QWidget(this);
  auto* paneLayout = new QVBoxLayout(_paneHost);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_paneHost, 1);
  // The signal reports later changes only, so the direct refresh below shows the first pane. It
  // comes last because showPane needs the host and its layout.
  connect(&controller, &AppController::changed, this, &CustomAppNavPane::refresh);
  refresh();
}

QWidget* CustomAppNavPane::buildRail() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, kRailPadding, 0, kRailPadding);
  layout->setSpacing(6);
  for (const RailEntry& entry : homeRailEntries()) {
    if (entry.kind == RailEntryKind::Divider) {
      layout->addWidget(new RailDivider(column));
      continue;
    }
    auto* button = new RailButton(
        {QString::fromUtf16(entry.label), entry.iconUnselected, entry.iconSelected, RailSymbol::Apps, entry.hotBadge},
        column);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    _buttons.push_back(button);
    // Refresh compares this value with the controller's index, so -1 keeps the tool buttons
    // unselected as long as that index is not negative.
    _buttonPanes.push_back(entry.kind == RailEntryKind::Pane ? entry.paneIndex : -1);
    if (entry.kind == RailEntryKind::Pane) {
      connect(button, &QAbstractButton::clicked, this, [this, index = entry.paneIndex] {
        if (_controller) _controller->changePaneIndex(index);
      });
    } else {
      connect(button, &QAbstractButton::clicked, this,
              [this, tool = entry.tool] { openHomeTool(tool, _telemetry, _tools); });
    }
  }
  layout->addStretch(1);
  return column;
}

// Button positions and pane indexes differ, hence the search: pane 7 is at position 6, and pane 6
// is the last button, at position 10.
RailButton* CustomAppNavPane::paneButton(int paneIndex) const {
  for (size_t i = 0; i < _buttons.size(); ++i)
    if (_buttonPanes[i] == paneIndex) return _buttons[i];
  return nullptr;
}

void CustomAppNavPane::refresh() {
  if (!_controller) return;
  const int index = _controller->paneIndex();
  // Every button is set, not just the new one, so the previously selected button is cleared in the
  // same pass.
  for (size_t i = 0; i < _buttons.size(); ++i) _buttons[i]->setSelected(_buttonPanes[i] == index);
  // The changed signal may come without a new index; the pane shown then stays, with whatever
  // state it holds. The initial -1 makes the first call build pane 0.
  if (index != _shownIndex) showPane(index);
}

void CustomAppNavPane::showPane(int index) {
  _shownIndex = index;
  if (_pane) {
    _paneHost->layout()->removeWidget(_pane);
    _pane->hide();
    // Deletion waits for the event loop because the switch may have been started from inside the
    // old pane, whose code would still be running.
    _pane->deleteLater();
  }
  std::unique_ptr<QWidget> built = _panes ? _panes(index) : nullptr;
  // The raw pointer has no owner until setParent on the next line hands the pane to the host.
  _pane = built ? built.release() : new EmptyPane(nullptr);
  _pane->setParent(_paneHost);
  _paneHost->layout()->addWidget(_pane);
  // Changing a widget's parent hides it, so it has to be shown again.
  _pane->show();
}
