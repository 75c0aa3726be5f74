/*
 * Builds a vertical strip of tool buttons and keeps it in step with the inputs it is given. Each
 * setInputs call goes through _rebuild, which recreates the widgets only when the AI offer changes
 * and otherwise just updates the selection. A click is passed to onSelect and changes nothing
 * here; the highlight moves once new inputs name another tool.
 */
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "optimal_group_photo/tools/ogp_retouch_tool_button.h"

namespace {
constexpr int kStripWidth = 48;
}  // namespace

OgpRetouchToolPanel::OgpRetouchToolPanel(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kStripWidth);
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(4, 8, 4, 8);
  _column->setSpacing(4);
  _column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // Builds the strip from the default inputs, so buttons exist before the first setInputs call.
  _rebuild();
}

void OgpRetouchToolPanel::setInputs(OgpRetouchToolPanelInputs inputs) {
  _in = std::move(inputs);
  _rebuild();
}

OgpRetouchToolButton* OgpRetouchToolPanel::buttonFor(OgpRetouchTool tool) const {
  for (const auto& [own, button] : _buttons) {
    if (own == tool) return button;
  }
  // Reached for a tool the strip does not hold, such as AI repaint while it is not offered.
  return nullptr;
}

int OgpRetouchToolPanel::dividerCount() const { return static_cast<int>(_dividers.size()); }

void OgpRetouchToolPanel::_rebuild() {
  // Rebuilding invalidates button pointers obtained earlier from buttons() or buttonFor().
  if (!_built || _builtWithAi != _in.aiInpaintOffered) {
    // Deleting a widget also takes it out of the layout and drops its connections, so only the two
    // lists need clearing.
    for (const auto& [tool, button] : _buttons) delete button;
    for (QWidget* divider : _dividers) delete divider;
    _buttons.clear();
    _dividers.clear();
    _addButton(OgpRetouchTool::select, IconNames::renlianguanli, QStringLiteral("换脸"));
    _addDivider();
    _addButton(OgpRetouchTool::cloneStamp, IconNames::tuzhangshenpi, QStringLiteral("仿制图章"));
    _addButton(OgpRetouchTool::eraser, IconNames::xiangpica, QStringLiteral("橡皮擦"));
    _addButton(OgpRetouchTool::blur, IconNames::mohu, QStringLiteral("模糊"));
    if (_in.aiInpaintOffered) {
      _addDivider();
      _addButton(OgpRetouchTool::aiInpaint, std::nullopt, QStringLiteral("AI重绘"));
    }
    _built = true;
    _builtWithAi = _in.aiInpaintOffered;
  }
  // Runs on every call, also when the buttons were kept, since the active tool may have changed
  // alone.
  for (const auto& [tool, button] : _buttons) button->setSelected(tool == _in.tool);
}

void OgpRetouchToolPanel::_addButton(OgpRetouchTool tool, std::optional<IconNames> icon, const QString& tooltip) {
  auto* button = new OgpRetouchToolButton(icon, tooltip, this);
  connect(button, &QAbstractButton::clicked, this, [this, tool] {
    // The callback is read at click time, so a button that outlives several setInputs calls uses
    // the latest one.
    if (_in.onSelect) _in.onSelect(tool);
  });
  _column->addWidget(button, 0, Qt::AlignHCenter);
  _buttons.emplace_back(tool, button);
}

void OgpRetouchToolPanel::_addDivider() {
  auto* divider = new QWidget(this);
  divider->setFixedSize(OgpRetouchToolButton::kSide - 12, 1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: #000000;"));
  _column->addWidget(divider, 0, Qt::AlignHCenter);
  _dividers.push_back(divider);
}

void OgpRetouchToolPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x1E, 0x1E, 0x1E));
}
