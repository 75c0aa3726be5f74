/*
 * Draws one preset as a button with labels laid over it and passes clicks and menu choices to the
 * callbacks in its data. The data is fixed at construction: a change of name, mark or selection
 * needs a new row. The full name stays in `_data`, and the label's text is cut from it again at
 * each resize.
 */
#include "pick_photo/page/presets/pp_pick_preset_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <algorithm>

#include "pick_photo/page/settings/pp_action_menu.h"

namespace {

constexpr int kDefaultMarkGap = 6;

// The id selector keeps these rules off the labels inside the button. An unselected row has a
// transparent border of the same width, so selecting it moves nothing.
QString rowStyle(bool selected) {
  const QString look = selected ? QStringLiteral("background: rgba(0, 230, 75, 38); border: 1px solid #00E64B;")
                                : QStringLiteral("background: rgba(255, 255, 255, 13); border: 1px solid transparent;");
  return QStringLiteral("#ppPickPresetRow { %1 border-radius: 6px; padding: 0; }"
                        " #ppPickPresetRow:hover { background: %2; }")
      .arg(look, selected ? QStringLiteral("rgba(0, 230, 75, 51)") : QStringLiteral("rgba(255, 255, 255, 26)"));
}

}  // namespace

PpPickPresetRow::PpPickPresetRow(PpPickPresetRowData data, QWidget* parent)
    : QPushButton(parent), _data(std::move(data)) {
  setObjectName(QStringLiteral("ppPickPresetRow"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setStyleSheet(rowStyle(_data.selected));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  // `_elideName` subtracts the same gap; the two must stay equal or the name is cut at the wrong
  // width.
  row->setSpacing(kDefaultMarkGap);
  _name = new QLabel(this);
  // Names are typed by the user; as plain text, one with tags in it is shown letter for letter.
  _name->setTextFormat(Qt::PlainText);
  _name->setStyleSheet(QStringLiteral("color: white; font-size: 13pt; background: transparent; border: none;"));
  _name->setAttribute(Qt::WA_TransparentForMouseEvents);
  _name->setMinimumWidth(1);  // a long name is cut, not widening the column
  row->addWidget(_name);
  if (_data.isDefault) {
    _defaultMark = new QLabel(QStringLiteral("默认"), this);
    _defaultMark->setStyleSheet(
        QStringLiteral("color: #00E64B; font-size: 11pt; background: transparent; border: none;"));
    _defaultMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_defaultMark);
  }
  row->addStretch(1);
  _name->setText(_data.name);
  // A button's size hint comes from its own text and icon, not from its layout, and this one has
  // neither. The height is therefore set by hand: the label's plus the margins of 10 above and 10
  // below.
  setMinimumHeight(_name->sizeHint().height() + 20);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_data.select) _data.select();
  });
}

QMenu* PpPickPresetRow::openMenu() const { return _menu; }

void PpPickPresetRow::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  _elideName();
}

// For contents 190 wide the margins leave 190 - 12 - 12 = 166, and a mark 24 wide leaves 166 - 24
// - 6 = 136 for the name. The cut starts from `_data.name`, not from the label, so a widened row
// gets its letters back. A negative room counts as 0.
void PpPickPresetRow::_elideName() {
  int room = contentsRect().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
  if (_defaultMark) room -= _defaultMark->sizeHint().width() + kDefaultMarkGap;
  _name->setText(_name->fontMetrics().elidedText(_data.name, Qt::ElideRight, std::max(room, 0)));
  _name->setToolTip(_data.name);
}

// Opening the menu does not select the row. A sole default preset gets just "编辑", which runs the
// same callback as a left click.
void PpPickPresetRow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  std::vector<PpMenuAction> actions;
  if (!_data.isDefault) actions.push_back({QStringLiteral("设为默认"), _data.makeDefault});
  actions.push_back({QStringLiteral("编辑"), _data.select});
  if (_data.deletable) actions.push_back({QStringLiteral("删除"), _data.remove});
  _menu = ppPopupActionMenu(this, actions, event->globalPos());
}
