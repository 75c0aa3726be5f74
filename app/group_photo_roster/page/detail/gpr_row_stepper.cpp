/*
 * Keeps a number within its bounds and redraws text and buttons through the one method show, which
 * the constructor and both buttons call.
 */
#include "group_photo_roster/page/detail/gpr_row_stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

// The upper bound is raised to the lower one if it lies below, since std::clamp needs ordered
// bounds: 1 and 0 become 1 and 1, with both buttons disabled. The format is called at once and
// must not be empty.
GprRowStepper::GprRowStepper(std::int64_t value, std::int64_t minimum, std::int64_t maximum, Format format,
                             QWidget* parent)
    : QWidget(parent), _value(value), _minimum(minimum), _maximum(std::max(minimum, maximum)), _format(std::move(format)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  _down = new QPushButton(QStringLiteral("－"), this);
  _text = new QLabel(this);
  _text->setAlignment(Qt::AlignCenter);
  _up = new QPushButton(QStringLiteral("＋"), this);
  row->addWidget(_down);
  row->addWidget(_text, 1);
  row->addWidget(_up);
  connect(_down, &QPushButton::clicked, this, [this] { show(_value - 1); });
  connect(_up, &QPushButton::clicked, this, [this] { show(_value + 1); });
  show(std::clamp(_value, _minimum, _maximum));
}

void GprRowStepper::show(std::int64_t value) {
  _value = std::clamp(value, _minimum, _maximum);
  _text->setText(_format(_value));
  _down->setEnabled(_minimum < _value);
  _up->setEnabled(_value < _maximum);
}
