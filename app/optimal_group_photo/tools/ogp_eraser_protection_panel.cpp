/*
 * Creates its widgets once in the constructor, then lets setInputs push each new state into them:
 * selected toggle, hint text, region count and list. Clicks on a toggle or a delete button change
 * nothing stored here; they call back to the host, and the panel follows when the host sends new
 * inputs. The list rows are made anew on every setInputs, so their numbers follow the order of the
 * regions, starting at 1.
 */
#include "optimal_group_photo/tools/ogp_eraser_protection_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "optimal_group_photo/tools/ogp_panel_parts.h"
#include "optimal_group_photo/tools/ogp_protection_style.h"
#include "optimal_group_photo/tools/ogp_region_list_tile.h"
#include "optimal_group_photo/tools/ogp_shape_toggle_button.h"

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6); font-size: 11px;"));
  return label;
}

}  // namespace

// A chosen shape wins over existing regions: with both true, the text is the one about dragging.
QString ogpProtectionHint(bool shapeChosen, bool hasRegions) {
  if (shapeChosen) return QStringLiteral("拖动标记保护区域，右键取消");
  if (hasRegions) return QStringLiteral("涂抹时保护区内无效");
  return QStringLiteral("选择形状后拖动添加保护区域");
}

OgpEraserProtectionPanel::OgpEraserProtectionPanel(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(6);
  auto* marker = new QWidget(this);
  marker->setFixedSize(3, 12);
  marker->setAttribute(Qt::WA_StyledBackground);
  marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(ogpProtectionColour().name()));
  auto* title = new QLabel(QStringLiteral("保护区域"), this);
  title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 13px; font-weight: 600;"));
  titleRow->addWidget(marker);
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  column->addLayout(titleRow);
  column->addWidget(ogpPanelDivider(this, 0.1));
  column->addWidget(caption(QStringLiteral("添加形状"), this));
  auto* shapes = new QHBoxLayout();
  shapes->setSpacing(8);
  _rectButton = new OgpShapeToggleButton(OgpEraserProtectionShape::rect, QStringLiteral("矩形保护"), this);
  _ellipseButton = new OgpShapeToggleButton(OgpEraserProtectionShape::ellipse, QStringLiteral("椭圆保护"), this);
  for (OgpShapeToggleButton* button : {_rectButton, _ellipseButton}) {
    // The shape is captured by value, so one handler body serves both buttons.
    connect(button, &QAbstractButton::clicked, this, [this, shape = button->shape()] { _toggleShape(shape); });
    shapes->addWidget(button);
  }
  shapes->addStretch(1);
  column->addLayout(shapes);
  _hint = new QLabel(this);
  _hint->setWordWrap(true);
  _hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.55); font-size: 11px;"));
  column->addWidget(_hint);
  _listDivider = ogpPanelDivider(this, 0.1);
  column->addWidget(_listDivider);
  _count = caption(QString(), this);
  column->addWidget(_count);
  _list = new QScrollArea(this);
  _list->setFrameShape(QFrame::NoFrame);
  _list->setWidgetResizable(true);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* body = new QWidget();
  _listColumn = new QVBoxLayout(body);
  _listColumn->setContentsMargins(0, 0, 0, 0);
  _listColumn->setSpacing(2);
  // The stretch must stay the last item of this column: _rebuildList inserts the tiles just before
  // it, which keeps them packed at the top.
  _listColumn->addStretch(1);
  _list->setWidget(body);
  column->addWidget(_list);
  // Comes last because setInputs uses the widgets without null checks. The empty inputs hide the
  // divider, the count and the list.
  setInputs({});
}

void OgpEraserProtectionPanel::setInputs(OgpEraserProtectionPanelInputs inputs) {
  _in = std::move(inputs);
  // An empty optional equals neither shape, so both toggles are off when nothing is chosen.
  _rectButton->setSelected(_in.shape == OgpEraserProtectionShape::rect);
  _ellipseButton->setSelected(_in.shape == OgpEraserProtectionShape::ellipse);
  const bool hasRegions = !_in.regions.empty();
  _hint->setText(ogpProtectionHint(_in.shape.has_value(), hasRegions));
  _listDivider->setVisible(hasRegions);
  _count->setVisible(hasRegions);
  _list->setVisible(hasRegions);
  _count->setText(QStringLiteral("已添加 %1").arg(_in.regions.size()));
  _rebuildList();
  // Must follow _rebuildList, which sets the list's height. The overlay only moves the panel, so
  // the panel has to take its new size itself.
  adjustSize();
}

void OgpEraserProtectionPanel::_toggleShape(OgpEraserProtectionShape shape) {
  // A copy is called, since the host may answer with setInputs, which would replace the stored
  // function while it runs.
  const auto report = _in.onShape;
  if (!report) return;
  // With the rectangle chosen, a click on it reports nullopt and a click on the ellipse reports
  // the ellipse.
  report(_in.shape == shape ? std::nullopt : std::optional(shape));
}

void OgpEraserProtectionPanel::_rebuildList() {
  // A tile may be the one whose delete button is being handled: it goes once the click is over.
  for (OgpRegionListTile* tile : _tiles) {
    // Hidden at once, because the tile stays in the layout until it is really deleted, and a
    // layout gives hidden widgets no space.
    tile->hide();
    tile->deleteLater();
  }
  _tiles.clear();
  int number = 1;
  for (const OgpEraserProtectionRegion& region : _in.regions) {
    // The id is copied, as region refers into _in.regions, which the next setInputs replaces.
    auto* tile = new OgpRegionListTile(region, number++, [this, id = region.id] {
      if (const auto remove = _in.onRemove) remove(id);
    });
    _listColumn->insertWidget(_listColumn->count() - 1, tile);
    _tiles.push_back(tile);
  }
  const int rows = static_cast<int>(_tiles.size());
  // Tile heights plus the column's 2 pixel gaps. With tiles 40 high, three want 3 * 40 + 2 * 2 =
  // 124 and fit; four want 166 and scroll within 132. The test for zero rows keeps front() off an
  // empty vector.
  const int wanted = rows == 0 ? 0 : rows * _tiles.front()->sizeHint().height() + (rows - 1) * 2;
  _list->setFixedHeight(std::min(wanted, kListMaxHeight));
}

void OgpEraserProtectionPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
  painter.setBrush(QColor(0x14, 0x14, 0x16, 235));
  // The half pixel inset puts the 1 pixel pen wholly inside the widget, so the outline is not cut
  // at the edges.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
