/*
 * Shows a list of presets as rows that are rebuilt from scratch on each setInputs. The panel keeps
 * the inputs and a table of id and row widget; each row holds its own copy of its preset and of
 * the two callbacks. A mouse release inside a row calls one of these, and whoever owns the panel
 * answers by passing new inputs, possibly while that row is still handling its event. Whether a
 * row is green is worked out from the inputs by prPresetRowActive, both when rows are built and in
 * rowIsActive.
 */
#include "portrait_retouch/page/presets/pr_preview_preset_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/black_line.h"

namespace {

constexpr QRgb kActiveGreen = 0xFF00E64B;

// One preset: its name cut with an ellipsis, green on a faint ground while active.
class PrPresetRow final : public QWidget {
 public:
  PrPresetRow(PrPreset preset, bool active, std::function<void(const PrPreset&)> onApply,
              std::function<void(QPoint, const PrPreset&)> onContextMenu, QWidget* parent)
      : QWidget(parent), _preset(std::move(preset)), _active(active), _onApply(std::move(onApply)),
        _onContextMenu(std::move(onContextMenu)) {
    setFixedHeight(PrPreviewPresetPanel::kRowHeight);
    // Makes Qt repaint the row when the pointer enters or leaves, which keeps the underMouse()
    // ground in paintEvent up to date.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_preset.name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (_active) {
      painter.fillRect(rect(), QColor(255, 255, 255, 13));
    } else if (underMouse()) {
      painter.fillRect(rect(), QColor(255, 255, 255, 15));
    }
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(_active ? QColor::fromRgba(kActiveGreen) : QColor(255, 255, 255, 153));
    // 16 px stay free on each side, so a row 200 wide has 168 px for the name before it is cut.
    const QRect text = rect().adjusted(16, 0, -16, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, painter.fontMetrics().elidedText(_preset.name, Qt::ElideRight, text.width()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acting on release lets the user back out of a click by dragging off the row before letting
    // go.
    if (!rect().contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) _onApply(_preset);
    if (event->button() == Qt::RightButton) _onContextMenu(event->globalPosition().toPoint(), _preset);
  }

 private:
  PrPreset _preset;
  bool _active;
  std::function<void(const PrPreset&)> _onApply;
  std::function<void(QPoint, const PrPreset&)> _onContextMenu;
};

}  // namespace

bool prPresetRowActive(const PrPreset& preset, const PrPresetPanelInputs& inputs) {
  // The order of the tests matters: the values are dereferenced after the check that they exist,
  // and the preset's state is read for the applied preset alone. With preset 7 applied and one
  // value changed since, the id still matches but sameValues fails, so the row is not green.
  return inputs.appliedPresetId == preset.id && inputs.currentParams &&
         inputs.currentParams->sameValues(PrRetouchParams::fromState(*preset.state));
}

PrPreviewPresetPanel::PrPreviewPresetPanel(std::function<void(const PrPreset&)> onApply,
                                           std::function<void(QPoint, const PrPreset&)> onContextMenu, QWidget* parent)
    : QWidget(parent), _onApply(std::move(onApply)), _onContextMenu(std::move(onContextMenu)) {
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("PrPreviewPresetPanel { background: #232325; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("我的预设"), this);
  header->setFixedHeight(45);
  header->setContentsMargins(16, 0, 0, 0);
  header->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 600;"));
  column->addWidget(header);
  column->addWidget(blackLine(Qt::Horizontal));
  _empty = new QLabel(QStringLiteral("暂无预设"), this);
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  column->addWidget(_empty, 1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  _list = new QWidget(scroll);
  _rows = new QVBoxLayout(_list);
  _rows->setContentsMargins(0, 0, 0, 0);
  _rows->setSpacing(0);
  // The stretch stays the last item and pushes the rows to the top when they do not fill the
  // height.
  _rows->addStretch(1);
  scroll->setWidget(_list);
  column->addWidget(scroll, 1);
  // From here on _list is the scroll area and not its content, so that setInputs hides the whole
  // area; _rows still lays out the content widget.
  _list = scroll;
  // Brings the panel into its empty state, with the label shown and the list hidden.
  setInputs({});
}

void PrPreviewPresetPanel::setInputs(PrPresetPanelInputs inputs) {
  _inputs = std::move(inputs);
  for (auto& [id, row] : _rowWidgets) {
    // Later: the click that led here may still be inside the row.
    _rows->removeWidget(row);
    // Until the event loop deletes it, the old row is still a child of the list and would be
    // painted among the new ones.
    row->hide();
    row->deleteLater();
  }
  // Cleared at once, so rowOf cannot return a row that is waiting for deletion.
  _rowWidgets.clear();
  for (const PrPreset& preset : _inputs.presets) {
    // The row starts without a parent; insertWidget gives it to the widget that _rows lays out.
    // _inputs has to be set by now, as it decides which row is active.
    auto* row = new PrPresetRow(preset, prPresetRowActive(preset, _inputs), _onApply, _onContextMenu, nullptr);
    // Inserts before the stretch: with the stretch alone count() is 1 and the first row goes to 0,
    // the next to 1, which keeps the order of the presets.
    _rows->insertWidget(_rows->count() - 1, row);
    _rowWidgets.emplace_back(preset.id, row);
  }
  // The label and the scroll area have the same stretch factor, so exactly one is shown and takes
  // the space below the header.
  _empty->setVisible(_inputs.presets.empty());
  _list->setVisible(!_inputs.presets.empty());
}

QWidget* PrPreviewPresetPanel::rowOf(std::int64_t presetId) const {
  for (const auto& [id, row] : _rowWidgets)
    if (id == presetId) return row;
  return nullptr;
}

bool PrPreviewPresetPanel::rowIsActive(std::int64_t presetId) const {
  for (const PrPreset& preset : _inputs.presets)
    if (preset.id == presetId) return prPresetRowActive(preset, _inputs);
  return false;
}
