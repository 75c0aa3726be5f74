/*
 * Builds a fixed-width panel with two segmented choices and one switch, showing the options its
 * provider returns and sending clicks to the given actions. The rows hold no state to update: a
 * rebuild reads the options again and replaces all of them. A click only calls its action, so the
 * new choice shows in the segments after the next rebuild.
 */
#include "page/component/common/pick_list_display_flyout_body.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "page/component/common/pick_list_flyout_parts.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/list_display_glyphs.h"

namespace {

// Runs `setter` with `value`, when the controller gave one.
std::function<void()> calling(const std::function<void(int)>& setter, int value) {
  // The setter is captured by value, so the click handler does not depend on the lifetime of the
  // reference passed in.
  return [setter, value] {
    if (setter) setter(value);
  };
}

// The glyph, 6 pixels, "照片信息" over the free width, and the switch.
QWidget* photoInfoRow(bool on, const std::function<void(int)>& setter) {
  auto* rowWidget = new QWidget;
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* glyph = new QLabel;
  // The pixmap is sized in device pixels and drawn in logical ones: at a ratio of 2 it holds 26 x
  // 26 pixels while the glyph is still painted into a 13 x 13 rectangle.
  QPixmap pixmap(13 * glyph->devicePixelRatioF(), 13 * glyph->devicePixelRatioF());
  pixmap.setDevicePixelRatio(glyph->devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixmap is handed to the label.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    list_display_glyphs::photoInfo()(painter, QRectF(0, 0, 13, 13), QColor(255, 255, 255, 199));
  }
  glyph->setPixmap(pixmap);
  row->addWidget(glyph);
  row->addSpacing(6);
  auto* text = new QLabel(QStringLiteral("照片信息"));
  QFont font = text->font();
  font.setPointSizeF(11);
  text->setFont(font);
  text->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 199);"));
  row->addWidget(text, 1);
  auto* toggle = new ToggleSwitch;
  toggle->setChecked(on);
  // Listens to clicked rather than toggled, because clicked is not emitted by setChecked. Setting
  // the initial state therefore never calls the setter.
  QObject::connect(toggle, &QAbstractButton::clicked, toggle, [setter](bool checked) {
    if (setter) setter(checked ? 1 : 0);
  });
  row->addWidget(toggle);
  return rowWidget;
}

}  // namespace

PickListDisplayFlyoutBody::PickListDisplayFlyoutBody(std::function<PickListDisplayOptions()> options,
                                                     PickListDisplayActions actions, QWidget* parent)
    : QFrame(parent), _options(std::move(options)), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("pickListDisplayFlyout"));
  setStyleSheet(QStringLiteral("QFrame#pickListDisplayFlyout { background: #2B2B2E; "
                               "border: 1px solid rgba(255, 255, 255, 20); border-radius: 8px; }"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 15, 15, 15);
  rebuild();
}

void PickListDisplayFlyoutBody::rebuild() {
  // Without a provider the rows show the default options. The constructor also comes through here,
  // when there are no old rows to retire yet.
  QWidget* fresh = _buildRows(_options ? _options() : PickListDisplayOptions{});
  if (_rows != nullptr) {
    // The old rows may be running the click that asked for this rebuild.
    _rows->hide();
    // Deletion waits for the event loop, and hiding the rows first keeps them from taking up room
    // in the layout until then.
    _rows->deleteLater();
  }
  _rows = fresh;
  layout()->addWidget(_rows);
  _rows->show();
}

QWidget* PickListDisplayFlyoutBody::_buildRows(const PickListDisplayOptions& options) {
  using namespace list_display_glyphs;
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(pickListFlyoutRow(
      pickListSegmentBar({pickListSegBtn(masonry(), QStringLiteral("瀑布流"), calling(_actions.setPickListLayout, 0),
                                         options.listLayout == 0),
                          pickListSegBtn(squareGrid(), QStringLiteral("方格"), calling(_actions.setPickListLayout, 1),
                                         options.listLayout == 1)}),
      QStringLiteral("布局")));
  // The values run against the button order here: the first button sends 1 and the second 0,
  // unlike the layout row above. Each button compares with the same number it sends, so the two
  // must change together; an option outside 0 and 1 highlights neither.
  column->addWidget(pickListFlyoutRow(
      pickListSegmentBar({pickListSegBtn(wholePhoto(), QStringLiteral("完整"), calling(_actions.setPickThumbFit, 1),
                                         options.thumbFit == 1),
                          pickListSegBtn(fillCell(), QStringLiteral("铺满"), calling(_actions.setPickThumbFit, 0),
                                         options.thumbFit == 0)}),
      QStringLiteral("缩略图")));
  // Any positive number reads as on, while the switch itself sends only 1 or 0.
  column->addWidget(photoInfoRow(options.showPhotoInfo > 0, _actions.setPickShowPhotoInfo));
  return rows;
}
