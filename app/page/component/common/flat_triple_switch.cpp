/*
 * Three self-painted cells in a row act as one control. A click only emits the cell's index; the
 * highlight moves when the host answers with setSelectedIndex(). The constructor sets the
 * selection and the enabled state through the same setters the host uses, after the cells exist,
 * since both setters walk over them.
 */
#include "page/component/common/flat_triple_switch.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Selection is a plain flag set by the switch, apart from the button's own checked state, so a
// click alone never changes how a cell looks selected.
class FlatTripleSwitchCell : public QAbstractButton {
 public:
  FlatTripleSwitchCell(const QString& label, bool expand, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(false);
    // Makes Qt repaint the cell when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(FlatTripleSwitch::kCellHeight);
    if (expand) {
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      setMinimumWidth(0);
    } else {
      setFixedWidth(FlatTripleSwitch::kCellWidth);
    }
  }
  void setSelected(bool selected) {
    _selected = selected;
    update();
  }
  QSize sizeHint() const override { return {FlatTripleSwitch::kCellWidth, FlatTripleSwitch::kCellHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor background = QColor::fromRgbF(1, 1, 1, underMouse() ? 0.08f : 0.04f);
    // Replaces the hover tint, so a selected cell looks the same with or without the pointer over
    // it.
    if (_selected) background = QColor(0x4A, 0x4A, 0x4C);
    painter.fillRect(rect(), background);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(_selected ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, _selected ? 0.95f : 0.72f));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool _selected = false;
};

}  // namespace

FlatTripleSwitch::FlatTripleSwitch(const QStringList& labels, int selectedIndex, bool enabled, bool expand,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  for (int i = 0; i < 3; ++i) {
    // value() gives an empty text when fewer than three labels were passed, where indexing would
    // run past the end.
    auto* cell = new FlatTripleSwitchCell(labels.value(i), expand, this);
    connect(cell, &QAbstractButton::clicked, this, [this, i] { Q_EMIT cellPressed(i); });
    row->addWidget(cell);
    _cells[static_cast<size_t>(i)] = cell;
  }
  // Takes up any spare width, so cells of fixed width stay together at the left.
  if (!expand) row->addStretch(1);
  setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setSelectedIndex(selectedIndex);
  setSwitchEnabled(enabled);
}

void FlatTripleSwitch::setSelectedIndex(int index) {
  _selected = index;
  // The cast holds because the constructor fills _cells with this type alone; the array must not
  // receive any other button.
  for (int i = 0; i < 3; ++i) static_cast<FlatTripleSwitchCell*>(_cells[static_cast<size_t>(i)])->setSelected(i == index);
}

// Works through mouse transparency and an opacity effect, not through Qt's own enabled state, so
// isEnabled() does not change; isSwitchEnabled() is the one to ask.
void FlatTripleSwitch::setSwitchEnabled(bool enabled) {
  _enabled = enabled;
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  for (QAbstractButton* cell : _cells) {
    cell->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  }
  if (enabled) {
    // Setting no effect also deletes the dimming one, which brings back full opacity.
    setGraphicsEffect(nullptr);
    return;
  }
  auto* dim = new QGraphicsOpacityEffect(this);
  dim->setOpacity(0.42);
  setGraphicsEffect(dim);  // the widget owns and replaces it
}
