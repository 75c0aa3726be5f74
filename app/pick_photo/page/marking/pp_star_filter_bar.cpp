/*
 * Builds the filter row from a snapshot of the filter and reports each choice through callbacks,
 * keeping no filter value itself. `rebuild` asks the view callback for the values and replaces the
 * whole row, so a choice reaches the stars, flags and count only when the view gives new values
 * and `rebuild` runs again. Empty callbacks are allowed: without a view the defaults are shown,
 * and without an action a choice does nothing.
 */
#include "pick_photo/page/marking/pp_star_filter_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <array>

#include "page/component/common/my_drop_down_button.h"
#include "pick_photo/page/marking/pp_chevron_face.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"

namespace {

// The position is the mode's number, both in the view's `compareMode` and in what a choice
// reports, so the order must stay.
const std::array<QString, 3> kCompareModes{QStringLiteral("大于等于"), QStringLiteral("小于等于"), QStringLiteral("等于")};

QFont pointFont(QFont font, double points) {
  font.setPointSizeF(points);
  return font;
}

QPixmap clearGlyph(qreal ratio) {
  QPixmap pixmap(QSize(13, 13) * ratio);
  // The pixmap is sized in device pixels, 26 × 26 at a ratio of 2; setting the ratio before the
  // painter starts lets the drawing below keep to 13 × 13 units.
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 153), 1.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(2, 3), QPointF(11, 3));
  painter.drawRect(QRectF(3.5, 4.5, 6, 7));
  painter.drawLine(QPointF(5, 1.5), QPointF(8, 1.5));
  return pixmap;
}

QPushButton* clearButton(const std::function<void()>& clear) {
  auto* button = new QPushButton(QStringLiteral("清空筛选"));
  button->setIcon(QIcon(clearGlyph(button->devicePixelRatioF())));
  button->setIconSize(QSize(13, 13));
  button->setFont(pointFont(button->font(), 12));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: rgba(255, 255, 255, 153); background: transparent; border: none; border-radius: 4px; "
      "padding: 4px 8px; } QPushButton:hover { background: rgba(255, 255, 255, 20); }"));
  // The callback is copied into the connection, since the caller's reference need not live as long
  // as the button.
  QObject::connect(button, &QPushButton::clicked, button, [clear] {
    if (clear) clear();
  });
  return button;
}

}  // namespace

QWidget* ppStarCompareDropDown(int mode, const std::function<void(int)>& choose) {
  std::vector<MenuEntry> entries;
  for (int index = 0; index < static_cast<int>(kCompareModes.size()); ++index) {
    entries.emplace_back(MenuItem{kCompareModes[static_cast<std::size_t>(index)], {}, {}, index == mode, [choose, index] {
                                    if (choose) choose(index);
                                  }});
  }
  // The clamp keeps the index inside the list: a mode of 7 shows the last text and -1 the first,
  // though no entry is then checked.
  const QString text = kCompareModes[static_cast<std::size_t>(std::max(0, std::min(mode, 2)))];
  return new MyDropDownButton(
      [text](MyDropDownButton::OpenFunction open) {
        return std::make_unique<PpChevronFace>(text.toHtmlEscaped(), 12, 28, std::move(open));
      },
      std::move(entries));
}

PpStarFlagLook ppStarFilterLook() {
  PpStarFlagLook look;
  look.starSize = 16;
  look.starSpace = 2;
  look.outlineOpacity = 0.3;
  look.flagSize = 16;
  look.flagSpace = 4;
  // The numbers are the values of `flagFilter`, not positions. No flag is 3 because 0 already
  // means that no flag filter is set.
  look.flags = {{IconNames::flag_empty, 3}, {IconNames::flag_checked, 1}, {IconNames::flag_cancel, 2}};
  return look;
}

PpStarFilterBar::PpStarFilterBar(std::function<PpStarFilterView()> view, PpStarFilterActions actions, QWidget* parent)
    : QFrame(parent), _view(std::move(view)), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("ppStarFilterBar"));
  setStyleSheet(QStringLiteral("QFrame#ppStarFilterBar { background: #232326; }"));
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void PpStarFilterBar::rebuild() {
  QWidget* fresh = _buildRow(_view ? _view() : PpStarFilterView{});
  if (_row != nullptr) {
    // The old row may be running the click that asked for this rebuild.
    _row->hide();
    // Until the event loop deletes it the old row stays in the layout, but a hidden widget takes
    // no room there, so the new row gets the whole bar.
    _row->deleteLater();
  }
  _row = fresh;
  layout()->addWidget(_row);
  _row->show();
}

QWidget* PpStarFilterBar::_buildRow(const PpStarFilterView& view) {
  auto* rowWidget = new QWidget;
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(0);
  row->addWidget(ppStarCompareDropDown(view.compareMode, _actions.changeStarCompare));
  row->addSpacing(12);
  auto* buttons = new PpStarFlagButtons(ppStarFilterLook(), view.starValue, view.flagFilter);
  // With `rowWidget` as context the connection ends with the row, and the copied callback does not
  // depend on `view` or on the bar's members.
  QObject::connect(buttons, &PpStarFlagButtons::starsChosen, rowWidget, [change = _actions.changeStarFilter](int stars) {
    if (change) change(stars);
  });
  QObject::connect(buttons, &PpStarFlagButtons::flagChosen, rowWidget, [change = _actions.changeFlagFilter](int flag) {
    if (change) change(flag);
  });
  row->addWidget(buttons);
  // The compare mode alone does not count as a filter: mode 2 with 0 stars and flag 0 shows
  // neither the count nor the clear button.
  const bool filtering = view.starValue > 0 || view.flagFilter > 0;
  if (filtering) {
    row->addSpacing(16);
    auto* count = new QLabel(QStringLiteral("%1 / %2").arg(view.passingCount).arg(view.totalCount));
    count->setObjectName(QStringLiteral("ppStarFilterCount"));
    count->setFont(pointFont(count->font(), 12));
    count->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128);"));
    row->addWidget(count);
  }
  // The stretch takes the spare width, keeping the controls at the left and pushing the clear
  // button to the right edge.
  row->addStretch(1);
  if (filtering) row->addWidget(clearButton(_actions.clearStarFilter));
  return rowWidget;
}
